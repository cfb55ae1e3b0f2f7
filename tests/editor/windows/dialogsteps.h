// How the dialog tests act as the user inside a dialog's own modal loop.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

// Runs steps once the dialog's modal loop has started, so that Execute
// sees them as the user's doing.
inline void WhileShown(QWidget& dialog, std::function<void()> steps) {
    QTimer::singleShot(0, &dialog, [&dialog, steps] {
        EXPECT_TRUE(dialog.isVisible());
        steps();
    });
}

// Typing into a field replaces what it showed.
inline void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}
