// Block files: the block record, the whole file, loading with its repairs,
// saving with the backup and the description.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "drawing/image.h"
#include "drawing/line.h"
#include "model/algoblock.h"
#include "model/blockitems.h"
#include "model/blockprop.h"
#include "model/blockrecords.h"
#include "model/blocktags.h"
#include "model/descriptor.h"
#include "model/extralist.h"
#include "model/fileutils.h"
#include "model/link.h"
#include "model/locman.h"
#include "model/modelhost.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/rowcomment.h"
#include "model/terminal.h"
#include "model/userask.h"
#include "xml/atomicfile.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

// Reads the file in binary, so the bytes match what the writer produced; IsUnchanged compares them
// one by one. bytes is assigned after the last check, so a call that returns false leaves it as it
// was. An empty file counts as read: inserting nothing sets the fail bit of the string stream,
// which is not looked at, and bytes becomes empty.
bool ReadFileBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return false;
    bytes = std::move(all).str();
    return true;
}

// Works on the text of the path: "." and ".." are folded without asking the disk, so symbolic
// links are not followed. With /home/u as the current folder, "a/../b" gives "/home/u/b". If the
// current folder cannot be found out, the path comes back as given.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string FolderPart(const std::string& path) {
    std::string folder, name;
    SplitFileName(path, folder, name);
    return folder;
}

// The work area is stored in pixels of the screen it was saved on.
int32_t FileUnits(int32_t held, int32_t screen, int32_t stored) {
    // Turns the held size, in thousandths of a screen pixel, back into the pixels of the stored
    // resolution; it is the inverse of the scaling in LoadFromFile. With held 1800000, screen 96
    // and stored 144 it gives 96 * 1800000 / 144000 = 1200. The products are formed in double
    // because they would overflow 32 bits. stored must not be zero, which WriteFileStream ensures.
    return RoundFloat(static_cast<float>(double(screen) * held / (double(stored) * 1000.0)));
}

// Stops at the limits instead of wrapping around. A width of 3000000 from a file, times 1000, is
// 3000000000 and is held as 2147483647.
int32_t ClampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The letters are compared as plain ASCII ranges, so the locale has no say. A bare "C:" counts as
// well, as two characters are enough.
bool IsDrivePath(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A child's file as its parent's record names it: relative to the parent's
// folder with either separator. A path with a drive letter stays as stored,
// so that its load fails and names the file it wanted.
std::string ResolveChildPath(std::string_view stored, const std::string& folder) {
    // Empty text or nothing but separators names no file. The empty result makes
    // LoadContainerChildren treat the child as a block without a file of its own.
    if (stored.find_first_not_of("/\\") == std::string_view::npos) return std::string();
    // The record keeps the path in the code page; the disk has it in UTF-8.
    std::string path = TextToPath(stored);
    if (IsDrivePath(path)) return path;
    // Saving writes the separators as backslashes, so they are turned round here. This comes after
    // the drive check, which leaves such a path with its own separators.
    for (char& c : path)
        if (c == '\\') c = '/';
    // A path from the root does not depend on the parent's folder and is used as it is.
    if (path[0] == '/') return path;
    std::vector<std::string> parts = SplitPathComponents(path);
    // What goes to ConvertPath begins with a dot component: "sub/a" becomes "./sub/a", while
    // "../a" stays as it is.
    if (parts.empty() || (parts[0] != "." && parts[0] != "..")) path = "./" + path;
    return ConvertPath(path, folder, false, '/', true);
}

// A word that is neither of the two leaves level at the value the caller put in. It is not an
// error, unlike an unknown device type in ReadBlockRecord.
void SetLevelWord(std::string_view word, const TBlockTags& tags, TBlockLevel& level) {
    if (word == tags.Device)
        level = blDevice;
    else if (word == tags.Project)
        level = blProject;
}

// Appends behind a chain's last member without walking it each time.
template <class T>
class TChainTail {
  public:
    // Walks the existing chain once and starts behind its last member, so appending to a chain
    // that has members continues it. FHead refers to the owner's own head pointer. The tail is not
    // told of changes made to the chain by others, so no one else may append or delete at its end
    // while it is in use.
    explicit TChainTail(T*& head) : FHead(head) {
        for (T* at = head; at; at = ChainNext(at)) FLast = at;
    }
    // member must stand alone: its own followers, if it had some, would be lost track of, because
    // FLast is set to member itself.
    void Append(T* member) {
        if (FLast)
            FLast->SetNext(member);
        else
            FHead = member;
        FLast = member;
    }
    T* GetLast() const { return FLast; }

  private:
    T*& FHead;
    T* FLast = nullptr;
};

// Frees the members behind last (all of them when last is nullptr).
template <class T>
void CutChainAfter(T*& head, T* last) {
    T* rest = last ? ChainNext(last) : head;
    // The part that stays is closed off before the first delete, so the owner's chain holds no
    // freed member at any moment.
    if (last)
        last->SetNext(nullptr);
    else
        head = nullptr;
    while (rest) {
        // The follower is read before the delete, and the member is unlinked so that its
        // destructor finds nothing behind it to touch.
        T* next = ChainNext(rest);
        rest->SetNext(nullptr);
        delete rest;
        rest = next;
    }
}

// Holds references alone. They point at locals of LoadFromFile, so a context must not outlive that
// call.
struct TReadContext {
    const TBlockTags& Tags;
    TBlockReader& In;
    // Where the children's relative paths start.
    const std::string& Folder;
};

// Stores what the record says about the reference as numbers and a name, without looking for the
// target: the blocks it may lie in follow later in the file. ResolveProps runs at the end of
// LoadFromFile, once the children are there.
bool ReadPropRecord(TBlockReader& in, TBlockProp& property) {
    return ReadRecordFields(in, blocktag::EndProp, [&](std::string_view tag) {
        std::string_view name;
        if (tag == blocktag::PropName) {
            bool ok = in.ReadItem(name);
            property.SetName(name);
            return FieldRead(ok);
        }
        if (tag == blocktag::RefBlockID || tag == blocktag::RefParID) {
            bool block = tag == blocktag::RefBlockID;
            int32_t id = block ? property.GetLoadedBlockID() : property.GetLoadedParID();
            bool ok = in.ReadNumber(id);
            if (block)
                property.SetLoadedBlockID(id);
            else
                property.SetLoadedParID(id);
            return FieldRead(ok);
        }
        if (tag == blocktag::RefPropName) {
            bool ok = in.ReadItem(name);
            property.SetLoadedPropName(name);
            return FieldRead(ok);
        }
        return TFieldRead::Unknown;
    });
}

// Fills block from one record, up to its end tag. New parameters, arrays, lists, terminals and
// properties are attached to the block before their own records are read, so after a failure
// half-read ones hang on the block and TLoadUndo can take them off again. The caller must
// therefore undo or drop the block when this returns false.
bool ReadBlockRecord(TAlgoBlock& block, bool ownedTop, const TReadContext& context) {
    const TBlockTags& tags = context.Tags;
    TBlockReader& in = context.In;
    int32_t extraLists = ChainCount(block.GetExtraLists());
    // Reading goes on behind the parameters the block already has. For a container these came from
    // its parent's record, and RebuildAfterLoad relies on them standing first.
    TChainTail<TPars> pars(block.Pars());
    // Starts as nullptr and not as the chain's last member, so a connection cannot fall to a
    // parameter that came from an earlier record.
    TPars* lastPar = nullptr;
    // value starts as the field's present value, and apply runs after a successful read, so a
    // number that does not read leaves the field alone.
    auto readInt = [&in](int32_t value, auto apply) {
        if (!in.ReadNumber(value)) return TFieldRead::Failed;
        apply(value);
        return TFieldRead::Read;
    };
    auto readFlag = [&in](bool value, auto apply) {
        if (!in.ReadFlag(value)) return TFieldRead::Failed;
        apply(value);
        return TFieldRead::Read;
    };
    auto readText = [&in](auto apply) {
        std::string_view text;
        if (!in.ReadItem(text)) return TFieldRead::Failed;
        apply(text);
        return TFieldRead::Read;
    };
    // In an owned top record the fields that the parent's record of the
    // container gives win over what its own file says.
    const std::initializer_list<std::string_view> records = {
        tags.Parameter, tags.Connection, tags.Array, tags.List, tags.Terminal, blocktag::Prop};
    return ReadRecordFields(in, tags.End, records, [&](std::string_view tag) -> TFieldRead {
        // The number is read in either case, since the reader has to get past it; for an owned top
        // record it is then dropped. The other fields guarded by ownedTop work in the same way.
        if (tag == tags.Pid)
            return readInt(block.GetPID(), [&](int32_t v) {
                if (!ownedTop) block.SetPID(v);
            });
        if (tag == tags.Caption) return readText([&](std::string_view v) { block.SetCaption(v); });
        if (tag == tags.Comment) return readText([&](std::string_view v) { block.SetComment(v); });
        if (tag == tags.Function)
            return readText([&](std::string_view v) { block.SetFunctionName(v); });
        // Both levels share one path. The level starts from the one the block has, so a word
        // SetLevelWord does not know changes nothing.
        if (tag == tags.Level || tag == tags.UnderLevel) {
            bool under = tag == tags.UnderLevel;
            return readText([&](std::string_view word) {
                TBlockLevel level = under ? block.GetUnderLevel() : block.GetLevel();
                SetLevelWord(word, tags, level);
                if (under)
                    block.SetUnderLevel(level);
                else
                    block.SetLevel(level);
            });
        }
        if (tag == tags.File)
            return readText([&](std::string_view stored) {
                if (!ownedTop) block.SetFileName(ResolveChildPath(stored, context.Folder));
            });
        if (tag == tags.X)
            return readInt(block.GetX(), [&](int32_t v) {
                if (!ownedTop) block.SetX(v);
            });
        if (tag == tags.Y)
            return readInt(block.GetY(), [&](int32_t v) {
                if (!ownedTop) block.SetY(v);
            });
        if (tag == tags.Container)
            return readFlag(block.GetContainer(), [&](bool v) { block.SetContainer(v); });
        if (tag == tags.Model)
            return readFlag(block.GetModel(), [&](bool v) { block.SetModel(v); });
        if (tag == tags.HasLists)
            return readFlag(block.GetHasLists(), [&](bool v) { block.SetHasLists(v); });
        if (tag == tags.DeviceName)
            return readText([&](std::string_view v) {
                if (!ownedTop) block.SetDeviceName(v);
            });
        if (tag == tags.Modification)
            return readText([&](std::string_view v) {
                if (!ownedTop) block.SetModification(v);
            });
        if (tag == tags.DeviceType) {
            std::string_view word;
            if (!in.ReadItem(word)) return TFieldRead::Failed;
            // In an owned top record the word is dropped before it is compared, so an unknown
            // device type there does not fail the load, while in other records it is rejected.
            if (ownedTop) return TFieldRead::Read;
            if (word == tags.Slave)
                block.SetDeviceType(nrSlave);
            else if (word == tags.Master)
                block.SetDeviceType(nrMaster);
            else
                return FieldRead(in.Reject(word));
            return TFieldRead::Read;
        }
        if (tag == tags.Network)
            return readInt(block.GetNetNum(), [&](int32_t v) {
                if (!ownedTop) block.SetNetNum(v);
            });
        if (tag == tags.Parameter) {
            auto* par = new TPars(nullptr, 0, extraLists);
            par->SetOwner(&block);
            pars.Append(par);
            lastPar = par;
            return FieldRead(ReadParameterRecord(in, tags, *par, block.GetExtraLists()));
        }
        if (tag == tags.Connection) {
            // One before any parameter belongs to none: it is read and left.
            TPars scratch(nullptr, 0, 0);
            return FieldRead(ReadConnectionRecord(in, tags, lastPar ? *lastPar : scratch));
        }
        if (tag == tags.Array) {
            auto* array = new TMyList();
            array->SetOwner(&block);
            ChainAppendTo(array, block.ParArrays());
            return FieldRead(ReadArrayRecord(in, tags, *array));
        }
        if (tag == tags.List) {
            auto* list = new TParList();
            list->SetOwner(&block);
            ChainAppendTo(list, block.ParLists());
            return FieldRead(ReadListRecord(in, tags, *list));
        }
        if (tag == tags.Terminal) {
            auto* terminal = new TTerminal();
            terminal->SetOwner(&block);
            ChainAppendTo(terminal, block.Terminals());
            return FieldRead(ReadTerminalRecord(in, tags, *terminal));
        }
        if (tag == blocktag::Prop) {
            // Goes to the end of the property list, which lets TLoadUndo find the new ones by the
            // old count.
            auto* property = new TBlockProp(&block, static_cast<TPars*>(nullptr));
            block.GetProps().Add(property, &TBlockProp::Free);
            return FieldRead(ReadPropRecord(in, *property));
        }
        return TFieldRead::Unknown;
    });
}

// What a load may change in a block, so that a load that fails leaves the
// block as it was: its own fields, and how far each of its lists went.
class TLoadUndo {
  public:
    // Must be built before the first field is read. The chains are remembered by their last
    // member, nullptr standing for an empty chain, and the properties by their count. These marks
    // hold as long as no older member is deleted, so Restore has to come before RebuildAfterLoad,
    // which removes duplicates.
    explicit TLoadUndo(TAlgoBlock& block)
        : FBlock(block),
          FPID(block.GetPID()),
          FCaption(block.GetCaption()),
          FComment(block.GetComment()),
          FFunctionName(block.GetFunctionName()),
          FFileName(block.GetFileName()),
          FLevel(block.GetLevel()),
          FUnderLevel(block.GetUnderLevel()),
          FX(block.GetX()),
          FY(block.GetY()),
          FContainer(block.GetContainer()),
          FModel(block.GetModel()),
          FHasLists(block.GetHasLists()),
          FDeviceName(block.GetDeviceName()),
          FModification(block.GetModification()),
          FDeviceType(block.GetDeviceType()),
          FNetNum(block.GetNetNum()),
          FWidth(block.GetRawWorkspWidth()),
          FHeight(block.GetRawWorkspHeight()),
          FPPI(block.GetPPI()),
          FPars(TChainTail<TPars>(block.Pars()).GetLast()),
          FItems(TChainTail<TAlgoBlock>(block.Items()).GetLast()),
          FArrays(TChainTail<TMyList>(block.ParArrays()).GetLast()),
          FLists(TChainTail<TParList>(block.ParLists()).GetLast()),
          FTerminals(TChainTail<TTerminal>(block.Terminals()).GetLast()),
          FProps(block.GetProps().GetCount()) {}

    void Restore() {
        // Children first: their lines may start at the block's parameters.
        CutChainAfter(FBlock.Items(), FItems);
        CutChainAfter(FBlock.Terminals(), FTerminals);
        CutChainAfter(FBlock.ParArrays(), FArrays);
        CutChainAfter(FBlock.ParLists(), FLists);
        CutChainAfter(FBlock.Pars(), FPars);
        // Properties sit in a counted list, not in a chain, so the new ones are taken from the
        // end. With 5 now and 3 before the load, items 4 and 3 go.
        TPtrList& props = FBlock.GetProps();
        while (props.GetCount() > FProps) props.Remove(props.GetItem(props.GetCount() - 1));
        FBlock.SetPID(FPID);
        FBlock.SetCaption(FCaption);
        FBlock.SetComment(FComment);
        FBlock.SetFunctionName(FFunctionName);
        FBlock.SetFileName(FFileName);
        FBlock.SetLevel(FLevel);
        FBlock.SetUnderLevel(FUnderLevel);
        FBlock.SetX(FX);
        FBlock.SetY(FY);
        FBlock.SetContainer(FContainer);
        FBlock.SetModel(FModel);
        FBlock.SetHasLists(FHasLists);
        FBlock.SetDeviceName(FDeviceName);
        FBlock.SetModification(FModification);
        FBlock.SetDeviceType(FDeviceType);
        FBlock.SetNetNum(FNetNum);
        // LoadFromFile reads the work area straight into the block's fields, still in the file's
        // units, before it knows whether the rest will read. A failed load would otherwise leave
        // these unscaled numbers behind.
        FBlock.SetRawWorkspWidth(FWidth);
        FBlock.SetRawWorkspHeight(FHeight);
        FBlock.SetPPI(FPPI);
    }

  private:
    TAlgoBlock& FBlock;
    int32_t FPID;
    std::string FCaption, FComment, FFunctionName, FFileName;
    TBlockLevel FLevel, FUnderLevel;
    int32_t FX, FY;
    bool FContainer, FModel, FHasLists;
    std::string FDeviceName, FModification;
    TNetRole FDeviceType;
    int32_t FNetNum, FWidth, FHeight, FPPI;
    // These five point at members the block owns and mark where each chain ended; the undo object
    // does not free them itself.
    TPars* FPars;
    TAlgoBlock* FItems;
    TMyList* FArrays;
    TParList* FLists;
    TTerminal* FTerminals;
    int32_t FProps;
};

// Shared by SaveToFile and WriteDescription, so both describe a block by the same fields.
// SaveToFile calls it when FFileName already holds the new name, which is how the description
// comes to name the new file.
TBlockDescriptor DescriptorOf(const TAlgoBlock& block) {
    TBlockDescriptor description;
    description.BlockFile = block.GetFileName();
    description.Caption = block.GetCaption();
    description.Comment = block.GetComment();
    description.FunctionName = block.GetFunctionName();
    description.Level = block.GetLevel();
    description.UnderLevel = block.GetUnderLevel();
    description.Container = block.GetContainer();
    description.Model = block.GetModel();
    description.HasLists = block.GetHasLists();
    description.Pars = block.GetPars();
    description.Arrays = block.GetParArrays();
    description.Terminals = block.GetTerminals();
    return description;
}

std::string Where(const std::string& path, const TBlockReader& in) {
    // Prefers the position noted for the failure and falls back to where the reader stands when
    // none was noted.
    size_t at = in.GetFailPosition();
    if (at == std::string_view::npos) at = in.GetPosition();
    return ShownPath(path) + ": " + I18N.Translate("the block file is damaged at byte") + " " +
           std::to_string(at);
}

}  // namespace

// Writes one record, either the file's own block (top) or one of its children. folder is used for
// a child's file path, so a top record can do without it. The order matters in one place: a
// connection has to follow its parameter directly, because ReadBlockRecord gives it to the last
// parameter it read.
void TAlgoBlock::WriteBlockRecord(TBlockWriter& out, const TBlockTags& tags, bool top,
                                  const std::string& folder) const {
    out.WriteItem(tags.Algoblock);
    out.WriteInt(tags.Pid, GetPID());
    out.WriteText(tags.Caption, GetCaption());
    out.WriteText(tags.Comment, GetComment());
    out.WriteText(tags.Function, FFunctionName);
    out.WriteText(tags.Level, FLevel == blDevice ? tags.Device : tags.Project);
    out.WriteText(tags.UnderLevel, FUnderLevel == blDevice ? tags.Device : tags.Project);
    // A child container is the case that needs the path, because its parent has to find the file.
    // An empty name is written as an empty path, which ResolveChildPath reads back as no file.
    if (!top && FContainer)
        out.WritePath(tags.File, FFileName.empty()
                                     ? std::string()
                                     : ConvertPath(FFileName, folder, true, '\\', true));
    out.WriteInt(tags.X, FX);
    out.WriteInt(tags.Y, FY);
    out.WriteBool(tags.Container, FContainer);
    out.WriteBool(tags.Model, FModel);
    out.WriteBool(tags.HasLists, FHasLists);
    out.WriteText(tags.DeviceName, FDeviceName);
    out.WriteText(tags.Modification, FModification);
    out.WriteText(tags.DeviceType, FDeviceType == nrMaster ? tags.Master : tags.Slave);
    out.WriteInt(tags.Network, FNetNum);
    // The diagram's lines are stored with the pins they end at: the file's
    // own block holds those at its outputs, a child those at its inputs.
    TIODirection lineSide = top ? ioOutput : ioInput;
    for (const TPars* par = FPars; par; par = ChainNext(par)) {
        bool withLine = par->GetIOType() == lineSide;
        WriteParameterRecord(out, tags, *par, FExtraLists, withLine);
        const TLine* line = par->GetLine();
        // The line is gone from the diagram but its record was kept by RelinkLines, because the
        // source block's file did not load. The connection is written from the numbers the
        // parameter still has, so it goes on pointing at that block.
        if (withLine && !line && !par->GetKeptLine().empty())
            WriteConnectionRecord(out, tags, par->GetConBlockID(), par->GetConParID());
        // A line with an end missing has no source to name, so no connection is written for it.
        if (!withLine || !line || !line->GetOwner1() || !line->GetOwner2()) continue;
        const TOneDirect* source = line->GetOwner1()->GetOwner();
        // The source's block is stored as a code or a PID: -1 for the block that owns this one, -2
        // for this block itself, otherwise the PID of the source's block. A child's input fed by
        // pin 3 of its neighbour with PID 5 stores 5 and 3; one fed by pin 3 of the enclosing
        // block stores -1 and 3. RelinkLines reads the codes in the same sense, so the two must
        // change together.
        int32_t blockID = source == GetOwner() ? -1
                          : source == this     ? -2
                          : source             ? source->GetPID()
                                               : -3;
        WriteConnectionRecord(out, tags, blockID, line->GetOwner1()->GetPID());
    }
    for (const TMyList* array = FParArrays; array; array = ChainNext(array))
        WriteArrayRecord(out, tags, *array);
    for (const TParList* list = FParLists; list; list = ChainNext(list))
        WriteListRecord(out, tags, *list);
    for (const TTerminal* terminal = FTerminals; terminal; terminal = ChainNext(terminal))
        WriteTerminalRecord(out, tags, *terminal);
    if (top) {
        // A property refers to a parameter, to another property or to nothing. The first is stored
        // as block and parameter PID, the second as block PID and property name, the third as a
        // bare name. A target without an owner gets -1 for its block.
        for (const TListNode* node = FProps.GetFirst(); node; node = node->GetNext()) {
            const auto* property = static_cast<const TBlockProp*>(node->GetItem());
            out.WriteItem(blocktag::Prop);
            out.WriteText(blocktag::PropName, property->GetName());
            if (const TPars* par = property->GetParameterRef()) {
                out.WriteInt(blocktag::RefBlockID, par->GetOwner() ? par->GetOwner()->GetPID() : -1);
                out.WriteInt(blocktag::RefParID, par->GetPID());
            } else if (const TBlockProp* target = property->GetPropertyRef()) {
                out.WriteInt(blocktag::RefBlockID,
                             target->GetOwner() ? target->GetOwner()->GetPID() : -1);
                out.WriteText(blocktag::RefPropName, target->GetName());
            }
            out.WriteItem(blocktag::EndProp);
        }
    }
    out.WriteItem(tags.End);
}

// Builds the complete file in memory without changing the block. SaveToFile writes these bytes and
// IsUnchanged compares them with the disk, so equal blocks must give equal bytes. The order is
// fixed by LoadFromFile: the width has to come first, and the first block record is taken as the
// file's own block, the later ones as children.
void TAlgoBlock::WriteFileStream(TBlockWriter& out) const {
    TBlockTags tags;
    int32_t screen = ModelHost().ScreenPPI();
    // Without a resolution of its own the block is stored at the screen's. This also keeps the
    // divisor in FileUnits from being zero when FPPI is.
    int32_t stored = FPPI > 0 ? FPPI : screen;
    out.WriteInt(tags.Width, FileUnits(FWorkspWidth, screen, stored));
    out.WriteInt(tags.Height, FileUnits(FWorkspHeight, screen, stored));
    out.WriteInt(tags.Ppi, stored);
    for (const TListNode* node = FTextRegions.GetFirst(); node; node = node->GetNext())
        static_cast<const TRowComment*>(node->GetItem())->WriteRecord(out);
    // The folder can be empty here because a top record stores no file path.
    WriteBlockRecord(out, tags, true, std::string());
    // Children's files are stored relative to this block's folder.
    std::string folder = FProjectDir.empty() ? FolderPart(FFileName) : FProjectDir;
    WriteChildRecords(out, tags, folder);
    out.WriteItem(tags.End);
}

void TAlgoBlock::WriteChildRecords(TBlockWriter& out, const TBlockTags& tags,
                                   const std::string& folder) const {
    // Merges two sequences: the living children and the raw records of children whose files did
    // not load. Index in a kept record is the number of living children that stood before it.
    // Loading A, B and C with B failing keeps B at index 1; saving writes A at index 0, then B's
    // bytes, then C at index 1. This needs FKeptChildren in ascending order of Index, which is how
    // LoadContainerChildren fills it.
    auto kept = FKeptChildren.begin();
    size_t index = 0;
    for (const TAlgoBlock* child = FItems; child; child = ChainNext(child), ++index) {
        for (; kept != FKeptChildren.end() && kept->Index <= index; ++kept)
            out.WriteRaw(kept->Record);
        child->WriteBlockRecord(out, tags, false, folder);
    }
    // What is left stood behind the last living child, or the children it stood before have been
    // deleted since.
    for (; kept != FKeptChildren.end(); ++kept) out.WriteRaw(kept->Record);
}

bool TAlgoBlock::IsKeptChildPID(int32_t pid) const {
    for (const TKeptChild& kept : FKeptChildren)
        if (kept.PID == pid) return true;
    return false;
}

// The ids were gathered from the parameters of the children that did not load, as their parent's
// record gave them.
bool TAlgoBlock::IsKeptLinkID(int32_t id) const {
    for (const TKeptChild& kept : FKeptChildren)
        if (kept.LinkIDs.count(id)) return true;
    return false;
}

// Works in two phases. The file is first parsed as a whole, and a failure there puts the block
// back as it was. After that the load succeeds in any case: duplicates are removed, children load
// their own files through this same method, and a child that fails is dropped from the diagram
// while the parent still returns true. Contents are added to what the block has, so Reload clears
// the diagram first. told is set for a file held above or not found; for a damaged file error
// alone carries the news.
bool TAlgoBlock::LoadFromFile(const std::string& path, std::string* error, bool* told) {
    if (told) *told = false;
    std::string heldAbove;
    // Without this check a file that contains itself, directly or through its children, would load
    // itself again and again.
    if (IsOpenInAncestor(path, &heldAbove)) {
        if (error) *error = ShownPath(path) + ": " + heldAbove;
        if (told) *told = true;
        return false;
    }
    std::string bytes;
    std::string full = AbsolutePath(path);
    if (!ReadFileBytes(full, bytes)) {
        UserAsk().NameMessage(I18N.Translate("File not found"), path, TMsgDlgType::mtError, mbOK);
        if (error) *error = ShownPath(path) + ": " + I18N.Translate("File not found");
        if (told) *told = true;
        return false;
    }
    std::string folder = FolderPart(full);
    TBlockTags tags;
    TBlockReader in(bytes);
    TReadContext context{tags, in, folder};
    // Taken before the first field is read, because the parser below writes straight into this
    // block.
    TLoadUndo undo(*this);
    // Text regions are collected aside and replace the old ones after a successful parse, so the
    // undo has no need to know them.
    std::vector<std::unique_ptr<TRowComment>> regions;
    TChainTail<TAlgoBlock> items(FItems);
    std::vector<TChildRecord> records;
    // A block file starts with the work area's width and holds its block's
    // record before its end; its end is the last byte.
    bool first = true, header = true;
    const std::initializer_list<std::string_view> fileRecords = {blocktag::TextRegion,
                                                                 tags.Algoblock};
    bool ok = ReadRecordFields(in, tags.End, fileRecords, [&](std::string_view tag) -> TFieldRead {
        // The first tag has to be the width. Other files are thus turned away at their first item,
        // before anything in the block has changed.
        if (header && tag != tags.Width) return FieldRead(in.Reject(tag));
        header = false;
        if (tag == tags.Width)
            return FieldRead(in.ReadNumber(FWorkspWidth));
        if (tag == tags.Height) return FieldRead(in.ReadNumber(FWorkspHeight));
        if (tag == tags.Ppi) return FieldRead(in.ReadNumber(FPPI));
        if (tag == blocktag::TextRegion) {
            auto region = std::make_unique<TRowComment>();
            if (!region->ReadRecord(in)) return TFieldRead::Failed;
            regions.push_back(std::move(region));
            return TFieldRead::Read;
        }
        if (tag == tags.Algoblock) {
            // The first record describes this block. If it has an owner, the parent's record has
            // already set the PID, the position and the network fields, and the flag makes them
            // win.
            if (first) {
                first = false;
                return FieldRead(ReadBlockRecord(*this, GetOwner() != nullptr, context));
            }
            // The child joins the chain before its record is read, so that the undo frees it too
            // if the record turns out to be damaged.
            auto* child = new TAlgoBlock(nullptr, nullptr, false);
            child->SetOwner(this);
            items.Append(child);
            // Noted before the record is read, so that the bytes kept for the child begin with the
            // record's own opening tag.
            size_t start = in.GetItemStart(tag);
            if (!ReadBlockRecord(*child, false, context)) return TFieldRead::Failed;
            // Only a child loaded from a file of its own can be kept.
            if (child->FContainer && !child->FFileName.empty())
                records.push_back({child, in.GetBytesFrom(start)});
            return TFieldRead::Read;
        }
        return TFieldRead::Unknown;
    });
    // The end tag came before any block record. The position reported steps back over the tag and
    // one more byte: at 120 with a tag of 3 characters it is 116.
    if (ok && first) ok = in.FailAt(in.GetPosition() - 1 - tags.End.size());
    ok = ok && in.Finish();
    if (!ok) {
        if (error) *error = Where(path, in);
        undo.Restore();
        return false;
    }
    // From here on nothing is undone. The old regions go, and the new ones pass from the unique
    // pointers to the list, which gets the function to free them.
    FTextRegions.Clear();
    for (auto& region : regions) FTextRegions.Add(region.release(), &TRowComment::Free);
    FLastParPID = -1;
    FLastChildPID = -1;
    // Has to run before the children, lines and terminals are dealt with, because those steps keep
    // pointers to parameters, and a duplicate deleted later would leave them dangling.
    RebuildAfterLoad();
    // The file's pixels become thousandths, multiplied in 64 bits and then clamped. The step below
    // scales from the file's resolution to the screen's: 1200 at 144 on a screen of 96 gives
    // 1200000 and then 1800000. FileUnits takes the same way back.
    int64_t width = int64_t(FWorkspWidth) * 1000, height = int64_t(FWorkspHeight) * 1000;
    FWorkspWidth = ClampToInt32(width);
    FWorkspHeight = ClampToInt32(height);
    if (FPPI > 0) {
        double screen = ModelHost().ScreenPPI();
        FWorkspWidth = RoundFloat(static_cast<float>(double(FWorkspWidth) * FPPI / screen));
        FWorkspHeight = RoundFloat(static_cast<float>(double(FWorkspHeight) * FPPI / screen));
    }
    // Becomes the base for the children's relative paths when the block is written again.
    FProjectDir = folder;
    // Records kept by an earlier load go before LoadContainerChildren adds those of this one;
    // otherwise they would be written twice.
    FKeptChildren.clear();
    // The children load before the lines are joined: RelinkLines looks for sources among them and
    // their parameters, and needs FKeptChildren to tell a block that failed to load from one that
    // does not exist.
    LoadContainerChildren(records);
    RelinkLines(tags);
    ResolveLinks();
    ResolveTerminals();
    DropHiddenParLines();
    ResetContainerPars();
    ResolveProps();
    ShowContainerPars();
    return true;
}

// Reading appends records without comparing names, so equal names are sorted out here. The loops
// fetch the follower first, since the current member may be deleted.
void TAlgoBlock::RebuildAfterLoad() {
    // The first of equal names stays.
    std::unordered_set<std::string> names;
    for (TParList* list = FParLists; list;) {
        TParList* next = ChainNext(list);
        if (!names.insert(list->GetListName()).second) list->Delete(FParLists);
        list = next;
    }
    // The set is used again for the terminals; without the clear, a terminal sharing its name with
    // a list would be deleted.
    names.clear();
    for (TTerminal* terminal = FTerminals; terminal;) {
        TTerminal* next = ChainNext(terminal);
        if (!names.insert(terminal->GetTermName()).second) terminal->DeleteFromChain(FTerminals);
        terminal = next;
    }
    // A container's parameters come from its parent's record and again from
    // its own file: the first keeps the parent's lines and takes the line of
    // its own diagram from the second.
    std::unordered_map<std::string, TPars*> firstPar;
    for (TPars* par = FPars; par;) {
        TPars* next = ChainNext(par);
        // emplace does not replace an existing entry, so for a repeated name at points to the
        // first parameter.
        auto [at, isNew] = firstPar.emplace(par->GetParameterName(), par);
        if (!isNew) {
            // The line is handed over before the delete, which would otherwise take it along.
            at->second->TakeLineFrom(*par);
            DeletePar(par);
        }
        par = next;
    }
    // Of arrays with one name the one with the most elements stays, the
    // first of those on a tie.
    std::unordered_map<std::string, TMyList*> keptArray;
    for (TMyList* array = FParArrays; array;) {
        TMyList* next = ChainNext(array);
        auto [at, isNew] = keptArray.emplace(array->GetParameterName(), array);
        if (!isNew) {
            // With arrays of 3, 5 and 5 elements under one name, the second pushes out the first
            // and the third is dropped. Deleting the earlier array does not disturb next, which
            // lies behind the current one.
            if (at->second->GetParams().size() < array->GetParams().size()) {
                at->second->DeleteFromChain(FParArrays);
                at->second = array;
            } else {
                array->DeleteFromChain(FParArrays);
            }
        }
        array = next;
    }
    // Comes last, so that elements are looked up among the parameters and arrays that stayed and
    // cannot be tied to a deleted one.
    ResolveArrayElements(FPars, FParArrays);
}

// Goes through the children and their records side by side. records lists a part of the children
// in chain order, so one forward pass matches them, and a child without a record gets empty bytes.
// index counts the children that stay, which is the place WriteChildRecords needs.
void TAlgoBlock::LoadContainerChildren(const std::vector<TChildRecord>& records) {
    auto record = records.begin();
    size_t index = 0;
    for (TAlgoBlock* child = FItems; child;) {
        TAlgoBlock* next = ChainNext(child);
        std::string_view stored;
        if (record != records.end() && record->Child == child) stored = (record++)->Bytes;
        std::string reason;
        if (!child->FContainer || child->FFileName.empty()) {
            // A name left on a block that is no container is dropped. Such a child has no load of
            // its own, so its array elements are resolved here; a child with a file gets this from
            // RebuildAfterLoad.
            child->FFileName.clear();
            ResolveArrayElements(child->FPars, child->FParArrays);
            // Its terminals are stored here too and must keep their elements.
            child->ResolveTerminals();
        } else if (!child->LoadFromFile(child->FFileName, &reason)) {
            UserAsk().MessageBox(I18N.Translate("Block") + " " + child->GetTitle() + "\n" +
                                     I18N.Translate("has been deleted") + "\n" + reason,
                                 TMsgDlgType::mtInformation, mbOK);
            // The block leaves the diagram, not the file: its record, its
            // lines and its links are written back until the file is
            // mended, and no new child takes its PID meanwhile.
            TKeptChild kept{child->GetPID(), index, std::string(stored), {}};
            // The failed load has put the child back to what the parent's record said, so these
            // are the links stored there. They must be gathered before DeleteChild frees the
            // parameters.
            for (const TPars* par = child->FPars; par; par = ChainNext(par))
                for (const TListNode* node = par->GetLinks().GetFirst(); node;
                     node = node->GetNext())
                    kept.LinkIDs.insert(static_cast<const TLink*>(node->GetItem())->GetID());
            FKeptChildren.push_back(std::move(kept));
            // child is invalid after this, so the loop goes on from the follower fetched earlier.
            // index stays, because the dropped block takes no place among the living ones.
            DeleteChild(child);
            child = next;
            continue;
        }
        child = next;
        ++index;
    }
}

// Joins the loaded lines to the parameters they start at. The records give the source as numbers,
// and pointers can be set once the children have been loaded. The two lookup tables refer to the
// chains as they are now, so no block or parameter may be added or deleted while this runs.
void TAlgoBlock::RelinkLines(const TBlockTags& tags) {
    TPIDIndex<TAlgoBlock> children(FItems);
    std::unordered_map<const TAlgoBlock*, TPIDIndex<TPars>> parsOf;
    auto findPar = [&parsOf](const TAlgoBlock* block, int32_t pid) -> TPars* {
        if (!block) return nullptr;
        // A block's parameters are indexed at its first lookup, and later lookups use the same
        // table.
        return parsOf.try_emplace(block, block->FPars).first->second.Find(pid);
    };
    auto relink = [&](TAlgoBlock* holder, TIODirection side) {
        for (TPars* q = holder->FPars; q; q = ChainNext(q)) {
            TLine* line = q->GetLine();
            if (!line || q->GetIOType() != side) continue;
            TPars* source = nullptr;
            bool fromKept = false;
            // An input that has links gets no source here, so its line is freed below. Outputs are
            // looked up whether they have links or not.
            if (q->GetLinks().GetCount() == 0 || q->GetIOType() == ioOutput) {
                int32_t blockID = q->GetConBlockID();
                // Reads the codes of WriteBlockRecord: -2 is the block that holds the pin, -1 is
                // this block, other values are a child's PID. For a child's input with -1 and 3
                // the source is parameter 3 of this block.
                const TAlgoBlock* from = blockID == -2   ? holder
                                         : blockID == -1 ? this
                                                         : children.Find(blockID);
                source = findPar(from, q->GetConParID());
                // Negative values are codes and not PIDs, so they cannot mean a kept child.
                fromKept = !from && blockID >= 0 && IsKeptChildPID(blockID);
            }
            // A pin that names itself as its source is treated like one whose source was not
            // found.
            if (!source || source == q) {
                // A line from a block whose file did not load is not shown,
                // but stays in the file.
                TBlockWriter kept;
                // Has to come before FreeLine, which takes the line away. When the source is
                // simply missing nothing is written, and the empty result clears what the
                // parameter may have kept before.
                if (fromKept) WriteLineRecord(kept, tags, *line);
                q->FreeLine();
                q->SetKeptLine(kept.TakeBytes());
                continue;
            }
            // Owner1 is the source and Owner2 the pin that holds the line; WriteBlockRecord
            // derives the stored connection from Owner1. The type comes from the receiving pin.
            line->SetOwner1(source);
            line->SetOwner2(q);
            line->SetType(q->GetType());
        }
    };
    // The same sides as in WriteBlockRecord: the lines are held by this block's outputs and by the
    // children's inputs.
    relink(this, ioOutput);
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child)) relink(child, ioInput);
}

// Ties terminals to parameters by name. The first of equal names wins, which matters for a child
// without a file, whose duplicates are not removed before this call. The map's keys are views of
// the parameters' names, so these must not change while it is in use. A terminal whose name is not
// found keeps the parameter it has.
void TAlgoBlock::ResolveTerminals() {
    std::unordered_map<std::string_view, TPars*> byName;
    for (TPars* par = FPars; par; par = ChainNext(par)) byName.emplace(par->GetParameterName(), par);
    for (TTerminal* terminal = FTerminals; terminal; terminal = ChainNext(terminal)) {
        if (terminal->GetLoadedParName().empty()) continue;
        auto at = byName.find(terminal->GetLoadedParName());
        if (at != byName.end()) terminal->SetParameter(at->second);
    }
}

// Takes back list and constant settings that the records may have brought, because a container's
// parameters do not keep them. Other blocks are left alone, and child containers get the same in
// their own load.
void TAlgoBlock::ResetContainerPars() {
    if (!FContainer) return;
    for (TPars* par = FPars; par; par = ChainNext(par)) {
        for (int32_t i = 0; i < par->GetExtraListCount(); ++i) par->SetExtraListInc(i, false);
        par->SetListName("");
        par->SetConst(false);
    }
}

void TAlgoBlock::ShowContainerPars() {
    if (!FContainer) return;
    for (TPars* par = FPars; par; par = ChainNext(par)) par->SetVisible(true);
    for (TMyList* array = FParArrays; array; array = ChainNext(array)) array->SetVisible(true);
}

// A block without a file has nothing to read again and counts as reloaded. Otherwise the file is
// read twice: once as a trial that touches nothing here, then for real after the old diagram is
// cleared.
bool TAlgoBlock::Reload() {
    if (FFileName.empty()) return true;
    {
        // A file that no longer reads must not cost the diagram: it is read
        // into a block of its own first, under the same owner so that the
        // check against the files above sees what the real load sees.
        TAlgoBlock trial(nullptr, nullptr, false);
        trial.SetOwner(GetOwner());
        trial.SetFileName(FFileName);
        // Up to this return nothing in this block or its owner has changed.
        if (!trial.LoadFromFile(FFileName)) return false;
    }
    // The owner's references to this block's properties would go with the
    // diagram, and the references above them with them, although the file
    // brings the properties back: they let go now and take the properties
    // of the same names again afterwards. Only one whose property is gone
    // from the file goes, with what refers to it.
    std::vector<std::pair<TBlockProp*, std::string>> above;
    TAlgoBlock* owner = GetOwnerBlock();
    if (owner) {
        for (TListNode* node = owner->GetProps().GetFirst(); node; node = node->GetNext()) {
            auto* reference = static_cast<TBlockProp*>(node->GetItem());
            TBlockProp* target = reference->GetPropertyRef();
            if (!target || target->GetOwner() != this) continue;
            // The name is copied because the target itself is deleted with the diagram. The
            // reference stays in the owner's list, so the loop is not disturbed.
            above.emplace_back(reference, target->GetName());
            reference->SetPropertyRef(nullptr);
        }
    }
    ClearDiagram();
    bool loaded = LoadFromFile(FFileName);
    // owner cannot be nullptr here, as above is filled when there is one. This runs even if the
    // second load failed, for instance because the file changed in between: references whose names
    // are not found are then removed.
    for (const auto& [reference, name] : above) {
        if (TBlockProp* target = FindPropByName(name))
            reference->SetPropertyRef(target);
        else
            owner->RemoveProp(reference);
    }
    return loaded;
}

// Compares the disk with what a save would write now. A block without a file, or whose file cannot
// be read, counts as changed, so that AskSaveChanges asks about it. So does a file that says the
// same thing in other bytes.
bool TAlgoBlock::IsUnchanged() const {
    std::string bytes;
    if (FFileName.empty() || !ReadFileBytes(FFileName, bytes)) return false;
    TBlockWriter out;
    WriteFileStream(out);
    return out.GetBytes() == bytes;
}

// Prepares the files first and then puts them in place: block file, backup, description. A false
// result does not always mean that the block file is the old one, because the description comes
// last and can fail on its own.
bool TAlgoBlock::SaveToFile(const std::string& path) {
    std::string full = AbsolutePath(path);
    std::string folder = FolderPart(full);
    std::string oldFileName = FFileName, oldProjectDir = FProjectDir;
    // The new name and folder are set before the bytes are made, since the children's paths are
    // written relative to FProjectDir. The old values are kept for the ways out that save nothing.
    FFileName = full;
    FProjectDir = folder;
    TBlockWriter out;
    WriteFileStream(out);
    auto tell = [](const std::string& target, const std::string& reason, const std::string& more) {
        // The file layer's reasons name paths as they are on disk.
        UserAsk().MessageBox(I18N.Translate("Unable to save file ") + ShownPath(target) +
                                 (reason.empty() ? "" : "\n" + ShownPath(reason)) + more,
                             TMsgDlgType::mtError, mbOK);
    };
    // For failures before the block file is in place: the block gets its old name and folder back.
    // Once the file has been committed, the new ones must stay.
    auto fail = [&](const std::string& target, const std::string& reason) {
        FFileName = oldFileName;
        FProjectDir = oldProjectDir;
        tell(target, reason, std::string());
        return false;
    };

    // A child's path that the code page cannot hold cannot be kept in the
    // record: the save names it and writes nothing.
    std::string description = BlockDescriptionPath(full);
    // The children's paths are asked about first and the description's name second, so the message
    // names one of them.
    std::string unstorable = out.GetUnstorablePath();
    if (unstorable.empty()) unstorable = UnstorableDescriptionName(description);
    if (!unstorable.empty()) {
        FFileName = oldFileName;
        FProjectDir = oldProjectDir;
        UserAsk().NameMessage(
            I18N.Translate("Unable to save file ") + ShownPath(full) + "\n" +
                I18N.Translate("The code page cannot hold a character of the name"),
            unstorable, TMsgDlgType::mtError, mbOK);
        return false;
    }

    // Every new file is written out whole before the first one takes an
    // old one's place, so that a write that fails (a full disk, a folder
    // that cannot be written) leaves the block file, its backup and its
    // description as they were.
    TAtomicFile file(full);
    if (file.Open()) file.Stream().write(out.GetBytes().data(), std::streamsize(out.GetBytes().size()));
    // A failure to open or write is dealt with here, through the result of Close, while the old
    // file still stands.
    if (!file.Close()) return fail(full, file.Error());
    // The old bytes must be read before the commit below; afterwards the path would give the new
    // ones. Without an old file no backup is made.
    std::string previous;
    bool hadFile = ReadFileBytes(full, previous);
    // With full "/d/a.x" and folder "/d" the name starts at character 3, "a.x". The ending passes
    // through the translation, so the backup's name can differ between languages.
    std::string backupPath = (folder.empty() ? std::string(".") : folder) + "/" +
                             StripExtension(full.substr(folder.empty() ? 0 : folder.size() + 1)) +
                             ".~" + TextToPath(I18N.Translate("ab"));
    // A file opened from its backup is its own backup: keeping the old
    // bytes there would put them back over the new ones.
    std::unique_ptr<TAtomicFile> backup;
    // Trouble with the backup does not stop the save. It is looked at when the backup is
    // committed, after the block file is in place, and gives a warning.
    if (hadFile && backupPath != full) {
        backup = std::make_unique<TAtomicFile>(backupPath);
        if (backup->Open()) backup->Stream().write(previous.data(), std::streamsize(previous.size()));
    }
    TAtomicFile descriptionFile(description, TFileMode::Text);
    if (descriptionFile.Open())
        WriteBlockDescriptorText(DescriptorOf(*this), description, descriptionFile.Stream());
    if (!descriptionFile.Close()) return fail(description, descriptionFile.Error());

    // The last point at which the save can be given up with the old files untouched.
    if (!file.Commit()) return fail(full, file.Error());
    if (backup) {
        // The mode adds up to 0644: the owner may write, the others read. It is set after the
        // commit because the file takes its final name there.
        if (backup->Commit())
            ::chmod(backupPath.c_str(), 0600 | S_IRGRP | S_IROTH);
        else
            UserAsk().MessageBox(I18N.Translate("Unable to save file ") + ShownPath(backupPath) +
                                     "\n" + ShownPath(backup->Error()),
                                 TMsgDlgType::mtWarning, mbOK);
    }
    struct stat saved {};
    if (::stat(full.c_str(), &saved) == 0) FFileAge = static_cast<int32_t>(saved.st_mtime);
    // Set as soon as the block file is in place, ahead of the description, because AskSaveChanges
    // goes by this flag and not by the returned value.
    FSaved = true;
    if (out.GetCutTexts() > 0)
        UserAsk().MessageBox(I18N.Translate("Texts longer than 255 characters were cut"),
                             TMsgDlgType::mtWarning, mbOK);
    // Only a rename can still fail here: the block file is new then, and
    // the description is the old one.
    if (!descriptionFile.Commit()) {
        // Uses tell and not fail: the new block file is on disk, so the block has to keep the new
        // name and folder.
        tell(description, descriptionFile.Error(),
             "\n" + ShownPath(full) + " " +
                 I18N.Translate("has been saved; its description has not"));
        return false;
    }
    return true;
}

bool TAlgoBlock::WriteDescription(const std::string& descriptionPath, std::string* error) const {
    return WriteBlockDescriptor(DescriptorOf(*this), descriptionPath, error);
}

// Returns false when the whole command should stop: on a cancel, or on a save that did not take
// place. The children come first, since saving one can change the file name that this block's
// record stores, and IsUnchanged must see that. The two flags are references passed down the tree,
// so an answer for all blocks holds for those still to come.
bool TAlgoBlock::AskSaveChanges(bool& yesToAll, bool& noToAll) {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        if (!child->AskSaveChanges(yesToAll, noToAll)) return false;
    if (!FContainer || IsUnchanged()) return true;
    TMsgButton answer = yesToAll ? mbYesToAll
                        : noToAll
                            ? mbNoToAll
                            : UserAsk().MessageBox(
                                  I18N.Translate("Save changes to the file") + " " + GetTitle() + "?",
                                  TMsgDlgType::mtConfirmation,
                                  mbYes | mbNo | mbYesToAll | mbNoToAll | mbCancel);
    switch (answer) {
        // A plain no lets this block's changes go and continues; noToAll stays unset, so the next
        // changed block is asked about again.
        case mbNo: return true;
        case mbNoToAll: noToAll = true; return true;
        case mbYesToAll: yesToAll = true; [[fallthrough]];
        case mbYes:
            // Cleared first so that it shows whether this very save got through; SaveToFile sets
            // it once the block file is in place.
            FSaved = false;
            if (FFileName.empty())
                ModelHost().SaveBlockAs(*this);
            else
                SaveToFile(FFileName);
            return FSaved;
        default: return false;
    }
}

// Saves the children before the block, so that names they get on the way are in the record their
// parent writes. The first failure stops the walk and what was written before it stays. saved may
// be nullptr; otherwise it collects the files in the order they were written.
bool TAlgoBlock::SaveAll(std::vector<std::string>* saved) {
    for (TAlgoBlock* child = FItems; child; child = ChainNext(child))
        if (child->FContainer && !child->SaveAll(saved)) return false;
    bool done = FFileName.empty() ? ModelHost().SaveBlockAs(*this) : SaveToFile(FFileName);
    // FFileName is read after the save, because a block that had no name receives it there.
    if (done && saved) saved->push_back(FFileName);
    return done;
}

// Silent when the whole tree was saved. Otherwise the heading depends on whether the list is
// empty, and the collected files follow one to a line.
bool TAlgoBlock::SaveAllAndReport() {
    std::vector<std::string> saved;
    if (SaveAll(&saved)) return true;
    // The save stopped at a file name not given or a file not written: the
    // user learns which files the command did write before it stopped.
    std::string text = I18N.Translate(saved.empty() ? "Save All stopped: nothing was saved"
                                                    : "Save All stopped; only these files were saved:");
    for (const std::string& file : saved) text += "\n" + ShownPath(file);
    UserAsk().MessageBox(text, TMsgDlgType::mtWarning, mbOK);
    return false;
}
