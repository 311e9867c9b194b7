// Feeds arbitrary text to the tokenizer and to everything built on its tokens,
// and checks that tokens always cover the text exactly, also after edits.

#include "core/plsql/highlightmarkers.h"
#include "core/plsql/plsqlparser.h"
#include "core/plsql/plsqltext.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborts by itself instead of using assert, so the checks also hold in builds with NDEBUG, and the
// fuzzer records a failure as a crash.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Tokens start at 1, follow each other without gap or overlap and end with the text.
void checkCover(const TPLSQLParser &p)
{
    // Token lengths 2, 1 and 2 over a text of 5 characters must give the positions 1, 3 and 4, and
    // leave expected at 6, one past the end. An empty text without tokens passes with 1.
    int expected = 1;
    for (int i = 0; i < p.Count(); ++i) {
        check(p.GetTokenPosition(i) == expected);
        // Only a ttStringText token may be empty; it leaves expected unchanged, so the next token
        // starts at the same position.
        check(p.GetTokenLength(i) > 0 || p.GetTokenType(i) == ttStringText);
        expected += p.GetTokenLength(i);
    }
    check(expected == p.Text().size() + 1);
}

// Compares type, position and length but not the characters, so it proves equal tokens only for
// parsers whose texts are known to be equal.
bool sameTokens(const TPLSQLParser &a, const TPLSQLParser &b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a.GetTokenType(i) != b.GetTokenType(i) || a.GetTokenPosition(i) != b.GetTokenPosition(i)
            || a.GetTokenLength(i) != b.GetTokenLength(i))
            return false;
    return true;
}

// Runs an operation that may refuse its arguments with the tokenizer's own error.
template<typename F>
void tolerant(F f)
{
    // Only EPLSQLParser counts as a refusal. Another exception leaves the fuzz target and ends the
    // run as a failure, and so does one from a call made outside tolerant.
    try {
        f();
    } catch (const EPLSQLParser &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first three bytes steer the run and the rest is the text, which may be empty.
    if (size < 3)
        return 0;
    const TParserSyntax syntax = TParserSyntax(data[0] % 3);
    // One byte serves many choices: single bits pick the decoding, the search flags and the kind
    // of edit, while remainders pick lengths and operations.
    const int selector = data[1];
    const int number = data[2];
    data += 3;
    size -= 3;
    // Half of the inputs as raw UTF-16 (lone surrogates included), half as UTF-8.
    const QString text = (selector & 1)
                             ? QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2))
                             : QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    TPLSQLParser p(syntax);
    p.SetText(text);
    checkCover(p);
    check(p.GetTokenRange(0, p.Count() - 1) == text);

    // Accessors and conversions over the whole text.
    const int lines = p.LineCount();
    // Goes beyond LineCount on purpose: these calls must cope with such line numbers without
    // throwing.
    for (int line = 0; line <= lines + 1; ++line) {
        (void)p.GetLine(line);
        (void)p.GetHtmlLine(line);
        (void)p.RowColumnToPos(line, number);
    }
    const QString marked = p.GetSyntaxHighlighted();
    check(HighlightMarkersToPlainText(marked).size() >= 0);
    (void)HighlightMarkersToHTML(marked);
    (void)p.GetHtml();
    // Starts one before the first token and ends one after the last. The positions go below 1 as
    // well: i = -1 with number = 5 asks for position -3 + 2 = -1.
    for (int i = -1; i <= p.Count(); ++i) {
        (void)p.GetTokenIndexAtPosition(i * 3 + number % 3, (i & 1) != 0);
        (void)p.LineOfToken(i);
        (void)p.NextIdentifier(i);
        (void)p.PreviousSOS(i);
        tolerant([&] { (void)p.GetTokenColumn(i); });
    }
    // Without tokens the remainder below would divide by zero.
    if (p.Count() > 0) {
        const int idx = number % p.Count();
        tolerant([&] { (void)p.GetIdentifierParamCount(idx); });
        tolerant([&] { (void)p.GetIdentifierParamValue(idx, number % 4, QString(), false); });
        tolerant([&] { (void)p.GetIdentifierParamValue(idx, 0, QStringLiteral("a*"), true); });
        tolerant([&] { (void)p.GetIdentifierParamType(idx, 1, QString()); });
        QString value;
        (void)p.GetTokenRangeValue(idx, p.Count() - 1, value);
        (void)p.Find(QStringLiteral("*a?*"));
        (void)p.FindEx(QStringLiteral("[a-z]*"), (selector & 2) != 0, (selector & 4) != 0);
    }

    // Edits re-tokenize like a fresh text.
    const int position = number % (int(text.size()) + 2);
    QString edited = text;
    if (selector & 8) {
        // The start may equal the text size, which makes the piece empty; the + 1 also keeps the
        // divisor above zero for an empty text.
        const QString piece = text.mid(selector % (text.size() + 1), 3);
        p.InsertText(piece, position);
        // The parser counts from 1 and QString from 0. Positions 0 and 1 both mean the front of
        // the text.
        edited.insert(std::max(position, 1) - 1, piece);
    } else {
        const int from = std::max(position, 1);
        // The end is exclusive and both ends are clamped to the text. With 10 characters, position
        // 0 and a remainder of 3, from is 1 and to is 3, so two characters go. As position is at
        // most size + 1, from never exceeds the upper bound clamp gets.
        const int to = std::clamp<int>(position + selector % 5, from, int(text.size()) + 1);
        p.DeleteText(position, position + selector % 5);
        edited.remove(from - 1, to - from);
    }
    // Must come before the token comparison, which relies on both parsers holding the same text.
    check(p.Text() == edited);
    TPLSQLParser fresh(syntax);
    fresh.SetText(edited);
    check(sameTokens(p, fresh));

    // Whole-text edits and token removal.
    if (p.Count() > 0) {
        // Taken anew, because the edit may have changed the number of tokens.
        const int idx = number % p.Count();
        // Full cover is checked after cases 0 and 3 only; the others are held just to the bounds
        // check after the switch.
        switch (selector % 6) {
        case 0: p.CommentOutPLSQLLineOfToken(idx); checkCover(p); break;
        case 1: tolerant([&] { p.SetIdentifierParamValue(idx, number % 3, QString(), QStringLiteral("v")); }); break;
        case 2: p.SetToken(idx, text.left(2)); break;
        case 3: p.BlendoutComments(); p.BlendoutStrings(); checkCover(p); break;
        case 4: p.StripInfoTokens(); p.MergeDotInIdentifiers(); (void)p.GetSyntaxHighlighted(); break;
        // Halving idx keeps the start of the range at or before its end.
        default: p.DeleteRange(idx / 2, idx); break;
        }
        // The position was chosen for the text before the edits, so it may now lie past the end;
        // the insert has to cope with that.
        p.InsertText(QStringLiteral("x"), position);
        for (int i = 0; i < p.Count(); ++i)
            check(p.GetTokenPosition(i) >= 1 && p.GetTokenPosition(i) + p.GetTokenLength(i) <= p.Text().size() + 1);
    }

    // The text helpers never fail either.
    (void)BlendoutPLSQLComments(text, selector & 1);
    (void)BlendoutPLSQLStrings(text, selector & 2);
    (void)CommentOutPLSQLStatement(text, position);
    QString arg;
    (void)GetPLSQLParamValue(text, position, number % 3, arg, (selector & 16) ? QStringLiteral("a") : QString());
    (void)GetPLSQLParamCount(text, position);
    (void)SetPLSQLParamValue(text, position, number % 3, arg, QStringLiteral("v"), QString());
    int word = position;
    (void)ExtractCurrentWord(text, PLSQLWordDelimiters, word);
    // Set back before each call, so that a call that moves it does not shift where the next one
    // starts.
    word = position;
    (void)ExtractPreviousWord(text, PLSQLWordDelimiters, word);
    word = position;
    (void)ExtractNextWord(text, PLSQLWordDelimiters, word);
    (void)LineAtPos(text, position);
    // Works on a copy since text is const. For an empty text the word to replace is empty too.
    QString replaced = text;
    (void)ReplacePLSQLWord(replaced, text.left(1), QStringLiteral("ab"));
    return 0;
}
