// What the editor's dialogs share: each is one instance kept for the whole
// run (a dialog remembers its fields between uses), and buttons that Enter
// in a field does not press.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QPushButton;
class QWidget;

// Made on first use, freed with the application.
template <class TForm>
TForm& EditorForm() {
    static TForm* form = nullptr;
    if (!form) {
        form = new TForm(nullptr);
        qAddPostRoutine([] {
            delete form;
            form = nullptr;
        });
    }
    return *form;
}

QPushButton* NewDialogButton(QWidget* parent, const char* name);
// The buttons at the right end of a row.
QBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
