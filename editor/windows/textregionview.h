// The editor's half of text regions: while a diagram window is open, each
// region of its block is a picture of its text at the window's zoom, over
// the paint box, and a memo that replaces the picture while it is edited.
// Place, scale and record binding are the model's (TCustomComment).
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/rowcomment.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QWidget;
class TAlgoBlock;
class TEventImage;
class TMDIChild;

class TTextRegionView {
  public:
    // Picture and memo go on the window's paint box.
    explicit TTextRegionView(TMDIChild& window);
    ~TTextRegionView();
    TTextRegionView(const TTextRegionView&) = delete;
    TTextRegionView& operator=(const TTextRegionView&) = delete;

    TCustomComment& Comment() { return FComment; }
    const TCustomComment& Comment() const { return FComment; }
    TEventImage* GetPicture() const { return FPicture; }
    QPlainTextEdit* GetEditor() const { return FEditor; }
    bool IsEditing() const;

    // Through the model's setters, so that the record follows.
    void SetLeft(int32_t left);
    void SetTop(int32_t top);
    void SetScale(int32_t scale);
    // Picture and memo at the region's place at the current scale.
    void Place();
    void LoadFromRecord(TRowComment* record);
    // Opens the memo over the picture at 100 %.
    void BeginEdit();
    // Widens and heightens the memo to its text while typing; never shrinks.
    void Grow();
    // The picture drawn again from the text at the current scale; with
    // store the record takes the region.
    void Render(bool store);
    // The shown picture.
    const QImage& GetBitmap() const { return FBitmap; }
    // Draws the shown picture at its place less (ox, oy).
    void PaintToBitmap(QImage& target, int32_t ox, int32_t oy) const;

    // The memo's menu (the font dialog, and Delete of the selected text)
    // and the picture's (Delete of the whole region). Each pops up through
    // the window's menu question and is relabelled as it opens.
    QMenu* GetMemoMenu() const { return FMemoMenu; }
    QMenu* GetPictureMenu() const { return FPictureMenu; }
    void TranslateMemoMenu();
    void TranslateImageMenu();
    // The font dialog, preset with the memo's font: on OK the memo takes
    // the chosen font, size and colour and grows to fit.
    void FontItemClick();

  private:
    // The memo's font at size points.
    void ApplyFont(int32_t size);
    int32_t TextWidth() const;
    int32_t TextHeight(int32_t extra) const;

    TMDIChild& FWindow;
    TCustomComment FComment;
    TEventImage* FPicture;
    QPlainTextEdit* FEditor;
    QImage FBitmap;
    QMenu* FMemoMenu;
    QAction* FFontItem;
    QAction* FMemoDeleteItem;
    QMenu* FPictureMenu;
    QAction* FPictureDeleteItem;
};

// The views of the shown block, in the order of its records.
class TTextRegionViews {
  public:
    explicit TTextRegionViews(TMDIChild& window) : FWindow(window) {}

    // A new region at (left, top) in drawing units, stored at once and opened
    // for typing.
    TTextRegionView* Add(TAlgoBlock& block, int32_t left, int32_t top, int32_t scale);
    // One view per record of the block.
    void Create(TAlgoBlock& block, int32_t scale);
    void Free();
    void Render();
    void Place();
    // Every view whose scale differs takes the new one and renders again.
    void SetScale(int32_t scale);
    // Whether control is the picture of one of the views.
    bool IsTextRegionImage(const QObject* control) const;
    // The view whose picture that is; nullptr when none.
    TTextRegionView* ViewOf(const QObject* picture) const;
    // Removes the region from the block and the view (after the current
    // event).
    void Delete(TTextRegionView* view);
    const std::vector<std::unique_ptr<TTextRegionView>>& Views() const { return FViews; }
    // Every view's picture onto target at its place less (ox, oy).
    void PaintToBitmap(QImage& target, int32_t ox, int32_t oy) const;

  private:
    TTextRegionView* MakeView();

    TMDIChild& FWindow;
    TAlgoBlock* FBlock = nullptr;
    std::vector<std::unique_ptr<TTextRegionView>> FViews;
    std::vector<std::unique_ptr<TTextRegionView>> FDoomed;
};
