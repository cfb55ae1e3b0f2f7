/*
 * A modal window shows a read-only text: ShowText fills the memo, then blocks in exec() until the
 * window closes. Each show sets the translated captions again, replacing the English ones from the
 * constructor.
 */
#include "editor/windows/debuginfoform.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/windows/qttext.h"

TDebugInfo* DebugInfo = nullptr;

TDebugInfo::TDebugInfo(QWidget* parent) : QDialog(parent) {
    setObjectName("DebugInfo");
    setWindowTitle("Translation details");
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CloseButton = new QPushButton("Close");
    CloseButton->setObjectName("CloseButton");
    connect(CloseButton, &QPushButton::clicked, this, &TDebugInfo::CloseButtonClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    resize(600, 400);
    // The first living instance registers itself here. A later one leaves the pointer alone, and
    // the destructor clears it only for the registered instance.
    if (!DebugInfo) DebugInfo = this;
}

TDebugInfo::~TDebugInfo() {
    if (DebugInfo == this) DebugInfo = nullptr;
}

void TDebugInfo::ShowText(const std::string& text) {
    Memo1->setPlainText(FromCodePage(text));
    exec();
}

void TDebugInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TDebugInfo::FormShow() {
    setWindowTitle(Tr("Translation details"));
    CloseButton->setText(Tr("Close"));
}
