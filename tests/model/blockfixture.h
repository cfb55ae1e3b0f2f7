// What the block tree tests share: a host that records what the model tells
// it and answers library questions from a table, and library items made
// from description texts.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/algoblock.h"
#include "model/libfunction.h"
#include "model/modelhost.h"
#include "model/pars.h"

class TTestHost final : public TModelHost {
  public:
    TTestHost() { SetModelHost(this); }
    ~TTestHost() override { SetModelHost(nullptr); }

    void BlockFreed(TAlgoBlock& block) override { Freed.push_back(&block); }
    const TLibFunction* FindLibItem(std::string_view functionName) override {
        ++Lookups;
        auto at = Items.find(std::string(functionName));
        return at == Items.end() ? nullptr : at->second;
    }
    TPictureHandle FindFolderPicture(std::string_view functionName, bool selected) override {
        auto at = FolderPictures.find({std::string(functionName), selected});
        return at == FolderPictures.end() ? nullptr : at->second;
    }
    void RepaintPictures(TAlgoBlock& block) override { Repainted.push_back(&block); }

    std::vector<TAlgoBlock*> Freed;
    std::vector<TAlgoBlock*> Repainted;
    int Lookups = 0;
    std::map<std::string, const TLibFunction*> Items;
    std::map<std::pair<std::string, bool>, TPictureHandle> FolderPictures;
};

// A library item read from a description text; the test fails when the
// text does not read.
inline std::unique_ptr<TLibFunction> MakeItem(const std::string& text) {
    auto item = std::make_unique<TLibFunction>();
    EXPECT_TRUE(item->LoadFromText(text)) << text;
    return item;
}

// The block's parameter of that name; nullptr when it has none.
inline TPars* Par(const TAlgoBlock* block, std::string_view name) {
    for (TPars* par = block->GetPars(); par; par = ChainNext(par))
        if (par->GetParameterName() == name) return par;
    return nullptr;
}

// A plain function block with two inputs and one output.
inline const char* const kAdderText =
    "CAPTION = \"Adder\"; FUNCTION = \"ADD\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
    "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; }\n"
    "PARAMETER = B{ IO = INPUT; TYPE = FLOAT; }\n"
    "PARAMETER = Q{ IO = OUTPUT; TYPE = FLOAT; }\n";
