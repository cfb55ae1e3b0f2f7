/*
 * Creates dialog buttons and lays them out in right-aligned rows.
 */
#include "editor/editorforms.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton* NewDialogButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // Inside a QDialog auto-default is on by default, and Enter would press the button.
    button->setAutoDefault(false);
    return button;
}

QBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) row->addWidget(button);
    return row;
}
