/*
 * Builds an empty dialog titled LON and hands out its one shared instance.
 */
#include "editor/windows/lon.h"

#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"

TLONForm::TLONForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LONForm");
    setWindowTitle(Tr("LON"));
}

TLONForm& LONForm() { return EditorForm<TLONForm>(); }
