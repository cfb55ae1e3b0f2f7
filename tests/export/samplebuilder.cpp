#include "tests/export/samplebuilder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "model/extralist.h"
#include "model/funcpar.h"
#include "model/image.h"
#include "model/line.h"
#include "model/linesection.h"
#include "model/link.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"

namespace fs = std::filesystem;

namespace {

// Where a line leaves (or reaches) a pin on diagram: the outer end of a
// child's pin stub, or the diagram's own pin on the frame of its page.
TUnitPoint PinEnd(const TAlgoBlock& diagram, const TExtImage& page, const TPars& par,
                  bool leaving) {
    auto* block = static_cast<const TAlgoBlock*>(par.GetOwner());
    bool own = block == &diagram;
    TIODirection side = own == leaving ? ioInput : ioOutput;
    int32_t index = 0, count = 0;
    for (const TPars* at = block->GetPars(); at; at = ChainNext(at))
        if (at->IsVisibleAs(side)) {
            if (at == &par) index = count;
            ++count;
        }
    if (own) {
        int32_t xFrom, xTo, y;
        page.GetFramePinPos(side == ioOutput, TExtImage::PinFraction(index, count), xFrom, xTo, y);
        return {leaving ? xTo : xFrom, y};
    }
    TUnitPoint pin = block->GetPinPosition(index, side == ioOutput ? 1 : 0);
    return {leaving ? pin.X + 10 : pin.X, pin.Y};
}

// The diagram's lines as a user draws them: out of the source's pin along
// its row, across in the middle, into the target's pin. The diagram's own
// pins lie where the editor's page of the diagram (at 96 pixels per inch)
// puts them, so that opening it moves no end.
void RouteLines(TAlgoBlock& diagram) {
    TExtImage page(nullptr);
    auto units = [](int32_t mm) {
        return int32_t(std::trunc(double(mm * 96) * (1.0 / 25.4) + 1.0));
    };
    page.SetUnscaledSize(units(diagram.GetWorkspWidth()), units(diagram.GetWorkspHeight()));
    auto route = [&](TPars& holder) {
        TLine* line = holder.GetLine();
        if (!line || !line->GetOwner1() || !line->GetSections()) return;
        TUnitPoint from = PinEnd(diagram, page, *line->GetOwner1(), true);
        TUnitPoint to = PinEnd(diagram, page, holder, false);
        line->GetSections()->SetStart(from.X, from.Y);
        line->GetSections()->SetEnd(to.X, from.Y);
        // Bends the one section in its middle when the rows differ.
        line->SetY1(to.Y);
    };
    // Arrays resized after a block was placed change its height as the
    // window will draw it.
    for (TAlgoBlock* child = diagram.GetItems(); child; child = ChainNext(child))
        child->FitHeightToPins();
    for (TAlgoBlock* child = diagram.GetItems(); child; child = ChainNext(child))
        for (TPars* par = child->GetPars(); par; par = ChainNext(par))
            if (par->IsVisibleAs(ioInput)) route(*par);
    for (TPars* par = diagram.GetPars(); par; par = ChainNext(par))
        if (par->IsVisibleAs(ioOutput)) route(*par);
}

}  // namespace

bool TSampleLibrary::Load(const std::string& folder, std::string* error) {
    std::error_code failure;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator at(folder, failure), end; !failure && at != end;
         at.increment(failure))
        if (at->path().extension() == ".alg") files.push_back(at->path());
    if (failure) {
        *error = folder + ": " + failure.message();
        return false;
    }
    for (const fs::path& file : files) {
        auto item = std::make_unique<TLibFunction>();
        if (!item->LoadFromFile(file.string())) {
            *error = file.string() + " does not read";
            return false;
        }
        std::string function = item->GetFunction();
        FItems[function] = std::move(item);
    }
    return true;
}

bool TSampleLibrary::AddText(const std::string& text) {
    auto item = std::make_unique<TLibFunction>();
    if (!item->LoadFromText(text)) return false;
    std::string function = item->GetFunction();
    FItems[function] = std::move(item);
    return true;
}

const TLibFunction* TSampleLibrary::Find(const std::string& function) const {
    auto at = FItems.find(function);
    return at == FItems.end() ? nullptr : at->second.get();
}

TSampleProject::TSampleProject(const TSampleLibrary& library, const TLibFunction& description,
                               const std::string& projectName)
    : FLibrary(library), FRoot(std::make_unique<TAlgoBlock>(&description, nullptr, true)) {
    // As a new project gets them from the name the user gives it.
    FRoot->SetComment(projectName);
    FRoot->SetDeviceName(projectName);
}

TSampleProject::~TSampleProject() = default;

const TLibFunction* TSampleProject::Item(const std::string& function) {
    const TLibFunction* item = FLibrary.Find(function);
    if (!item) FFaults.push_back("no library item " + function);
    return item;
}

void TSampleProject::Place(TAlgoBlock& block) {
    int32_t index = 0;
    for (const TAlgoBlock* at = block.GetOwnerBlock()->GetItems(); at && at != &block;
         at = ChainNext(at))
        ++index;
    block.FitHeightToPins();
    // The first column stands clear of the diagram's own pins on the left.
    block.SetX(200 + index % 4 * 200);
    // A tall block (a device with all its pins) stands low enough for its
    // head to show at the top of the diagram.
    block.SetY(std::max(60 + index / 4 * 200, 10 * block.GetHalfHeight() + 30));
}

TAlgoBlock& TSampleProject::Device(const std::string& type, const std::string& folder,
                                   const std::string& deviceName, int32_t netNum, TNetRole role) {
    TAlgoBlock& device = *FRoot->AddChild(Item(type), true);
    // A device holds a diagram of its own, stored in its folder.
    device.SetContainer(true);
    device.SetDeviceName(deviceName);
    device.SetNetNum(netNum);
    device.SetDeviceType(role);
    FFolders.emplace_back(&device, folder);
    Place(device);
    return device;
}

TAlgoBlock& TSampleProject::Block(TAlgoBlock& owner, const std::string& function,
                                  const std::string& folder) {
    TAlgoBlock& block = *owner.AddChild(Item(function), true);
    if (block.GetContainer()) FFolders.emplace_back(&block, folder.empty() ? function : folder);
    Place(block);
    return block;
}

TPars& TSampleProject::Par(TAlgoBlock& block, const std::string& name) {
    for (TPars* par = block.GetPars(); par; par = ChainNext(par))
        if (par->GetParameterName() == name) return *par;
    FFaults.push_back(block.GetFunctionName() + " has no parameter " + name);
    static TPars spare(nullptr, 0, 0);
    return spare;
}

TPars& TSampleProject::Set(TAlgoBlock& block, const std::string& name, const std::string& value,
                           bool isConst) {
    TPars& par = Par(block, name);
    if (!par.SetValueText(value))
        FFaults.push_back(block.GetFunctionName() + "." + name + " refuses " + value);
    par.SetConst(isConst);
    return par;
}

void TSampleProject::Resize(TAlgoBlock& block, const std::string& array, int32_t count) {
    TMyList* list = block.GetParArrays();
    while (list && list->GetParameterName() != array) list = ChainNext(list);
    const TFuncPar* declaration = nullptr;
    if (const TLibFunction* item = FLibrary.Find(block.GetFunctionName()))
        for (const TFuncPar* at = item->GetFirstFuncPar(); at; at = at->GetNext())
            if (at->GetIsArray() && at->GetParName() == array) declaration = at;
    if (!list || !declaration || count < 1) {
        FFaults.push_back(block.GetFunctionName() + " has no array " + array);
        return;
    }
    while (int32_t(list->GetParams().size()) > count) block.DeletePar(list->GetParams().back());
    while (int32_t(list->GetParams().size()) < count) {
        const TPars* last = list->GetParams().back();
        int32_t after = 0;
        for (const TPars* at = block.GetPars(); at != last; at = ChainNext(at)) ++after;
        TPars* element = block.AddPar(declaration, int32_t(list->GetParams().size()));
        list->AddItem(element);
        for (int32_t at = ChainCount(block.GetPars()) - 1; at > after + 1; --at)
            ChainMoveUp(at, block.Pars());
    }
}

void TSampleProject::Line(TPars& source, TPars& holder) {
    auto* line = new TLine(0);
    line->SetOwner1(&source);
    holder.SetLine(line);
}

void TSampleProject::Link(TPars& a, TPars& b) {
    auto* block = static_cast<TAlgoBlock*>(a.GetOwner());
    TAlgoBlock* diagram = block ? block->GetOwnerBlock() : nullptr;
    if (!diagram) {
        FFaults.push_back("a link outside any diagram");
        return;
    }
    // Identities and numbers fixed by the diagram, so that the files do not
    // depend on what else the process made.
    int32_t number = diagram->NextFreeLinkNumber();
    int32_t id = 1;
    diagram->MakeUniqueLinkId(id);
    auto* endA = new TLink;
    endA->SetID(id);
    a.AddLink(endA);
    ++id;
    diagram->MakeUniqueLinkId(id);
    auto* endB = new TLink;
    endB->SetID(id);
    b.AddLink(endB);
    endA->Attach(&a, endB);
    endB->Attach(&b, endA);
    endA->SetNumber(number);
    endB->SetNumber(number);
}

void TSampleProject::Bind(TAlgoBlock& device, const std::string& terminal, TPars& par) {
    for (TTerminal* at = device.GetTerminals(); at; at = ChainNext(at))
        if (at->GetTermName() == terminal) {
            if (!at->SetParameter(&par)) FFaults.push_back(terminal + " refuses its parameter");
            return;
        }
    FFaults.push_back(device.GetFunctionName() + " has no terminal " + terminal);
}

void TSampleProject::List(TAlgoBlock& device, const std::string& name) {
    device.AddParList()->SetListName(name);
}

TPars& TSampleProject::Enter(TPars& par, const std::string& listName,
                             const std::string& entryName, const std::string& units,
                             int32_t dot) {
    par.SetListName(listName);
    par.SetParName(entryName);
    par.SetUnits(units);
    par.SetDot(dot);
    return par;
}

TPars& TSampleProject::Join(TPars& par, const std::string& listName, const std::string& name) {
    int32_t position = 0;
    for (const TExtraList* list = FRoot->GetExtraLists(); list; list = ChainNext(list), ++position)
        if (list->GetListName() == listName) {
            par.SetExtraListInc(position, true);
            par.SetExtraListName(position, name);
            return par;
        }
    FFaults.push_back("no extra list " + listName);
    return par;
}

bool TSampleProject::Save(const std::string& folder, const std::string& name,
                          std::string* error) {
    std::error_code failure;
    const std::string projectFolder = folder + "/" + name + ".m";
    fs::create_directories(projectFolder, failure);
    FRoot->SetFileName(projectFolder + "/" + name + ".m.ab");
    FRoot->SetProjectDir(projectFolder);
    // Owners come before their children in the list.
    for (auto& [block, blockFolder] : FFolders) {
        const std::string parent = block->GetOwnerBlock()->GetProjectDir();
        const std::string own = parent + "/" + blockFolder;
        fs::create_directories(own, failure);
        block->SetFileName(own + "/" + blockFolder + ".ab");
        block->SetProjectDir(own);
    }
    if (failure) {
        *error = projectFolder + ": " + failure.message();
        return false;
    }
    RouteLines(*FRoot);
    for (auto& [block, blockFolder] : FFolders) RouteLines(*block);
    if (!FRoot->SaveAll()) {
        *error = "cannot save " + FRoot->GetFileName();
        return false;
    }
    return true;
}
