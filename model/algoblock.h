// One block of the project tree. The root is the project block; below it
// device blocks, below those function blocks; a container (a block with a
// diagram and a block file of its own) can sit at any depth. Each block is
// a box with pins in its owner's diagram and, as a container, a diagram of
// its own: its children, the lines held by their inputs and by its own
// outputs, numbered links, text regions and property references.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "drawing/image.h"
#include "model/onedirect.h"
#include "model/partype.h"
#include "model/pictureloader.h"
#include "xml/ptrlist.h"

class TAlgoBlock;
class TBlockProp;
class TBlockWriter;
struct TBlockTags;
class TDispersedMatrix;
class TExtraList;
class TFuncPar;
class TLibFunction;
class TLine;
class TLineSection;
class TLink;
class TLocMan;
class TMyList;
class TParList;
class TPars;
class TTerminal;

// Mouse buttons and the keys held, as a block picture reports them.
enum TSlotButton : int32_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
enum TSlotShift : int32_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssDouble = 8 };

// What a press, move, release, drag-over or drop on a block picture tells
// the diagram: the point in the pictures' parent, in pixels.
struct TSlotEvent {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Button = mbLeft;
    int32_t Shift = 0;  // TSlotShift bits
    // Drag-over and drop: the editor's control the drag began on, the
    // drag's state, and where a drag-over answers whether it would accept.
    void* Source = nullptr;
    int32_t State = 0;
    bool* Accept = nullptr;
};
using TSlotHandler = std::function<void(TAlgoBlock& block, const TSlotEvent& event)>;

// One of a block's three pictures in its owner's diagram: what it shows and
// where, in the pixels of the diagram surface's parent. The editor shows a
// widget per slot and hands its events to the handlers.
struct TPictureSlot {
    TPictureHandle Picture;
    TUnitRect Rect;
    TSlotHandler OnMsDown, OnMsMove, OnMsUp, OnDrOver, OnDrDrop;
};

// A device's role on the controller network.
enum TNetRole : int32_t { nrSlave = 0, nrMaster = 1 };

class TAlgoBlock : public TOneDirect {
  public:
    // Made from a library item (its texts, levels and flags; with
    // withParameters also its parameters, arrays and terminals) or empty
    // ("NONAME"). With an owner the block takes the owner's next child PID
    // but is not put in its chain (AddChild does that). Extra lists are the
    // project description's.
    TAlgoBlock(const TLibFunction* item, TAlgoBlock* owner, bool withParameters);
    // The model's host hears of the block and of every block below it
    // first (unless DeleteFromList already told it); then Clear frees the
    // members.
    ~TAlgoBlock() override;

    // A new child appended to Items; never nullptr.
    TAlgoBlock* AddChild(const TLibFunction* item, bool withParameters);
    // Unlinks the block from the chain and frees it; false (nothing done)
    // when it is not in the chain.
    bool DeleteFromList(TAlgoBlock*& head);
    bool DeleteChild(TAlgoBlock* child) { return child && child->DeleteFromList(FItems); }

    // Member chains. Each added member is appended, owned by this block and
    // (parameters) numbered with the next parameter PID.
    TPars* AddPar(const TFuncPar* declaration, int32_t elementIndex);
    TMyList* AddArray(const TFuncPar* declaration);
    TParList* AddParList();
    TTerminal* AddTerminal();
    void ClearChildren();
    // Each parameter goes with the lines that leave it, its terminal
    // bindings and everything DeletePar removes.
    void ClearPars();
    void ClearArrays();
    void ClearParLists();
    void ClearTerminals();
    // The lines at the right edge of the block's own diagram.
    void FreeOutputLines();
    // Everything the block holds, except its property references. Safe to
    // run again.
    void Clear();
    // Empties the diagram so that the block file can be read again: keeps
    // the block's own parameters, but drops the property references too
    // (the file brings them back).
    void ClearDiagram();
    bool HasNoChildren() const { return !FItems; }

    // Removes the parameter with everything that refers to it: the owner's
    // property that exposes it, every line that starts or ends at it,
    // terminal bindings, its links' partner ends. false when it is not one
    // of this block's parameters.
    bool DeletePar(TPars* par);
    // Frees every line that starts or ends at the parameter.
    void DropLinesOf(TPars* par);

    // Position in drawing units, snapped to the grid, never below 0.
    int32_t GetX() const { return FX; }
    int32_t GetY() const { return FY; }
    void SetX(int32_t x);
    void SetY(int32_t y);
    // The part of a drag not yet taken into X and Y; Setdx adds a movement.
    int32_t Getdx() const { return Fdx; }
    int32_t Getdy() const { return Fdy; }
    void Setdx(int32_t movement);
    void Setdy(int32_t movement);
    // Half width and height in grid cells.
    int32_t GetHalfWidth() const { return FHalfWidth; }
    void SetHalfWidth(int32_t cells) { FHalfWidth = cells; }
    int32_t GetHalfHeight() const { return FHalfHeight; }
    void SetHalfHeight(int32_t cells) { FHalfHeight = cells; }
    // Half height of the probe that tests a drop against this block.
    int32_t GetDropExtent() const { return FDropExtent; }
    void SetDropExtent(int32_t units) { FDropExtent = units; }

    const std::string& GetFunctionName() const { return FFunctionName; }
    void SetFunctionName(std::string_view name) { FFunctionName = name; }
    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(std::string_view name) { FFileName = name; }
    const std::string& GetProjectDir() const { return FProjectDir; }
    void SetProjectDir(std::string_view folder) { FProjectDir = folder; }
    TBlockLevel GetLevel() const { return FLevel; }
    void SetLevel(TBlockLevel level) { FLevel = level; }
    TBlockLevel GetUnderLevel() const { return FUnderLevel; }
    void SetUnderLevel(TBlockLevel level) { FUnderLevel = level; }
    bool GetHasLists() const { return FHasLists; }
    void SetHasLists(bool hasLists) { FHasLists = hasLists; }
    bool GetContainer() const { return FContainer; }
    void SetContainer(bool container) { FContainer = container; }
    bool GetModel() const { return FModel; }
    void SetModel(bool model) { FModel = model; }
    const std::string& GetDeviceName() const { return FDeviceName; }
    void SetDeviceName(std::string_view name) { FDeviceName = name; }
    const std::string& GetModification() const { return FModification; }
    void SetModification(std::string_view modification) { FModification = modification; }
    TNetRole GetDeviceType() const { return FDeviceType; }
    void SetDeviceType(TNetRole role) { FDeviceType = role; }
    int32_t GetNetNum() const { return FNetNum; }
    void SetNetNum(int32_t number) { FNetNum = number; }
    // The diagram page in whole units; the stored thousandths themselves
    // while they are below 1000 (a file read before rescaling).
    int32_t GetWorkspWidth() const;
    int32_t GetWorkspHeight() const;
    // Stores the whole units as thousandths; false, with the page as it was,
    // when they do not fit (WorkspFits).
    bool SetWorkspWidth(int32_t width);
    bool SetWorkspHeight(int32_t height);
    // Whether a page side of that many whole units can be stored: its
    // thousandths fit the stored 32 bits.
    static bool WorkspFits(int64_t units);
    // The stored thousandths, as the block file keeps them.
    int32_t GetRawWorkspWidth() const { return FWorkspWidth; }
    int32_t GetRawWorkspHeight() const { return FWorkspHeight; }
    void SetRawWorkspWidth(int32_t value) { FWorkspWidth = value; }
    void SetRawWorkspHeight(int32_t value) { FWorkspHeight = value; }
    bool IsSelected() const { return FSelected; }
    void SetSelected(bool selected) { FSelected = selected; }
    bool GetRedrawMark() const { return FRedraw; }
    void MarkForRedraw() { FRedraw = true; }
    void ClearRedrawMark() { FRedraw = false; }
    void MarkChildrenForRedraw();
    int32_t GetFileAge() const { return FFileAge; }
    void SetFileAge(int32_t age) { FFileAge = age; }
    bool GetSaved() const { return FSaved; }
    void SetSaved(bool saved) { FSaved = saved; }
    // Pixels per inch of the screen the workspace size was stored with; -1
    // when unknown.
    int32_t GetPPI() const { return FPPI; }
    void SetPPI(int32_t ppi) { FPPI = ppi; }

    TPars* GetPars() const { return FPars; }
    TPars*& Pars() { return FPars; }
    TAlgoBlock* GetItems() const { return FItems; }
    TAlgoBlock*& Items() { return FItems; }
    TMyList* GetParArrays() const { return FParArrays; }
    TMyList*& ParArrays() { return FParArrays; }
    TParList* GetParLists() const { return FParLists; }
    TParList*& ParLists() { return FParLists; }
    TTerminal* GetTerminals() const { return FTerminals; }
    TTerminal*& Terminals() { return FTerminals; }
    // Shared by every block of the project; not owned.
    TExtraList* GetExtraLists() const { return FExtraLists; }
    // For this block and every block below it.
    void SetExtraLists(TExtraList* extraLists);
    TAlgoBlock* GetOwnerBlock() const { return static_cast<TAlgoBlock*>(GetOwner()); }
    TLocMan& GetLocMan() const { return *FLocMan; }

    // Pictures of the block in its owner's diagram (shared, not owned). The
    // head pictures are the library folder's when the host finds one.
    void SetHead(TPictureHandle picture);
    void SetBody(TPictureHandle picture);
    void SetFeet(TPictureHandle picture);
    void SetSHead(TPictureHandle picture);
    void SetSBody(TPictureHandle picture) { FSBody = std::move(picture); }
    void SetSFeet(TPictureHandle picture) { FSFeet = std::move(picture); }
    const TPictureHandle& GetHead() const { return FHead; }
    const TPictureHandle& GetBody() const { return FBody; }
    const TPictureHandle& GetFeet() const { return FFeet; }
    const TPictureHandle& GetSHead() const { return FSHead; }
    const TPictureHandle& GetSBody() const { return FSBody; }
    const TPictureHandle& GetSFeet() const { return FSFeet; }

    // The editor's surface that carries the picture slots (not owned);
    // setting it makes the missing slots.
    void SetOwnerC(void* control);
    void* GetOwnerC() const { return FOwnerC; }
    // nullptr until SetOwnerC.
    TPictureSlot* GetHeadSlot() const { return FHeadSlot.get(); }
    TPictureSlot* GetBodySlot() const { return FBodySlot.get(); }
    TPictureSlot* GetFeetSlot() const { return FFeetSlot.get(); }
    // Handed to the picture slots of every child.
    void SetOnMsDown(const TSlotHandler& handler);
    void SetOnMsMove(const TSlotHandler& handler);
    void SetOnMsUp(const TSlotHandler& handler);
    void SetOnDrOver(const TSlotHandler& handler);
    void SetOnDrDrop(const TSlotHandler& handler);
    // Owner surface and the six pictures for every child, in that order.
    void SetChildrenLook(void* control, const TPictureHandle& head, const TPictureHandle& body,
                         const TPictureHandle& feet, const TPictureHandle& sHead,
                         const TPictureHandle& sBody, const TPictureHandle& sFeet);

    // Drawing on the owner's diagram surface; mode 0 draws, 1 erases. A
    // block without a head picture is never drawn, and mode 0 draws only a
    // block marked for redraw.
    void Draw(TExtImage& surface, int32_t mode);
    // The controls of the block's pictures show the slots again at once,
    // instead of when the diagram next settles.
    void RepaintImages();
    void DrawChildren(TExtImage& surface);
    void EraseChildren(TExtImage& surface);
    void DrawPins(TExtImage& surface, int32_t mode);
    void DrawHead(TExtImage& surface, int32_t mode);
    void PlaceBodyPictures(TExtImage& surface);
    void DrawPinCaptions(TExtImage& surface);
    void SetFramePen(TExtImage& surface, int32_t mode) const;
    void SetPinPen(TExtImage& surface, const TPars& par, int32_t mode) const;
    // Caption kinds: 0 block caption, 1 pin captions, 2 device name, 3 a
    // model block's caption.
    static void SetCaptionFont(TExtImage& surface, int32_t mode, int32_t kind);
    void ToggleSelected();
    void Deselect();
    // On the block whose diagram is shown: children and lines.
    void DeselectAll();
    // The diagram's own pins on its frame, mode 0 draws, 1 erases.
    void DrawEdgePins(TExtImage& surface, int32_t mode);
    // The starts of the lines leaving the diagram's inputs to their frame
    // pins, and the ends of the lines at its outputs.
    void AnchorInputLines(TExtImage& surface);
    void AnchorOutputLines(TExtImage& surface);
    // On a move buffer: the blocks its copies stand for.
    void DrawPrototypes(TExtImage& surface, int32_t mode);
    // Every child's pictures onto a bitmap's canvas at its slot less (ox,
    // oy); pictures that the canvas cannot draw are left out.
    void PaintToBitmap(TCanvas& canvas, int32_t ox, int32_t oy) const;

    // The file's name without folder and extension, and without ".m" for a
    // project file, as a text in the code page ("?" for what it lacks).
    std::string GetName() const;
    // The folder of FileName.
    std::string GetLocation() const;
    // FileName (shown in the code page), " (", Caption, " - ", Comment, ")".
    std::string GetTitle() const;
    // NetNum, two blanks, DeviceName.
    std::string GetDeviceCaption() const;
    // A container's Caption; for other blocks the library item's caption
    // (kept until ClearCaptionCache), or the Caption when the library has
    // no such item.
    std::string GetDisplayCaption() const;
    // For this block and every block below it.
    void ClearCaptionCache();
    void ClearFileNames();
    // For every parameter of this block and every block below it: no extra
    // list, no device list, no name in one.
    void ClearListMemberships();
    // This block or the nearest one above it that holds device lists;
    // nullptr when none does.
    TAlgoBlock* FindListHolder();
    // The first child or parameter with that PID; nullptr when none.
    TAlgoBlock* FindChildByPID(int32_t pid) const;
    TPars* FindParByPID(int32_t pid) const;

    // Links of the diagram (the ends held by the children's parameters).
    // Partner ends elsewhere are freed with the block's own ends.
    void DetachAllLinks();
    // Frees the block's own ends without asking their partners: only for a
    // block just read into a new place, whose ends are not yet paired.
    void ClearParLinks();
    void ClearLinkMarks();
    // The first end of the diagram with that identity; nullptr when none.
    TLink* FindLinkByID(int32_t id) const;
    // A child that did not load still holds its ends' identities.
    bool IsLinkIdFree(int32_t id) const { return !FindLinkByID(id) && !IsKeptLinkID(id); }
    // Counts id up (wrapping at 32 bits) until no end of the diagram has it.
    void MakeUniqueLinkId(int32_t& id) const;
    bool IsLinkNumberFree(int32_t number) const;
    // The smallest number from 1 that no end of the diagram carries.
    int32_t NextFreeLinkNumber() const;
    // Pairs the ends read from a file: two ends become partners when each
    // names the other and they sit on different parameters; every other end
    // is freed.
    void ResolveLinks();

    // The text regions of the diagram as stored (TRowComment, owned).
    TPtrList& GetTextRegions() { return FTextRegions; }
    const TPtrList& GetTextRegions() const { return FTextRegions; }

    // Arrays, terminals and parameter lists as the block's dialogs edit
    // them.
    // A new last element of array: a parameter of this block made after the
    // array, named with its next element name.
    TPars* AddArrayElement(TMyList* array);
    // The element (the last one when nullptr) leaves the array and is
    // deleted from the block; false when there is none to remove.
    bool RemoveArrayElement(TMyList* array, TPars* element = nullptr);
    // nullptr when none of the block's arrays holds it / is named so.
    TMyList* FindArrayOfPar(const TPars* par) const;
    TMyList* FindArrayOfTerminal(const TTerminal* terminal) const;
    // The block's terminal bound to par; nullptr when none is.
    TTerminal* FindTerminalOfPar(const TPars* par) const;
    // Whether par, unconnected, unbound and in an array, could be bound to a
    // free terminal of its array.
    bool HasFreeTerminalFor(const TPars* par) const;
    void UnbindTerminals(const TPars* par);
    // Whether a parameter list other than ignored is called name.
    bool HasParList(std::string_view name, const TParList* ignored) const;
    // For every parameter of the block and of the blocks below it.
    void RenameEditedListRefs(std::string_view oldName, std::string_view newName);
    void SyncEditedListNames(bool apply);

    // Property references held by this block (owned).
    TPtrList& GetProps() { return FProps; }
    const TPtrList& GetProps() const { return FProps; }
    // A new reference held by this block; its name is set afterwards.
    TBlockProp* AddParProp(TPars* parameter);
    TBlockProp* AddPropRef(TBlockProp* property);
    // The references above that refer to it go first, then the reference
    // itself; nothing when it is not this block's.
    void RemoveProp(TBlockProp* property);
    // nullptr when none.
    TBlockProp* FindPropByParameter(const TPars* parameter) const;
    TBlockProp* FindPropByProp(const TBlockProp* property) const;
    TBlockProp* FindPropByName(std::string_view name) const;
    // Every reference of this block to the parameter (the property) goes,
    // each with the references above it.
    void RemovePropOfParameter(const TPars* parameter);
    void RemovePropOfProp(const TBlockProp* property);
    // Binds the references read from a file to the children named by PID;
    // a reference that finds no target is freed.
    void ResolveProps();

    // Geometry in the owner's diagram, in drawing units, edges included.
    // Pin sides: 0 inputs, 1 outputs.
    TUnitRect GetOutline() const;
    // The inner box, where the pictures sit.
    TUnitRect GetBodyRect() const;
    TUnitRect GetHeadRect() const;
    TUnitRect GetInputPinStrip() const;
    TUnitRect GetOutputPinStrip() const;
    TUnitRect GetPinStrip(int32_t side) const {
        return side ? GetOutputPinStrip() : GetInputPinStrip();
    }
    TUnitRect GetInputCaptionColumn() const;
    TUnitRect GetOutputCaptionColumn() const;
    // The side's caption column from 9 units above to 9 units below the pin.
    TUnitRect GetPinCaptionBox(int32_t index, int32_t side) const;
    // The half height that the visible pins need (at least 3 cells).
    void FitHeightToPins();
    int32_t GetPinPitch(int32_t side) const;
    // The pin's stub starts here; an output's line starts 10 units right.
    TUnitPoint GetPinPosition(int32_t index, int32_t side) const;
    // The first visible pin of the side within 4 units of y.
    bool FindPinNear(int32_t y, int32_t side, int32_t& index) const;
    // nullptr when the side has no such visible parameter.
    TPars* GetVisiblePar(int32_t side, int32_t index) const;
    bool HitBody(int32_t x, int32_t y) const;
    bool HitInputStrip(int32_t x, int32_t y) const;
    bool HitOutputStrip(int32_t x, int32_t y) const;
    bool ContainsPoint(int32_t x, int32_t y) const;
    // A pin of this block's own diagram frame at the point.
    bool HitEdgePin(const TExtImage& surface, int32_t x, int32_t y, bool output,
                    int32_t& index) const;
    // Whether a block dropped at (x, y) would touch this one.
    bool OverlapsDropArea(int32_t x, int32_t y) const;
    // Corner of either outline inside the other; never with this block's
    // own prototype.
    bool Overlaps(const TAlgoBlock& other) const;
    // Whether block overlaps a child of group (a move buffer) other than
    // its own copy; false for a block that group moves.
    static bool AnyChildOverlaps(const TAlgoBlock& group, const TAlgoBlock& block);
    void MoveChildrenBy(int32_t dx, int32_t dy);

    // Pins and lines of the diagram.
    // An INPUT with a line, an OUTPUT that a line of the owner's diagram
    // leaves, or a parameter with a link.
    bool IsParConnected(const TPars* par) const;
    // The k-th holder in the owner's diagram of a line that leaves par;
    // nullptr when there are fewer.
    TPars* FindLineFrom(const TPars* par, int32_t k) const;
    // The first child whose inner box holds the point; nullptr when none.
    TAlgoBlock* FindChildAt(int32_t x, int32_t y) const;
    // The first child whose pin strip of the side holds the point, with the
    // pin there; nullptr when that child has no pin near it.
    TAlgoBlock* FindChildPinAt(int32_t x, int32_t y, int32_t side, int32_t& index) const;
    // The first child that a block dropped at the point would touch.
    TAlgoBlock* FindChildInDropArea(int32_t x, int32_t y) const;
    // The first line section under the point, and its HitTest flags.
    TLineSection* FindLineSectionAt(int32_t x, int32_t y, int32_t& flags) const;
    bool HasChild(const TAlgoBlock* block) const { return ChainContains(FItems, block); }
    bool IsParentOf(const TAlgoBlock* block) const { return HasChild(block); }
    bool IsAncestorOrSelf(const TAlgoBlock* block) const;
    // Puts the lines of the diagram into a link grid: the block's own
    // outputs' first, then the children's inputs'.
    void RegisterLines(TDispersedMatrix* grid);
    void RegisterLinesForPrint(TDispersedMatrix* grid);

    // Moving through a buffer of copies (a block owned by the diagram's
    // block, outside the tree).
    // Copies of the selected children, in order; this block becomes the
    // buffer's prototype.
    void CopySelectedTo(TAlgoBlock& buffer);
    // Place, size, texts, levels, flags, workspace and file of source,
    // which becomes this block's prototype.
    void CopyGeometryFrom(const TAlgoBlock& source);
    void ClearSubGridOffsets() { Fdx = Fdy = 0; }
    // The first child not being moved that a copy in the buffer overlaps.
    TAlgoBlock* FindChildOverlapping(const TAlgoBlock& buffer) const;
    // On the buffer: every source block takes its copy's place.
    void CommitMovedCopies();
    // Brings the lines at the pins of the children moved for group to them.
    void UpdateMovedLines(const TAlgoBlock& group);
    // Brings the lines at this block's pins to its pin positions: a line
    // between two blocks moved together is shifted whole.
    void UpdatePinLines(const TAlgoBlock& group);
    // Every child's lines to its pins.
    void UpdateAllLines();

    // Deleting. Selected lines and children go; for each deleted container
    // the user is asked whether its file goes too.
    void DeleteSelected();
    // Asks (unless a flag answers already) and removes the container's
    // file, or its whole folder when it is stored folder-style.
    void AskRemoveFile(bool& yesToAll, bool& noToAll);
    // The lines of the block's invisible parameters, in its own diagram and
    // in its owner's.
    void DropHiddenParLines();

    // Stored folder-style: its file named after its folder, that folder in
    // the owner's folder, and every container child stored so too.
    bool IsFolderBlock() const;
    // Moves the block's folder to newFolder beside it (its block file and
    // description renamed after it, and its description beside the folder
    // too) and takes newFileName there. false,
    // with every file where it was, when the target or the description the
    // block's next save writes beside it exists, or the move fails; message,
    // when given, takes why, as a text to show. A move that had to copy and
    // left in the old folder what was written there meanwhile is true, and
    // message names what stayed. The caller saves the blocks first.
    bool RenameFolder(const std::string& newFileName, const std::string& newFolderName,
                      std::string* message = nullptr);
    // Why RenameFolder would refuse the new names before anything is
    // moved: "<name> already exists" for the folder or the description in
    // the way (the block's own folder included), else empty.
    std::string RenameFolderRefusal(const std::string& newFileName,
                                    const std::string& newFolderName) const;
    // Whether fileName is open in an ancestor (or nesting goes too deep);
    // the user is told why, and reason takes the same words.
    bool IsOpenInAncestor(const std::string& fileName, std::string* reason = nullptr) const;
    // The title of the block properties dialog.
    std::string GetPropertiesTitle() const;

    // Block files. Folders are passed explicitly: nothing here changes the
    // process's current folder.
    // The whole file: work area, text regions, the block's own record, one
    // record per child, END.
    void WriteFileStream(TBlockWriter& out) const;
    // The block's record; top selects the file's own record (lines at its
    // outputs, property references) over a child's (lines at its inputs,
    // its file relative to folder).
    void WriteBlockRecord(TBlockWriter& out, const TBlockTags& tags, bool top,
                          const std::string& folder) const;
    // Reads the file into the block, loads the container children from
    // their own files and repairs every reference. false, with the block as
    // it was, when the file is held above, does not open or does not read
    // (error says where; the user is told of the first two, and told says
    // whether the user has been).
    bool LoadFromFile(const std::string& path, std::string* error = nullptr,
                      bool* told = nullptr);
    // Writes the file, keeping the previous one as its ".~ab" backup, then
    // the description. false, with every old file whole and FileName as it
    // was, when that fails; the user is told.
    bool SaveToFile(const std::string& path);
    // The description of the block as saved at its FileName, written to
    // descriptionPath (the library keeps one beside each block folder).
    // false, with the reason in error, when it could not be written.
    bool WriteDescription(const std::string& descriptionPath, std::string* error = nullptr) const;
    // Whether the file holds exactly what the block would write now.
    bool IsUnchanged() const;
    // Asks for and saves every changed container of the tree, children
    // first; false when the user cancelled or a save failed.
    bool AskSaveChanges(bool& yesToAll, bool& noToAll);
    // Saves every container of the tree, children first, then this block;
    // false at the first save that fails or is not completed. saved, when
    // given, takes the files written, in order.
    bool SaveAll(std::vector<std::string>* saved = nullptr);
    // SaveAll as the Save All command runs it: when it stops, the user is
    // told which files it wrote, or that it wrote none.
    bool SaveAllAndReport();
    // The diagram read again from its file; true without a file. false,
    // with the diagram as it was, when the file does not read. The owner's
    // references to the block's properties find the properties of the same
    // names again; only those whose property the file no longer has go.
    bool Reload();
    // Steps of loading, also used after pasting and reloading.
    void RebuildAfterLoad();
    void ResolveTerminals();
    void ResetContainerPars();
    void ShowContainerPars();

  private:
    // A child whose own file did not load, kept as this block's file stored
    // it, so that no save loses it.
    struct TKeptChild {
        int32_t PID;
        // How many children stand before it.
        size_t Index;
        std::string Record;
        std::unordered_set<int32_t> LinkIDs;
    };
    bool IsKeptChildPID(int32_t pid) const;
    bool IsKeptLinkID(int32_t id) const;
    // A container child's record as this block's file held it.
    struct TChildRecord {
        const TAlgoBlock* Child;
        std::string_view Bytes;
    };
    // records: those of the container children stored in files of their
    // own, in the children's order; a child whose own file does not load
    // keeps its record for the saves.
    void LoadContainerChildren(const std::vector<TChildRecord>& records);
    // tags: those the file was read with.
    void RelinkLines(const TBlockTags& tags);
    void WriteChildRecords(TBlockWriter& out, const TBlockTags& tags,
                           const std::string& folder) const;

    int32_t NextChildPID();
    int32_t NextParPID();
    void Construct(const TLibFunction* item, bool withParameters);
    void ClearProps();
    // groupItems: the children of the group the lines are moved for.
    void UpdatePinLinesFor(const std::unordered_set<const TOneDirect*>& groupItems);
    void RestoreMovedPrototypes();
    void DrawPin(TExtImage& surface, const TPars& par, int32_t index, int32_t side, int32_t mode);
    void ShowPictures();
    void SetChildHandler(TSlotHandler TPictureSlot::*event, const TSlotHandler& handler);
    // Tells the host of this block and every block below it, once each.
    void ReportFreed();

    int32_t FX = 0;
    int32_t FY = 0;
    int32_t Fdx = 0;
    int32_t Fdy = 0;
    int32_t FHalfWidth = 5;
    int32_t FHalfHeight = 3;
    int32_t FDropExtent = 0;
    std::string FFunctionName;
    std::string FFileName;
    std::string FProjectDir;
    TBlockLevel FLevel = blProject;
    TBlockLevel FUnderLevel = blProject;
    bool FHasLists = false;
    bool FContainer = false;
    bool FModel = false;
    std::string FDeviceName;
    std::string FModification;
    TNetRole FDeviceType = nrSlave;
    int32_t FNetNum = 1;
    int32_t FWorkspWidth = 297000;
    int32_t FWorkspHeight = 210000;
    bool FSelected = false;
    bool FRedraw = true;
    int32_t FFileAge = -1;
    bool FSaved = false;
    TPars* FPars = nullptr;
    TAlgoBlock* FItems = nullptr;
    TMyList* FParArrays = nullptr;
    TParList* FParLists = nullptr;
    TTerminal* FTerminals = nullptr;
    TExtraList* FExtraLists = nullptr;
    TPictureHandle FHead;
    TPictureHandle FBody;
    TPictureHandle FFeet;
    TPictureHandle FSHead;
    TPictureHandle FSBody;
    TPictureHandle FSFeet;
    void* FOwnerC = nullptr;
    std::unique_ptr<TPictureSlot> FHeadSlot;
    std::unique_ptr<TPictureSlot> FBodySlot;
    std::unique_ptr<TPictureSlot> FFeetSlot;
    TLocMan* FLocMan;
    int32_t FPPI = -1;
    int32_t FLastParPID = -1;
    int32_t FLastChildPID = -1;
    mutable std::string FDisplayCaption;
    TPtrList FProps;
    TPtrList FTextRegions;
    std::vector<TKeptChild> FKeptChildren;
    bool FReported = false;
};

// Members of one chain by PID, for lookups that repeat; of two members with
// one PID the first in the chain is found, as a walk from the head would.
template <class T>
class TPIDIndex {
  public:
    explicit TPIDIndex(T* head) {
        for (T* at = head; at; at = ChainNext(at)) FIndex.emplace(at->GetPID(), at);
    }
    // nullptr when no member has the PID.
    T* Find(int32_t pid) const {
        auto at = FIndex.find(pid);
        return at == FIndex.end() ? nullptr : at->second;
    }

  private:
    std::unordered_map<int32_t, T*> FIndex;
};
