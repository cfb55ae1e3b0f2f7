// Whether a window shows its texts whole: every visible caption, label,
// button, group title and tab wide enough for its text in the window's font,
// and the window wide enough for its title beside the title bar's icon and
// buttons.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QWidget>


// What a title bar takes besides the title: the icon and three buttons.
constexpr int TitleBarExtra = 110;

inline int TextWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    // An ampersand marks the mnemonic and takes no room ("&&" shows one).
    QString shown = text;
    shown.replace("&&", "\x01").remove('&').replace("\x01", "&");
    for (const QString& line : shown.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// One line per text that does not fit, naming the widget and both widths;
// empty when all fit.
inline std::vector<std::string> TextsCut(QWidget* window) {
    std::vector<std::string> cut;
    // The room a widget gives is cut further by the window's edges.
    auto check = [&](const QWidget* widget, const QString& text, int room, int need) {
        if (widget != window) {
            const QRect placed(widget->mapTo(window, QPoint(0, 0)), widget->size());
            room -= widget->width() - placed.intersected(window->rect()).width();
        }
        if (room < need)
            cut.push_back(widget->metaObject()->className() + std::string(" ") +
                          widget->objectName().toStdString() + " \"" + text.toStdString() +
                          "\": " + std::to_string(room) + " px for " + std::to_string(need));
    };
    const QString title = window->windowTitle();
    if (!title.isEmpty())
        check(window, title, window->width(),
              TextWidth(QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")), title) +
                  TitleBarExtra);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow()) continue;
        const QFontMetrics metrics = widget->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            check(label, label->text(), label->contentsRect().width(), TextWidth(metrics, label->text()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->text().isEmpty() || button->inherits("QToolButton")) continue;
            check(button, button->text(), button->width(), button->minimumSizeHint().width());
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            if (box->title().isEmpty()) continue;
            check(box, box->title(), box->width(), TextWidth(metrics, box->title()) + 16);
        } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            // A tab is cut when it is narrower than its text, or when the
            // bar scrolls it partly out of sight.
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i)) continue;
                const QRect tab = bar->tabRect(i);
                const QRect seen = tab.intersected(bar->rect());
                check(bar, bar->tabText(i), seen.width(), std::max(tab.width(), TextWidth(metrics, bar->tabText(i)) + 8));
            }
        }
    }
    return cut;
}

// The window as it looks, as the PNG file name in the folder that
// TOVALIK_PICTURES names, for a person to look at; nothing when it is unset.
inline void SavePicture(QWidget* window, const std::string& name) {
    const char* folder = std::getenv("TOVALIK_PICTURES");
    if (!folder || !*folder) return;
    window->grab().toImage().save(QString::fromStdString(std::string(folder) + "/" + name), "PNG");
}
