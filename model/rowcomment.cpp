/*
 * Moves a text region between the block file and the view that shows it. ReadRecord fills the
 * record from the tags WriteRecord puts out; LoadFromRecord copies it into the view and binds it,
 * and from then on position changes go back through StoreToRecord. Positions and the font size are
 * kept for 100 %; the zoom enters only when pixels or a rendered size are worked out.
 */
#include "model/rowcomment.h"

#include "drawing/image.h"
#include "model/blockitems.h"
#include "xml/i18n.h"

namespace {

// Stored as written, never translated.
constexpr const char* kRecordTag = "TextRegion";
constexpr const char* kEndTag = "RegionEnd";

}  // namespace

void TRowComment::WriteRecord(TBlockWriter& out) const {
    out.WriteItem(kRecordTag);
    out.WriteText("FontName", FontName);
    out.WriteBool("FontBold", FontBold);
    out.WriteBool("FontItalic", FontItalic);
    out.WriteBool("FontStrikeOut", FontStrikeOut);
    out.WriteBool("FontUnderline", FontUnderline);
    out.WriteInt("FontSize", FontSize);
    out.WriteInt("FontColour", FontColour);
    out.WriteInt("RegionLeft", RegionLeft);
    out.WriteInt("RegionTop", RegionTop);
    out.WriteText("Text", Text);
    out.WriteItem(kEndTag);
}

bool TRowComment::ReadRecord(TBlockReader& in) {
    // The tag picks the field, so a name changed here must change in WriteRecord too, or written
    // records would not read back.
    return ReadRecordFields(in, kEndTag, [&](std::string_view tag) {
        if (tag == "FontName") return FieldRead(in.ReadText(FontName));
        if (tag == "FontBold") return FieldRead(in.ReadFlag(FontBold));
        if (tag == "FontItalic") return FieldRead(in.ReadFlag(FontItalic));
        if (tag == "FontStrikeOut") return FieldRead(in.ReadFlag(FontStrikeOut));
        if (tag == "FontUnderline") return FieldRead(in.ReadFlag(FontUnderline));
        if (tag == "FontSize") return FieldRead(in.ReadNumber(FontSize));
        if (tag == "FontColour") return FieldRead(in.ReadNumber(FontColour));
        if (tag == "RegionLeft") return FieldRead(in.ReadNumber(RegionLeft));
        if (tag == "RegionTop") return FieldRead(in.ReadNumber(RegionTop));
        if (tag == "Text") return FieldRead(in.ReadText(Text));
        return TFieldRead::Unknown;
    });
}

// StoreToRecord writes the whole view, so a move also stores font and text changes made since the
// last store.
void TCustomComment::SetLeft(int32_t left) {
    FLeft = left;
    StoreToRecord();
}

void TCustomComment::SetTop(int32_t top) {
    FTop = top;
    StoreToRecord();
}

void TCustomComment::DragTo(int32_t x, int32_t y) {
    // A scale of zero or less counts as 100, which keeps the divisions below from dividing by
    // zero. At 200, a drag of 30 pixels moves the region 15 units.
    int32_t scale = FScale > 0 ? FScale : 100;
    SetLeft((x - FDragX) * 100 / scale + FLeft);
    SetTop((y - FDragY) * 100 / scale + FTop);
}

int32_t TCustomComment::GetRenderedFontSize() const {
    return RoundFloat(BaseSize * FScale * 0.01);
}

std::string TCustomComment::GetShownText() const {
    return Text.empty() ? I18N.Translate("--Text Region--") : Text;
}

const std::string& TCustomComment::TakeShownText() {
    // Changes the view alone; the record gets the text at the next StoreToRecord.
    if (Text.empty()) Text = GetShownText();
    return Text;
}

void TCustomComment::LoadFromRecord(TRowComment* record) {
    FRecord = record;
    // nullptr unbinds the view, which keeps the values it had.
    if (!record) return;
    FontName = record->FontName;
    FontBold = record->FontBold;
    FontItalic = record->FontItalic;
    FontStrikeOut = record->FontStrikeOut;
    FontUnderline = record->FontUnderline;
    BaseSize = record->FontSize;
    FontColour = record->FontColour;
    FLeft = record->RegionLeft;
    FTop = record->RegionTop;
    Text = record->Text;
}

void TCustomComment::StoreToRecord() const {
    if (!FRecord) return;
    FRecord->FontName = FontName;
    FRecord->FontBold = FontBold;
    FRecord->FontItalic = FontItalic;
    FRecord->FontStrikeOut = FontStrikeOut;
    FRecord->FontUnderline = FontUnderline;
    FRecord->FontSize = BaseSize;
    FRecord->FontColour = FontColour;
    FRecord->RegionLeft = FLeft;
    FRecord->RegionTop = FTop;
    FRecord->Text = Text;
}
