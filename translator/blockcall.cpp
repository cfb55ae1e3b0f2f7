/*
 * Turns one block of the device into the C text that calls its library function, and turns
 * parameter values into C expressions. WriteBlockCall gathers the block's parameters per interface
 * declaration, then emits setup, call and write-back in passes over that list. For each argument
 * or array element WriteValue picks a variable, a constant or a blank, and WriteConstant makes the
 * literal. The emitted lines share globals such as _INNUM, _OUTNUM and the _ARR buffers, so their
 * order is part of the result: what is loaded before the call is stored or restored after it.
 */
#include "translator/blockcall.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "translator/algoblock.h"
#include "translator/library.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::size_t SkipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

// A decimal literal the C compiler reads as the number the editor meant: an
// optional minus, digits with an optional fraction, an optional exponent. A
// number without fraction or exponent is an integer literal: a leading zero
// would make it octal and more than nine digits would not fit the
// controller's long, so such texts are not taken as they stand.
bool IsFloatLiteral(std::string_view text) {
    // "-1.5e3", ".5" and "5." pass, as digits on either side of the point are enough; "." and "1e"
    // fail. The whole text must be used up, so "1.5 " fails too.
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t intStart = at;
    at = SkipDigits(text, at);
    std::size_t intDigits = at - intStart;
    std::size_t fracDigits = 0;
    bool floating = false;
    if (at < text.size() && text[at] == '.') {
        floating = true;
        std::size_t fracStart = ++at;
        at = SkipDigits(text, at);
        fracDigits = at - fracStart;
    }
    if (intDigits + fracDigits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        floating = true;
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t expStart = at;
        at = SkipDigits(text, at);
        if (at == expStart) return false;
    }
    if (at != text.size()) return false;
    // Text "010" would be octal 8 in C, so it is refused and the caller writes the parsed float
    // instead. With a point or an exponent the literal is decimal whatever its zeros, hence the
    // test of floating.
    if (!floating && ((intDigits > 1 && text[intStart] == '0') || intDigits > 9)) return false;
    return true;
}

// At most eight digits, as the word has 32 bits. A prefix or sign is refused because the caller
// has already written "0x".
bool IsHexText(std::string_view text) {
    if (text.empty() || text.size() > 8) return false;
    for (char c : text)
        if (!IsHexDigit(c)) return false;
    return true;
}

void WriteFloatValue(std::ostream& out, float value) {
    // NaN has no C literal, so 0 stands in for it. An infinity becomes the largest finite float
    // with its sign kept.
    if (std::isnan(value)) {
        out << '0';
        return;
    }
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<float>::max(), value);
    char text[64];
    // The shortest form that reads back as the same float. For 5 that is "5", which the last step
    // turns into "5.0".
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string_view written(text, static_cast<std::size_t>(end - text));
    out << written;
    // The shortest form may be a long run of digits; a fraction keeps it a
    // floating literal.
    if (written.find_first_of(".e") == std::string_view::npos) out << ".0";
}

void WriteHexWord(std::ostream& out, int32_t word) {
    char text[16];
    // The cast to unsigned gives negative words their bit pattern: -1 comes out as ffffffff, where
    // a signed conversion would put "-1" behind the caller's "0x".
    auto end = std::to_chars(text, text + sizeof text, static_cast<uint32_t>(word), 16).ptr;
    out << std::string_view(text, static_cast<std::size_t>(end - text));
}

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the C escape that starts at text[at] (a backslash) as far
// as the literal needs it: the backslash and the character it escapes; 0
// when no valid escape starts there.
std::size_t EscapeLength(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size()) return 0;
    char next = text[at + 1];
    switch (next) {
        case 'n': case 't': case 'r': case 'a': case 'b': case 'f': case 'v':
        case '\\': case '\'': case '"': case '?':
            return 2;
        case 'x':
            // \x needs at least one hex digit to be an escape. Digits after the first two
            // characters are not counted, as the caller copies them as ordinary text; the same
            // holds for octal escapes such as \101.
            return at + 2 < text.size() && IsHexDigit(text[at + 2]) ? 2 : 0;
        default:
            return next >= '0' && next <= '7' ? 2 : 0;
    }
}

}  // namespace

// Escapes what would end or break a string literal: a quote, a line end, a
// control byte, a backslash that ends the text or starts no C escape. A C
// escape the user typed ("\n") keeps its meaning; every other byte, the
// code page's letters included, stays as the user wrote it.
void WriteStringContent(std::ostream& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Where char is signed, letters of the code page from 0x80 up are negative and would pass
        // for control bytes in the test below.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out << "\\\"";
                break;
            case '\\':
                if (EscapeLength(text, i) == 2) {
                    out << c << text[i + 1];
                    ++i;
                } else {
                    out << "\\\\";
                }
                break;
            case '\n':
                out << "\\n";
                break;
            case '\r':
                out << "\\r";
                break;
            case '\t':
                out << c;
                break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    // Three digits every time, as C ends an octal escape there: 0x1b becomes \033,
                    // and a digit that follows in the text cannot join it.
                    const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                          static_cast<char>('0' + ((byte >> 3) & 7)),
                                          static_cast<char>('0' + (byte & 7))};
                    out.write(octal, sizeof octal);
                } else {
                    out << c;
                }
        }
    }
}

// A negative index means that the parameter has no variable to refer to.
bool HasIndex(const TPars& par) {
    return par.GetIndex() >= 0;
}

// The parameters of a block that belong to a declaration: those of its
// NAME, in the block's order.
std::vector<const TPars*> ParametersOf(const TAlgoBlock& block, const TLibraryPar& declaration) {
    std::vector<const TPars*> pars;
    // The result may be empty, and the callers rely on that: an argument without parameters gets a
    // blank, an array a count of 0.
    for (const auto& par : block.Pars())
        if (par->GetName() && par->Name() == declaration.Name()) pars.push_back(par.get());
    return pars;
}

// The first target of a parameter that serves an output channel of its own
// device; nullptr when none.
const TPars* ChannelTarget(const TPars& par) {
    for (const TPars* target : par.Targets())
        if (target->GetIOIndex() && target->Class() != TMemoryClass::N) return target;
    return nullptr;
}

// The input channel a parameter reads through its first source; nullptr
// when it reads none.
const TPars* ChannelSource(const TPars& par) {
    const TPars* source = par.FirstSource();
    return source && source->GetIOIndex() ? source : nullptr;
}

// One declaration of the interface with the block's parameters for it. A scalar uses just the
// first of Pars; an array takes each one as an element. The pointers are borrowed from the
// interface and the block.
struct TDeclaration {
    const TLibraryPar* Declaration;
    std::vector<const TPars*> Pars;
    // This k names the buffer _ARRk. It counts the array declarations in interface order, the same
    // way the generator numbers the buffers when it sizes them, so both must change together.
    int ArrayNumber;  // -1 when not an array declaration
};

// Points the type's pointer at element j of buffer k. Byte 0 holds the element count, so elements
// start at 1: with a size of 4, element 2 is at 2 * 4 + 1 = 9. The caller then reads or writes
// through that pointer.
void WriteBufferSlot(std::ostream& out, const TParTypeInfo& type, int k, std::size_t j) {
    out << type.PointerName << " = (" << type.CType << "*)&_ARR" << k << '['
        << j * static_cast<std::size_t>(type.Size) + 1 << "];\n";
}

}  // namespace

void WriteConstant(std::ostream& out, const TPars& par) {
    const char* text = par.GetValueText();
    if (!par.HasValue() || !text) {
        out << '0';
        return;
    }
    std::string_view value(text);
    switch (par.Type()) {
        case TLibParType::BOOL:
        case TLibParType::BOOLARR:
            out << value;
            break;
        case TLibParType::INT:
        case TLibParType::INTARR:
            // Written from the parsed word, not from the text, so leading zeros in the text cannot
            // make it octal.
            out << par.GetValueWord();
            break;
        case TLibParType::FLOAT:
        case TLibParType::FLOATARR:
            // A literal beyond the float range would not mean the value the
            // tables carry.
            if (IsFloatLiteral(value) && std::isfinite(par.GetFloatValue()))
                out << value;
            else
                WriteFloatValue(out, par.GetFloatValue());
            break;
        case TLibParType::TIME:
        case TLibParType::TIMEARR:
        case TLibParType::DATE:
        case TLibParType::DATEARR:
            out << "0x";
            if (IsHexText(value))
                out << value;
            else
                WriteHexWord(out, par.GetValueWord());
            break;
        case TLibParType::STRING:
            // The quotes around the text are not written here; WriteBlockCall puts them around the
            // argument.
            WriteStringContent(out, value);
            break;
        case TLibParType::PWM:
        case TLibParType::PWM2:
            out << '0';
            break;
    }
}

void WriteValue(std::ostream& out, const TPars& par) {
    const TPars* source = par.FirstSource();
    // The parameter whose variable is used: an input normally reads the variable of its source,
    // while an output, an unconnected parameter and one of class N stand for themselves.
    const TPars& owner =
        par.IsOutput() || !source || par.Class() == TMemoryClass::N ? par : *source;
    // Such inputs are passed as constants even when they have a source.
    if (par.IsInput() && (par.IsConst() || par.Type() == TLibParType::STRING)) {
        WriteConstant(out, par);
        return;
    }
    // WriteReference comes last because it writes to out: it may run only once the other tests
    // have passed. When it returns false, the fallbacks below supply the expression.
    if ((par.IsInput() || !par.IsUnusedOutput() || par.GetIOIndex()) &&
        (owner.GetIOIndex() || HasIndex(owner)) && owner.WriteReference(out))
        return;
    // An output may be given a '&' or stand left of an assignment, where a constant would not
    // compile, so it gets the blank variable of its type.
    if (par.IsOutput())
        out << TypeInfo(par.Type()).BlankName;
    else
        WriteConstant(out, par);
}

void WriteBlockCall(std::ostream& out, const TAlgoBlock& block) {
    const TLibraryItem* entry = block.GetEntry();
    const TLibInterface* face = entry ? entry->GetInterface() : nullptr;
    if (!face) return;
    // A string_view must not be built from a null pointer, so a missing name becomes an empty one.
    std::string_view fn =
        entry->GetName() ? std::string_view(entry->GetName()) : std::string_view();
    int32_t id = block.GetID();

    std::vector<TDeclaration> declarations;
    declarations.reserve(static_cast<std::size_t>(face->Parameters().GetCount()));
    int arrays = 0;
    for (const auto& declaration : face->Parameters())
        declarations.push_back({declaration.get(), ParametersOf(block, *declaration),
                                IsArrayType(declaration->Type()) ? arrays++ : -1});

    // The function has one set of statics, shared by all blocks that call it. Each block keeps its
    // own copy under its ID: block 12 loads X12_ before the call and stores it back after, so two
    // blocks do not mix their state.
    for (const auto& stat : face->Statics())
        out << '_' << fn << '_' << stat->Name() << " = X" << id << '_' << stat->Name() << ";\n";

    // There is one save variable per direction, so only the first channel found is served. A
    // second save would overwrite the number to be restored. Only the first parameter of each
    // declaration is looked at.
    bool channelIn = false;
    bool channelOut = false;
    for (const auto& d : declarations) {
        const TPars* first = d.Pars.empty() ? nullptr : d.Pars.front();
        if (!channelIn && first)
            if (const TPars* source = ChannelSource(*first)) {
                out << "_SAVE_INNUM = _INNUM;\n_INNUM = " << *source->GetIOIndex() << ";\n";
                channelIn = true;
            }
        if (!channelOut && first)
            if (const TPars* target = ChannelTarget(*first)) {
                out << "_SAVE_OUTNUM = _OUTNUM;\n_OUTNUM = " << *target->GetIOIndex() << ";\n";
                channelOut = true;
            }
        if (d.ArrayNumber < 0) continue;
        out << "_ARR" << d.ArrayNumber << "[0] = " << d.Pars.size() << ";\n";
        // Such an array gets its count but no contents, as the function only fills it. A stored
        // output is loaded with its present values first.
        if (d.Declaration->IsOutput() && !d.Declaration->IsStored()) continue;
        const TParTypeInfo& type = TypeInfo(d.Declaration->Type());
        for (std::size_t j = 0; j < d.Pars.size(); ++j) {
            WriteBufferSlot(out, type, d.ArrayNumber, j);
            out << '*' << type.PointerName << " = ";
            WriteValue(out, *d.Pars[j]);
            out << ";\n";
        }
    }

    // The result is assigned to the first scalar return parameter that has a variable. The search
    // ends there, so at most one assignment precedes the call.
    for (const auto& d : declarations) {
        if (d.ArrayNumber >= 0 || d.Pars.empty()) continue;
        const TPars& first = *d.Pars.front();
        if (!first.IsRet() || first.IsConst() || !HasIndex(first)) continue;
        if (first.WriteReference(out)) out << " = ";
        break;
    }

    out << '_' << fn << '(';
    bool firstArgument = true;
    for (const auto& d : declarations) {
        if (!d.Declaration->IsTake()) continue;
        if (!firstArgument) out << ',';
        firstArgument = false;
        if (d.ArrayNumber >= 0) {
            out << "_ARR" << d.ArrayNumber;
            continue;
        }
        bool quoted = !d.Declaration->IsOutput() && d.Declaration->Type() == TLibParType::STRING;
        if (quoted) out << '"';
        // A declaration without a parameter still needs an argument, or the later ones would move
        // up a place.
        if (d.Pars.empty()) {
            WriteBlankArgument(out, *d.Declaration);
        } else {
            if (d.Declaration->IsOutput() && !d.Declaration->IsByVal()) out << '&';
            WriteValue(out, *d.Pars.front());
        }
        if (quoted) out << '"';
    }
    out << ");\n";

    for (const auto& stat : face->Statics())
        out << 'X' << id << '_' << stat->Name() << " = _" << fn << '_' << stat->Name() << ";\n";

    // Repeats the tests of the setup pass over the same list, so a number is restored exactly when
    // it was saved.
    bool restoredIn = false;
    bool restoredOut = false;
    for (const auto& d : declarations) {
        const TPars* first = d.Pars.empty() ? nullptr : d.Pars.front();
        if (!restoredIn && first && ChannelSource(*first)) {
            out << "_INNUM = _SAVE_INNUM;\n";
            restoredIn = true;
        }
        if (!restoredOut && first && ChannelTarget(*first)) {
            out << "_OUTNUM = _SAVE_OUTNUM;\n";
            restoredOut = true;
        }
        // Output arrays are emptied whether or not they were filled before, with the same slot
        // offsets as in the filling.
        if (d.ArrayNumber < 0 || !d.Declaration->IsOutput()) continue;
        const TParTypeInfo& type = TypeInfo(d.Declaration->Type());
        for (std::size_t j = 0; j < d.Pars.size(); ++j) {
            WriteBufferSlot(out, type, d.ArrayNumber, j);
            WriteValue(out, *d.Pars[j]);
            out << " = *" << type.PointerName << ";\n";
        }
    }

    // One output may feed several channels, each getting its own copy. This must follow the
    // emptying of the buffers, as array elements have their new values in their variables only
    // from then on.
    for (const auto& d : declarations) {
        if (!d.Declaration->IsOutput() || !d.Declaration->IsTake()) continue;
        for (const TPars* par : d.Pars)
            for (const TPars* target : par->Targets()) {
                if (!target->GetIOIndex() || target->Class() == TMemoryClass::N) continue;
                // An output without a variable has nothing to copy.
                if (!HasIndex(*par) && !par->GetIOIndex()) continue;
                target->WriteReference(out);
                out << " = ";
                par->WriteReference(out);
                out << ";\n";
            }
    }
}

void WriteDirectCopies(std::ostream& out, const TAlgoBlock& device) {
    for (const auto& par : device.Pars()) {
        const TPars* source = par->FirstSource();
        // Only outputs of the device that have both a channel and a source can need a copy.
        if (!par->IsOutput() || !par->GetIOIndex() || !source) continue;
        if (!source->GetIOIndex() || par->Class() == TMemoryClass::N) {
            if (par->Class() == TMemoryClass::N &&
                (par->Type() == TLibParType::BOOL || par->Type() == TLibParType::BOOLARR)) {
                // A boolean of class N is set from the array that bears its own name: for name P
                // and channel 3 the right side is P[3].
                par->WriteReference(out);
                out << " = " << par->Name() << '[' << *par->GetIOIndex() << "];\n";
            }
        } else if (source->GetBlock() == par->GetBlock()) {
            // The source is a channel of the same device, so no function call lies between the two
            // and the value is copied straight across.
            par->WriteReference(out);
            out << " = ";
            source->WriteReference(out);
            out << ";\n";
        }
    }
}
