// A text region of a block's diagram as the block file stores it, and the
// rules of its view: where it sits at a zoom, how large its font is drawn,
// and what goes back into the record. The memo, menus and font dialog that
// edit it are the editor's widgets on top of this.
#pragma once

#include <cstdint>
#include <string>

class TBlockReader;
class TBlockWriter;

class TRowComment {
  public:
    // The "TextRegion" tag, the fields, "RegionEnd".
    void WriteRecord(TBlockWriter& out) const;
    // The fields after the "TextRegion" tag up to "RegionEnd". false when
    // the bytes end first or an item stands where a tag of the record
    // belongs (the reader's failure is placed there).
    bool ReadRecord(TBlockReader& in);

    // The free function of a block's list of text regions.
    static void Free(void* region) { delete static_cast<TRowComment*>(region); }

    std::string FontName;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontStrikeOut = false;
    bool FontUnderline = false;
    int32_t FontSize = 0;    // points at 100 %
    int32_t FontColour = 0;  // a stored system colour (high byte 0xFF) stays as it is
    int32_t RegionLeft = 0;  // drawing units
    int32_t RegionTop = 0;
    std::string Text;
};

// The view's state that does not depend on widgets.
class TCustomComment {
  public:
    // Binds the record that position and font are stored into.
    void SetRecord(TRowComment* record) { FRecord = record; }
    TRowComment* GetRecord() const { return FRecord; }

    int32_t GetLeft() const { return FLeft; }
    int32_t GetTop() const { return FTop; }
    // Store the position into the bound record.
    void SetLeft(int32_t left);
    void SetTop(int32_t top);
    int32_t GetScale() const { return FScale; }
    void SetScale(int32_t scale) { FScale = scale; }
    // The picture's place in the surface's parent, in pixels.
    int32_t PlaceX(int32_t paintBoxLeft) const { return FLeft * FScale / 100 + paintBoxLeft; }
    int32_t PlaceY(int32_t paintBoxTop) const { return FTop * FScale / 100 + paintBoxTop; }
    void SetDragX(int32_t x) { FDragX = x; }
    void SetDragY(int32_t y) { FDragY = y; }
    // A drag that started at (DragX, DragY) ended at (x, y), in pixels.
    void DragTo(int32_t x, int32_t y);
    // The font size the picture is rendered with at the current scale.
    int32_t GetRenderedFontSize() const;
    // The text shown: an empty one as the translated "--Text Region--".
    std::string GetShownText() const;
    // Rendering shows an empty region by that text, which from then on is
    // its text and is stored like any other, so the region never vanishes.
    const std::string& TakeShownText();

    // Takes font, position and text from the record and binds it, storing
    // nothing: the storing setters would first write a half-loaded region.
    void LoadFromRecord(TRowComment* record);
    // Font, base size, colour, position and text into the bound record.
    void StoreToRecord() const;

    std::string FontName = "Verdana";
    bool FontBold = false;
    bool FontItalic = false;
    bool FontStrikeOut = false;
    bool FontUnderline = false;
    int32_t BaseSize = 8;
    int32_t FontColour = 0;
    std::string Text;

  private:
    TRowComment* FRecord = nullptr;
    int32_t FLeft = 0;
    int32_t FTop = 0;
    int32_t FScale = 100;
    int32_t FDragX = 0;
    int32_t FDragY = 0;
};
