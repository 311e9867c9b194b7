/*
 * Breaks PL/SQL text into upper-case words and symbols with their positions, and builds two
 * services on that list. check_plsql walks the tokens once, keeping a stack of open blocks and a
 * parenthesis count, and collects messages. split_plain_library first takes the leading attachment
 * lines, then tokenizes the rest and cuts it into program units at token positions, so each unit's
 * text comes from the source and not from the upper-case words. Both rely on opens_block to tell
 * which words need an END.
 */
#include "plsql.h"

#include <cctype>

namespace standin {
namespace plsql {

// begin and end are byte offsets into the tokenized text, end being one past the last byte.
// Comments leave gaps between tokens, and line is where the token starts, counted from 1.
struct Token {
    std::string word;  // upper-case identifier or keyword; one character for symbols
    std::size_t begin = 0, end = 0;
    int line = 1;
};

// Splits code into words and symbols, leaving out comments and string literals.
bool tokenize(std::string_view code, std::vector<Token> &tokens, std::string &error)
{
    int line = 1;
    std::size_t i = 0;
    while (i < code.size()) {
        char c = code[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < code.size() && code[i + 1] == '-') {
            while (i < code.size() && code[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
            // Remembers the opening line, since the message about an unclosed comment should point
            // there and not at the end of the text.
            int start = line;
            std::size_t end = code.find("*/", i + 2);
            if (end == std::string_view::npos) {
                error = "line " + std::to_string(start) + ": comment not closed";
                return false;
            }
            // The jump over the comment bypasses the newline branch above, so its lines are
            // counted here.
            for (std::size_t k = i; k < end; ++k)
                line += code[k] == '\n';
            i = end + 2;
        } else if (c == '\'') {
            int start = line;
            std::size_t k = i + 1;
            for (;;) {
                if (k >= code.size()) {
                    error = "line " + std::to_string(start) + ": text literal not closed";
                    return false;
                }
                if (code[k] == '\n')
                    ++line;
                if (code[k] == '\'') {
                    // A doubled quote is a quote inside the literal: 'it''s' is one literal, not
                    // two.
                    if (k + 1 < code.size() && code[k + 1] == '\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            // The literal leaves a single quote mark as its token. Its content cannot be taken for
            // keywords, yet a check for an operand still finds something there.
            tokens.push_back({"'", i, k + 1, start});
            i = k + 1;
        } else if (c == '"') {
            std::size_t end = code.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "line " + std::to_string(line) + ": quoted name not closed";
                return false;
            }
            tokens.push_back({"\"", i, end + 1, line});
            i = end + 1;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'
                   || static_cast<unsigned char>(c) >= 0x80) {
            std::size_t k = i;
            std::string word;
            // Dots belong to the word, so a.b is one token and a component such as the end in
            // rec.end is not taken for the keyword. Bytes from 0x80 up are accepted too, which
            // keeps multi-byte characters together.
            while (k < code.size()
                   && (std::isalnum(static_cast<unsigned char>(code[k])) || code[k] == '_' || code[k] == '$'
                       || code[k] == '#' || code[k] == '.' || static_cast<unsigned char>(code[k]) >= 0x80))
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(code[k++])));
            tokens.push_back({word, i, k, line});
            i = k;
        } else {
            // Operators of two characters arrive as two tokens: ":=" is ":" followed by "=". Code
            // that looks for them has to examine the next token as well.
            tokens.push_back({std::string(1, c), i, i + 1, line});
            ++i;
        }
    }
    return true;
}

// Tells whether token i starts something that END closes. The words in END IF, END LOOP and END
// CASE belong to the closing and do not count. WHILE and FOR are absent because their LOOP already
// counts. PACKAGE counts only where the caller says a unit starts.
bool opens_block(const std::vector<Token> &t, std::size_t i, bool unitStart)
{
    const std::string &w = t[i].word;
    bool afterEnd = i > 0 && t[i - 1].word == "END";
    if (w == "BEGIN")
        return true;
    if ((w == "IF" || w == "LOOP" || w == "CASE") && !afterEnd)
        return true;
    return unitStart && w == "PACKAGE";
}

// Looks at the word alone, so it means something only where a new unit is expected; TYPE, for one,
// also occurs inside packages.
bool is_unit_start(const std::string &w)
{
    return w == "PROCEDURE" || w == "FUNCTION" || w == "PACKAGE" || w == "TYPE";
}

}  // namespace plsql

// Returns one message per finding, and an empty list when the checks find nothing. These are
// token-level checks, not a parse.
std::vector<std::string> check_plsql(std::string_view code)
{
    using namespace plsql;
    std::vector<Token> t;
    std::string error;
    // Without a complete token list the other checks would mislead, so this error is returned
    // alone.
    if (!tokenize(code, t, error))
        return {error};
    std::vector<std::string> errors;
    struct Open {
        int line;
        bool caseBlock;
    };
    std::vector<Open> opened;  // the open blocks
    int parens = 0;
    auto fail = [&](const Token &at, const std::string &what) {
        errors.push_back("line " + std::to_string(at.line) + ": " + what);
    };
    // Gives an empty string past the end, so looking ahead needs no bounds checks and a missing
    // operand shows up as empty. The string is static because a reference to it is returned.
    auto word = [&](std::size_t k) -> const std::string & {
        static const std::string none;
        return k < t.size() ? t[k].word : none;
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::string &w = t[i].word;
        const std::string &next = word(i + 1);
        // An assignment or an operator needs an expression after it.
        const bool assignment = w == ":" && next == "=";
        // ("*" also stands for every column, as in COUNT(*) and a.*.)
        const bool binary = w == "+" || w == "/" || (w == "|" && next == "|") || w == "=";
        if (assignment || binary) {
            // The operand follows two tokens later for ":=" and "||", one later otherwise. In "a
            // || ;" the first "|" finds ";" at i + 2 and is reported; the second is not followed
            // by "|" and stays silent.
            const std::string &operand = word(assignment || w == "|" ? i + 2 : i + 1);
            if (operand.empty() || operand == ";" || operand == ")" || operand == "," || operand == "THEN"
                || operand == "LOOP" || operand == "END")
                fail(t[i], "expression missing after '" + w + (assignment || w == "|" ? next : "") + "'");
        }
        // Catches "(a,)", "(a,,b)" and "(,a)".
        if ((w == "," && (next == ")" || next == ",")) || (w == "(" && next == ","))
            fail(t[i], "expression missing in a list");
        if ((w == "IF" || w == "ELSIF" || w == "WHILE" || w == "WHEN") && (next == "THEN" || next == "LOOP")
            && !(i > 0 && t[i - 1].word == "END"))
            fail(t[i], "condition missing after " + w);
        if (w == "(")
            ++parens;
        else if (w == ")" && --parens < 0) {
            fail(t[i], "')' without '('");
            // Back to zero, so that one stray ")" is reported once and does not cancel out a later
            // "(".
            parens = 0;
        } else if (opens_block(t, i, i == 0 || t[i - 1].word == ";" || (i == 1 && t[0].word == "CREATE"))) {
            // Remembers whether the block is a CASE, whose END may follow an expression without a
            // semicolon.
            opened.push_back({t[i].line, w == "CASE"});
        } else if (w == "END") {
            if (opened.empty()) {
                fail(t[i], "END without a matching BEGIN, IF, LOOP or CASE");
            } else {
                // A statement before END ends with ";"; the END of a CASE expression
                // follows an expression.
                const std::string &before = i > 0 ? t[i - 1].word : std::string();
                // "BEGIN x END" is reported because x stands before END, whereas "BEGIN END"
                // passes this test. The words listed can directly precede END when a block is
                // empty.
                if (!opened.back().caseBlock && before != ";" && before != "BEGIN" && before != "THEN"
                    && before != "ELSE" && before != "LOOP" && before != "IS" && before != "AS")
                    fail(t[i], "';' missing before END");
                // Popped even after a report, so that enclosing blocks still pair with their own
                // END.
                opened.pop_back();
            }
        }
    }
    // Gives one message without a line number however many are open, since only a count is kept.
    if (parens > 0)
        errors.push_back("'(' without ')'");
    for (const Open &o : opened)
        errors.push_back("line " + std::to_string(o.line) + ": block opened here is not closed by END");
    return errors;
}

namespace {

// Turns CRLF into LF, drops blank lines at the start and white space at the end. "\r\n  TYPE
// t;\r\n" becomes "  TYPE t;". Text that is all blank gives an empty string.
std::string trim_lines(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            continue;
        out += s[i];
    }
    std::size_t b = 0;
    while (b < out.size() && (out[b] == '\n' || out[b] == ' ' || out[b] == '\t'))
        ++b;
    // Keep the indentation of the first line: go back to its start.
    while (b > 0 && out[b - 1] != '\n')
        --b;
    std::size_t e = out.size();
    while (e > b && std::isspace(static_cast<unsigned char>(out[e - 1])))
        --e;
    return out.substr(b, e - b);
}

}  // namespace

// On failure out may already hold the attachments and units found before the error. Text without
// any unit succeeds with an empty unit list.
bool split_plain_library(std::string_view text, PlainLibraryText &out, std::string &error)
{
    using namespace plsql;
    out = {};
    // ".attach" lines come first, one per attached library.
    std::size_t pos = 0;
    for (;;) {
        std::size_t end = text.find('\n', pos);
        std::string_view l = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        while (!l.empty() && (l.back() == '\r' || l.back() == ' '))
            l.remove_suffix(1);
        // The upper-case copy has the same length as the line, so offsets found in it are valid in
        // l, from which the name is taken in its original case.
        std::string upper;
        for (char c : l)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.rfind(".ATTACH LIBRARY ", 0) == 0) {
            std::string_view rest = l.substr(16);
            std::size_t tail = upper.rfind(" END NOCONFIRM");
            // The prefix is 16 characters long. For ".attach library abc end noconfirm" tail is
            // 19, so the name has 19 - 16 = 3 characters. A tail below 16 means the ending
            // overlaps the prefix and there is no name.
            if (tail == std::string::npos || tail < 16) {
                error = "bad .attach line";
                return false;
            }
            out.attachments.emplace_back(rest.substr(0, tail - 16));
        } else if (!l.empty()) {
            // Leaves before pos advances, so the body starts with this line. Blank lines among the
            // attachments are skipped.
            break;
        }
        if (end == std::string_view::npos) {
            pos = text.size();
            break;
        }
        pos = end + 1;
    }
    std::string_view body = text.substr(pos);
    std::vector<Token> t;
    if (!tokenize(body, t, error))
        return false;
    // What stands before the first unit (comments) belongs to it, and what follows a
    // unit's last ";" up to the next unit (a trailing comment) to that unit: the
    // units together hold every character of the body.
    std::size_t pieceBegin = 0;
    std::size_t i = 0;
    while (i < t.size()) {
        // A unit needs at least one token after its first word; this also makes t[nameAt] below
        // valid.
        if (!is_unit_start(t[i].word) || i + 1 >= t.size()) {
            error = "line " + std::to_string(t[i].line) + ": expected PROCEDURE, FUNCTION, PACKAGE or TYPE";
            return false;
        }
        ProgramUnitText unit;
        std::size_t nameAt = i + 1;
        std::string head = t[i].word;
        if ((head == "PACKAGE" || head == "TYPE") && t[nameAt].word == "BODY") {
            unit.kind = head == "PACKAGE" ? "PACKAGEBODY" : "TYPEBODY";
            ++nameAt;
        } else {
            unit.kind = head == "PACKAGE" ? "PACKAGESPEC" : head == "TYPE" ? "TYPESPEC" : head;
        }
        // BODY may have been the last token, so the index needs a second check.
        if (nameAt >= t.size()) {
            error = "program unit without a name";
            return false;
        }
        unit.name = t[nameAt].word;
        // Walk to the END that closes the unit's outermost block, then to its ';'.
        int depth = 0;
        bool opened = false;
        std::size_t k = i;
        for (; k < t.size(); ++k) {
            bool start = k == i || t[k - 1].word == ";";
            if (opens_block(t, k, k == i) && !(start && k != i && t[k].word == "PACKAGE")) {
                ++depth;
                opened = true;
            } else if (t[k].word == "END") {
                // A package counts as a block itself. For a body with one procedure, PACKAGE gives
                // 1, BEGIN 2, the procedure's END 1 and the final END 0, where the unit closes.
                --depth;
                if (depth == 0 && opened) {
                    // Passes over the optional name in "END name;". If the semicolon is missing, k
                    // reaches the end and the unit is reported as not closed.
                    while (k < t.size() && t[k].word != ";")
                        ++k;
                    break;
                }
            } else if (!opened && t[k].word == ";" && head != "PACKAGE") {
                break;  // a declaration without body, such as a TYPE spec
            }
        }
        if (k >= t.size()) {
            error = "line " + std::to_string(t[i].line) + ": program unit " + unit.name + " is not closed";
            return false;
        }
        // The piece runs up to the next token, so comments in between, which have no tokens, stay
        // with this unit. The last unit takes everything that remains.
        std::size_t pieceEnd = k + 1 < t.size() ? t[k + 1].begin : body.size();
        unit.text = trim_lines(body.substr(pieceBegin, pieceEnd - pieceBegin));
        out.units.push_back(std::move(unit));
        pieceBegin = pieceEnd;
        // Continues after the semicolon, where the next unit has to start.
        i = k + 1;
    }
    return true;
}

}  // namespace standin
