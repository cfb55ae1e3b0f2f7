// The bench of the main window's tool windows: the main window started as
// the program starts it, and a small project tree over the model beside it
// (the project commands are not what these tests look at).
#pragma once

#include <memory>

#include "tests/editor/windows/editorfixture.h"
#include "tests/model/projecttree.h"

class TToolsTest : public TEditorTest {
  protected:
    TToolsTest() {
        Main = Start();
        Tree = std::make_unique<TProjectTree>();
    }
    ~TToolsTest() override {
        // The tree goes first, while the windows can still hear of it.
        Tree.reset();
        Main.reset();
    }

    // A device numbered netNum and called name, below the project.
    TAlgoBlock& AddDevice(int32_t netNum, const std::string& name) {
        TAlgoBlock& device = Tree->AddDevice(Tree->Project(), netNum);
        device.SetDeviceName(name);
        return device;
    }

    std::unique_ptr<TTestMainForm> Main;
    std::unique_ptr<TProjectTree> Tree;
};
