// Small project trees for the tests of the checks and the device lists:
// library items made from description texts, and helpers that wire lines,
// links and terminals the way the diagram window leaves them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing/line.h"
#include "model/algoblock.h"
#include "model/libfunction.h"
#include "model/link.h"
#include "model/modelhost.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "tests/model/blockfixture.h"

class TProjectTree {
  public:
    TProjectTree() {
        FDescription = MakeItem(
            "EXTRALIST = _WATCH{ COMMENT = \"Watch list\"; TYPE = ALL; RENAME = ; }\n"
            "EXTRALIST = _WEBPANEL{ COMMENT = \"Web panel\"; TYPE = ALL; RENAME = ; }\n"
            "EXTRALIST = _ALARMS{ COMMENT = \"Alarms\"; TYPE = ALL; RENAME = ; }\n"
            "EXTRALIST = _ARCHIVE{ COMMENT = \"Archive\"; TYPE = ALL; }\n"
            "EXTRALIST = _UPPERLEVEL{ COMMENT = \"Upper level\"; TYPE = ALL; RENAME = ; }\n");
        SetProjectDescription(FDescription.get());
        FFunction = MakeItem(
            "CAPTION = \"Adder\"; COMMENT = \"sums\"; FUNCTION = \"ADD\";\n"
            "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; }\n"
            "PARAMETER = B{ IO = INPUT; TYPE = FLOAT; }\n"
            "PARAMETER = Q{ IO = OUTPUT; TYPE = FLOAT; }\n");
        FContainer = MakeItem(
            "CAPTION = \"Group\"; FUNCTION = \"GROUP\"; CONTAINER = TRUE;\n"
            "PARAMETER = I{ IO = INPUT; TYPE = FLOAT; }\n"
            "PARAMETER = O{ IO = OUTPUT; TYPE = FLOAT; }\n");
        FDevice = MakeItem(
            "CAPTION = \"Controller\"; FUNCTION = \"CTRL\"; CONTAINER = TRUE; LIST = TRUE;\n"
            "PARAMETER = DI{ IO = INPUT; TYPE = BOOL; }\n"
            "PARAMETER = DO{ IO = OUTPUT; TYPE = BOOL; }\n"
            "PARAMETER = S{ IO = INPUT; TYPE = STRING; }\n");
        FProject = std::make_unique<TAlgoBlock>(nullptr, nullptr, false);
        FProject->SetFileName("/p/Plant.m.ab");
        FProject->SetContainer(true);
    }
    ~TProjectTree() {
        FProject.reset();
        SetProjectDescription(nullptr);
    }

    TAlgoBlock& Project() { return *FProject; }

    // A device below owner: its input DI and output DO bound to terminals.
    TAlgoBlock& AddDevice(TAlgoBlock& owner, int32_t netNum, TNetRole role = nrSlave,
                          bool model = false) {
        TAlgoBlock* device = owner.AddChild(FDevice.get(), true);
        device->SetNetNum(netNum);
        device->SetDeviceType(role);
        device->SetModel(model);
        device->SetDeviceName("Dev" + std::to_string(netNum));
        device->SetFileName("/p/Dev" + std::to_string(netNum) + ".ab");
        device->AddTerminal()->SetParameter(&Par(*device, "DI"));
        device->AddTerminal()->SetParameter(&Par(*device, "DO"));
        return *device;
    }
    // A plain block: inputs A and B, output Q.
    TAlgoBlock& AddFunction(TAlgoBlock& owner) { return *owner.AddChild(FFunction.get(), true); }
    // A container: input pin I, output pin O.
    TAlgoBlock& AddContainer(TAlgoBlock& owner) { return *owner.AddChild(FContainer.get(), true); }
    // A container without terminals that holds device lists.
    TAlgoBlock& AddListHolder(TAlgoBlock& owner) {
        TAlgoBlock& holder = AddContainer(owner);
        holder.SetHasLists(true);
        return holder;
    }

    static TPars& Par(const TAlgoBlock& block, const std::string& name) {
        for (TPars* par = block.GetPars(); par; par = ChainNext(par))
            if (par->GetParameterName() == name) return *par;
        ADD_FAILURE() << "no parameter " << name;
        static TPars none(nullptr, 0, 0);
        return none;
    }
    // A line from source that ends at holder (held by it).
    static TLine& Connect(TPars& source, TPars& holder) {
        auto* line = new TLine(0);
        line->SetOwner1(&source);
        holder.SetLine(line);
        return *line;
    }
    // A numbered link between the two parameters.
    static void Link(TPars& a, TPars& b) {
        auto* endA = new TLink;
        auto* endB = new TLink;
        endA->Attach(nullptr, endB);
        endB->Attach(nullptr, endA);
        a.AddLink(endA);
        b.AddLink(endB);
    }
    static TParList& AddList(TAlgoBlock& device, const std::string& name) {
        TParList* list = device.AddParList();
        list->SetListName(name);
        return *list;
    }
    // par as the entry name of the device list listName.
    static TPars& Enter(TPars& par, const std::string& listName, const std::string& name) {
        par.SetListName(listName);
        par.SetParName(name);
        return par;
    }
    // Membership of par in the extra list at position, under name.
    static void Join(TPars& par, int32_t position, const std::string& name) {
        par.SetExtraListInc(position, true);
        par.SetExtraListName(position, name);
    }

  private:
    std::unique_ptr<TLibFunction> FDescription;
    std::unique_ptr<TLibFunction> FFunction;
    std::unique_ptr<TLibFunction> FContainer;
    std::unique_ptr<TLibFunction> FDevice;
    std::unique_ptr<TAlgoBlock> FProject;
};

// Positions of the extra lists of the tree's project description.
enum TExtraPosition : int32_t { xWatch, xWebPanel, xAlarms, xArchive, xUpperLevel };
