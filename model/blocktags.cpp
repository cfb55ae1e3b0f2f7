/*
 * Builds the words of block files by passing English keywords through I18N, then keeping the whole
 * translation or its first few bytes. The words are formed once, in the constructor, so an object
 * made before a change of language keeps the old ones.
 */
#include "model/blocktags.h"

#include "model/valuetext.h"
#include "xml/i18n.h"

namespace {

std::string Whole(const char* english) { return I18N.Translate(english); }

// Cuts after translating, so a word already short enough stays whole. In English, UNDER and LEVEL
// cut and joined give UNDLEV.
std::string Cut(const char* english, size_t length = 3) {
    std::string word = I18N.Translate(english);
    if (word.size() > length) word.resize(length);
    return word;
}

}  // namespace

// A word need only differ from the others in its own record: in English Connection and Const are
// both CON. LinkPid is translated whole while Pid is cut, so the two may differ in another
// language.
TBlockTags::TBlockTags()
    : End(Whole("END")),
      Width(Cut("WIDTH")),
      Height(Cut("HEIGHT")),
      Ppi(Cut("PPI")),
      Algoblock(Cut("ALGOBLOCK")),
      Pid(Cut("PID")),
      Caption(Cut("CAPTION")),
      Comment(Cut("COMMENT")),
      Function(Cut("FUNCTION")),
      Level(Cut("LEVEL")),
      UnderLevel(Cut("UNDER") + Cut("LEVEL")),
      File(Cut("FILE")),
      X(Whole("X")),
      Y(Whole("Y")),
      Container(Cut("CONTAINER", 4)),
      Model(Whole("MODEL")),
      HasLists(Whole("LIST")),
      DeviceName(Cut("DEVICE") + Cut("NAME")),
      Modification(Cut("MODIFICATION")),
      DeviceType(Cut("DEVICE") + Cut("TYPE")),
      Network(Cut("NETWORK")),
      Parameter(Cut("PARAMETER")),
      Connection(Cut("CONNECTION")),
      Array(Cut("ARRAY")),
      List(Cut("LIST")),
      Terminal(Cut("TERMINAL")),
      IO(Whole("IO")),
      Type(Cut("TYPE")),
      Name(Cut("NAME")),
      Visible(Cut("VISIBLE")),
      Value(Cut("VALUE")),
      StringValue(Cut("STRING") + Cut("VALUE")),
      Units(Cut("UNITS")),
      ListName(Cut("LIST") + Cut("NAME")),
      ParName(Cut("PARAMETER") + Cut("NAME")),
      Dot(Whole("DOT")),
      Const(Cut("CONST")),
      Link(Whole("LINK")),
      Line(Cut("LINE")),
      ExtraList(Cut("EXTRA") + Cut("LIST")),
      LinkPid(Whole("PID")),
      Number(Cut("NUMBER")),
      Section(Cut("SECTION")),
      X0(Whole("X") + "0"),
      Y0(Whole("Y") + "0"),
      X1(Whole("X") + "1"),
      Y1(Whole("Y") + "1"),
      DimMin(Whole("DIM") + Whole("MIN")),
      DimMax(Whole("DIM") + Whole("MAX")),
      Item(Cut("ITEM")),
      Input(Whole("INPUT")),
      Output(Whole("OUTPUT")),
      Device(Whole("DEVICE")),
      Project(Whole("PROJECT")),
      Master(Whole("MASTER")),
      Slave(Whole("SLAVE")) {
    for (int32_t type = 0; type < kParTypeCount; ++type) TypeNames[type] = GetTypeName(type);
}

int32_t TBlockTags::ParseType(std::string_view word) const {
    // The match is exact and case-sensitive; if two types translate alike, the lower number wins.
    for (int32_t type = 0; type < kParTypeCount; ++type)
        if (word == TypeNames[type]) return type;
    return -1;
}
