// What the editor's dialogs share: each is one instance kept for the whole
// run (a dialog remembers its fields between uses), buttons that Enter in a
// field does not press unless a dialog makes one its default, and a width
// that shows the title whole.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTimer>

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

// Marks what form shows as stale and has refresh run once the events
// queued now have run, so that a change in several steps is shown when it
// is done; a form already stale waits for the run queued before.
template <class TForm>
void MarkStale(TForm* form, bool& stale, void (TForm::*refresh)()) {
    if (stale) return;
    stale = true;
    QTimer::singleShot(0, form, refresh);
}

QPushButton* NewDialogButton(QWidget* parent, const char* name);
// Lays window out for the texts just set and widens it, when needed, so
// that its title shows whole beside the title bar's icon and buttons; call
// once the texts are set.
void FitTitle(QWidget* window);
// The buttons at the right end of a row.
QBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
