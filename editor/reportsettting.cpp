/*
 * Sets up the report settings dialog, with its translated title, and gives access to it through
 * EditorForm.
 */
#include "editor/reportsettting.h"

#include "editor/editorforms.h"
#include "editor/qttext.h"

TReportQuivane::TReportQuivane(QWidget* parent) : QDialog(parent) {
    setObjectName("ReportQuivane");
    setWindowTitle(Tr("Report Settings"));
}

TReportQuivane& ReportQuivane() { return EditorForm<TReportQuivane>(); }
