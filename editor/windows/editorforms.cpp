#include "editor/windows/editorforms.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QWidget>

QPushButton* NewDialogButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) row->addWidget(button);
    return row;
}

void FitTitle(QWidget* window) {
    // The title bar's font is the window manager's; the application's title
    // bar font stands for it, and the icon with three buttons takes the rest.
    constexpr int TitleBarExtra = 120;
    // Texts just set take their room at once, not at the next turn of the
    // event loop, so the window is never seen with the old sizes.
    if (QLayout* layout = window->layout()) layout->activate();
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int need = metrics.horizontalAdvance(window->windowTitle()) + TitleBarExtra;
    // Not a minimum of its own: that would take the minimum from the layout.
    if (window->width() < need) window->resize(need, window->height());
}
