/*
 * Rewrites C text from Keil's syntax into SDCC's without parsing the language in full. Lex splits
 * the text into tokens that keep blanks and comments; TConverter walks them once and appends
 * pieces to FOut, while a small state tells where the current statement began and what it
 * contains. A fixed address stands behind the declarator but belongs in front, so pieces of the
 * current statement can still be changed in FOut. Extern declarations take addresses from the
 * known map, which a caller fills from the Fixed list of an earlier pass.
 */
#include "tools/sdcc-stage/sourceconv.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

// Newline is kept apart from Space because directives and the one-line declarations end at it.
enum class TTok { Space, Newline, Comment, String, Char, Ident, Number, Punct };

// Text is a view into the source, which must outlive the tokens; Line counts from 1 and is where
// the token starts.
struct TToken {
    TTok Kind;
    std::string_view Text;
    int Line;
};

bool IsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Splits C text into tokens that keep every byte, so that joining them gives
// the text back. Unterminated comments and literals run to the end of the
// text or line; the compiler reports them.
std::vector<TToken> Lex(std::string_view s) {
    // Operators stay whole so that "==" or "<=" is not taken for the "=" that begins an
    // initializer.
    static constexpr std::string_view kOps3[] = {"<<=", ">>=", "..."};
    static constexpr std::string_view kOps2[] = {"==", "!=", "<=", ">=", "+=", "-=", "*=",
                                                 "/=", "%=", "&=", "|=", "^=", "->", "++",
                                                 "--", "&&", "||", "<<", ">>", "##"};
    std::vector<TToken> tokens;
    size_t i = 0;
    const size_t n = s.size();
    int line = 1;
    while (i < n) {
        const size_t start = i;
        const int startLine = line;
        TTok kind;
        const char c = s[i];
        if (c == '\n') {
            kind = TTok::Newline;
            ++i;
            ++line;
        } else if (c == '\\' && i + 1 < n && (s[i + 1] == '\n' || s[i + 1] == '\r')) {
            // A continued line stays one logical line.
            kind = TTok::Space;
            i += 1;
            if (s[i] == '\r') ++i;
            if (i < n && s[i] == '\n') {
                ++i;
                ++line;
            }
        } else if (IsBlank(c)) {
            kind = TTok::Space;
            while (i < n && IsBlank(s[i])) ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            kind = TTok::Comment;
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            kind = TTok::Comment;
            i += 2;
            while (i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/')) {
                if (s[i] == '\n') ++line;
                ++i;
            }
            i = i < n ? i + 2 : n;
        } else if (c == '"' || c == '\'') {
            kind = c == '"' ? TTok::String : TTok::Char;
            ++i;
            while (i < n && s[i] != c && s[i] != '\n') i += (s[i] == '\\' && i + 1 < n) ? 2 : 1;
            // The closing quote belongs to the token. A backslash skips the next character in the
            // loop above, so \" does not end a string.
            if (i < n && s[i] == c) ++i;
        } else if (IsIdentStart(c)) {
            kind = TTok::Ident;
            while (i < n && IsIdentChar(s[i])) ++i;
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
            kind = TTok::Number;
            // Follows C's rule for preprocessing numbers: 1e+5 is one token with its sign, and so
            // is 0xE+1.
            while (i < n && (IsIdentChar(s[i]) || s[i] == '.')) {
                const char e = s[i];
                ++i;
                if ((e == 'e' || e == 'E' || e == 'p' || e == 'P') && i < n &&
                    (s[i] == '+' || s[i] == '-'))
                    ++i;
            }
        } else {
            kind = TTok::Punct;
            // The longest match wins: "<<=" is tried before "<<", and a character in neither table
            // stands alone.
            size_t len = 1;
            for (std::string_view op : kOps3)
                if (s.substr(i, 3) == op) len = 3;
            if (len == 1)
                for (std::string_view op : kOps2)
                    if (s.substr(i, 2) == op) len = 2;
            i += len;
        }
        tokens.push_back({kind, s.substr(start, i - start), startLine});
    }
    return tokens;
}

enum class TSpace { None, External, Internal, Code };

// Knows both spellings, because it is asked about source tokens and also about converted pieces in
// FOut. pdata is external RAM, addressed by page.
std::optional<TSpace> SpaceOf(std::string_view word) {
    if (word == "xdata" || word == "__xdata" || word == "pdata" || word == "__pdata")
        return TSpace::External;
    if (word == "data" || word == "__data" || word == "idata" || word == "__idata")
        return TSpace::Internal;
    if (word == "code" || word == "__code") return TSpace::Code;
    return std::nullopt;
}

// The Keil words that SDCC spells with two underscores.
std::optional<std::string_view> SdccKeyword(std::string_view word) {
    static const std::map<std::string_view, std::string_view> kWords = {
        {"xdata", "__xdata"}, {"data", "__data"}, {"idata", "__idata"},        {"pdata", "__pdata"},
        {"code", "__code"},   {"bit", "__bit"},   {"reentrant", "__reentrant"}};
    auto it = kWords.find(word);
    if (it == kWords.end()) return std::nullopt;
    return it->second;
}

// A C integer literal (decimal, octal or hexadecimal, with U/L suffixes).
std::optional<uint32_t> IntegerValue(std::string_view text) {
    if (text.empty() || !IsDigit(text[0])) return std::nullopt;
    std::string digits(text);
    while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U' ||
                               digits.back() == 'l' || digits.back() == 'L'))
        digits.pop_back();
    if (digits.empty() || digits.size() > 12) return std::nullopt;
    char* end = nullptr;
    // Base 0 follows the prefix: 0x90 is 144, 010 is 8. A leftover character such as the H in 90H
    // makes the text no literal.
    const unsigned long long value = std::strtoull(digits.c_str(), &end, 0);
    if (*end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::string Hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(value));
    return buffer;
}

// Converts one text and is used once, because Run moves the result out. FOut keeps separate pieces
// rather than a joined text, so that the methods can look for a word by its spelling and insert
// before it.
class TConverter {
  public:
    TConverter(const std::vector<TToken>& tokens, TSourceKind kind, const TFixedAddresses& known)
        : FTokens(tokens), FHeader(kind == TSourceKind::Header), FKnown(known) {}

    TConvertResult Run();

  private:
    bool IsSignificant(size_t i) const {
        const TTok k = FTokens[i].Kind;
        return k != TTok::Space && k != TTok::Newline && k != TTok::Comment;
    }
    // The next significant token on the same logical line, or the end.
    size_t NextOnLine(size_t i) const {
        while (i < FTokens.size() && !IsSignificant(i) && FTokens[i].Kind != TTok::Newline) ++i;
        return i;
    }
    // Keeps the first error. Callers may ignore the false it returns, because the loop in Run also
    // tests FResult.Ok.
    bool Fail(int line, const std::string& what) {
        if (FResult.Ok) {
            FResult.Ok = false;
            FResult.Error = "line " + std::to_string(line) + ": " + what;
        }
        return false;
    }
    void Emit(std::string_view text) { FOut.emplace_back(text); }
    // The first significant piece marks the start of the statement; blanks and comments before it
    // stay outside.
    void EmitSignificant(std::string_view text) {
        if (FStmtStart == kNone) FStmtStart = FOut.size();
        FOut.emplace_back(text);
    }
    // Resets the whole statement state, so a new field for that state has to be cleared here too.
    void EndStatement() {
        FStmtStart = kNone;
        FExtern = false;
        FExternWord = false;
        FAtSeen = false;
        FCommaSeen = false;
        FInInit = false;
        FDropInit = false;
        FDepth = 0;
        FInitBraces = 0;
        FSpace = TSpace::None;
    }
    std::string JoinTokens(size_t from, size_t to) const;
    size_t Directive(size_t i);
    bool FixedAddress(size_t& i);
    void InsertFixedAddress(const std::string& address);
    bool CompleteExtern(int line);
    bool RegisterDeclaration(size_t& i);
    void Punct(std::string_view p);

    static constexpr size_t kNone = static_cast<size_t>(-1);
    const std::vector<TToken>& FTokens;
    const bool FHeader;
    const TFixedAddresses& FKnown;
    TConvertResult FResult;
    std::vector<std::string> FOut;
    // Addresses of sfr names declared so far, which a later sbit line needs.
    std::map<std::string, uint32_t, std::less<>> FSfrAddresses;
    std::string_view FPrevSignificant;
    int FLine = 0;
    // State of the statement being read.
    size_t FStmtStart = kNone;
    // FExtern stands for a __global turned into extern and makes initializers drop out;
    // FExternWord for an extern written in the source, which may need an address.
    bool FExtern = false;
    bool FExternWord = false;
    bool FAtSeen = false;
    bool FCommaSeen = false;
    bool FInInit = false;
    bool FDropInit = false;
    int FDepth = 0;
    int FInitBraces = 0;
    TSpace FSpace = TSpace::None;
};

// Comments are left out because the text can end up inside "__at(...)", where a // comment would
// hide the closing bracket.
std::string TConverter::JoinTokens(size_t from, size_t to) const {
    std::string text;
    for (size_t k = from; k < to; ++k)
        if (FTokens[k].Kind != TTok::Comment) text += FTokens[k].Text;
    const size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// Copies a preprocessor line from its "#" to its end. Keywords inside macro
// bodies are converted like any other text; an include names a file.
size_t TConverter::Directive(size_t i) {
    // The name is looked up first, as # and include may have blanks between them; the words of an
    // include line are copied unchanged.
    const size_t name = NextOnLine(i + 1);
    const bool include = name < FTokens.size() && FTokens[name].Text == "include";
    for (; i < FTokens.size() && FTokens[i].Kind != TTok::Newline; ++i) {
        const TToken& t = FTokens[i];
        std::optional<std::string_view> word;
        if (t.Kind == TTok::Ident && !include) word = SdccKeyword(t.Text);
        Emit(word ? *word : t.Text);
    }
    return i;
}

// "_at_ <address>" behind a declarator: SDCC wants "__at(<address>)" among
// the declaration's specifiers, so it moves to the front, behind a storage
// class and the memory space.
bool TConverter::FixedAddress(size_t& i) {
    const int line = FTokens[i].Line;
    if (FStmtStart == kNone) return Fail(line, "_at_ outside a declaration");
    // The specifiers apply to all names of a declaration, so an address moved there would apply to
    // more than one variable.
    if (FAtSeen || FCommaSeen) return Fail(line, "a fixed address needs a declaration of its own");
    size_t j = i + 1;
    int depth = 0;
    for (; j < FTokens.size(); ++j) {
        const TToken& t = FTokens[j];
        if (t.Kind != TTok::Punct) continue;
        // Inside brackets, the characters that end an address below belong to its expression.
        if (t.Text == "(" || t.Text == "[") ++depth;
        if ((t.Text == ")" || t.Text == "]") && depth > 0) --depth;
        if (depth == 0 &&
            (t.Text == ";" || t.Text == "," || t.Text == "=" || t.Text == "{" || t.Text == "}"))
            break;
    }
    const std::string address = JoinTokens(i + 1, j);
    if (address.empty()) return Fail(line, "_at_ without an address");

    // The declarator's name: the last word before "_at_", behind any array bounds.
    size_t k = FOut.size();
    // Walks back from the end: in buf[SIZE] the bracket count hides SIZE, and buf is found.
    int brackets = 0;
    std::string name;
    while (k > FStmtStart) {
        const std::string& piece = FOut[--k];
        if (piece == "]") ++brackets;
        if (piece == "[" && brackets > 0) --brackets;
        if (brackets == 0 && !piece.empty() && IsIdentStart(piece[0])) {
            name = piece;
            break;
        }
    }
    if (name.empty() || SpaceOf(name)) return Fail(line, "_at_ without a variable name");

    while (!FOut.empty() && !FOut.back().empty() && IsBlank(FOut.back()[0])) FOut.pop_back();
    // "xdata unsigned char buf[4] _at_ 0x200;" becomes "__xdata __at(0x200) unsigned char
    // buf[4];".
    InsertFixedAddress(address);
    // Without a memory space word the variable counts as external RAM, which fits the large model
    // the stage compiles with.
    FResult.Fixed.push_back({name, address, FSpace == TSpace::None || FSpace == TSpace::External});
    FAtSeen = true;
    i = j;
    return true;
}

void TConverter::InsertFixedAddress(const std::string& address) {
    size_t at = FStmtStart;
    auto skipBlank = [&] {
        while (at < FOut.size() && !FOut[at].empty() &&
               (IsBlank(FOut[at][0]) || FOut[at][0] == '\n' || FOut[at].starts_with("/")))
            ++at;
    };
    skipBlank();
    while (at < FOut.size() && (FOut[at] == "extern" || FOut[at] == "static")) {
        ++at;
        skipBlank();
    }
    if (at < FOut.size() && SpaceOf(FOut[at])) {
        ++at;
        skipBlank();
    }
    // The insertion lies at or behind FStmtStart, so that index stays valid.
    FOut.insert(FOut.begin() + static_cast<std::ptrdiff_t>(at), {"__at(" + address + ")", " "});
}

// An extern declaration of a variable that another text places: the
// declarator is the word at the outer level that names a placed variable.
bool TConverter::CompleteExtern(int line) {
    // With an empty FKnown, as in the first pass, the declaration stays as it is. A declaration
    // with its own _at_ already has its address.
    if (!FExternWord || FAtSeen || FKnown.empty() || FStmtStart == kNone) return true;
    int depth = 0;
    const std::string* address = nullptr;
    for (size_t k = FStmtStart; k < FOut.size(); ++k) {
        const std::string& piece = FOut[k];
        if (piece == "(" || piece == "[") ++depth;
        if ((piece == ")" || piece == "]") && depth > 0) --depth;
        if (depth != 0 || piece.empty() || !IsIdentStart(piece[0])) continue;
        auto it = FKnown.find(piece);
        if (it == FKnown.end()) continue;
        if (FCommaSeen) return Fail(line, piece + " has a fixed address: declare it on its own");
        address = &it->second;
    }
    // With buf known at 0x200, "extern char buf[];" becomes "extern __at(0x200) char buf[];".
    if (address != nullptr) InsertFixedAddress(*address);
    return true;
}

// "sfr NAME = address;", "sfr16 NAME = address;" and "sbit NAME = address;"
// or "sbit NAME = register ^ bit;" become SDCC's "__sfr __at(address) NAME;".
bool TConverter::RegisterDeclaration(size_t& i) {
    const TToken& keyword = FTokens[i];
    const size_t nameAt = NextOnLine(i + 1);
    if (nameAt >= FTokens.size() || FTokens[nameAt].Kind != TTok::Ident)
        return Fail(keyword.Line, "cannot read the " + std::string(keyword.Text) + " declaration");
    const size_t eq = NextOnLine(nameAt + 1);
    if (eq >= FTokens.size() || FTokens[eq].Text != "=")
        return Fail(keyword.Line, "cannot read the " + std::string(keyword.Text) + " declaration");
    size_t end = eq + 1;
    size_t caret = kNone;
    // The declaration has to end on its own line; a line feed before ";" is an error.
    while (end < FTokens.size() && FTokens[end].Text != ";" && FTokens[end].Kind != TTok::Newline) {
        if (FTokens[end].Text == "^") caret = end;
        ++end;
    }
    if (end >= FTokens.size() || FTokens[end].Text != ";")
        return Fail(keyword.Line, "cannot read the " + std::string(keyword.Text) + " declaration");
    const std::string name(FTokens[nameAt].Text);
    std::string address;
    if (keyword.Text == "sbit" && caret != kNone) {
        const std::string base = JoinTokens(eq + 1, caret);
        const std::optional<uint32_t> bit = IntegerValue(JoinTokens(caret + 1, end));
        std::optional<uint32_t> baseValue = IntegerValue(base);
        // A name declared by an earlier sfr line gives the base; a plain number works as well.
        if (auto it = FSfrAddresses.find(base); it != FSfrAddresses.end()) baseValue = it->second;
        if (!baseValue || !bit || *bit > 7)
            return Fail(keyword.Line, "the address of sbit " + name + " is not known here");
        // After "sfr P1 = 0x90;", "sbit LED = P1 ^ 3;" gives 0x90 + 3 = 0x93.
        address = Hex(*baseValue + *bit);
    } else {
        address = JoinTokens(eq + 1, end);
        if (address.empty()) return Fail(keyword.Line, "sfr " + name + " without an address");
        // A literal address is remembered for later sbit lines; an expression is just copied, and
        // an sbit based on that name fails above.
        if (keyword.Text != "sbit")
            if (std::optional<uint32_t> value = IntegerValue(address)) FSfrAddresses[name] = *value;
    }
    // The piece contains the ";", and i stops on it, so Punct does not see it.
    EmitSignificant("__" + std::string(keyword.Text) + " __at(" + address + ") " + name + ";");
    EndStatement();
    i = end;
    return true;
}

void TConverter::Punct(std::string_view p) {
    if (p == "(" || p == "[") ++FDepth;
    // The semicolons in a for header reset the depth to 0; its closing bracket must then not make
    // it negative.
    if ((p == ")" || p == "]") && FDepth > 0) --FDepth;
    const bool top = FDepth == 0 && FInitBraces == 0;
    if (p == ";") {
        if (!FDropInit) CompleteExtern(FLine);
        Emit(p);
        EndStatement();
        return;
    }
    if (p == "{") {
        // Braces behind "=" belong to the initializer and are counted; others open a block or a
        // type body, where a new statement begins.
        if (FInInit || FDropInit) {
            ++FInitBraces;
            if (!FDropInit) EmitSignificant(p);
            return;
        }
        Emit(p);
        EndStatement();
        return;
    }
    if (p == "}") {
        if (FInitBraces > 0) {
            --FInitBraces;
            if (!FDropInit) EmitSignificant(p);
            return;
        }
        Emit(p);
        EndStatement();
        return;
    }
    if (p == "," && top) {
        // A comma at the outer level starts the next declarator: "__global int a = 1, b = 2;" in a
        // header becomes "extern int a, b;".
        FCommaSeen = true;
        FInInit = false;
        FDropInit = false;
    }
    if (p == "=" && top && !FDropInit) {
        if (FExtern) {
            // An extern declaration in a header cannot carry the initializer.
            FDropInit = true;
            // The blanks before "=" were already emitted; without this "a = 1;" would leave a
            // blank before ";".
            while (!FOut.empty() && !FOut.back().empty() && IsBlank(FOut.back()[0]))
                FOut.pop_back();
            return;
        }
        FInInit = true;
    }
    if (!FDropInit) EmitSignificant(p);
}

TConvertResult TConverter::Run() {
    bool lineStart = true;
    for (size_t i = 0; i < FTokens.size() && FResult.Ok; ++i) {
        const TToken& t = FTokens[i];
        if (t.Kind == TTok::Newline) {
            // Line feeds of a dropped initializer vanish with it; error texts use token lines and
            // are not affected.
            if (!FDropInit) Emit(t.Text);
            lineStart = true;
            continue;
        }
        if (!IsSignificant(i)) {
            if (!FDropInit) Emit(t.Text);
            continue;
        }
        // Blanks and comments do not clear lineStart, so a "#" behind them still begins a
        // directive.
        const bool first = lineStart;
        lineStart = false;
        // The marker and the blanks behind it are dropped: "__comment #define N 1" becomes
        // "#define N 1".
        if (t.Kind == TTok::Ident && t.Text == "__comment") {
            if (!first) {
                Fail(t.Line, "__comment must start a line");
                break;
            }
            // The marked line is a preprocessor line of its own.
            i = NextOnLine(i + 1) - 1;
            lineStart = true;
            continue;
        }
        if (t.Kind == TTok::Punct && t.Text == "#" && first) {
            EndStatement();
            i = Directive(i);
            if (i < FTokens.size()) Emit(FTokens[i].Text);
            lineStart = true;
            continue;
        }
        // Of a dropped initializer, punctuation is still followed to find the comma or ";" that
        // ends it.
        if (FDropInit) {
            if (t.Kind == TTok::Punct) Punct(t.Text);
            continue;
        }
        const std::string_view previous = FPrevSignificant;
        FPrevSignificant = t.Text;
        FLine = t.Line;
        if (t.Kind == TTok::Punct) {
            Punct(t.Text);
            continue;
        }
        if (t.Kind != TTok::Ident) {
            EmitSignificant(t.Text);
            continue;
        }
        if (t.Text == "__global") {
            if (FStmtStart != kNone) {
                Fail(t.Line, "__global must start a declaration");
                break;
            }
            // A header announces the variable as extern; in a C file the word disappears and
            // leaves the definition.
            if (FHeader) {
                EmitSignificant("extern");
                FExtern = true;
            } else {
                while (i + 1 < FTokens.size() && FTokens[i + 1].Kind == TTok::Space) ++i;
            }
            continue;
        }
        if (t.Text == "_at_") {
            if (!FixedAddress(i)) break;
            --i;  // the token that ended the address is read next
            continue;
        }
        if ((t.Text == "sfr" || t.Text == "sfr16" || t.Text == "sbit") && FStmtStart == kNone) {
            if (!RegisterDeclaration(i)) break;
            continue;
        }
        // "interrupt 1" becomes "__interrupt(1)"; without a number behind it the word is copied as
        // it stands.
        if (t.Text == "interrupt" || t.Text == "using") {
            const size_t arg = NextOnLine(i + 1);
            if (arg < FTokens.size() && FTokens[arg].Kind == TTok::Number) {
                EmitSignificant("__" + std::string(t.Text) + "(" + std::string(FTokens[arg].Text) +
                                ")");
                i = arg;
                continue;
            }
        }
        if (std::optional<TSpace> space = SpaceOf(t.Text)) FSpace = *space;
        if (t.Text == "extern") FExternWord = true;
        std::optional<std::string_view> word;
        // A member such as p->data keeps its name, hence the look at the token before.
        if (previous != "." && previous != "->") word = SdccKeyword(t.Text);
        EmitSignificant(word ? *word : t.Text);
    }
    if (FResult.Ok)
        for (const std::string& piece : FOut) FResult.Text += piece;
    return std::move(FResult);
}

}  // namespace

TConvertResult ConvertToSdcc(std::string_view text, TSourceKind kind,
                             const TFixedAddresses& known) {
    // tokens must live until Run has returned: the converter keeps a reference to it, and its
    // views point into text.
    const std::vector<TToken> tokens = Lex(text);
    return TConverter(tokens, kind, known).Run();
}
