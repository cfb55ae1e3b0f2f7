/*
 * Loads block and folder descriptions and compares the resulting objects with what the text
 * declares. Most tests fill a TLibFunction through LoadFromText or LoadFromFile first, then use
 * its getters or walk the chains of parameters, terminals and extra lists that the load built. The
 * folder tests also pass in a picture loader and look at the recorded dialogs, because a failed
 * folder load shows a warning besides returning false.
 */
#include "model/libfunction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/extralist.h"
#include "model/folder.h"
#include "model/funcpar.h"
#include "model/terminal.h"
#include "tests/model/scriptedask.h"
#include "tests/model/testpictures.h"
#include "tests/support/runprogram.h"

namespace {

TEST(LibFunction, DefaultsComeFromTheFileName) {
    TTempFolder folder;
    // Only LEVEL is given, so the other values checked below are defaults.
    WriteWholeFile(folder / "pump.v2.alg", "LEVEL = DEVICE;\r\n");
    TLibFunction item;
    ASSERT_TRUE(item.LoadFromFile(folder / "pump.v2.alg"));
    EXPECT_EQ(item.GetCaption(), "NONAME");
    // Only the last extension is cut off: "pump.v2.alg" becomes "pump.v2", and the inner point
    // stays.
    EXPECT_EQ(item.GetComment(), "pump.v2");
    EXPECT_EQ(item.GetFunction(), "pump.v2");
    EXPECT_EQ(item.GetFullCaption(), "NONAME - pump.v2");
    EXPECT_EQ(item.GetPath(), folder.Path());
    EXPECT_EQ(item.GetDescrFileName(), folder / "pump.v2.alg");
    EXPECT_EQ(item.GetLevel(), blDevice);
    EXPECT_EQ(item.GetUnderLevel(), blProject);
    EXPECT_FALSE(item.GetContainer());
    // Passing nullptr asks for the first parameter, so a description without parameters ends the
    // walk at once.
    EXPECT_EQ(item.NextFuncPar(nullptr), nullptr);

    // A missing description is an empty one.
    TLibFunction missing;
    EXPECT_TRUE(missing.LoadFromFile(folder / "none.alg"));
    EXPECT_EQ(missing.GetFunction(), "none");
}

TEST(LibFunction, AnUnreadableDescriptionFails) {
    TTempFolder folder;
    // A folder in place of the file cannot be read as one.
    ASSERT_EQ(::mkdir((folder / "MAIN.alg").c_str(), 0700), 0);
    TLibFunction item;
    // This has to differ from a file that does not exist, which the test above loads successfully
    // as an empty description.
    EXPECT_FALSE(item.LoadFromFile(folder / "MAIN.alg"));
    // Nor can a pipe, which must not keep the reader waiting for a writer.
    ASSERT_EQ(::mkfifo((folder / "PIPE.alg").c_str(), 0600), 0);
    TLibFunction piped;
    EXPECT_FALSE(piped.LoadFromFile(folder / "PIPE.alg"));
}

TEST(LibFunction, EveryKey) {
    TLibFunction item;
    ASSERT_TRUE(item.LoadFromText(
        "FILE = \"sub\\\\PUMP.ab\";\nCAPTION = \"Pump\";\nCOMMENT = \"Circulation\";\n"
        "FUNCTION = \"PUMPF\";\nLEVEL = DEVICE;\nUNDERLEVEL = PROJECT;\nLIST = TRUE;\n"
        "CONTAINER = true;\nEDITABLE = TRUE;\nMODEL = TRUE;\nHELP = \"pump.html\";\n"
        "CAPTION = \"Pump 2\";\n"));
    // Two levels of escaping are at work: the source literal has four backslashes, the description
    // two, and the decoded file name one.
    EXPECT_EQ(item.GetFileName(), "sub\\PUMP.ab");
    EXPECT_EQ(item.GetCaption(), "Pump 2");  // a later record replaces an earlier one
    EXPECT_EQ(item.GetComment(), "Circulation");
    EXPECT_EQ(item.GetFunction(), "PUMPF");
    EXPECT_EQ(item.GetLevel(), blDevice);
    EXPECT_TRUE(item.GetHasLists());
    EXPECT_TRUE(item.GetContainer());
    EXPECT_TRUE(item.GetEditable());
    EXPECT_TRUE(item.GetModel());
    EXPECT_EQ(item.GetHelp(), "pump.html");
}

TEST(LibFunction, ValuesByType) {
    const struct {
        const char* Type;
        const char* Value;  // nullptr: no VALUE record
        // Every type shares one int32_t. FLOAT holds the IEEE bits, so 1.5 is 0x3fc00000. TIME and
        // DATE put their decimal digits into hex digits: "7:30" is 0x0730, and "29.02" is 0x2902
        // with the day in the upper byte. A missing DATE is 0x0101, the first of January, but an
        // impossible one such as "31.04" is 0. STRING leaves the number at 0.
        int32_t Expected;
    } rows[] = {
        {"BOOL", nullptr, 0},       {"BOOL", "true", 1},           {"BOOL", "FALSE", 0},
        {"BOOL", "yes", 0},         {"INT", "-42", -42},           {"INT", nullptr, 0},
        {"INT", "4x", 0},           {"FLOAT", "1.5", 0x3fc00000},  {"FLOAT", "1,5", 0x3fc00000},
        {"FLOAT", nullptr, 0},      {"TIME", nullptr, 0x0000},     {"TIME", "7:30", 0x0730},
        {"TIME", "24:00", 0},       {"DATE", nullptr, 0x0101},     {"DATE", "29.02", 0x2902},
        {"DATE", "31.04", 0},       {"STRING", "text", 0},         {"STRING", nullptr, 0},
    };
    for (const auto& row : rows) {
        std::string text = std::string("PARAMETER = P{ TYPE = ") + row.Type + ";";
        if (row.Value) text += std::string(" VALUE = \"") + row.Value + "\";";
        text += " }";
        TLibFunction item;
        // The load succeeds for unusable values too, such as "4x" for an INT; they show only as a
        // 0 in GetValue.
        ASSERT_TRUE(item.LoadFromText(text)) << text;
        const TFuncPar* par = item.GetFirstFuncPar();
        ASSERT_NE(par, nullptr) << text;
        EXPECT_EQ(par->GetValue(), row.Expected) << text;
        // The text is kept as written even when no number could be made of it, so "24:00" is still
        // there.
        EXPECT_EQ(par->GetValueText(), row.Value ? row.Value : "") << text;
    }
}

TEST(LibFunction, DeclarationsAndBlockHeight) {
    // Two inputs, a visible output array of 4 and an invisible output.
    TLibFunction item;
    ASSERT_TRUE(item.LoadFromText(
        "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; COMMENT = \"first\"; UNITS = \"K\"; }\n"
        "PARAMETER = B{ IO = INPUT; TYPE = INT; NONVOLATILE = TRUE; }\n"
        "ARRAY = OUT{ IO = OUTPUT; TYPE = BOOL; DIM = 4; DIMMIN = 1; DIMMAX = 8; }\n"
        "PARAMETER = HID{ IO = OUTPUT; VISIBLE = FALSE; TYPE = BOOL; }\n"));
    const char* names[] = {"A", "B", "OUT", "HID"};
    int index = 0;
    // The walk has to follow the order of declaration and include HID, although that parameter is
    // invisible.
    for (const TFuncPar* par = item.NextFuncPar(nullptr); par; par = item.NextFuncPar(par))
        EXPECT_EQ(par->GetParName(), names[index++]);
    ASSERT_EQ(index, 4);
    const TFuncPar* a = item.GetFirstFuncPar();
    EXPECT_EQ(a->GetComment(), "first");
    EXPECT_EQ(a->GetUnits(), "K");
    EXPECT_TRUE(a->GetNext()->GetNonVolatile());
    const TFuncPar* out = a->GetNext()->GetNext();
    EXPECT_TRUE(out->GetIsArray());
    EXPECT_EQ(out->GetDim(), 4);
    EXPECT_EQ(out->GetDimMin(), 1);
    EXPECT_EQ(out->GetDimMax(), 8);
    EXPECT_EQ(out->GetIOType(), ioOutput);
    EXPECT_EQ(CountFuncParPins(a, ioInput), 2);
    // An array counts as DIM pins and an invisible parameter as none, so OUT gives 4 and HID adds
    // nothing.
    EXPECT_EQ(CountFuncParPins(a, ioOutput), 4);
    // The longer side decides: 4 output pins against 2 inputs. The expected heights, 30 without a
    // visible pin and 70 here, agree with 30 plus 10 for each pin on that side.
    EXPECT_EQ(item.GetBlockHeight(), 70);

    TLibFunction hidden;
    ASSERT_TRUE(hidden.LoadFromText("PARAMETER = X{ VISIBLE = FALSE; }"));
    EXPECT_EQ(hidden.GetBlockHeight(), 30);
    TLibFunction huge;
    // The first DIM is already INT32_MAX, so adding the 9 pins of the second array would overflow
    // a 32-bit sum even before it is turned into a height.
    ASSERT_TRUE(huge.LoadFromText("ARRAY = X{ DIM = 2147483647; } ARRAY = Y{ DIM = 9; }"));
    EXPECT_EQ(huge.GetBlockHeight(), INT32_MAX);  // saturates instead of wrapping
}

TEST(LibFunction, TerminalsAndExtraLists) {
    TLibFunction item;
    ASSERT_TRUE(item.LoadFromText(
        "TERMINAL = 0{ NAME = \"DI1\"; ARRAY = \"DI\"; }\n"
        "TERMINAL = x{ NAME = \"DO1\"; ARRAY = \"DO\"; }\n"
        "EXTRALIST = _WATCH{ COMMENT = \"Watch\"; TYPE = ALL; TYPE = INT; }\n"
        "EXTRALIST = _ALARMS{ TYPE = INT; TYPE = time; RENAME = ; NAMELENGTH = 12; }\n"));
    ASSERT_EQ(ChainCount(item.GetTerminals()), 2);
    EXPECT_EQ(item.GetTerminals()->GetTermName(), "DI1");
    // Positions start at 0, so this is the second terminal. The word between the equals sign and
    // the brace, 0 or x, plays no part in finding it.
    EXPECT_EQ(ChainItemAt(item.GetTerminals(), 1)->GetArrName(), "DO");
    const TExtraList* watch = item.GetExtraLists();
    ASSERT_EQ(ChainCount(watch), 2);
    EXPECT_EQ(watch->GetListName(), "_WATCH");
    EXPECT_EQ(watch->GetComment(), "Watch");
    const TExtraList* alarms = ChainNext(watch);
    // RENAME is switched on by a record with an empty value; the lexer tests show that RENAME =
    // TRUE is refused.
    EXPECT_TRUE(alarms->GetRename());
    EXPECT_EQ(alarms->GetNameLength(), 12);
    for (int32_t type = 0; type < kParTypeCount; ++type) {
        EXPECT_TRUE(watch->AcceptsType(type)) << type;
        // TYPE records add up instead of replacing each other: INT after ALL still accepts
        // everything, and INT followed by time accepts exactly those two.
        EXPECT_EQ(alarms->AcceptsType(type), type == ptInt || type == ptTime) << type;
    }
    // The caller supplies the array, with one flag for each parameter type.
    bool flags[kParTypeCount];
    alarms->GetTypeFlags(flags);
    EXPECT_TRUE(flags[ptTime]);
    EXPECT_FALSE(flags[ptBool]);
}

class FolderTest : public testing::Test {
  protected:
    void SetUp() override {
        WriteWholeFile(root / "head.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
        // This file exists but holds no picture, which separates a failed decoding from the
        // missing file tried in the "missing" row.
        WriteWholeFile(root / "broken.svg", "not a picture");
    }
    TTempFolder root;
    TTestPictureLoader loader;
    // The folder is never given this object, yet its warnings are recorded here, so it has to be
    // alive during a load.
    TScriptedAsk ask;
};

TEST_F(FolderTest, Pictures) {
    // An empty picture name is valid and leaves no picture, whereas a name that cannot be loaded
    // fails the whole folder. The "backslash" row decodes to ".\head.svg" and must still find the
    // file with either separator in use.
    const struct {
        const char* Name;
        const char* Text;
        bool Read;
        bool Picture;
    } rows[] = {
        {"present", "COMMENT = \"Pumps\"; METAFILE = \"head.svg\"; SMETAFILE = \"head.svg\";",
         true, true},
        {"backslash", "METAFILE = \".\\\\head.svg\";", true, true},
        {"empty", "METAFILE = \"\"; SMETAFILE = \"\";", true, false},
        {"missing", "METAFILE = \"none.svg\";", false, false},
        {"broken", "SMETAFILE = \"broken.svg\";", false, false},
        {"syntax", "COMMENT = Pumps;", false, false},
    };
    for (const auto& row : rows) {
        std::string name = std::string(row.Name) + ".dir";
        WriteWholeFile(root / name, row.Text);
        // A fresh folder for each row keeps a picture loaded by an earlier row from hiding a
        // failure in this one.
        TFolder folder(root.Path(), false);
        // The recorder is shared by all rows, so it is emptied before each load to make the count
        // below belong to that load alone.
        ask.Shown.clear();
        EXPECT_EQ(folder.LoadFromFile(root / name, loader), row.Read) << row.Name;
        EXPECT_EQ(folder.GetMetafile() != nullptr, row.Picture) << row.Name;
        if (row.Read) {
            EXPECT_TRUE(ask.Shown.empty()) << row.Name;
            continue;
        }
        ASSERT_EQ(ask.Shown.size(), 1u) << row.Name;
        // The warning names the file without its folder, although the load was given the full
        // path.
        EXPECT_EQ(ask.Shown[0].Text, "Invalid file format\n'" + name + "'");
        EXPECT_EQ(ask.Shown[0].Type, TMsgDlgType::mtWarning);
        EXPECT_EQ(ask.Shown[0].Buttons, mbOK);
    }
    TFolder folder(root.Path(), false);
    ASSERT_TRUE(folder.LoadFromFile(root / "present.dir", loader));
    EXPECT_EQ(folder.GetComment(), "Pumps");
    EXPECT_EQ(folder.GetPictureName(), "head.svg");
    ASSERT_NE(folder.GetSMetafile(), nullptr);
    // The description holds only "head.svg", and GetPictureName keeps it that way, but the loader
    // must receive the full path.
    EXPECT_EQ(static_cast<TTestPicture&>(*folder.GetSMetafile()).Path, root / "head.svg");
}

TEST(Folder, CommentIsTheNameOrTheWholePath) {
    EXPECT_EQ(TFolder("/lib/Pumps", false).GetComment(), "Pumps");
    EXPECT_EQ(TFolder("/lib/Pumps", true).GetComment(), "/lib/Pumps");
}

}  // namespace
