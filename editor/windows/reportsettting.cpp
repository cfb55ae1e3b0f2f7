/*
 * Builds a settings dialog with just an object name and a translated title, reached through
 * EditorForm.
 */
#include "editor/windows/reportsettting.h"

#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"

TReportQuivane::TReportQuivane(QWidget* parent) : QDialog(parent) {
    setObjectName("ReportQuivane");
    setWindowTitle(Tr("Report Settings"));
}

TReportQuivane& ReportQuivane() { return EditorForm<TReportQuivane>(); }
