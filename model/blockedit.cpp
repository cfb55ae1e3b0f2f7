// Geometry of a block in its owner's diagram, and the editing operations of
// a diagram: moving, re-routing lines, deleting, folders.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/pathparts.h"
#include "drawing/line.h"
#include "drawing/linesection.h"
#include "model/algoblock.h"
#include "model/descriptor.h"
#include "model/fileutils.h"
#include "model/libfunction.h"
#include "model/modelhost.h"
#include "model/pars.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

TIODirection SideDirection(int32_t side) {
    return side ? ioOutput : ioInput;
}

bool CornerInside(const TUnitRect& inner, const TUnitRect& outer) {
    for (int32_t x : {inner.Left, inner.Right})
        for (int32_t y : {inner.Top, inner.Bottom})
            if (PointInRect(x, y, outer.Left, outer.Top, outer.Right, outer.Bottom)) return true;
    return false;
}

// Both ways round, because when one rectangle encloses the other, only the inner one has corners
// inside.
bool RectsTouch(const TUnitRect& a, const TUnitRect& b) {
    return CornerInside(a, b) || CornerInside(b, a);
}

bool InRect(int32_t x, int32_t y, const TUnitRect& r) {
    return PointInRect(x, y, r.Left, r.Top, r.Right, r.Bottom);
}

// Relies on the owner of a parameter being a TAlgoBlock; the cast does not check it.
TAlgoBlock* BlockOf(const TPars* par) {
    return par ? static_cast<TAlgoBlock*>(par->GetOwner()) : nullptr;
}

// Whether the line is one of diagram's: held by an input of one of its
// children or by one of its own outputs.
bool IsDiagramLine(const TLine* line, const TAlgoBlock* diagram) {
    const TPars* holder = line->GetOwner2();
    if (!holder || holder->GetLine() != line) return false;
    const TAlgoBlock* block = BlockOf(holder);
    if (!block) return false;
    if (holder->GetIOType() == ioInput) return block->GetOwner() == diagram;
    return block == diagram;
}

// Identity of a file; false when it cannot be looked at.
bool FileIdentity(const std::string& path, dev_t& device, ino_t& inode) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return false;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    dev_t da, db;
    ino_t ia, ib;
    // Device and inode together identify a file, so two spellings of a path or a link to it still
    // match. The text is compared only when one of the files cannot be looked at, and an empty
    // path matches nothing.
    if (FileIdentity(a, da, ia) && FileIdentity(b, db, ib)) return da == db && ia == ib;
    return !a.empty() && a == b;
}

std::string FolderOf(const std::string& path) {
    std::string folder, name;
    SplitFileName(path, folder, name);
    return folder;
}

// Deeper than any project is built; a file that includes itself under
// another name would otherwise nest until the stack runs out.
constexpr int32_t kMaxNesting = 64;

}  // namespace

// The half sizes count steps of 10 units: with FX 100 and FHalfWidth 5 the outline runs from 50 to
// 150.
TUnitRect TAlgoBlock::GetOutline() const {
    return {FX - 10 * FHalfWidth, FY - 10 * FHalfHeight, FX + 10 * FHalfWidth,
            FY + 10 * FHalfHeight};
}

// Leaves 10 units on each side for the pin strips.
TUnitRect TAlgoBlock::GetBodyRect() const {
    TUnitRect r = GetOutline();
    return {r.Left + 10, r.Top, r.Right - 10, r.Bottom};
}

TUnitRect TAlgoBlock::GetHeadRect() const {
    TUnitRect r = GetOutline();
    return {r.Left + 10, r.Top, r.Right - 10, r.Top + 20};
}

// Starts 20 units down, below the head, so the pins are spread over the rest of the height only.
TUnitRect TAlgoBlock::GetInputPinStrip() const {
    TUnitRect r = GetOutline();
    return {r.Left, r.Top + 20, r.Left + 10, r.Bottom};
}

TUnitRect TAlgoBlock::GetOutputPinStrip() const {
    TUnitRect r = GetOutline();
    return {r.Right - 10, r.Top + 20, r.Right, r.Bottom};
}

TUnitRect TAlgoBlock::GetInputCaptionColumn() const {
    TUnitRect r = GetOutline();
    return {r.Left + 10, r.Top + 20, FX, r.Bottom};
}

TUnitRect TAlgoBlock::GetOutputCaptionColumn() const {
    TUnitRect r = GetOutline();
    return {FX, r.Top + 20, r.Right - 10, r.Bottom};
}

// A box 18 units high, centred on the pin's line and reaching to the middle of the block.
TUnitRect TAlgoBlock::GetPinCaptionBox(int32_t index, int32_t side) const {
    TUnitRect column = side ? GetOutputCaptionColumn() : GetInputCaptionColumn();
    int32_t y = GetPinPosition(index, side).Y;
    return {column.Left, y - 9, column.Right, y + 9};
}

// Starts again from the minimum of 3, so a block also shrinks when pins go. The height below the
// head must hold 10 units for each pin and 10 more. Three pins need 40 and fit; four need 50, so
// the half height becomes (40 + 40) / 20 = 4, which gives 60.
void TAlgoBlock::FitHeightToPins() {
    FHalfHeight = 3;
    for (TIODirection direction : {ioInput, ioOutput}) {
        int32_t count = CountVisiblePars(FPars, direction);
        if (20 * FHalfHeight - 20 < 10 * count + 10) FHalfHeight = (10 * count + 40) / 20;
    }
}

int32_t TAlgoBlock::GetPinPitch(int32_t side) const {
    TUnitRect strip = GetPinStrip(side);
    int32_t count = CountVisiblePars(FPars, SideDirection(side));
    // One more than the count, which leaves space at the end and avoids a division by zero for a
    // side without pins.
    int32_t step = RoundToMultiple((strip.Bottom - strip.Top) / (count + 1), 10);
    // Steps above 10 are cut by one grid step. One pin on a strip of 60 gives 60 / 2 = 30 and so a
    // pitch of 20, while three pins on a strip of 40 keep 10.
    return step > 10 ? step - 10 : step;
}

// Pins are placed from the bottom of the strip upwards. With the bottom at 130, three pins and a
// pitch of 10, they lie at 100, 110 and 120. X is the strip's left edge on both sides, so for an
// output the outer end is 10 further right.
TUnitPoint TAlgoBlock::GetPinPosition(int32_t index, int32_t side) const {
    TUnitRect strip = GetPinStrip(side);
    int32_t count = CountVisiblePars(FPars, SideDirection(side));
    return {strip.Left, strip.Bottom - (count - index) * GetPinPitch(side)};
}

bool TAlgoBlock::FindPinNear(int32_t y, int32_t side, int32_t& index) const {
    TUnitRect strip = GetPinStrip(side);
    int32_t count = CountVisiblePars(FPars, SideDirection(side));
    int32_t pitch = GetPinPitch(side);
    for (int32_t i = 0; i < count; ++i) {
        int32_t pinY = strip.Bottom - (count - i) * pitch;
        // A click may miss by 4 units. Even at a pitch of 10 the ranges of neighbouring pins stay
        // apart, for example 96 to 104 and 106 to 114.
        if (pinY - 4 <= y && y <= pinY + 4) {
            index = i;
            return true;
        }
    }
    return false;
}

// The index counts visible parameters of that side from 0, the same numbering that FindPinNear
// returns. An index past the last one gives null.
TPars* TAlgoBlock::GetVisiblePar(int32_t side, int32_t index) const {
    if (index < 0) return nullptr;
    for (TPars* par = FindVisiblePar(FPars, SideDirection(side)); par;
         par = FindVisiblePar(ChainNext(par), SideDirection(side)))
        if (index-- == 0) return par;
    return nullptr;
}

bool TAlgoBlock::HitBody(int32_t x, int32_t y) const {
    return InRect(x, y, GetBodyRect());
}

bool TAlgoBlock::HitInputStrip(int32_t x, int32_t y) const {
    return InRect(x, y, GetInputPinStrip());
}

bool TAlgoBlock::HitOutputStrip(int32_t x, int32_t y) const {
    return InRect(x, y, GetOutputPinStrip());
}

bool TAlgoBlock::ContainsPoint(int32_t x, int32_t y) const {
    return InRect(x, y, GetOutline());
}

// For the pins on the frame of this block's own diagram, where the column comes from the surface
// and not from the outline. The index means something only when the result is true.
bool TAlgoBlock::HitEdgePin(const TExtImage& surface, int32_t x, int32_t y, bool output,
                            int32_t& index) const {
    if (!InRect(x, y, surface.GetPinColumn(output))) return false;
    return surface.HitFramePin(output, CountVisiblePars(FPars, output ? ioOutput : ioInput), y,
                               index);
}

// The area is 100 units wide and twice FDropExtent high, centred on the point.
bool TAlgoBlock::OverlapsDropArea(int32_t x, int32_t y) const {
    return RectsTouch({x - 50, y - FDropExtent, x + 50, y + FDropExtent}, GetOutline());
}

bool TAlgoBlock::Overlaps(const TAlgoBlock& other) const {
    // A moved copy may lie over the block it was made from.
    if (&other == GetPrototypeObj()) return false;
    return RectsTouch(other.GetOutline(), GetOutline());
}

bool TAlgoBlock::AnyChildOverlaps(const TAlgoBlock& group, const TAlgoBlock& block) {
    // A block that is itself being moved is no obstacle. The whole group has to be searched for it
    // before any overlap is tested, since another copy might touch it first.
    for (const TAlgoBlock* copy = group.FItems; copy; copy = ChainNext(copy))
        if (copy->GetPrototypeObj() == &block) return false;
    for (const TAlgoBlock* copy = group.FItems; copy; copy = ChainNext(copy))
        if (block.Overlaps(*copy)) return true;
    return false;
}

void TAlgoBlock::MoveChildrenBy(int32_t dx, int32_t dy) {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) {
        child->Setdx(dx);
        child->Setdy(dy);
    }
}

// An input holds its line itself. An output does not, so the lines that leave it have to be
// searched for one in the owner's diagram.
bool TAlgoBlock::IsParConnected(const TPars* par) const {
    if (!par) return false;
    if (par->GetLinks().GetCount() > 0) return true;
    if (par->GetIOType() == ioInput) return par->GetLine() != nullptr;
    return FindLineFrom(par, 0) != nullptr;
}

// Returns the parameter at the far end of the k-th line, counted from 0, or null when there are
// not that many.
TPars* TAlgoBlock::FindLineFrom(const TPars* par, int32_t k) const {
    if (!par || k < 0) return nullptr;
    // Lines are counted in the diagram this block stands in; those in the diagram inside it are
    // left out.
    const TAlgoBlock* diagram = GetOwnerBlock();
    for (TLine* line : par->GetSourcedLines())
        if (IsDiagramLine(line, diagram) && k-- == 0) return line->GetOwner2();
    return nullptr;
}

TAlgoBlock* TAlgoBlock::FindChildAt(int32_t x, int32_t y) const {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        if (child->HitBody(x, y)) return child;
    return nullptr;
}

TAlgoBlock* TAlgoBlock::FindChildPinAt(int32_t x, int32_t y, int32_t side, int32_t& index) const {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) {
        if (!InRect(x, y, child->GetPinStrip(side))) continue;
        // The first child whose strip holds the point decides. If it has no pin near enough, the
        // children after it are not tried.
        return child->FindPinNear(y, side, index) ? child : nullptr;
    }
    return nullptr;
}

TAlgoBlock* TAlgoBlock::FindChildInDropArea(int32_t x, int32_t y) const {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        if (child->OverlapsDropArea(x, y)) return child;
    return nullptr;
}

// Looks through the lines held by the children's visible inputs and then by this block's visible
// outputs, which together make up the diagram's lines.
TLineSection* TAlgoBlock::FindLineSectionAt(int32_t x, int32_t y, int32_t& flags) const {
    flags = 0;
    auto find = [&](const TPars* par) -> TLineSection* {
        return par->GetLine() ? par->GetLine()->FindSectionAt(x, y, flags) : nullptr;
    };
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        for (TPars* par = child->FPars; par; par = ChainNext(par))
            if (par->IsVisibleAs(ioInput))
                if (TLineSection* section = find(par)) return section;
    for (TPars* par = FPars; par; par = ChainNext(par))
        if (par->IsVisibleAs(ioOutput))
            if (TLineSection* section = find(par)) return section;
    // A miss reports 0, whatever the tests on the way did to flags.
    flags = 0;
    return nullptr;
}

// Climbs from the given block to the root. A null block has no ancestors and gives false.
bool TAlgoBlock::IsAncestorOrSelf(const TAlgoBlock* block) const {
    for (const TAlgoBlock* at = block; at; at = at->GetOwnerBlock())
        if (at == this) return true;
    return false;
}

namespace {

// The block's own outputs' lines first, then the children's inputs'.
void ForEachDiagramLine(TAlgoBlock& block, void (TLine::*apply)(TDispersedMatrix*),
                        TDispersedMatrix* grid) {
    for (TPars* par = block.GetPars(); par; par = ChainNext(par))
        if (par->GetIOType() == ioOutput && par->GetLine()) (par->GetLine()->*apply)(grid);
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        for (TPars* par = child->GetPars(); par; par = ChainNext(par))
            if (par->GetIOType() == ioInput && par->GetLine()) (par->GetLine()->*apply)(grid);
}

}  // namespace

void TAlgoBlock::RegisterLines(TDispersedMatrix* grid) {
    ForEachDiagramLine(*this, &TLine::SetMatrix, grid);
}

void TAlgoBlock::RegisterLinesForPrint(TDispersedMatrix* grid) {
    ForEachDiagramLine(*this, &TLine::SetPrintMatrix, grid);
}

void TAlgoBlock::CopySelectedTo(TAlgoBlock& buffer) {
    buffer.ClearChildren();
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        if (child->FSelected) buffer.AddChild(nullptr, false)->CopyGeometryFrom(*child);
    // Lets RestoreMovedPrototypes find the diagram that the copies came from.
    buffer.SetPrototypeObj(this);
}

// Carries a block's place, size and file data between a block and its copy. CommitMovedCopies
// brings a move back through it, so a field missing here would be lost on that way. Selection is
// not among the fields assigned here.
void TAlgoBlock::CopyGeometryFrom(const TAlgoBlock& source) {
    FX = source.FX;
    FY = source.FY;
    Fdx = source.Fdx;
    Fdy = source.Fdy;
    FHalfWidth = source.FHalfWidth;
    FHalfHeight = source.FHalfHeight;
    FFunctionName = source.FFunctionName;
    FLevel = source.FLevel;
    FUnderLevel = source.FUnderLevel;
    FFileName = source.FFileName;
    FProjectDir = source.FProjectDir;
    FHasLists = source.FHasLists;
    FContainer = source.FContainer;
    FWorkspWidth = source.FWorkspWidth;
    FWorkspHeight = source.FWorkspHeight;
    TOneDirect::CopyFrom(source);
}

// Returns the first child in the way, or null when the copies can be put down where they are.
TAlgoBlock* TAlgoBlock::FindChildOverlapping(const TAlgoBlock& buffer) const {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        if (AnyChildOverlaps(buffer, *child)) return child;
    return nullptr;
}

void TAlgoBlock::CommitMovedCopies() {
    for (TAlgoBlock* copy = FItems; copy; copy = ChainNext(copy)) {
        // Done before the copy below, so the source block receives the values this call leaves
        // behind.
        copy->ClearSubGridOffsets();
        auto* source = static_cast<TAlgoBlock*>(copy->GetPrototypeObj());
        if (source == copy) continue;
        source->CopyGeometryFrom(*copy);
        source->MarkForRedraw();
    }
}

void TAlgoBlock::RestoreMovedPrototypes() {
    // Only a move buffer (owned by the diagram it copies from) lends its
    // copies to the diagram's blocks.
    auto* diagram = static_cast<TAlgoBlock*>(GetPrototypeObj());
    // Leaves the prototypes alone when the buffer does not belong to the diagram it names.
    if (diagram == this || diagram != GetOwner()) return;
    for (TAlgoBlock* copy = FItems; copy; copy = ChainNext(copy)) {
        TOneDirect* source = copy->GetPrototypeObj();
        // The source may have been deleted meanwhile, so its pointer is first looked up in the
        // diagram's chain and only then followed. Being its own prototype is the state of a block
        // that is not being moved.
        if (source != copy && ChainContains(diagram->FItems, source) &&
            source->GetPrototypeObj() == copy)
            source->SetPrototypeObj(source);
    }
}

// A child takes part when its prototype is one of the group's items. Gathering those in a set
// first avoids walking the group again for each child and each line.
void TAlgoBlock::UpdateMovedLines(const TAlgoBlock& group) {
    std::unordered_set<const TOneDirect*> groupItems;
    for (const TAlgoBlock* item = group.FItems; item; item = ChainNext(item))
        groupItems.insert(item);
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        if (groupItems.count(child->GetPrototypeObj())) child->UpdatePinLinesFor(groupItems);
}

void TAlgoBlock::UpdatePinLines(const TAlgoBlock& group) {
    std::unordered_set<const TOneDirect*> groupItems;
    for (const TAlgoBlock* item = group.FItems; item; item = ChainNext(item))
        groupItems.insert(item);
    UpdatePinLinesFor(groupItems);
}

// Joins the lines to this block's pins after a move. A line with one moved end has that end set to
// the pin; a line between two moved blocks is shifted whole, so it keeps its shape.
void TAlgoBlock::UpdatePinLinesFor(const std::unordered_set<const TOneDirect*>& groupItems) {
    auto moved = [&groupItems](const TAlgoBlock* block) {
        return block && groupItems.count(block->GetPrototypeObj()) > 0;
    };
    int32_t index = 0;
    for (TPars* par = FindVisiblePar(FPars, ioInput); par;
         par = FindVisiblePar(ChainNext(par), ioInput), ++index) {
        TLine* line = par->GetLine();
        if (!line) continue;
        line->RemoveEmptySections();
        // A line without a source cannot be joined to anything, so it is freed, and the pointer
        // must not be used after that.
        if (!line->GetOwner1()) {
            par->FreeLine();
            continue;
        }
        // The block at the start has moved too, and its output pass shifts the whole line, this
        // end included.
        if (moved(BlockOf(line->GetOwner1()))) continue;
        TUnitPoint pin = GetPinPosition(index, 0);
        line->SetX1(pin.X);
        line->SetY1(pin.Y);
    }
    const TAlgoBlock* diagram = GetOwnerBlock();
    index = 0;
    for (TPars* par = FindVisiblePar(FPars, ioOutput); par;
         par = FindVisiblePar(ChainNext(par), ioOutput), ++index) {
        TUnitPoint pin = GetPinPosition(index, 1);
        int32_t x = pin.X + 10, y = pin.Y;
        // Held in a vector of its own, so the loop does not depend on the parameter's record of
        // its lines while these are changed.
        std::vector<TLine*> leaving = par->GetSourcedLines();
        for (TLine* line : leaving) {
            if (!IsDiagramLine(line, diagram)) continue;
            line->RemoveEmptySections();
            // The shift is the distance from the line's old start to the pin: from (100, 50) to
            // (130, 50) all sections move by (30, 0). Once the start meets the pin, a repeated
            // call shifts by nothing.
            if (moved(BlockOf(line->GetOwner2()))) {
                if (line->GetSections())
                    line->GetSections()->MoveBy(x - line->GetX0(), y - line->GetY0());
            } else {
                line->SetX0(x);
                line->SetY0(y);
            }
        }
    }
}

// The group passed on is the child, whose items lie in the diagram inside it. The neighbours are
// not in that group, so each line end is set to its own pin instead of the line being shifted
// whole.
void TAlgoBlock::UpdateAllLines() {
    // Each child against itself: every line end goes to its pin, the line
    // is touched once from each of its two blocks. A diagram whose stored
    // line ends no longer meet its pins (blocks placed or pins changed since
    // the lines were stored) is shown and kept joined, not with loose ends.
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) child->UpdatePinLines(*child);
}

void TAlgoBlock::DeleteSelected() {
    // Kept for the whole loop, so an answer for all given at one block holds for the blocks after
    // it.
    bool yesToAll = false, noToAll = false;
    auto dropSelectedLines = [](TAlgoBlock* block) {
        for (TPars* par = block->FPars; par; par = ChainNext(par))
            if (par->GetLine() && par->GetLine()->GetSelected()) par->FreeLine();
    };
    TAlgoBlock* child = FItems;
    while (child) {
        // Selected lines go from unselected children as well.
        dropSelectedLines(child);
        // Taken before the child is deleted, because its link to the next one goes with it.
        TAlgoBlock* next = ChainNext(child);
        if (child->FSelected) {
            // The project tree and the clipboard let the block go before
            // its file is asked about.
            child->ReportFreed();
            child->AskRemoveFile(yesToAll, noToAll);
            child->DeleteFromList(FItems);
        }
        child = next;
    }
    // Lines ending at the diagram's own outputs are held by this block and not reached by the
    // loop.
    dropSelectedLines(this);
}

// Only containers have a file to ask about here. Both flags belong to the caller: after a yes to
// all, the files of later blocks are removed without a question, and after a no to all they stay.
void TAlgoBlock::AskRemoveFile(bool& yesToAll, bool& noToAll) {
    if (!FContainer || noToAll) return;
    bool folderStyle = IsFolderBlock();
    if (!yesToAll) {
        std::string text = I18N.Translate("Remove the file as well?") + "\n" +
                           I18N.Translate("File name:") + "\n" + ShownPath(FFileName);
        // Yes takes more than the file then: say so.
        if (folderStyle)
            text += "\n" + I18N.Translate("Folder:") + "\n" + ShownPath(FolderOf(FFileName));
        TMsgButton answer = UserAsk().MessageBox(text, TMsgDlgType::mtConfirmation,
                                                 mbYes | mbNo | mbYesToAll | mbNoToAll);
        if (answer == mbNoToAll) noToAll = true;
        if (answer == mbYesToAll) yesToAll = true;
        // Any answer other than the two kinds of yes keeps the file.
        if (answer != mbYes && answer != mbYesToAll) return;
    }
    if (folderStyle)
        DeleteBlockFolder(FFileName);
    else if (!FFileName.empty())
        std::remove(FFileName.c_str());
}

void TAlgoBlock::DropHiddenParLines() {
    for (TPars* par = FPars; par; par = ChainNext(par)) {
        if (par->GetVisible()) continue;
        // Its own line and every line that leaves it, in either diagram.
        DropLinesOf(par);
    }
}

// Decides whether the block's whole folder may be treated as the block, for instance when it is
// deleted. In doubt the answer is false, and then AskRemoveFile removes just the file.
bool TAlgoBlock::IsFolderBlock() const {
    if (!IsFolderBlockFile(FFileName)) return false;
    if (const TAlgoBlock* owner = GetOwnerBlock()) {
        dev_t d1, d2;
        ino_t i1, i2;
        // The folder must lie directly in the owner's project folder: "/p/dev/dev.x" gives
        // "/p/dev" and then "/p". The two are compared by identity, so a different spelling does
        // no harm, but a folder that cannot be looked at fails the test.
        std::string parent = FolderOf(FolderOf(FFileName));
        if (!FileIdentity(parent, d1, i1) || !FileIdentity(owner->FProjectDir, d2, i2) ||
            d1 != d2 || i1 != i2)
            return false;
    }
    // A single nested container that does not keep to this layout makes the whole block fail.
    for (const TAlgoBlock* child = FItems; child; child = ChainNext(child))
        if (child->FContainer && !child->IsFolderBlock()) return false;
    return true;
}

// The new folder stands beside the old one, under the same parent. An empty text means that
// nothing is against the rename.
std::string TAlgoBlock::RenameFolderRefusal(const std::string& newFileName,
                                            const std::string& newFolderName) const {
    std::string target = FolderOf(FolderOf(FFileName)) + "/" + newFolderName;
    return NewBlockFolderRefusal(target, target + "/" + newFileName);
}

bool TAlgoBlock::RenameFolder(const std::string& newFileName, const std::string& newFolderName,
                              std::string* message) {
    std::string folder = FolderOf(FFileName);
    auto refuse = [message](const std::string& why) {
        if (message) *message = why;
        return false;
    };
    // A slash in the name would put the folder somewhere other than beside the old one.
    if (folder.empty() || newFolderName.empty() || newFolderName.find('/') != std::string::npos)
        return refuse(I18N.Translate("Unable to move the folder") + "\n" + ShownPath(folder));
    // Asked before anything is moved, so a refusal leaves the disk and the block's paths as they
    // were.
    std::string taken = RenameFolderRefusal(newFileName, newFolderName);
    if (!taken.empty()) return refuse(taken);
    std::string target = FolderOf(folder) + "/" + newFolderName;
    std::vector<std::string> kept;
    if (!MoveBlockFolder(folder, target, true, &kept))
        return refuse(I18N.Translate("Unable to move the folder") + "\n" + ShownPath(folder));
    // After success the message can still hold text, a list of the entries that were kept, so
    // callers have to go by the return value.
    if (message) *message = kept.empty() ? std::string() : KeptEntriesText(kept);
    // The block's description beside the folder goes along: left under the
    // old name it would describe a device that is gone, and would stand in
    // the way of a rename back. Never over a file that came meanwhile.
    std::string oldDescription = BlockDescriptionPath(FFileName);
    // Changed only once the folder has moved, and after the old description path was worked out
    // from the old name.
    FFileName = target + "/" + newFileName;
    FProjectDir = target;
    // Its result does not matter to the caller: the folder has moved by now, and the method
    // reports success either way.
    RenameNoReplace(oldDescription, BlockDescriptionPath(FFileName));
    return true;
}

// Compares the file with those of the blocks above this one, up to the root. True means that the
// file must not be opened here; the user has then been told, and the reason is filled in when
// asked for.
bool TAlgoBlock::IsOpenInAncestor(const std::string& fileName, std::string* reason) const {
    int32_t depth = 0;
    for (const TAlgoBlock* block = this; block->GetOwnerBlock();
         block = block->GetOwnerBlock(), ++depth) {
        // Too many levels count as a refusal too, reported with their own reason. This also ends a
        // nesting that the file comparison does not recognise.
        if (depth >= kMaxNesting) {
            std::string why = I18N.Translate("Blocks are nested too deeply");
            UserAsk().MessageBox(ShownPath(fileName) + "\n" + why, TMsgDlgType::mtError, mbOK);
            if (reason) *reason = why;
            return true;
        }
        if (SameFile(fileName, block->GetOwnerBlock()->FFileName)) {
            std::string why = I18N.Translate("cannot contain itself");
            UserAsk().MessageBox(ShownPath(block->FFileName) + "\n" + why, TMsgDlgType::mtError,
                                 mbOK);
            if (reason) *reason = why;
            return true;
        }
    }
    return false;
}

// A COMPLEX block is titled by its own comment, other blocks by the comment of their library
// function. Without such a function, or with an empty comment, the plain title is used.
std::string TAlgoBlock::GetPropertiesTitle() const {
    if (FFunctionName == "COMPLEX") return I18N.Translate("Properties for ") + GetComment();
    const TLibFunction* item = ModelHost().FindLibItem(FFunctionName);
    if (!item || item->GetComment().empty()) return I18N.Translate("Properties");
    return I18N.Translate("Properties for ") + item->GetComment();
}
