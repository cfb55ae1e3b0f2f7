// How the dialog tests act as the user inside a dialog's own modal loop.
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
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

// Runs steps inside the dialog once it shows: the mouse or the drag that
// opens it may run the event loop before it does. A dialog that has not
// shown by the time the returned poll is deleted takes no steps.
inline std::unique_ptr<QTimer> WhenShown(QWidget& dialog, std::function<void()> steps) {
    auto poll = std::make_unique<QTimer>();
    QObject::connect(poll.get(), &QTimer::timeout, &dialog, [poll = poll.get(), &dialog, steps] {
        if (!dialog.isVisible()) return;
        poll->stop();
        steps();
    });
    poll->start(0);
    return poll;
}

// Typing into a field replaces what it showed.
inline void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// While it lives, a modal window or popup menu that nobody answers within
// patience fails the test, naming it, and is closed as Escape closes it: a
// test whose answer never comes fails within seconds instead of waiting in
// the dialog's loop until the time-out. Answers the test gives come long
// before.
class TUnansweredWindows {
  public:
    explicit TUnansweredWindows(int patienceMs = 5000) : FPatience(patienceMs) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
        FTimer.start(50);
    }

  private:
    void Look() {
        QWidget* open = QApplication::activePopupWidget();
        if (!open) open = QApplication::activeModalWidget();
        if (open != FOpen) {
            FOpen = open;
            FSince.start();
            return;
        }
        if (!open || FSince.elapsed() < FPatience) return;
        std::string what = open->metaObject()->className();
        what += " \"" + open->windowTitle().toStdString() + "\"";
        if (auto* box = qobject_cast<QMessageBox*>(open)) what += ": " + box->text().toStdString();
        ADD_FAILURE() << "nobody answered " << what;
        FOpen = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else
            open->close();
    }

    int FPatience;
    QTimer FTimer;
    QPointer<QWidget> FOpen;
    QElapsedTimer FSince;
};
