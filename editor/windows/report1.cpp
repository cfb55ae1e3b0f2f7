/*
 * Mirrors the lines of a device table in a read-only memo. StartReport restarts both and AddDevice
 * extends the table; each ends in ShowNewLines, which appends just the lines past the count
 * already shown.
 */
#include "editor/windows/report1.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/windows/qttext.h"

TReportForm* ReportForm = nullptr;

TReportForm::TReportForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ReportForm");
    setWindowTitle("Report");
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    OKButton = new QPushButton("OK");
    OKButton->setObjectName("OKButton");
    connect(OKButton, &QPushButton::clicked, this, &TReportForm::OKButtonClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(OKButton, 0, Qt::AlignRight);
    resize(560, 400);
    // The first form made becomes the global one; the destructor clears the pointer only for that
    // form.
    if (!ReportForm) ReportForm = this;
}

TReportForm::~TReportForm() {
    if (ReportForm == this) ReportForm = nullptr;
}

void TReportForm::StartReport() {
    FDevices.StartReport();
    Memo1->clear();
    // Reset together with the memo, or the first lines of the new report would be skipped as
    // already shown.
    FShownLines = 0;
    ShowNewLines();
}

void TReportForm::AddDevice(const TAlgoBlock& device, int32_t number) {
    FDevices.AddDevice(device, number);
    ShowNewLines();
}

void TReportForm::ShowNewLines() {
    const std::vector<std::string>& lines = FDevices.GetLines();
    for (; FShownLines < lines.size(); ++FShownLines)
        Memo1->appendPlainText(FromCodePage(lines[FShownLines]));
}
