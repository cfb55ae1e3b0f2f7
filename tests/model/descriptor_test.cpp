// A block made from a library item writes its description byte for byte as
// the golden file, and that description reads back as the same item. Run
// with TOVALIK_REBASE=1 to rewrite the golden file; read the diff first.
#include "model/descriptor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "model/fileutils.h"
#include "model/funcpar.h"
#include "model/libfunction.h"
#include "model/mylist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "tests/support/runprogram.h"

namespace {

const char kItem[] =
    "CAPTION = \"Pump \\\"P1\\\"\";\n"
    "COMMENT = \"Circulation; with {braces}\";\n"
    "FUNCTION = \"PUMP\";\n"
    "LEVEL = DEVICE;\nUNDERLEVEL = PROJECT;\nLIST = TRUE;\nMODEL = FALSE;\n"
    "PARAMETER = set\\ point{ IO = INPUT; TYPE = FLOAT; COMMENT = \"tab\\tand\\\\\"; }\n"
    "ARRAY = DI{ IO = INPUT; TYPE = BOOL; DIM = 3; DIMMIN = 1; DIMMAX = 8; }\n"
    "PARAMETER = q\\\"s{ IO = OUTPUT; VISIBLE = FALSE; TYPE = DATE; VALUE = \"1.05\"; }\n"
    "ARRAY = AO{ IO = OUTPUT; TYPE = INT; DIM = 2; }\n"
    "TERMINAL = 0{ NAME = \"in 1\"; ARRAY = \"DI\"; }\n"
    "TERMINAL = 1{ NAME = \"out\"; ARRAY = \"AO\"; }\n";

// The chains a block makes from its library item: one parameter per
// declaration, an array and its elements per array declaration, copies of
// the terminals.
struct TMadeBlock {
    explicit TMadeBlock(const TLibFunction& item) {
        for (const TFuncPar* decl = item.GetFirstFuncPar(); decl; decl = decl->GetNext()) {
            // For kItem the parameter chain ends up with seven members: set point, three of DI,
            // q"s and two of AO. Array elements stand in that chain and are also listed by their
            // array.
            if (!decl->GetIsArray()) {
                ChainAppendTo(new TPars(decl, 0, 0), Pars);
                continue;
            }
            auto* array = new TMyList(decl);
            ChainAppendTo(array, Arrays);
            for (int32_t k = 0; k < decl->GetDim(); ++k) {
                auto* element = new TPars(decl, k, 0);
                ChainAppendTo(element, Pars);
                array->AddItem(element);
            }
        }
        for (const TTerminal* t = item.GetTerminals(); t; t = ChainNext(t)) {
            // The destructor clears this chain, so it must hold copies; the item keeps its own
            // terminals.
            auto* copy = new TTerminal;
            copy->CopyFrom(*t);
            ChainAppendTo(copy, Terminals);
        }
        Descriptor.Caption = item.GetCaption();
        Descriptor.Comment = item.GetComment();
        Descriptor.FunctionName = item.GetFunction();
        Descriptor.Level = item.GetLevel();
        Descriptor.UnderLevel = item.GetUnderLevel();
        Descriptor.Container = item.GetContainer();
        Descriptor.Model = item.GetModel();
        Descriptor.HasLists = item.GetHasLists();
        // The three heads are null until the first append changes them, so the descriptor can take
        // them only after the loops.
        Descriptor.Pars = Pars;
        Descriptor.Arrays = Arrays;
        Descriptor.Terminals = Terminals;
    }
    // Array elements are reachable from their array and from Pars. The arrays go first, so that
    // none of them is left holding elements already deleted.
    ~TMadeBlock() {
        ChainClear(Arrays);
        ChainClear(Pars);
        ChainClear(Terminals);
    }
    TPars* Pars = nullptr;
    TMyList* Arrays = nullptr;
    TTerminal* Terminals = nullptr;
    // Holds the bare chain heads, so it must not be used after the block is gone.
    TBlockDescriptor Descriptor;
};

bool Rebasing() {
    // getenv gives null when the variable is unset, and a std::string must not be built from null,
    // hence the test before the comparison. Any value other than 1 leaves the golden file alone.
    const char* rebase = std::getenv("TOVALIK_REBASE");
    return rebase && std::string(rebase) == "1";
}

// Declarations as one line each, to compare two items.
std::string Declarations(const TLibFunction& item) {
    // Flags and types appear as numbers. DI|0|1|0||1|3|1|8 reads: input, visible, BOOL, no
    // comment, an array of 3 with bounds 1 and 8. The parameter's VALUE is not part of the line.
    std::string text;
    for (const TFuncPar* d = item.GetFirstFuncPar(); d; d = d->GetNext())
        text += d->GetParName() + "|" + std::to_string(d->GetIOType()) + "|" +
                std::to_string(d->GetVisible()) + "|" + std::to_string(d->GetType()) + "|" +
                d->GetComment() + "|" + std::to_string(d->GetIsArray()) + "|" +
                std::to_string(d->GetDim()) + "|" + std::to_string(d->GetDimMin()) + "|" +
                std::to_string(d->GetDimMax()) + "\n";
    for (const TTerminal* t = item.GetTerminals(); t; t = ChainNext(t))
        text += "terminal " + t->GetTermName() + "|" + t->GetArrName() + "\n";
    return text;
}

TEST(Descriptor, GoldenFileAndReadBack) {
    TLibFunction item;
    ASSERT_TRUE(item.LoadFromText(kItem));
    TMadeBlock block(item);
    TTempFolder folder;
    ASSERT_TRUE(CreateFolderTree(folder / "PUMP"));
    block.Descriptor.BlockFile = folder / "PUMP/PUMP.ab";
    std::string path = folder / "PUMP/PUMP.alg";
    std::string error;
    ASSERT_TRUE(WriteBlockDescriptor(block.Descriptor, path, &error)) << error;

    std::string golden = (SourceDir() / "tests/model/golden/pump.alg").string();
    std::string written = ReadWholeFile(path);
    // When rebasing, the file is replaced before it is compared, so the next line compares the
    // text with itself and proves nothing in such a run.
    if (Rebasing()) WriteWholeFile(golden, written);
    EXPECT_EQ(written, ReadWholeFile(golden));

    TLibFunction back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.GetFileName(), "PUMP\\PUMP.ab");
    EXPECT_EQ(back.GetCaption(), "Pump \"P1\"");
    EXPECT_EQ(back.GetComment(), item.GetComment());
    EXPECT_EQ(back.GetFunction(), "PUMP");
    EXPECT_EQ(back.GetLevel(), blDevice);
    EXPECT_EQ(back.GetUnderLevel(), blProject);
    EXPECT_TRUE(back.GetHasLists());
    EXPECT_FALSE(back.GetModel());
    // Parameters first, then arrays: the order within each kind is kept.
    std::string expected =
        "set point|0|1|2|tab\tand\\|0|0|0|0\n"
        "q\"s|1|0|4||0|0|0|0\n"
        "DI|0|1|0||1|3|1|8\n"
        "AO|1|1|1||1|2|0|0\n"
        "terminal in 1|DI\n"
        "terminal out|AO\n";
    // The expected text is spelled out because Declarations(item) would differ: in the item DI
    // stands between the two parameters, after writing it stands behind them.
    EXPECT_EQ(Declarations(back), expected);
}

TEST(Descriptor, OtherBlockFilesAreNamedWithoutFolder) {
    TLibFunction item;
    ASSERT_TRUE(item.LoadFromText("CAPTION = \"x\";"));
    TMadeBlock block(item);
    // Folder TANK and file pump have different names, so FILE holds the bare file name. In the
    // golden file case PUMP/PUMP.ab repeats its folder's name, and there the folder is kept,
    // joined by a backslash.
    block.Descriptor.BlockFile = "/p/TANK/pump.ab";
    std::ostringstream out;
    WriteBlockDescriptorText(block.Descriptor, "/p/TANK/pump.alg", out);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "FILE = \"pump.ab\";");
}

TEST(Descriptor, AFailedWriteSaysSo) {
    TLibFunction item;
    TMadeBlock block(item);
    std::string error;
    // The item was never loaded, so there is next to nothing to write, and the failure comes from
    // the path alone. The message shows that writing starts with a temporary file for the target,
    // and it carries the system's reason.
    EXPECT_FALSE(WriteBlockDescriptor(block.Descriptor, "/nonexistent-folder/x.alg", &error));
    EXPECT_EQ(error,
              "cannot create a temporary file for /nonexistent-folder/x.alg: No such file or "
              "directory");
}

}  // namespace
