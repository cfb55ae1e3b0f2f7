/*
 * Builds, changes and tears down one block in a tree of diagram blocks. A block holds chains of
 * child blocks, parameters, arrays, parameter lists and terminals, and Construct fills them from a
 * library description. Arrays, terminals and lines also point at parameters, so a parameter leaves
 * through DeletePar, which undoes those references first. Children and parameters get their PIDs
 * from counters kept in the block that holds them. Teardown reports the subtree to the host before
 * taking it apart, so the host can still walk it.
 */
#include "model/algoblock.h"

#include <algorithm>
#include <limits>

#include "base/pathparts.h"
#include "drawing/image.h"
#include "drawing/line.h"
#include "model/blockprop.h"
#include "model/extralist.h"
#include "model/fileutils.h"
#include "model/funcpar.h"
#include "model/libfunction.h"
#include "model/locman.h"
#include "model/modelhost.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

// The counter moves above every PID present, so a member read with its
// stored PID is never given that PID again.
template <class T>
int32_t NextPID(const T* head, int32_t& counter) {
    // With a counter of 2 and stored PIDs 1, 5 and 3, the counter rises to 5 and the result is 6.
    // It never falls, so deleting the member with PID 6 does not free that number while this block
    // lives.
    for (const T* at = head; at; at = ChainNext(at)) counter = std::max(counter, at->GetPID());
    return ++counter;
}

}  // namespace

TAlgoBlock::TAlgoBlock(const TLibFunction* item, TAlgoBlock* owner, bool withParameters)
    : FLocMan(TLocMan::Create()) {
    SetOwner(owner);
    if (owner) SetPID(owner->NextChildPID());
    // File systems here tell case apart: a case-blind match would make a
    // child's path relative to a folder that only looks like its own.
    FLocMan->SetCaseDependent(true);
    FLocMan->SetSeparator('\\');
    const TLibFunction* description = ProjectDescription();
    // This must be set before Construct runs, because AddPar sizes each new parameter by the
    // number of extra lists.
    FExtraLists = description ? description->GetExtraLists() : nullptr;
    Construct(item, withParameters);
}

void TAlgoBlock::Construct(const TLibFunction* item, bool withParameters) {
    if (!item) {
        SetCaption(I18N.Translate("NONAME"));
        return;
    }
    FDropExtent = item->GetBlockHeight();
    FFunctionName = item->GetFunction();
    SetCaption(item->GetCaption());
    SetComment(item->GetComment());
    FLevel = item->GetLevel();
    FUnderLevel = item->GetUnderLevel();
    FHasLists = item->GetHasLists();
    FContainer = item->GetContainer();
    FModel = item->GetModel();
    if (FModel) FNetNum = 0;
    // Without parameters the terminals are left out as well, since the return skips both loops.
    if (!withParameters) return;
    for (const TFuncPar* declaration = item->GetFirstFuncPar(); declaration;
         declaration = declaration->GetNext()) {
        if (!declaration->GetIsArray()) {
            AddPar(declaration, 0);
            continue;
        }
        // An array declaration of dimension 3 makes three parameters with element indexes 0 to 2.
        // Each is linked in FPars like a plain parameter and also entered in the array, so both
        // places must be kept in step when one is removed.
        TMyList* array = AddArray(declaration);
        for (int32_t k = 0; k < declaration->GetDim(); ++k) array->AddItem(AddPar(declaration, k));
    }
    for (const TTerminal* terminal = item->GetTerminals(); terminal; terminal = ChainNext(terminal))
        AddTerminal()->CopyFrom(*terminal);
}

// The order matters: the host is told while children and parameters still exist, and only then are
// they cleared. Properties need their own call because Clear leaves them alone.
TAlgoBlock::~TAlgoBlock() {
    // A copy must not be followed, or compared with, once it is gone.
    RestoreMovedPrototypes();
    ReportFreed();
    Clear();
    ClearProps();
    TLocMan::Free(FLocMan);
}

int32_t TAlgoBlock::NextChildPID() {
    // A child whose file did not load is still in this block's file under
    // its PID: mending the file brings it back beside the new one.
    for (const TKeptChild& kept : FKeptChildren) FLastChildPID = std::max(FLastChildPID, kept.PID);
    return NextPID(FItems, FLastChildPID);
}

int32_t TAlgoBlock::NextParPID() {
    return NextPID(FPars, FLastParPID);
}

TAlgoBlock* TAlgoBlock::AddChild(const TLibFunction* item, bool withParameters) {
    // The constructor takes the PID from this block before the child is in the chain, so the child
    // is not counted among its own siblings.
    auto* child = new TAlgoBlock(item, this, withParameters);
    ChainAppendTo(child, FItems);
    return child;
}

// The flag makes this run once per block. DeleteFromList reports the whole subtree from its top,
// and when Clear then deletes the children one by one, their own calls return at once instead of
// telling the host again.
void TAlgoBlock::ReportFreed() {
    if (FReported) return;
    FReported = true;
    ModelHost().BlockFreed(*this);
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) child->ReportFreed();
}

bool TAlgoBlock::DeleteFromList(TAlgoBlock*& head) {
    if (!ChainContains(head, this)) return false;
    // The host hears of the whole subtree while it is still whole.
    ReportFreed();
    Clear();
    return ChainRemove(this, head);
}

TPars* TAlgoBlock::AddPar(const TFuncPar* declaration, int32_t elementIndex) {
    auto* par = new TPars(declaration, elementIndex, ChainCount(FExtraLists));
    par->SetOwner(this);
    par->SetPID(NextParPID());
    ChainAppendTo(par, FPars);
    return par;
}

TMyList* TAlgoBlock::AddArray(const TFuncPar* declaration) {
    auto* array = new TMyList(declaration);
    array->SetOwner(this);
    ChainAppendTo(array, FParArrays);
    return array;
}

TParList* TAlgoBlock::AddParList() {
    auto* list = new TParList;
    list->SetOwner(this);
    ChainAppendTo(list, FParLists);
    return list;
}

TTerminal* TAlgoBlock::AddTerminal() {
    auto* terminal = new TTerminal;
    terminal->SetOwner(this);
    ChainAppendTo(terminal, FTerminals);
    return terminal;
}

void TAlgoBlock::ClearChildren() {
    while (FItems) FItems->DeleteFromList(FItems);
}

// Relies on every parameter in FPars having this block as owner, as AddPar sets it. DeletePar
// refuses a parameter with another owner, and the loop would then never end.
void TAlgoBlock::ClearPars() {
    while (FPars) DeletePar(FPars);
}

void TAlgoBlock::ClearArrays() {
    ChainClear(FParArrays);
}

void TAlgoBlock::ClearParLists() {
    ChainClear(FParLists);
}

void TAlgoBlock::ClearTerminals() {
    ChainClear(FTerminals);
}

void TAlgoBlock::FreeOutputLines() {
    for (TPars* par = FPars; par; par = ChainNext(par))
        if (par->GetIOType() == ioOutput) par->FreeLine();
}

// Parameters go before arrays and terminals because DeletePar walks both chains to remove its
// references, so those must still be valid at that point.
void TAlgoBlock::Clear() {
    ClearChildren();
    DetachAllLinks();
    ClearPars();
    ClearArrays();
    ClearParLists();
    ClearTerminals();
    FTextRegions.Clear();
}

// Unlike Clear, this keeps the block's parameters with their PIDs, and only the output ones give
// up their line. The block can thus stay connected in its owner's diagram while its own contents
// are emptied.
void TAlgoBlock::ClearDiagram() {
    ClearChildren();
    ClearArrays();
    FreeOutputLines();
    ClearParLists();
    ClearTerminals();
    FTextRegions.Clear();
    // Reading the file again brings the stored references back; kept ones
    // would be stored twice at the next save.
    ClearProps();
}

void TAlgoBlock::ClearProps() {
    FProps.Clear();
}

// Returns false and changes nothing for a null parameter or one that is not this block's.
// Otherwise the owner's property, the lines, the terminals and the arrays let go of the parameter
// first, and it leaves the chain last, while the pointer is still good for all those comparisons.
bool TAlgoBlock::DeletePar(TPars* par) {
    if (!par || par->GetOwner() != this || !ChainContains(FPars, par)) return false;
    if (TAlgoBlock* owner = GetOwnerBlock()) owner->RemovePropOfParameter(par);
    DropLinesOf(par);
    for (TTerminal* terminal = FTerminals; terminal; terminal = ChainNext(terminal))
        if (terminal->GetParameter() == par) terminal->SetParameter(nullptr);
    // An array must not keep an element that is gone.
    for (TMyList* array = FParArrays; array; array = ChainNext(array)) array->RemoveItem(par);
    return par->DeleteFromChain(FPars);
}

void TAlgoBlock::DropLinesOf(TPars* par) {
    if (!par) return;
    par->FreeLine();
    // A copy of the list, so that freeing or detaching a line cannot disturb the loop. A line
    // still held by the parameter at its other end is freed through that holder, which keeps the
    // holder from pointing at a dead line; one that is not held there only loses its source.
    std::vector<TLine*> leaving = par->GetSourcedLines();
    for (TLine* line : leaving) {
        TPars* holder = line->GetOwner2();
        if (holder && holder->GetLine() == line)
            holder->FreeLine();
        else
            line->SetOwner1(nullptr);
    }
}

void TAlgoBlock::SetX(int32_t x) {
    FX = std::max(0, RoundToMultiple(x, 10));
    FRedraw = true;
}

void TAlgoBlock::SetY(int32_t y) {
    FY = std::max(0, RoundToMultiple(y, 10));
    FRedraw = true;
}

namespace {

// The exact dragged place is position + pending; position keeps to the grid.
void Drag(int32_t& position, int32_t& pending, int32_t movement) {
    // From position 20, a movement of 3 gives target 23, which snaps back to 20, and the 3 stays
    // pending. A further 4 gives 27, which snaps to 30 and leaves -3 pending. The sum is still 27,
    // so many small movements add up without rounding loss.
    pending += movement;
    int32_t target = position + pending;
    int32_t snapped = RoundToMultiple(target, 10);
    if (snapped == position) return;
    position = snapped;
    pending = target - snapped;
}

// A value below 1000 in size is returned unchanged, as if already in whole units: 250000 gives
// 250, but 500 gives 500.
int32_t WholeUnits(int32_t thousandths) {
    return thousandths / 1000 ? thousandths / 1000 : thousandths;
}

}  // namespace

void TAlgoBlock::Setdx(int32_t movement) {
    Drag(FX, Fdx, movement);
}

void TAlgoBlock::Setdy(int32_t movement) {
    Drag(FY, Fdy, movement);
}

int32_t TAlgoBlock::GetWorkspWidth() const {
    return WholeUnits(FWorkspWidth);
}

int32_t TAlgoBlock::GetWorkspHeight() const {
    return WholeUnits(FWorkspHeight);
}

// Takes 64 bits so that a number outside int32_t can be tested before it is narrowed. The limits
// are -2147483 and 2147483, the largest sizes whose product with 1000 still fits the stored field.
bool TAlgoBlock::WorkspFits(int64_t units) {
    return units >= std::numeric_limits<int32_t>::min() / 1000 &&
           units <= std::numeric_limits<int32_t>::max() / 1000;
}

bool TAlgoBlock::SetWorkspWidth(int32_t width) {
    if (!WorkspFits(width)) return false;
    FWorkspWidth = width * 1000;
    return true;
}

bool TAlgoBlock::SetWorkspHeight(int32_t height) {
    if (!WorkspFits(height)) return false;
    FWorkspHeight = height * 1000;
    return true;
}

void TAlgoBlock::MarkChildrenForRedraw() {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) child->MarkForRedraw();
}

void TAlgoBlock::SetExtraLists(TExtraList* extraLists) {
    FExtraLists = extraLists;
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        child->SetExtraLists(extraLists);
}

// A picture found by the host for this function name wins over the one passed in, which is then
// dropped.
void TAlgoBlock::SetHead(TPictureHandle picture) {
    TPictureHandle folder = ModelHost().FindFolderPicture(FFunctionName, false);
    FHead = folder ? std::move(folder) : std::move(picture);
    ShowPictures();
}

void TAlgoBlock::SetBody(TPictureHandle picture) {
    FBody = std::move(picture);
    ShowPictures();
}

void TAlgoBlock::SetFeet(TPictureHandle picture) {
    FFeet = std::move(picture);
    ShowPictures();
}

void TAlgoBlock::SetSHead(TPictureHandle picture) {
    TPictureHandle folder = ModelHost().FindFolderPicture(FFunctionName, true);
    FSHead = folder ? std::move(folder) : std::move(picture);
}

std::string TAlgoBlock::GetName() const {
    // The name the user gave, back in the code page.
    std::string name = ShownPath(StripExtension(GetFileNamePart(FFileName)));
    // Stripping the extension from "pump.m.x" leaves "pump.m", so a second ending is removed here
    // to give "pump". The length test comes first because compare throws when its start lies
    // beyond the end of the string.
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, ".m") == 0)
        name.resize(name.size() - 2);
    return name;
}

std::string TAlgoBlock::GetLocation() const {
    std::string folder, name;
    SplitFileName(FFileName, folder, name);
    return folder;
}

std::string TAlgoBlock::GetTitle() const {
    return ShownPath(FFileName) + " (" + GetCaption() + " - " + GetComment() + ")";
}

std::string TAlgoBlock::GetDeviceCaption() const {
    return std::to_string(FNetNum) + "  " + FDeviceName;
}

std::string TAlgoBlock::GetDisplayCaption() const {
    if (FContainer) return GetCaption();
    if (!FDisplayCaption.empty()) return FDisplayCaption;
    // A failed lookup is not cached, so the next call asks the library again. Once a caption is
    // found it is kept until ClearCaptionCache, which therefore has to run when library captions
    // change.
    const TLibFunction* item = ModelHost().FindLibItem(FFunctionName);
    if (!item) return GetCaption();
    FDisplayCaption = item->GetCaption();
    return FDisplayCaption;
}

void TAlgoBlock::ClearCaptionCache() {
    FDisplayCaption.clear();
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) child->ClearCaptionCache();
}

void TAlgoBlock::ClearFileNames() {
    FFileName.clear();
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) child->ClearFileNames();
}

void TAlgoBlock::ClearListMemberships() {
    for (TPars* par = FPars; par; par = ChainNext(par)) {
        for (int32_t i = 0; i < par->GetExtraListCount(); ++i) par->SetExtraListInc(i, false);
        par->SetListName("");
        par->SetParName("");
    }
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) child->ClearListMemberships();
}

// The search starts with this block itself and moves outwards, so the nearest holder wins; nullptr
// means that no block up to the root has lists.
TAlgoBlock* TAlgoBlock::FindListHolder() {
    for (TAlgoBlock* block = this; block; block = block->GetOwnerBlock())
        if (block->FHasLists) return block;
    return nullptr;
}

// Looks at direct children only. Each block numbers its own children, so the same PID can occur
// again deeper in the tree.
TAlgoBlock* TAlgoBlock::FindChildByPID(int32_t pid) const {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        if (child->GetPID() == pid) return child;
    return nullptr;
}

TPars* TAlgoBlock::FindParByPID(int32_t pid) const {
    for (TPars* par = FPars; par; par = ChainNext(par))
        if (par->GetPID() == pid) return par;
    return nullptr;
}
