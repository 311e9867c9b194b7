/*
 * Scans PL/SQL text character by character and answers questions about words, lines, statements
 * and call arguments. One classifier marks each character as code, literal or comment, and the
 * blanking helpers turn those marks into copies of the same length. A position found in a copy
 * therefore holds in the original, which is how the argument routines search in one and cut from
 * the other. LocatePLSQLParam finds the span that the argument readers and the setter build on.
 * Callers pass 1-based positions, while most loops inside count from 0, hence the many steps of
 * one.
 */
#include "core/plsql/plsqltext.h"

#include <QByteArray>

#include <algorithm>

// Underscore, double quote, "$", "#" and "@" are not in the set, so they belong to words.
// CountWords has a different set of its own.
const QString PLSQLWordDelimiters = QStringLiteral(" +|*/-.%!<>:=;,[]''()\n\r\t");

namespace plsql_text {

enum CharClass : char { Code = 0, InString = 1, InComment = 2 };

// One pass over the text that tells, for every character, whether it lies
// inside a string literal (quotes excluded) or inside a comment (markers
// included). A line comment ends before its line break.
QByteArray classify(const QString &text, bool pascal)
{
    enum State { None, String, Block, Line } state = None;
    const qsizetype n = text.size();
    // All characters start as code, so the loop writes a mark just for literals and comments. A
    // literal or comment that is never closed runs to the end of the text.
    QByteArray marks(n, Code);
    // Gives 0 behind the end, so looking one character ahead needs no bounds test. A matched
    // two-character marker also proves that i + 1 is a valid index for marks.
    auto at = [&](qsizetype k) -> char16_t { return k < n ? text.at(k).unicode() : char16_t(0); };
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = at(i);
        const char16_t next = at(i + 1);
        switch (state) {
        case None:
            if (c == u'\'') {
                state = String;
                ++i;
            } else if ((c == u'-' && next == u'-') || (pascal && c == u'/' && next == u'/')) {
                state = Line;
                marks[i] = marks[i + 1] = InComment;
                i += 2;
            } else if ((c == u'/' && next == u'*') || (pascal && c == u'(' && next == u'*')) {
                state = Block;
                marks[i] = marks[i + 1] = InComment;
                i += 2;
            } else if (pascal && c == u'{') {
                state = Block;
                marks[i] = InComment;
                ++i;
            } else {
                ++i;
            }
            break;
        case String:
            // A doubled quote needs no case of its own: the first closes the literal and the
            // second opens it again. In 'it''s' the letters are marked and all four quotes stay
            // code.
            if (c == u'\'')
                state = None;
            else
                marks[i] = InString;
            ++i;
            break;
        case Block:
            if ((c == u'*' && next == u'/') || (pascal && c == u'*' && next == u')')) {
                marks[i] = marks[i + 1] = InComment;
                state = None;
                i += 2;
            } else {
                if (pascal && c == u'}')
                    state = None;
                marks[i] = InComment;
                ++i;
            }
            break;
        case Line:
            if (c == u'\r' || c == u'\n') {
                // i stays where it is, so the next round handles the break as code. Blanking a
                // line comment therefore keeps its line break.
                state = None; // the line break itself is code
            } else {
                marks[i] = InComment;
                ++i;
            }
            break;
        }
    }
    return marks;
}

// marks must come from the same text, one mark per character. Line breaks inside a block comment
// or a literal are blanked as well, so count lines on the original text.
QString blankClass(const QString &text, const QByteArray &marks, CharClass which)
{
    QString r = text;
    QChar *d = r.data();
    for (qsizetype k = 0; k < r.size(); ++k)
        if (marks[k] == which)
            d[k] = u' ';
    return r;
}

// Comments and string contents blanked, so that commas, parentheses and
// semicolons inside them do not count.
QString codeOnly(const QString &text)
{
    const QByteArray marks = classify(text, false);
    QString r = text;
    QChar *d = r.data();
    for (qsizetype k = 0; k < r.size(); ++k)
        if (marks[k] != Code)
            d[k] = u' ';
    return r;
}

// The working copy of the word routines: delimiters as blanks.
QString blankDelimiters(const QString &text, const QString &delimiters)
{
    QString r = text;
    for (QChar &c : r)
        if (delimiters.contains(c))
            c = u' ';
    return r;
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Where the value of a located argument starts: behind its "=>" when the call
// uses named notation, else at the argument's first character.
int valueStart(const QString &text, int start, int begin, int end)
{
    // The style is read from the first argument of the call, not from the one that was located.
    if (GetPLSQLParamCallType(text, start) != 2)
        return begin;
    const qsizetype arrow = BlendoutPLSQLComments(text, false).indexOf(QLatin1String("=>"), begin - 1);
    // The arrow must lie before the character that closes this argument, or one from a later
    // argument would be taken. For "f(a=>1)" begin is 3, end is 7 and the arrow is at offset 3, so
    // the value starts at position 6.
    if (arrow >= 0 && arrow + 2 <= end - 1)
        return int(arrow) + 3;
    return begin;
}

// Limits, in characters, the search for the opening paren and, separately, the length of one
// argument; beyond it LocatePLSQLParam reports none.
constexpr int kMaxScan = 50000;

} // namespace plsql_text

QString BlendoutPLSQLStrings(const QString &text, bool pascalForms)
{
    return plsql_text::blankClass(text, plsql_text::classify(text, pascalForms), plsql_text::InString);
}

QString BlendoutPLSQLComments(const QString &text, bool pascalForms)
{
    return plsql_text::blankClass(text, plsql_text::classify(text, pascalForms), plsql_text::InComment);
}

QString CommentOutPLSQLStatement(const QString &text, int start)
{
    if (start < 1)
        start = 1;
    // Also covers an empty text, since start is at least 1 by now.
    if (start > text.size())
        return text;
    // A ";" inside a literal or a comment does not end the statement.
    const qsizetype semicolon = plsql_text::codeOnly(text).indexOf(QLatin1Char(';'), start - 1);
    if (semicolon < 0)
        return text;
    QString statement = text.mid(start - 1, semicolon - (start - 1) + 1);
    statement.replace(QLatin1String("/*"), QLatin1String("**"));
    statement.replace(QLatin1String("*/"), QLatin1String("**"));
    return text.left(start - 1) + QLatin1String("/*") + statement + QLatin1String("*/") + text.mid(semicolon + 1);
}

int CountWords(const QString &text)
{
    static const QString delimiters = QStringLiteral("=;,.!<>()[]-'+*@#$%^\"&? \r\n");
    int words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool blank = c == u'\t' || delimiters.contains(c);
        // A word is counted at its first character, on the change from blank to non-blank, so runs
        // of delimiters add nothing.
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}

int FindPLSQLWord(const QString &text, const QString &word, int start)
{
    // An empty word would match at any position.
    if (word.isEmpty())
        return 0;
    const qsizetype n = text.size();
    qsizetype p = std::max(start, 1) - 1;
    while (p <= n && (p = text.indexOf(word, p, Qt::CaseInsensitive)) >= 0) {
        const qsizetype after = p + word.size();
        const bool startOk = p == 0 || PLSQLWordDelimiters.contains(text.at(p - 1));
        const bool endOk = after >= n || PLSQLWordDelimiters.contains(text.at(after));
        if (startOk && endOk)
            return int(p) + 1;
        // Moves on by one character after a hit that is part of a longer word. Looking for "id" in
        // "pid id", the hit inside "pid" fails on the "p" before it, and the answer is 5.
        ++p;
    }
    return 0;
}

int ReplacePLSQLWord(QString &text, const QString &word, const QString &replacement)
{
    int count = 0;
    int p = FindPLSQLWord(text, word, 1);
    while (p > 0) {
        text.replace(p - 1, word.size(), replacement);
        ++count;
        // Goes on behind the inserted text, so a replacement that contains the word cannot loop:
        // "a" replaced by "a.a" in "a,b" counts 1.
        p = FindPLSQLWord(text, word, p + int(replacement.size()));
    }
    return count;
}

QString ExtractFirstWord(const QString &text)
{
    // Position 0 starts at the first character without stepping over a word.
    int position = 0;
    return ExtractNextWord(text, PLSQLWordDelimiters, position);
}

QString ExtractNextWord(const QString &text, const QString &delimiters, int &position)
{
    // The added blank stops both word loops at the end of the text without a bounds test.
    const QString w = plsql_text::blankDelimiters(text, delimiters) + QLatin1Char(' ');
    const qsizetype len = text.size();
    qsizetype p = position; // 1-based
    if (p <= 0) {
        p = 1;
    } else {
        if (p > len) {
            position = 0;
            return {};
        }
        while (w.at(p - 1) != u' ') // move behind the word under the position
            ++p;
    }
    while (p <= len && w.at(p - 1) == u' ')
        ++p;
    if (p > len) {
        position = 0;
        return {};
    }
    const qsizetype s = p;
    while (w.at(p - 1) != u' ')
        ++p;
    // Position is left on the delimiter behind the word, or 0 when the word ends the text. On
    // "ab,cd" the calls give "ab" with 3, then "cd" with 0. Since 0 also means start from the
    // front, a loop must stop there.
    position = p > len ? 0 : int(p);
    return text.mid(s - 1, p - s);
}

QString ExtractPreviousWord(const QString &text, const QString &delimiters, int &position)
{
    const QString w = plsql_text::blankDelimiters(text, delimiters);
    // The scan begins before position, so that character is not part of the result. Passing the
    // start of one word gives the word before it.
    qsizetype i = std::min<qsizetype>(qsizetype(position) - 1, w.size());
    while (i >= 1 && w.at(i - 1) == u' ')
        --i;
    if (i < 1) {
        position = 0;
        return {};
    }
    const qsizetype e = i;
    while (i >= 1 && w.at(i - 1) != u' ')
        --i;
    const qsizetype s = i + 1;
    // 0 tells the caller that no text is left before this word.
    position = s == 1 ? 0 : int(s);
    return text.mid(s - 1, e - s + 1);
}

QString ExtractCurrentWord(const QString &text, const QString &delimiters, int &position)
{
    if (text.isEmpty()) {
        position = 0;
        return {};
    }
    const QString w = plsql_text::blankDelimiters(text, delimiters);
    const qsizetype len = w.size();
    // The clamp needs a length of at least 1, hence the early return for an empty text.
    const qsizetype p = std::clamp<qsizetype>(position, 1, len);
    qsizetype s = p;
    // On a delimiter s stays put and the scan below takes the word right behind it. For "ab,cd" at
    // 3 the result is "cd", while position stays 3.
    if (w.at(p - 1) != u' ')
        while (s > 1 && w.at(s - 2) != u' ')
            --s;
    qsizetype e = p + 1; // exclusive, 1-based
    while (e <= len && w.at(e - 1) != u' ')
        ++e;
    position = int(s);
    return w.mid(s - 1, e - s).trimmed();
}

QString LineAtPos(const QString &text, int position)
{
    const qsizetype n = text.size();
    if (n == 0)
        return {};
    const qsizetype p = std::clamp<qsizetype>(position, 1, n);
    // A position on a line break belongs to no line and gives an empty result.
    if (plsql_text::isLineBreak(text.at(p - 1)))
        return {};
    qsizetype s = p;
    while (s > 1 && !plsql_text::isLineBreak(text.at(s - 2)))
        --s;
    qsizetype e = p;
    while (e < n && !plsql_text::isLineBreak(text.at(e)))
        ++e;
    return text.mid(s - 1, e - s + 1);
}

int LineNumberAtPos(const QString &text, int count)
{
    const qsizetype n = std::clamp<qsizetype>(count, 0, text.size());
    // CRLF counts once and a lone CR not at all; the first line is number 0.
    return int(QStringView(text).left(n).count(QLatin1Char('\n')));
}

void LocatePLSQLParam(const QString &text, int start, int index, int &end, int &begin, const QString &name)
{
    // Both are cleared first, so each early return means no such argument. Mind the parameter
    // order: end comes before begin.
    end = 0;
    begin = 0;
    const qsizetype n = text.size();
    if (start < 1)
        start = 1;
    if (start > n || index < 0)
        return;
    // Everything before the call is blanked, and so are comments and string
    // contents, so that commas and parentheses inside them do not count.
    QString copy = text;
    // Done before classifying, so a quote or comment opened ahead of the call cannot change how
    // the call itself is read.
    for (qsizetype k = 0; k < start - 1; ++k)
        copy[k] = u' ';
    copy = plsql_text::codeOnly(copy);

    qsizetype open = -1;
    const qsizetype scanEnd = std::min<qsizetype>(n, start - 1 + plsql_text::kMaxScan);
    for (qsizetype k = start - 1; k < scanEnd; ++k) {
        const QChar c = copy.at(k);
        // The statement ended before any paren, so the call has no argument list.
        if (c == u';')
            return;
        if (c == u'(') {
            open = k;
            break;
        }
    }
    if (open < 0)
        return;

    int depth = 0;
    int argument = 0;
    bool named = false;
    qsizetype argStart = open + 1;
    for (qsizetype k = open + 1;; ++k) {
        // The loop has no condition of its own; this is where an unclosed list ends it.
        if (k >= n || k - argStart > plsql_text::kMaxScan)
            return;
        const QChar c = copy.at(k);
        if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            // Commas and parens of nested calls are passed over while depth is above 0.
            --depth;
        } else if (c == u'=' && k + 1 < n && copy.at(k + 1) == u'>' && depth == 0 && !name.isEmpty()) {
            named = true;
        } else if ((c == u',' || c == u')') && depth == 0) {
            bool chosen = false;
            if (named)
                chosen = ExtractFirstWord(copy.mid(argStart, k - argStart)).compare(name, Qt::CaseInsensitive) == 0;
            else
                chosen = argument == index;
            if (chosen) {
                // In "f(a, g(b, c))" argument 1 gives begin 5 and end 13, the blank after the
                // comma included; callers trim it. An empty list "f()" is found too, with begin
                // equal to end.
                begin = int(argStart) + 1;
                end = int(k) + 1;
                return;
            }
            if (++argument > index || c == u')')
                return;
            argStart = k + 1;
        }
    }
}

bool GetPLSQLParamText(const QString &text, int start, int index, QString &result, const QString &name)
{
    int end = 0, begin = 0;
    LocatePLSQLParam(text, start, index, end, begin, name);
    if (begin == 0) {
        result.clear();
        return false;
    }
    result = text.mid(begin - 1, end - begin).trimmed();
    return true;
}

int GetPLSQLParamCallType(const QString &text, int start)
{
    if (start < 1)
        start = 1;
    const qsizetype semicolon = plsql_text::codeOnly(text).indexOf(QLatin1Char(';'), start - 1);
    // Cut at the semicolon so that a later call is not read, with comments blanked so that their
    // words and arrows do not count.
    const QString statement =
        BlendoutPLSQLComments(text.mid(start - 1, semicolon < 0 ? -1 : semicolon - (start - 1) + 1), false);
    QString first;
    GetPLSQLParamText(statement, 1, 0, first, QString());
    // CountWords splits at dots; without this a qualified name such as pkg.item would count as two
    // words and pass for a declaration.
    first.replace(QLatin1Char('.'), QLatin1Char('a'));
    if (first.isEmpty())
        return 0;
    // A literal may hold blanks or "=>" as plain text, so neither test below applies to it.
    const bool literal = first.startsWith(QLatin1Char('\''));
    if (first.contains(QLatin1String("=>")) && !literal)
        return 2;
    if (!literal && CountWords(first) > 1)
        return 3;
    return 1;
}

bool GetPLSQLParamValue(const QString &text, int start, int index, QString &result, const QString &name)
{
    int end = 0, begin = 0;
    LocatePLSQLParam(text, start, index, end, begin, name);
    if (begin == 0) {
        result.clear();
        return false;
    }
    const int from = plsql_text::valueStart(text, start, begin, end);
    result = BlendoutPLSQLComments(text, false).mid(from - 1, end - from).trimmed();
    return true;
}

int GetPLSQLParamCount(const QString &text, int start)
{
    int count = 0;
    QString value;
    // The test for an empty value makes "f()" count 0, because argument 0 is found there but has
    // no text. An empty argument in the middle ends the count as well.
    while (GetPLSQLParamValue(text, start, count, value, QString()) && !value.isEmpty())
        ++count;
    return count;
}

bool SetPLSQLParamValue(const QString &text, int start, int index, QString &result, const QString &newValue,
                        const QString &name)
{
    int end = 0, begin = 0;
    LocatePLSQLParam(text, start, index, end, begin, name);
    result = text;
    if (begin == 0)
        return false;
    const int from = plsql_text::valueStart(text, start, begin, end);
    const QString value = text.mid(from - 1, end - from).trimmed();
    // Finds where the trimmed value begins, so the blanks around it survive: "f(a, b )" with "c"
    // for argument 1 becomes "f(a, c )". An empty value matches at once, which turns "f()" into
    // "f(c)".
    const qsizetype at = text.indexOf(value, from - 1);
    result.replace(at < 0 ? from - 1 : at, value.size(), newValue);
    return true;
}
