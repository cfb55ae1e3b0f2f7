/*
 * Gives a dialog its object name and title; callers obtain it through LONForm().
 */
#include "editor/lon.h"

#include "editor/editorforms.h"
#include "editor/qttext.h"

TLONForm::TLONForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LONForm");
    setWindowTitle(Tr("LON"));
}

TLONForm& LONForm() { return EditorForm<TLONForm>(); }
