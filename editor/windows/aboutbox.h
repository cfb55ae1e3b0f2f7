// The About box: the product's picture and texts, all from the language
// file, so that a language chooses its own picture as well.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ImageRus;
    QLabel* ImageDefault;
    QLabel* DescriptionLabel;
    QLabel* VersionLabel;
    QLabel* ReleaseDateLabel;
    QLabel* CopyrightLabel;
    QPushButton* CloseButton;

  protected:
    void showEvent(QShowEvent* event) override;
};

// The product's picture of the given size, its name in Cyrillic letters or
// in Latin ones.
QPixmap ProductPicture(int width, int height, bool cyrillic);

TAboutBox& AboutBox();
