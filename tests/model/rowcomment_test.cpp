#include "model/rowcomment.h"

#include <gtest/gtest.h>

#include "model/algoblock.h"
#include "model/blockitems.h"

namespace {

// One item as the format lays it out: a length byte, then the bytes.
std::string Item(std::string_view bytes) {
    return std::string(1, static_cast<char>(bytes.size())) + std::string(bytes);
}
std::string Int(int32_t value) {
    auto v = static_cast<uint32_t>(value);
    return std::string{4, char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF),
                       char(v >> 24)};
}
std::string Flag(bool flag) { return std::string{1, char(flag ? 1 : 0)}; }

TRowComment Sample() {
    TRowComment region;
    region.FontName = "Arial";
    region.FontBold = true;
    region.FontUnderline = true;
    region.FontSize = 12;
    region.FontColour = static_cast<int32_t>(0xFF000008);  // a system colour
    region.RegionLeft = 340;
    region.RegionTop = -20;
    region.Text = "Pump\r\nroom";
    return region;
}

std::string SampleBytes() {
    return Item("TextRegion") + Item("FontName") + Item("Arial") + Item("FontBold") + Flag(true) +
           Item("FontItalic") + Flag(false) + Item("FontStrikeOut") + Flag(false) +
           Item("FontUnderline") + Flag(true) + Item("FontSize") + Int(12) +
           Item("FontColour") + Int(static_cast<int32_t>(0xFF000008)) + Item("RegionLeft") +
           Int(340) + Item("RegionTop") + Int(-20) + Item("Text") + Item("Pump\r\nroom") +
           Item("RegionEnd");
}

TEST(RowComment, RecordBytes) {
    TBlockWriter out;
    Sample().WriteRecord(out);
    EXPECT_EQ(out.GetBytes(), SampleBytes());

    std::string bytes = SampleBytes();
    TBlockReader in(bytes);
    std::string_view tag;
    ASSERT_TRUE(in.ReadItem(tag));
    TRowComment read;
    ASSERT_TRUE(read.ReadRecord(in));
    EXPECT_TRUE(in.AtEnd());
    TBlockWriter again;
    read.WriteRecord(again);
    EXPECT_EQ(again.GetBytes(), SampleBytes());
    EXPECT_EQ(static_cast<uint32_t>(read.FontColour), 0xFF000008u);
}

TEST(RowComment, OddRecords) {
    // An item where a tag of the record belongs is damage, placed there.
    std::string odd = Item("Text") + Item("x") + Item("Shadow") + Item("RegionEnd");
    TBlockReader in(odd);
    TRowComment region;
    EXPECT_FALSE(region.ReadRecord(in));
    EXPECT_EQ(in.GetFailPosition(), Item("Text").size() + Item("x").size());
    // So is a field that comes again.
    std::string twice = Item("Text") + Item("x") + Item("Text") + Item("y") + Item("RegionEnd");
    TBlockReader twiceIn(twice);
    EXPECT_FALSE(region.ReadRecord(twiceIn));
    EXPECT_EQ(twiceIn.GetFailPosition(), Item("Text").size() + Item("x").size());
    // So is a number or flag of another length than its field's.
    std::string wide =
        Item("FontSize") + std::string("\x08\x0A\0\0\0\0\0\0\0", 9) + Item("RegionEnd");
    TBlockReader wideIn(wide);
    EXPECT_FALSE(region.ReadRecord(wideIn));
    EXPECT_EQ(wideIn.GetFailPosition(), Item("FontSize").size());

    // Every cut of a valid record fails, and none reads past its bytes.
    std::string bytes = SampleBytes().substr(Item("TextRegion").size());
    for (size_t n = 0; n < bytes.size(); ++n) {
        TBlockReader cut(std::string_view(bytes).substr(0, n));
        TRowComment partial;
        EXPECT_FALSE(partial.ReadRecord(cut)) << n;
    }
}

TEST(CustomComment, ScaleAndDrag) {
    TCustomComment view;
    const struct {
        int32_t Base, Scale, Size;
    } sizes[] = {{10, 75, 8}, {10, 33, 3}, {10, 100, 10}, {8, 150, 12}, {9, 50, 5}};
    for (const auto& row : sizes) {
        view.BaseSize = row.Base;
        view.SetScale(row.Scale);
        EXPECT_EQ(view.GetRenderedFontSize(), row.Size) << row.Base << " at " << row.Scale;
    }
    view.SetScale(150);
    view.SetLeft(100);
    view.SetTop(50);
    view.SetDragX(200);
    view.SetDragY(90);
    view.DragTo(230, 90);
    EXPECT_EQ(view.GetLeft(), 120);
    EXPECT_EQ(view.GetTop(), 50);
    EXPECT_EQ(view.PlaceX(7), 120 * 150 / 100 + 7);
    // Without a record nothing is stored anywhere, and nothing fails.
    EXPECT_EQ(view.GetRecord(), nullptr);
    EXPECT_EQ(view.GetShownText(), "--Text Region--");
}

TEST(CustomComment, LoadingKeepsTheRecordAndStoringFillsIt) {
    TRowComment record = Sample();
    TCustomComment view;
    view.LoadFromRecord(&record);
    // Loaded, not overwritten on the way in.
    TBlockWriter out;
    record.WriteRecord(out);
    EXPECT_EQ(out.GetBytes(), SampleBytes());
    EXPECT_EQ(view.GetLeft(), 340);
    EXPECT_EQ(view.BaseSize, 12);
    EXPECT_EQ(view.GetShownText(), "Pump\r\nroom");
    // Zooming changes nothing stored; moving does.
    view.SetScale(200);
    view.SetDragX(0);
    view.SetDragY(0);
    view.DragTo(40, 20);
    EXPECT_EQ(record.RegionLeft, 360);
    EXPECT_EQ(record.RegionTop, -10);
    EXPECT_EQ(record.FontSize, 12);
    view.Text = "Boiler";
    view.StoreToRecord();
    EXPECT_EQ(record.Text, "Boiler");
    EXPECT_EQ(record.FontName, "Arial");

    // A region left empty is shown by the placeholder and stores it.
    view.Text.clear();
    EXPECT_EQ(view.TakeShownText(), "--Text Region--");
    view.StoreToRecord();
    EXPECT_EQ(record.Text, "--Text Region--");
    view.Text = "Hall";
    EXPECT_EQ(view.TakeShownText(), "Hall");
}

TEST(CustomComment, BlocksKeepTheirRegionsUntilCleared) {
    TAlgoBlock block(nullptr, nullptr, false);
    block.GetTextRegions().Add(new TRowComment(Sample()), &TRowComment::Free);
    block.ClearDiagram();
    EXPECT_EQ(block.GetTextRegions().GetCount(), 0);
    block.GetTextRegions().Add(new TRowComment, &TRowComment::Free);
    block.Clear();
    EXPECT_EQ(block.GetTextRegions().GetCount(), 0);
    block.GetTextRegions().Add(new TRowComment, &TRowComment::Free);  // freed with the block
}

}  // namespace
