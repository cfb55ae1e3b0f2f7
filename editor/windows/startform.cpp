/*
 * Lays two pictures of equal size over each other in a frameless splash window. Both are made in
 * the constructor, and showEvent leaves just one of them visible.
 */
#include "editor/windows/startform.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include "editor/windows/aboutbox.h"
#include "xml/codepage.h"

namespace {

constexpr int kWidth = 448;
constexpr int kHeight = 288;

}  // namespace

TStartForm::TStartForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("StartForm");
    setFixedSize(kWidth, kHeight);
    ImageRUS = new QLabel(this);
    ImageRUS->setPixmap(ProductPicture(kWidth, kHeight, true));
    ImageRUS->setGeometry(0, 0, kWidth, kHeight);
    ImageENG = new QLabel(this);
    ImageENG->setPixmap(ProductPicture(kWidth, kHeight, false));
    ImageENG->setGeometry(0, 0, kWidth, kHeight);
    // Centred on the screen, not where the window manager puts new windows.
    if (QScreen* where = screen()) move(where->geometry().center() - rect().center());
}

void TStartForm::showEvent(QShowEvent* event) {
    // Decided at each showing, so a code page set after the form was made still counts. 1251 is
    // the Windows code page for Cyrillic.
    bool cyrillic = GetCodePage() == 1251;
    ImageRUS->setVisible(cyrillic);
    ImageENG->setVisible(!cyrillic);
    QWidget::showEvent(event);
}
