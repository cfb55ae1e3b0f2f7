/*
 * Paints the product's picture and shows it in the About dialog above four lines of text and a
 * Close button. The constructor makes the widgets once, with both pictures and no texts. Each
 * showing then fetches the texts in the current language, chooses one of the two pictures and
 * centres everything in a width that fits the longest text. Heights are fixed in the constructor,
 * so showEvent changes only the horizontal places.
 */
#include "editor/windows/aboutbox.h"

#include <algorithm>

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "editor/windows/editorforms.h"
#include "editor/windows/qttext.h"
#include "xml/i18n.h"

namespace {

constexpr int kPictureWidth = 272;
constexpr int kPictureHeight = 181;
constexpr int kFormWidth = 320;

QLabel* NewPicture(QWidget* parent, bool cyrillic) {
    auto* label = new QLabel(parent);
    label->setPixmap(ProductPicture(kPictureWidth, kPictureHeight, cyrillic));
    // Centred in the usual width: (320 - 272) / 2 leaves 24 pixels on each side.
    label->setGeometry((kFormWidth - kPictureWidth) / 2, 12, kPictureWidth, kPictureHeight);
    return label;
}

}  // namespace

QPixmap ProductPicture(int width, int height, bool cyrillic) {
    QPixmap picture(width, height);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(28, 64, 112));
    sky.setColorAt(1, QColor(96, 150, 196));
    painter.fillRect(picture.rect(), sky);
    // A row of function blocks joined by lines, as a diagram shows them.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(235, 235, 235), 2));
    // All sizes follow from the picture's own, in whole numbers. For 272 by 181 a block is 45 by
    // 30 with its top at 120, and the three blocks start at 34, 115 and 197, so the last one ends
    // at 242, inside the picture.
    int box = height / 6;
    int y = height * 2 / 3;
    for (int i = 0; i < 3; ++i) {
        int x = width / 8 + i * width * 3 / 10;
        painter.setBrush(QColor(255, 255, 255, 60));
        painter.drawRect(x, y, box * 3 / 2, box);
        if (i < 2) painter.drawLine(x + box * 3 / 2, y + box / 2, x + width * 3 / 10, y + box / 2);
    }
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(height / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, height / 8, width, height / 3), Qt::AlignCenter,
                     cyrillic ? QString::fromUtf8("\u0422\u041e\u0412\u0410\u041b\u0418\u041a")
                              : QStringLiteral("TOVALIK"));
    return picture;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setFixedSize(kFormWidth, 340);
    ImageRus = NewPicture(this, true);
    ImageRus->hide();
    ImageDefault = NewPicture(this, false);
    int y = 12 + kPictureHeight + 12;
    // The loop fills the members through their addresses. The labels stand at 205, 229, 253 and
    // 277, which leaves y at 301 for the button below.
    for (QLabel** label : {&DescriptionLabel, &VersionLabel, &ReleaseDateLabel, &CopyrightLabel}) {
        *label = new QLabel(this);
        (*label)->move(0, y);
        y += 24;
    }
    CloseButton = NewDialogButton(this, "CloseButton");
    CloseButton->setDefault(true);
    CloseButton->move(0, y + 4);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(227, 223, 224));
    setPalette(palette);
    setAutoFillBackground(true);
    // The language file decides: only the text "RUS" brings the Cyrillic picture, anything else
    // the Latin one.
    bool rus = I18N.Translate("About Picture") == "RUS";
    ImageRus->setVisible(rus);
    ImageDefault->setVisible(!rus);
    setWindowTitle(Tr("About"));
    CloseButton->setText(Tr("Close"));
    DescriptionLabel->setText(Tr("Product Description"));
    VersionLabel->setText(Tr("Version") + "   " + Tr("Product Version"));
    ReleaseDateLabel->setText(Tr("Release Date") + "   " + Tr("Product Release Date"));
    CopyrightLabel->setText(Tr("Product Copyright"));
    // The box widens for a product text longer than its usual width.
    int width = kFormWidth;
    for (QLabel* label : {DescriptionLabel, VersionLabel, ReleaseDateLabel, CopyrightLabel}) {
        label->adjustSize();
        // The 24 pixels are a margin of 12 on each side: a label of 400 makes the box 424 wide.
        width = std::max(width, label->width() + 24);
    }
    setFixedSize(width, height());
    for (QLabel* label : {ImageRus, ImageDefault, DescriptionLabel, VersionLabel, ReleaseDateLabel,
                          CopyrightLabel})
        label->move(width / 2 - label->width() / 2, label->y());
    // The button takes the room its text needs, centred below the labels.
    CloseButton->resize(CloseButton->sizeHint().expandedTo(CloseButton->minimumSizeHint()));
    CloseButton->move((width - CloseButton->width()) / 2, CloseButton->y());
    QDialog::showEvent(event);
}

TAboutBox& AboutBox() { return EditorForm<TAboutBox>(); }
