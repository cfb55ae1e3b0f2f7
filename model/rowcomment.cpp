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
    TRecordTags seen;
    for (;;) {
        std::string_view tag;
        if (!in.ReadItem(tag)) return false;
        if (tag == kEndTag) return true;
        if (!seen.Add(tag)) return in.Reject(tag);
        bool ok = true;
        if (tag == "FontName")
            ok = in.ReadText(FontName);
        else if (tag == "FontBold")
            ok = in.ReadFlag(FontBold);
        else if (tag == "FontItalic")
            ok = in.ReadFlag(FontItalic);
        else if (tag == "FontStrikeOut")
            ok = in.ReadFlag(FontStrikeOut);
        else if (tag == "FontUnderline")
            ok = in.ReadFlag(FontUnderline);
        else if (tag == "FontSize")
            ok = in.ReadNumber(FontSize);
        else if (tag == "FontColour")
            ok = in.ReadNumber(FontColour);
        else if (tag == "RegionLeft")
            ok = in.ReadNumber(RegionLeft);
        else if (tag == "RegionTop")
            ok = in.ReadNumber(RegionTop);
        else if (tag == "Text")
            ok = in.ReadText(Text);
        else
            return in.Reject(tag);
        if (!ok) return false;
    }
}

void TCustomComment::SetLeft(int32_t left) {
    FLeft = left;
    StoreToRecord();
}

void TCustomComment::SetTop(int32_t top) {
    FTop = top;
    StoreToRecord();
}

void TCustomComment::DragTo(int32_t x, int32_t y) {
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
    if (Text.empty()) Text = GetShownText();
    return Text;
}

void TCustomComment::LoadFromRecord(TRowComment* record) {
    FRecord = record;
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
