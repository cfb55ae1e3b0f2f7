#include "tests/export/samplebuilder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "drawing/image.h"
#include "drawing/line.h"
#include "drawing/linesection.h"
#include "model/extralist.h"
#include "model/funcpar.h"
#include "model/link.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"

namespace fs = std::filesystem;

namespace {

// A straight run of a route, from (X0, Y0) to (X1, Y1), along one axis.
struct TRun {
    int32_t X0, Y0, X1, Y1;
    bool Horizontal() const { return Y0 == Y1; }
    int32_t Low() const { return Horizontal() ? std::min(X0, X1) : std::min(Y0, Y1); }
    int32_t High() const { return Horizontal() ? std::max(X0, X1) : std::max(Y0, Y1); }
    int32_t Across() const { return Horizontal() ? Y0 : X0; }
};

// A place no line may cross: a block with room for its caption and pin
// markers, or the diagram's own pin columns and the page's edges. Owner is
// the block (or the frame's side) whose pins lines may leave through it.
struct TKeepOut {
    TUnitRect Area;
    const void* Owner;
    bool Crossed(const TRun& run) const {
        if (run.Horizontal())
            return run.Y0 > Area.Top && run.Y0 < Area.Bottom && run.High() > Area.Left &&
                   run.Low() < Area.Right;
        return run.X0 > Area.Left && run.X0 < Area.Right && run.High() > Area.Top &&
               run.Low() < Area.Bottom;
    }
};

// The diagram's lines as a user draws them: out of the source's pin, along
// a free column next to it, into the target's pin, or round the blocks in
// between along a free row when the way is not clear. No two sources share
// a stretch of line and no line crosses a block, so the window draws every
// line apart. The diagram's own pins lie where the editor's page of the
// diagram (at 96 pixels per inch) puts them, so that opening it moves no end.
class TLineRouter {
  public:
    explicit TLineRouter(TAlgoBlock& diagram) : FDiagram(diagram), FPage(nullptr) {
        auto units = [](int32_t mm) {
            return int32_t(std::trunc(double(mm * 96) * (1.0 / 25.4) + 1.0));
        };
        FPage.SetUnscaledSize(units(diagram.GetWorkspWidth()), units(diagram.GetWorkspHeight()));
        FFrame = FPage.GetFrameRect();
        // Arrays resized after a block was placed change its height as the
        // window will draw it.
        for (TAlgoBlock* child = diagram.GetItems(); child; child = ChainNext(child))
            child->FitHeightToPins();
        constexpr int32_t far = 1 << 20;
        FKeepOuts.push_back({{-far, -far, FFrame.Left + 5, far}, &FLeftPins});
        FKeepOuts.push_back({{FFrame.Right - 5, -far, far, far}, &FRightPins});
        FKeepOuts.push_back({{-far, -far, far, FFrame.Top + 5}, nullptr});
        FKeepOuts.push_back({{-far, FFrame.Bottom - 5, far, far}, nullptr});
        for (TAlgoBlock* child = diagram.GetItems(); child; child = ChainNext(child)) {
            TUnitRect outline = child->GetOutline();
            FKeepOuts.push_back({{outline.Left - 5, outline.Top - 30, outline.Right + 5,
                                  outline.Bottom + 10},
                                 child});
            AddMarkers(*child);
        }
        // Room in front of every pin for its own line to leave or arrive.
        for (TAlgoBlock* child = diagram.GetItems(); child; child = ChainNext(child))
            for (TPars* par = child->GetPars(); par; par = ChainNext(par)) {
                if (par->IsVisibleAs(ioInput)) AddExit(*par, false);
                if (par->IsVisibleAs(ioOutput)) AddExit(*par, true);
            }
        for (TPars* par = diagram.GetPars(); par; par = ChainNext(par)) {
            if (par->IsVisibleAs(ioInput)) AddExit(*par, true);
            if (par->IsVisibleAs(ioOutput)) AddExit(*par, false);
        }
    }

    // Routes every line held in the diagram; false, with the first line that
    // found no free way in *error, when one did not.
    bool RouteAll(std::string* error) {
        std::vector<TPars*> holders;
        for (TAlgoBlock* child = FDiagram.GetItems(); child; child = ChainNext(child))
            for (TPars* par = child->GetPars(); par; par = ChainNext(par))
                if (par->IsVisibleAs(ioInput)) holders.push_back(par);
        for (TPars* par = FDiagram.GetPars(); par; par = ChainNext(par))
            if (par->IsVisibleAs(ioOutput)) holders.push_back(par);
        for (TPars* holder : holders) {
            TLine* line = holder->GetLine();
            if (!line || !line->GetOwner1()) continue;
            if (!Route(*line, *holder)) {
                *error = "no free way for the line into " + holder->GetParameterName() +
                         " of " + static_cast<TAlgoBlock*>(holder->GetOwner())->GetFunctionName();
                return false;
            }
        }
        return true;
    }

  private:
    // Where a line leaves (or reaches) a pin: the outer end of a child's pin
    // stub, or the diagram's own pin on the frame of its page.
    TUnitPoint PinEnd(const TPars& par, bool leaving) const {
        auto* block = static_cast<const TAlgoBlock*>(par.GetOwner());
        bool own = block == &FDiagram;
        TIODirection side = own == leaving ? ioInput : ioOutput;
        int32_t index = 0, count = 0;
        for (const TPars* at = block->GetPars(); at; at = ChainNext(at))
            if (at->IsVisibleAs(side)) {
                if (at == &par) index = count;
                ++count;
            }
        if (own) {
            int32_t xFrom, xTo, y;
            FPage.GetFramePinPos(side == ioOutput, TExtImage::PinFraction(index, count), xFrom,
                                 xTo, y);
            return {leaving ? xTo : xFrom, y};
        }
        TUnitPoint pin = block->GetPinPosition(index, side == ioOutput ? 1 : 0);
        return {leaving ? pin.X + 10 : pin.X, pin.Y};
    }
    // The keep-out a line may pass through at its pin: the pin's block, or
    // the frame's side of the diagram's own pin.
    const void* PinOwner(const TPars& par, bool leaving) const {
        if (par.GetOwner() != &FDiagram) return par.GetOwner();
        return leaving ? &FLeftPins : &FRightPins;
    }
    void AddExit(const TPars& par, bool leaving) {
        TUnitPoint at = PinEnd(par, leaving);
        FKeepOuts.push_back({leaving ? TUnitRect{at.X - 1, at.Y - 5, at.X + 20, at.Y + 5}
                                     : TUnitRect{at.X - 20, at.Y - 5, at.X + 1, at.Y + 5},
                             &par});
    }
    // The names a block writes beside its pins: terminals and link numbers.
    void AddMarkers(const TAlgoBlock& child) {
        for (int32_t side = 0; side < 2; ++side) {
            TIODirection direction = side ? ioOutput : ioInput;
            int32_t index = 0;
            for (const TPars* par = child.GetPars(); par; par = ChainNext(par)) {
                if (!par->IsVisibleAs(direction)) continue;
                TUnitPoint pin = child.GetPinPosition(index++, side);
                if (!child.FindTerminalOfPar(par) && par->GetLinks().GetCount() == 0) continue;
                int32_t x = side ? pin.X + 10 : pin.X;
                TUnitRect text = side ? TUnitRect{x, pin.Y - 10, x + 50, pin.Y + 10}
                                      : TUnitRect{x - 50, pin.Y - 10, x, pin.Y + 10};
                FKeepOuts.push_back({text, &child});
            }
        }
    }

    bool Route(TLine& line, TPars& holder) {
        const TPars& source = *line.GetOwner1();
        TUnitPoint from = PinEnd(source, true), to = PinEnd(holder, false);
        const void* start = PinOwner(source, true);
        const void* end = PinOwner(holder, false);
        auto fits = [&](const std::vector<TUnitPoint>& points) {
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                TRun run{points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y};
                if (run.Low() == run.High()) return false;
                bool first = i == 0, last = i + 2 == points.size();
                for (const TKeepOut& keepOut : FKeepOuts)
                    if (keepOut.Crossed(run) && keepOut.Owner != &source &&
                        keepOut.Owner != &holder && !(first && keepOut.Owner == start) &&
                        !(last && keepOut.Owner == end))
                        return false;
                if (!Free(run, &source)) return false;
            }
            return true;
        };
        auto byDistance = [](int32_t from, int32_t to, int32_t nearTo) {
            std::vector<int32_t> steps;
            for (int32_t at = from; at <= to; at += 10) steps.push_back(at);
            std::stable_sort(steps.begin(), steps.end(), [nearTo](int32_t a, int32_t b) {
                return std::abs(a - nearTo) < std::abs(b - nearTo);
            });
            return steps;
        };
        std::vector<TUnitPoint> found;
        if (from.Y == to.Y && fits({from, to})) found = {from, to};
        // One column across, as near the middle as is free.
        if (found.empty() && to.X - from.X >= 20)
            for (int32_t x : byDistance(from.X + 10, to.X - 10, (from.X + to.X) / 2)) {
                std::vector<TUnitPoint> points{from, {x, from.Y}, {x, to.Y}, to};
                if (from.Y != to.Y && fits(points)) {
                    found = points;
                    break;
                }
            }
        // Out beside the source, along a free row, in beside the target.
        if (found.empty()) {
            std::vector<int32_t> outs = byDistance(from.X + 10, from.X + 200, from.X);
            std::vector<int32_t> ins = byDistance(to.X - 200, to.X - 10, to.X);
            for (int32_t y : byDistance(FFrame.Top + 10, FFrame.Bottom - 10, from.Y)) {
                for (int32_t out : outs) {
                    for (int32_t in : ins) {
                        std::vector<TUnitPoint> points{from, {out, from.Y}, {out, y},
                                                       {in, y},   {in, to.Y},   to};
                        if (fits(points)) {
                            found = points;
                            break;
                        }
                    }
                    if (!found.empty()) break;
                }
                if (!found.empty()) break;
            }
        }
        if (found.empty()) return false;
        for (size_t i = 0; i + 1 < found.size(); ++i)
            Take({found[i].X, found[i].Y, found[i + 1].X, found[i + 1].Y}, &source);
        line.Clear();
        for (size_t i = 0; i + 1 < found.size(); ++i)
            line.AddSection(true)->SetPoints(found[i].X, found[i].Y, found[i + 1].X,
                                             found[i + 1].Y);
        return true;
    }

    // No stretch of the run is taken by a line of another source.
    bool Free(const TRun& run, const TPars* source) const {
        auto taken = FTaken.find({run.Horizontal(), run.Across()});
        if (taken == FTaken.end()) return true;
        for (const auto& [low, high, owner] : taken->second)
            if (owner != source && low < run.High() && run.Low() < high) return false;
        return true;
    }
    void Take(const TRun& run, const TPars* source) {
        FTaken[{run.Horizontal(), run.Across()}].push_back({run.Low(), run.High(), source});
    }

    TAlgoBlock& FDiagram;
    TExtImage FPage;
    TUnitRect FFrame;
    // Stand-ins for the owners of the frame's pin columns.
    const char FLeftPins = 0, FRightPins = 0;
    std::vector<TKeepOut> FKeepOuts;
    // Stretches taken, by direction and the coordinate across it.
    std::map<std::pair<bool, int32_t>, std::vector<std::tuple<int32_t, int32_t, const TPars*>>>
        FTaken;
};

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
    if (!TLineRouter(*FRoot).RouteAll(error)) return false;
    for (auto& [block, blockFolder] : FFolders)
        if (!TLineRouter(*block).RouteAll(error)) return false;
    if (!FRoot->SaveAll()) {
        *error = "cannot save " + FRoot->GetFileName();
        return false;
    }
    return true;
}
