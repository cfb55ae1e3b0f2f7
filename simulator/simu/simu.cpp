/*
 * Talks to the simulation engine in framed text requests and holds the models whose values are
 * shown. A request goes out through FLink.Send, and its reply is then read from FLink.Replies(): a
 * status token first, followed for GET by a word and for CYCLE by an XML document. Cycle puts that
 * document into FCycleModel. FindParameter searches it, or the project's model while there is
 * none, and the item and parameter methods work on what it returns.
 */
#include "simulator/simu/simu.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "simulator/simu/itemtext.h"
#include "xml/codepage.h"
#include "xml/xmlreader.h"

namespace simu {

namespace {

using Traits = std::streambuf::traits_type;

// Indexed by TEngineToken, so the order must match. Each text is five characters long, the length
// ReadReplyToken compares.
constexpr const char* kTokenTexts[] = {"<<COM", "<<OBJ", "<<IDE", "<<CNT",
                                       "<<ARG", "<<DAT", "<<SUC", "<<FLR"};

// A request argument may hold neither the "<" that opens every frame token
// nor a line end: either would let a typed value say more than a value.
bool FitsFrame(const char* text) {
    return text && std::strpbrk(text, "<\r\n") == nullptr;
}

std::string Number(int32_t value) {
    // The longest text, "-2147483648", has 11 characters, so to_chars cannot run out of room.
    char text[16];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, static_cast<size_t>(end - text));
}

void RemoveChar(std::string& text, char c) {
    std::erase(text, c);
}

}  // namespace

TEngineToken ReadReplyToken(std::istream& in) {
    std::streambuf* buf = in.rdbuf();
    if (!buf) return etNone;
    for (;;) {
        Traits::int_type c = buf->sgetc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            in.setstate(std::ios::eofbit);
            return etNone;
        }
        // Whatever stands before the "<" is skipped, such as a line end or the rest of an earlier
        // reply.
        if (Traits::to_char_type(c) == '<') break;
        buf->sbumpc();
    }
    char text[5];
    int n = 0;
    for (; n < 5; ++n) {
        Traits::int_type c = buf->sgetc();
        // A ";" or the end of input before the fifth character means no token: "<<A;" stops with n
        // at 3 and leaves the ";" unread.
        if (Traits::eq_int_type(c, Traits::eof()) || Traits::to_char_type(c) == ';') break;
        text[n] = Traits::to_char_type(c);
        buf->sbumpc();
    }
    if (n < 5) return etNone;
    // Takes the character after the five, the ";" of "<<SUC;", so that a following word or
    // document starts at the read position.
    buf->sbumpc();
    for (int token = etCom; token <= etFlr; ++token)
        if (std::memcmp(text, kTokenTexts[token], 5) == 0) return static_cast<TEngineToken>(token);
    return etNone;
}

bool IsSuccessReply(std::istream& in) {
    return ReadReplyToken(in) == etSuc;
}

bool ReadReplyWord(std::istream& in, std::string* word) {
    word->clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    Traits::int_type c = buf->sgetc();
    while (Traits::eq_int_type(c, ' ') || Traits::eq_int_type(c, '\t')) {
        buf->sbumpc();
        c = buf->sgetc();
    }
    // Only the end of input fails here. A reply that goes straight on to a line end or "<" gives
    // an empty word and true.
    if (Traits::eq_int_type(c, Traits::eof())) return false;
    for (;;) {
        char ch = Traits::to_char_type(c);
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '<') break;
        // Characters past the limit are dropped but still consumed, so they do not stay in front
        // of the next read.
        if (word->size() < kReplyWordLimit) word->push_back(ch);
        buf->sbumpc();
        // The word was written in one piece: what has not arrived with it
        // belongs to no word.
        if (buf->in_avail() <= 0) break;
        // in_avail has just reported waiting characters, so this read does not wait for the
        // engine.
        c = buf->sgetc();
    }
    return true;
}

// Works in two stages with separate messages: parsing the XML, then mapping the element tree onto
// blocks. source only goes into the messages, and error may be null.
std::unique_ptr<TAlgoBlock> ReadModel(std::istream& in, std::string* error,
                                      const std::string& source) {
    TXMLReadError failure;
    std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> element(
        TXMLElement::Read(in, nullptr, &failure), &TXMLElement::Free);
    if (!element) {
        if (error) *error = failure.Message(source);
        return nullptr;
    }
    std::unique_ptr<TAlgoBlock> root(TAlgoBlock::Create());
    if (!root->ReadElement(element.get())) {
        if (error)
            *error = source + ": " +
                     (root->GetRefusal().empty() ? "the document does not map onto a project"
                                                 : "refused " + root->GetRefusal());
        return nullptr;
    }
    return root;
}

// A null project is replaced by an empty block, so FProjectModel is always set and the body can
// use it unchecked.
TSimu::TSimu(std::unique_ptr<TAlgoBlock> project, int requestFd, int replyFd,
             std::chrono::milliseconds replyWait)
    : FProjectModel(project ? std::move(project)
                            : std::unique_ptr<TAlgoBlock>(TAlgoBlock::Create())),
      FLink(requestFd, replyFd, replyWait) {
    FProjectModel->CollectWatchGroups(FWatchGroups);
}

TAlgoBlock* TSimu::FindWatchGroup(const char* name) const {
    if (!name) return nullptr;
    for (TListNode* node = FWatchGroups.GetFirst(); node; node = node->GetNext()) {
        auto* group = static_cast<TAlgoBlock*>(node->GetItem());
        // Groups without a name are passed over; of several with the same name the first is
        // returned.
        if (group->GetName() && std::strcmp(group->GetName(), name) == 0) return group;
    }
    return nullptr;
}

bool TSimu::Request(const std::string& request) {
    return FLink.Send(request);
}

bool TSimu::Cycle() {
    // The index points into the model, so the two go together. This happens before the request:
    // even a failed cycle ends the life of texts handed out from the old model, and look-ups go
    // back to the project.
    FCycleModel.reset();
    FCycleIndex.Clear();
    FCycleIndexBuilt = false;
    if (!Request("<<COM;CYCLE<<DAT;\n")) return false;
    std::istream& in = FLink.Replies();
    if (!IsSuccessReply(in)) return false;
    // If the document cannot be read while the link lasts, the model stays null and Cycle still
    // returns true.
    FCycleModel = ReadModel(in);
    // A document cut short by the engine's end is no step.
    return FCycleModel || !FLink.IsEnded();
}

TPars* TSimu::FindParameter(int32_t blockId, int32_t parId) {
    // Once there is a cycle model, the project is not asked, not even for a parameter the cycle
    // model lacks.
    if (FCycleModel) {
        // Built at the first look-up after a cycle, so a cycle nobody looks into costs no walk.
        if (!FCycleIndexBuilt) {
            FCycleIndex.Build(FCycleModel.get());
            FCycleIndexBuilt = true;
        }
        return FCycleIndex.Find(blockId, parId);
    }
    // Built once and kept: the methods here change parameter values in the project, not its blocks
    // or identities.
    if (!FProjectIndexBuilt) {
        FProjectIndex.Build(FProjectModel.get());
        FProjectIndexBuilt = true;
    }
    return FProjectIndex.Find(blockId, parId);
}

bool TSimu::SetPar(int32_t blockId, int32_t parId, const char* value) {
    if (!FitsFrame(value)) return false;
    // The number after CNT is the count of ARG fields. Block 7, parameter 2 and value "1" give
    // "<<COM;SETPAR<<CNT;3<<ARG;7<<ARG;2<<ARG;1<<DAT;" and a line end.
    std::string request = "<<COM;SETPAR<<CNT;3<<ARG;" + Number(blockId) + "<<ARG;" +
                          Number(parId) + "<<ARG;" + value + "<<DAT;\n";
    if (!Request(request) || !IsSuccessReply(FLink.Replies())) return false;
    // The local value follows only after the engine has accepted the new one, so the display shows
    // it before the next cycle. A parameter missing from the model does not make the call fail.
    if (TPars* par = FindParameter(blockId, parId)) par->SetValue(value);
    return true;
}

bool TSimu::SetItemValue(const TListItem& item, const char* value) {
    if (!value) return false;
    // A nan or an infinity would spread through every block the value
    // reaches, for the rest of the session.
    float number;
    // The float overload is chosen so that numbers outside a float's range fail too. number is
    // only a check: the text goes out as typed, decimal comma included.
    if (item.GetTypeCode() == ptFloat && !StrToFloatAnySep(value, &number)) return false;
    std::string text = value;
    // "12:30" is sent as "1230". SetPar stores this bare form as well, and GetItemText puts the
    // separator back.
    if (item.GetTypeCode() == ptTime) RemoveChar(text, ':');
    if (item.GetTypeCode() == ptDate) RemoveChar(text, '/');
    return SetPar(item.GetBlockId(), item.GetParId(), text.c_str());
}

bool TSimu::ToggleItem(const TListItem& item) {
    if (item.GetTypeCode() != ptBool) return false;
    TPars* par = FindParameter(item.GetBlockId(), item.GetParId());
    if (!par) return false;
    // The state comes from the local model, not from the engine. Anything but "TRUE" or "1", a
    // missing value included, counts as false and is switched to "1".
    return SetItemValue(item, TListItem::IsTrueText(par->GetValue()) ? "0" : "1");
}

const char* TSimu::GetParameterValue(int32_t blockId, int32_t parId) {
    TPars* par = FindParameter(blockId, parId);
    return par ? par->GetValue() : nullptr;
}

const char* TSimu::GetItemText(const TListItem& item) {
    TPars* par = FindParameter(item.GetBlockId(), item.GetParId());
    if (!par) return nullptr;
    // This rewrites the stored value, so GetParameterValue gives the display text from then on:
    // "3.14159" shown with two decimals stays "3.14" until a new value arrives.
    par->FormatValue(item);
    return par->GetValue();
}

bool TSimu::SetVariable(const char* name, const char* value) {
    if (!FitsFrame(name) || !FitsFrame(value)) return false;
    // Only the value is put in upper case; the name goes out as given, and the comparisons below
    // need its exact spelling.
    std::string text = UpperCopy(value);
    if (std::strcmp(name, "SIMUDATE") == 0) RemoveChar(text, '/');
    if (std::strcmp(name, "SIMUTIME") == 0) RemoveChar(text, ':');
    std::string request =
        std::string("<<COM;SET<<CNT;2<<ARG;") + name + "<<ARG;" + text + "<<DAT;\n";
    // The reply is read only after a complete send; otherwise there is none to wait for.
    return Request(request) && IsSuccessReply(FLink.Replies());
}

const char* TSimu::GetVariable(const char* name) {
    // The text returned by the previous call ends here, even if this call fails, so a caller must
    // be done with it or have copied it.
    FValueText.Reset();
    if (!FitsFrame(name)) return nullptr;
    // The engine reads a request up to its closing token: GET has no line end.
    if (!Request(std::string("<<COM;GET<<CNT;1<<ARG;") + name + "<<DAT;")) return nullptr;
    std::istream& in = FLink.Replies();
    std::string word;
    if (!IsSuccessReply(in) || !ReadReplyWord(in, &word)) return nullptr;
    // The counterpart of SetVariable, which strips these separators before sending.
    if (std::strcmp(name, "SIMUDATE") == 0) word = RebuildClockText(word.c_str(), '/');
    if (std::strcmp(name, "SIMUTIME") == 0) word = RebuildClockText(word.c_str(), ':');
    FValueText.Assign(word);
    return FValueText.Get();
}

std::unique_ptr<TSimu> CreateSimu(const std::string& path, std::string* error, int requestFd,
                                  int replyFd, std::chrono::milliseconds replyWait) {
    // Opening a stream need not set errno. Clearing it first keeps an older, unrelated error out
    // of the message.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = path + ": cannot be opened";
            if (errno != 0) *error += std::string(": ") + std::strerror(errno);
        }
        return nullptr;
    }
    // ReadModel fills in error itself, with the path in front, so a failure is just passed on.
    std::unique_ptr<TAlgoBlock> project = ReadModel(in, error, path);
    if (!project) return nullptr;
    return std::make_unique<TSimu>(std::move(project), requestFd, replyFd, replyWait);
}

}  // namespace simu
