/*
 * Turns parameters, lines, links, arrays, lists and terminals into tagged records and back. A
 * writer puts out the record's tag, its fields and an end tag; the matching reader gives
 * ReadRecordFields a lambda that is handed one tag at a time and answers Read, Failed or Unknown.
 * Writer and reader must use equal TBlockTags words, since those words depend on the translation.
 * Parameters and arrays share a group of fields, so both go through WriteSharedParFields and
 * ReadSharedParField. References to other objects are read as bare numbers or names, to be
 * resolved once everything is loaded.
 */
#include "model/blockrecords.h"

#include "drawing/line.h"
#include "model/extralist.h"
#include "model/link.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "xml/ptrlist.h"

namespace {

// Gives a view into the caller's text, so the result lasts no longer than that text does.
std::string_view Cut(std::string_view text, size_t length) {
    return text.size() > length ? text.substr(0, length) : text;
}

// A number or flag read into a field through its setter; a read that fails
// leaves the field as it was.
template <class TGet, class TSet>
bool ReadInt(TBlockReader& in, TGet get, TSet set) {
    int32_t value = get();
    if (!in.ReadNumber(value)) return false;
    set(value);
    return true;
}

template <class TGet, class TSet>
bool ReadBool(TBlockReader& in, TGet get, TSet set) {
    bool flag = get();
    if (!in.ReadFlag(flag)) return false;
    set(flag);
    return true;
}

// The default limit is npos, which no text exceeds, so without a limit the whole item reaches the
// setter. With a limit of 16, a 20-byte item arrives as its first 16 bytes.
template <class TSet>
bool ReadString(TBlockReader& in, TSet set, size_t limit = std::string_view::npos) {
    std::string_view text;
    if (!in.ReadItem(text)) return false;
    set(Cut(text, limit));
    return true;
}

// The fields a parameter and an array share, the base object's three among
// them: direction, type, name, visibility, value, value text, units, PID,
// caption, comment.
void WriteSharedParFields(TBlockWriter& out, const TBlockTags& tags, const TParParent& par) {
    // Any direction but ioOutput goes out as the input word, so the record holds one of the two
    // words the reader accepts.
    out.WriteText(tags.IO, par.GetIOType() == ioOutput ? tags.Output : tags.Input);
    // The type serves as an index into TypeNames and so must lie below kParTypeCount; ParseType
    // turns the word back into that index.
    out.WriteText(tags.Type, tags.TypeNames[par.GetType()]);
    out.WriteText(tags.Name, par.GetParameterName());
    out.WriteBool(tags.Visible, par.GetVisible());
    out.WriteInt(tags.Value, par.GetValue());
    out.WriteText(tags.StringValue, par.GetStringValue());
    out.WriteText(tags.Units, par.GetUnits());
    out.WriteInt(tags.Pid, par.GetPID());
    out.WriteText(tags.Caption, par.GetCaption());
    out.WriteText(tags.Comment, par.GetComment());
}

// Each coordinate has its own tag, so ReadSection finds it by name and not by its place in the
// record.
void WriteSection(TBlockWriter& out, const TBlockTags& tags, const TLineSection& section) {
    out.WriteItem(tags.Section);
    out.WriteInt(tags.X0, section.GetX0());
    out.WriteInt(tags.Y0, section.GetY0());
    out.WriteInt(tags.X1, section.GetX1());
    out.WriteInt(tags.Y1, section.GetY1());
    out.WriteItem(tags.End);
}

// Fills the slots in the order X0, Y0, X1, Y1, which is the order SetPoints is given them. A
// coordinate the record leaves out keeps the value the caller put in its slot.
bool ReadSection(TBlockReader& in, const TBlockTags& tags, int32_t (&ends)[4]) {
    return ReadRecordFields(in, tags.End, [&](std::string_view tag) {
        int32_t* end = tag == tags.X0   ? &ends[0]
                       : tag == tags.Y0 ? &ends[1]
                       : tag == tags.X1 ? &ends[2]
                       : tag == tags.Y1 ? &ends[3]
                                        : nullptr;
        // A null slot means the tag is no coordinate; nothing has been read for it then, and the
        // answer is Unknown.
        return end ? FieldRead(in.ReadNumber(*end)) : TFieldRead::Unknown;
    });
}

}  // namespace

// The caption is written but never restored: a parameter's and an array's
// caption come from the library.
TFieldRead ReadSharedParField(TBlockReader& in, const TBlockTags& tags, std::string_view tag,
                              TParParent& par) {
    if (tag == tags.Pid)
        return FieldRead(ReadInt(in, [&] { return par.GetPID(); }, [&](int32_t v) { par.SetPID(v); }));
    if (tag == tags.Visible)
        return FieldRead(
            ReadBool(in, [&] { return par.GetVisible(); }, [&](bool v) { par.SetVisible(v); }));
    if (tag == tags.Value)
        return FieldRead(
            ReadInt(in, [&] { return par.GetValue(); }, [&](int32_t v) { par.SetValue(v); }));
    if (tag == tags.IO) {
        std::string_view word;
        if (!in.ReadItem(word)) return TFieldRead::Failed;
        // The direction is set only on an exact match with one of the two words in the current
        // translation; any other word is rejected and the old direction stays.
        if (word == tags.Input)
            par.SetIOType(ioInput);
        else if (word == tags.Output)
            par.SetIOType(ioOutput);
        else
            return FieldRead(in.Reject(word));
        return TFieldRead::Read;
    }
    if (tag == tags.Type) {
        std::string_view word;
        if (!in.ReadItem(word)) return TFieldRead::Failed;
        int32_t type = tags.ParseType(word);
        // ParseType gives -1 for a word that names no type. Testing that before the cast keeps a
        // value outside the table from reaching SetType, and later from indexing TypeNames when
        // the parameter is written.
        if (type < 0) return FieldRead(in.Reject(word));
        par.SetType(static_cast<TParType>(type));
        return TFieldRead::Read;
    }
    if (tag == tags.Name)
        return FieldRead(ReadString(in, [&](std::string_view v) { par.SetParameterName(v); }));
    if (tag == tags.Comment)
        return FieldRead(ReadString(in, [&](std::string_view v) { par.SetComment(v); }));
    if (tag == tags.Units)
        return FieldRead(ReadString(in, [&](std::string_view v) { par.SetUnits(v); }));
    if (tag == tags.StringValue)
        return FieldRead(ReadString(in, [&](std::string_view v) { par.SetStringValue(v); }));
    // The caption's text must still be consumed, or it would be taken for the next tag.
    if (tag == tags.Caption) return FieldRead(in.SkipItem());
    // Unknown hands the tag back with nothing read: ReadParameterRecord then tries its own tags,
    // while ReadArrayRecord, which tries its own first, returns the answer as it is.
    return TFieldRead::Unknown;
}

void WriteParameterRecord(TBlockWriter& out, const TBlockTags& tags, const TPars& par,
                          const TExtraList* extraLists, bool withLine) {
    out.WriteItem(tags.Parameter);
    WriteSharedParFields(out, tags, par);
    out.WriteText(tags.ListName, par.GetListName());
    out.WriteText(tags.ParName, par.GetParName());
    out.WriteInt(tags.Dot, par.GetDot());
    out.WriteBool(tags.Const, par.GetConst());
    out.WriteBool(blocktag::NonVolatile, par.GetNonVolatile());
    // The links go out in list order. That order carries meaning, because FindSignalSource follows
    // only the first link of a parameter without a line.
    for (const TListNode* node = par.GetLinks().GetFirst(); node; node = node->GetNext())
        WriteLinkRecord(out, tags, *static_cast<const TLink*>(node->GetItem()));
    // A line object is written from its sections. Without one, the text the parameter has kept for
    // its line goes out unchanged. With withLine off, neither is written.
    if (withLine && par.GetLine())
        WriteLineRecord(out, tags, *par.GetLine());
    else if (withLine)
        out.WriteRaw(par.GetKeptLine());
    // Memberships are indexed by a list's place in the chain, so position advances for skipped
    // lists too. If the upper-level list stands at position 1, the list after it still has
    // position 2.
    int32_t position = 0;
    for (const TExtraList* list = extraLists; list; list = ChainNext(list), ++position)
        if (par.GetExtraListInc(position) && list->GetListName() != blocktag::UpperLevelList)
            WriteMembershipRecord(out, tags, list->GetListName(), par.GetExtraListName(position));
    if (!par.GetAlias().empty()) out.WriteText(blocktag::Alias, par.GetAlias());
    out.WriteItem(tags.End);
}

bool ReadParameterRecord(TBlockReader& in, const TBlockTags& tags, TPars& par,
                         const TExtraList* extraLists) {
    // The tags in braces are those of the sub-records that a parameter may hold several of; its
    // line is single and so is not among them.
    return ReadRecordFields(in, tags.End, {tags.Link, tags.ExtraList}, [&](std::string_view tag) {
        // Only Unknown lets the tag go on to the comparisons below. Failed has to be returned at
        // once, because part of the field may have been consumed by then.
        TFieldRead shared = ReadSharedParField(in, tags, tag, par);
        if (shared != TFieldRead::Unknown) return shared;
        if (tag == tags.Dot)
            return FieldRead(
                ReadInt(in, [&] { return par.GetDot(); }, [&](int32_t v) { par.SetDot(v); }));
        if (tag == tags.Const)
            return FieldRead(
                ReadBool(in, [&] { return par.GetConst(); }, [&](bool v) { par.SetConst(v); }));
        if (tag == blocktag::NonVolatile)
            return FieldRead(ReadBool(in, [&] { return par.GetNonVolatile(); },
                                      [&](bool v) { par.SetNonVolatile(v); }));
        // ReadListRecord cuts to the same MaxListNameLength, so a name longer than that still
        // equals its list's name when IsParListMissing compares the two.
        if (tag == tags.ListName)
            return FieldRead(ReadString(
                in, [&](std::string_view v) { par.SetListName(v); }, MaxListNameLength));
        if (tag == tags.ParName)
            return FieldRead(ReadString(
                in, [&](std::string_view v) { par.SetParName(v); }, MaxParNameLength));
        if (tag == blocktag::Alias)
            return FieldRead(ReadString(in, [&](std::string_view v) { par.SetAlias(v); }));
        if (tag == tags.Line) {
            // The earlier line goes before the new one is read, so a line record that fails leaves
            // the parameter without a line, not with the old one.
            par.FreeLine();
            auto* line = new TLine(ssHorizontal);
            // Until SetLine hands it over, the line belongs to this function, which is why a
            // failed read has to delete it here.
            if (!ReadLineRecord(in, tags, *line)) {
                delete line;
                return TFieldRead::Failed;
            }
            par.SetLine(line);
            return TFieldRead::Read;
        }
        if (tag == tags.ExtraList)
            return FieldRead(ReadMembershipRecord(in, tags, par, extraLists));
        // Each link record makes a new link, and AddLink comes only after the whole record has
        // been read. A link that fails halfway therefore never enters the parameter's list.
        if (tag == tags.Link) {
            auto* link = new TLink();
            if (!ReadLinkRecord(in, tags, *link)) {
                delete link;
                return TFieldRead::Failed;
            }
            par.AddLink(link);
            return TFieldRead::Read;
        }
        return TFieldRead::Unknown;
    });
}

void WriteConnectionRecord(TBlockWriter& out, const TBlockTags& tags, int32_t blockID,
                           int32_t parID) {
    // Inside this record the Algoblock and Parameter words tag plain numbers; they do not open a
    // block or parameter record.
    out.WriteItem(tags.Connection);
    out.WriteInt(tags.Algoblock, blockID);
    out.WriteInt(tags.Parameter, parID);
    out.WriteItem(tags.End);
}

// Only the two numbers are stored; no block or parameter is looked up here. A field the record
// omits keeps its earlier value.
bool ReadConnectionRecord(TBlockReader& in, const TBlockTags& tags, TPars& par) {
    return ReadRecordFields(in, tags.End, [&](std::string_view tag) {
        if (tag == tags.Algoblock)
            return FieldRead(ReadInt(in, [&] { return par.GetConBlockID(); },
                                     [&](int32_t v) { par.SetConBlockID(v); }));
        if (tag == tags.Parameter)
            return FieldRead(ReadInt(in, [&] { return par.GetConParID(); },
                                     [&](int32_t v) { par.SetConParID(v); }));
        return TFieldRead::Unknown;
    });
}

void WriteLinkRecord(TBlockWriter& out, const TBlockTags& tags, const TLink& link) {
    out.WriteItem(tags.Link);
    out.WriteInt(tags.LinkPid, link.GetID());
    // A paired partner is asked for its present ID, so the file stays right even if that ID has
    // changed since the load. The stored PartnerID is used only without a partner, and 0 there
    // means there is none: no connection field is written then.
    if (link.GetPartner())
        out.WriteInt(tags.Connection, link.GetPartner()->GetID());
    else if (link.GetPartnerID() != 0)
        // Its partner is on a block whose file did not load.
        out.WriteInt(tags.Connection, link.GetPartnerID());
    out.WriteInt(tags.Number, link.GetNumber());
    out.WriteItem(tags.End);
}

bool ReadLinkRecord(TBlockReader& in, const TBlockTags& tags, TLink& link) {
    return ReadRecordFields(in, tags.End, [&](std::string_view tag) {
        if (tag == tags.LinkPid)
            return FieldRead(ReadInt(in, [&] { return link.GetID(); }, [&](int32_t v) { link.SetID(v); }));
        if (tag == tags.Connection)
            return FieldRead(ReadInt(in, [&] { return link.GetPartnerID(); },
                                     [&](int32_t v) { link.SetPartnerID(v); }));
        if (tag == tags.Number)
            return FieldRead(
                ReadInt(in, [&] { return link.GetNumber(); }, [&](int32_t v) { link.SetNumber(v); }));
        return TFieldRead::Unknown;
    });
}

void WriteLineRecord(TBlockWriter& out, const TBlockTags& tags, const TLine& line) {
    out.WriteItem(tags.Line);
    for (const TLineSection* section = line.GetSections(); section; section = section->GetNext())
        WriteSection(out, tags, *section);
    out.WriteItem(tags.End);
}

bool ReadLineRecord(TBlockReader& in, const TBlockTags& tags, TLine& line) {
    // A line is expected to come with one section already made. A record of three sections fills
    // that one and calls AddSection twice; a record with no sections leaves the line as it was
    // made.
    bool first = true;
    return ReadRecordFields(in, tags.End, {tags.Section}, [&](std::string_view tag) {
        if (tag != tags.Section) return TFieldRead::Unknown;
        // The ends restart at zero for each section, so an omitted coordinate becomes 0 and does
        // not carry over from the section before.
        int32_t ends[4] = {0, 0, 0, 0};
        if (!ReadSection(in, tags, ends)) return TFieldRead::Failed;
        // A section's cells are made one per 10 units of its length: ends
        // beyond any diagram would have a few bytes of a file take all memory.
        for (int32_t end : ends)
            if (end < -MaxLineCoordinate || end > MaxLineCoordinate)
                return FieldRead(in.Reject(tag));
        // Only ends within the limit get here: 100000 and -100000 pass, 100001 does not. The
        // longest horizontal section is thus 200000 units, which at 10 units a cell makes 20000
        // cells.
        TLineSection* section;
        if (first) {
            // The file keeps no styles: the line keeps the one it was made
            // with, as every line the diagram window draws starts
            // horizontally.
            section = line.GetSections();
            first = false;
        } else {
            section = line.AddSection(true);
        }
        section->SetPoints(ends[0], ends[1], ends[2], ends[3]);
        return TFieldRead::Read;
    });
}

void WriteMembershipRecord(TBlockWriter& out, const TBlockTags& tags, std::string_view listName,
                           std::string_view nameInList) {
    out.WriteItem(tags.ExtraList);
    // The list's name has no tag of its own. ReadMembershipRecord takes it by position, right
    // after the record's tag and before any tagged field, so nothing may be written ahead of it.
    out.WriteItem(listName);
    out.WriteText(tags.ParName, nameInList);
    out.WriteItem(tags.End);
}

bool ReadMembershipRecord(TBlockReader& in, const TBlockTags& tags, TPars& par,
                          const TExtraList* extraLists) {
    std::string_view listName;
    if (!in.ReadItem(listName)) return false;
    // The name is held back until the record has been read to its end, so a record that breaks off
    // changes no membership. If the record has no name field, the parameter still joins the list,
    // under an empty name.
    std::string_view name;
    bool read = ReadRecordFields(in, tags.End, [&](std::string_view tag) {
        if (tag != tags.ParName) return TFieldRead::Unknown;
        return FieldRead(in.ReadItem(name));
    });
    if (!read) return false;
    // Counts places just as WriteParameterRecord does: in a chain of three lists, a record naming
    // the last sets membership 2. The chain must therefore be complete before parameters are read,
    // and its order must not change afterwards. If two lists share a name, the first one gets the
    // parameter.
    int32_t position = 0;
    for (const TExtraList* list = extraLists; list; list = ChainNext(list), ++position) {
        if (list->GetListName() != listName) continue;
        // A length of 8 cuts a 12-byte name to its first 8 bytes. Zero or a negative length means
        // no limit; the test also keeps a negative number out of the cast to size_t.
        int32_t length = list->GetNameLength();
        par.SetExtraListInc(position, true);
        par.SetExtraListName(position, length > 0 ? Cut(name, static_cast<size_t>(length)) : name);
        break;
    }
    return true;
}

void WriteArrayRecord(TBlockWriter& out, const TBlockTags& tags, const TMyList& array) {
    out.WriteItem(tags.Array);
    out.WriteInt(tags.DimMin, array.GetDimMin());
    out.WriteInt(tags.DimMax, array.GetDimMax());
    WriteSharedParFields(out, tags, array);
    // An element is stored by its PID alone, so its own fields have to come from its parameter
    // record. Array order is kept, because the reader adds its placeholders in file order.
    for (const TPars* element : array.GetParams()) {
        out.WriteItem(tags.Item);
        out.WriteInt(tags.Parameter, element->GetPID());
        out.WriteItem(tags.End);
    }
    out.WriteItem(tags.End);
}

bool ReadArrayRecord(TBlockReader& in, const TBlockTags& tags, TMyList& array) {
    return ReadRecordFields(in, tags.End, {tags.Item}, [&](std::string_view tag) {
        if (tag == tags.Item) {
            // An item without a PID still adds a placeholder, with -1, so the elements after it
            // keep their places: items 5, none and 7 give 5, -1 and 7.
            int32_t pid = -1;
            bool read = ReadRecordFields(in, tags.End, [&](std::string_view field) {
                if (field != tags.Parameter) return TFieldRead::Unknown;
                return FieldRead(in.ReadNumber(pid));
            });
            if (!read) return TFieldRead::Failed;
            array.AddPlaceholder(pid);
            return TFieldRead::Read;
        }
        if (tag == tags.DimMin)
            return FieldRead(ReadInt(in, [&] { return array.GetDimMin(); },
                                     [&](int32_t v) { array.SetDimMin(v); }));
        if (tag == tags.DimMax)
            return FieldRead(ReadInt(in, [&] { return array.GetDimMax(); },
                                     [&](int32_t v) { array.SetDimMax(v); }));
        return ReadSharedParField(in, tags, tag, array);
    });
}

void WriteListRecord(TBlockWriter& out, const TBlockTags& tags, const TParList& list) {
    out.WriteItem(tags.List);
    out.WriteInt(tags.Pid, list.GetPID());
    out.WriteText(tags.Caption, list.GetCaption());
    out.WriteText(tags.Comment, list.GetComment());
    out.WriteText(tags.ListName, list.GetListName());
    out.WriteItem(tags.End);
}

bool ReadListRecord(TBlockReader& in, const TBlockTags& tags, TParList& list) {
    return ReadRecordFields(in, tags.End, [&](std::string_view tag) {
        // The limit must stay the one ReadParameterRecord uses for its list name, or long names
        // would no longer match.
        if (tag == tags.ListName)
            return FieldRead(ReadString(
                in, [&](std::string_view v) { list.SetListName(v); }, MaxListNameLength));
        if (tag == tags.Comment)
            return FieldRead(ReadString(in, [&](std::string_view v) { list.SetComment(v); }));
        // Written, never restored: a list's PID and caption.
        if (tag == tags.Pid || tag == tags.Caption) return FieldRead(in.SkipItem());
        return TFieldRead::Unknown;
    });
}

void WriteTerminalRecord(TBlockWriter& out, const TBlockTags& tags, const TTerminal& terminal) {
    out.WriteItem(tags.Terminal);
    out.WriteText(tags.Name, terminal.GetTermName());
    out.WriteText(tags.Array, terminal.GetArrName());
    // An unbound terminal has no such field at all, so on reading, its loaded parameter name stays
    // as it was.
    if (terminal.GetParameter())
        out.WriteText(tags.Parameter, terminal.GetParameter()->GetParameterName());
    out.WriteItem(tags.End);
}

bool ReadTerminalRecord(TBlockReader& in, const TBlockTags& tags, TTerminal& terminal) {
    return ReadRecordFields(in, tags.End, [&](std::string_view tag) {
        if (tag == tags.Name)
            return FieldRead(ReadString(in, [&](std::string_view v) { terminal.SetTermName(v); }));
        if (tag == tags.Array)
            return FieldRead(ReadString(in, [&](std::string_view v) { terminal.SetArrName(v); }));
        // Keeps the name as text, because the parameter it names need not exist yet when the
        // terminal is read.
        if (tag == tags.Parameter)
            return FieldRead(
                ReadString(in, [&](std::string_view v) { terminal.SetLoadedParName(v); }));
        return TFieldRead::Unknown;
    });
}
