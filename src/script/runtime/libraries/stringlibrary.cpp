/*
 * Registers the text functions and constants that scripts can call, and holds the helpers behind
 * them. Init declares some functions by signature alone and gives the others a handler, which
 * reads its arguments by name, calls a helper here, the shared StringCollection or a PL/SQL
 * routine, and sets the result. Script positions count from 1 while QString counts from 0, and
 * copy makes that shift for the functions built on it. Handlers with a var parameter work on a
 * local copy and write it back with setVar. WildcardExpression turns a mask into the regular
 * expression that WildcardSearch runs.
 */
#include "script/runtime/libraries/stringlibrary.h"

#include "core/plsql/editortabsize.h"
#include "core/plsql/plsqltext.h"
#include "core/system/widemask.h"
#include "core/text/stringcollection.h"
#include "script/engine/hostlimits.h"
#include "script/engine/variantdate.h"
#include "script/runtime/libraries/libraryparams.h"
#include "script/runtime/libraries/regexpr.h"
#include "script/runtime/libraries/stringlistlibrary.h"

#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace scriptstrings {

const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");
// The default character for the padding functions and for Ltrim, Ctrim and Rtrim.
const QString Blank = QStringLiteral(" ");

// Narrows a script integer to int by clamping to the nearest limit. A plain cast would wrap:
// 5000000000 would become 705032704, a believable but wrong position, where clamping gives
// 2147483647.
int intArg(const script::HostCall &call, const QString &param)
{
    return int(std::clamp<qint64>(call.asInteger(param), INT_MIN, INT_MAX));
}

// A character argument: its first character, U+0000 when empty.
QChar charArg(const script::HostCall &call, const QString &param)
{
    const QString s = call.asString(param);
    return s.isEmpty() ? QChar(0) : s.at(0);
}

// Cuts count characters from the 1-based position index and never fails on a range outside the
// text. An index below 1 is raised to 1 without shortening count, so copy("abc", 0, 2) gives "ab";
// an index past the end or a count of 0 or less gives an empty text.
QString copy(const QString &s, qint64 index, qint64 count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    // Limiting count to what is left lets callers pass INT_MAX for "to the end". For "abcdef" with
    // index 3 and count 2 this is mid(2, min(2, 4)), which is "cd".
    return s.mid(index - 1, std::min<qint64>(count, s.size() - index + 1));
}

// Changes only the 26 ASCII letters, by the fixed distance of 32 between the cases ('a' is 97, 'A'
// is 65), so "é" or "ß" stays. The text comes in by value, so the caller's own text is not
// touched.
QString asciiCase(QString s, bool upper)
{
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        if (upper && u >= u'a' && u <= u'z')
            c = QChar(u - 32);
        else if (!upper && u >= u'A' && u <= u'Z')
            c = QChar(u + 32);
    }
    return s;
}

// Says which end of a text to strip. Both needs no test of its own in trimControls, since it
// passes the two "not the other side" tests.
enum class Side { Left, Both, Right };

// Strips every character up to and including U+0020, thus tabs, line breaks and U+0000 as well as
// blanks, but not the no-break space U+00A0.
QString trimControls(const QString &s, Side side)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    if (side != Side::Right)
        while (begin < end && s.at(begin).unicode() <= u' ')
            ++begin;
    // The bound end > begin matters for a text of blanks only: the first loop has then moved begin
    // up to end, this one stops at once and the result is empty.
    if (side != Side::Left)
        while (end > begin && s.at(end - 1).unicode() <= u' ')
            --end;
    return s.mid(begin, end - begin);
}

// Strips the character c, or any character out of c when it holds several, from the chosen ends.
// One character goes straight to the Trim routines; a longer c is first made into a character set
// for the PurgeWhile routines.
QString trimBy(const QString &s, const QString &c, Side side)
{
    const TStringCollection &sc = *StringCollection;
    if (c.size() == 1) {
        switch (side) {
        case Side::Left:
            return sc.TrimLeft(s, c.at(0));
        case Side::Both:
            return sc.Trim(s, c.at(0));
        case Side::Right:
            return sc.TrimRight(s, c.at(0));
        }
    }
    // With nothing to strip the text goes back unchanged, and no empty set is built.
    if (c.isEmpty())
        return s;
    const charArray set = sc.GetCharArray(c);
    switch (side) {
    case Side::Left:
        return sc.PurgeWhile(s, set);
    case Side::Both:
        return sc.PurgeWhileOuter(s, set);
    // Right leaves the switch for the final return, so the function ends in a return on every
    // path.
    case Side::Right:
        break;
    }
    return sc.PurgeWhileRev(s, set);
}

// Decides whether variantsEqual compares as numbers. Booleans and variant dates count as numbers
// here; a text does not, even when it holds digits.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return script::isVariantDate(v);
    }
}

double numberOf(const QVariant &v)
{
    if (isNumeric(v))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw script::HostError(QStringLiteral("Could not convert variant of type (String) into type (Double)"),
                                QStringLiteral("EVariantTypeCastError"));
    return d;
}

// Variant equality: two texts compare as texts, anything with a number as numbers.
bool variantsEqual(const QVariant &a, const QVariant &b)
{
    // Nulls are settled first: two nulls are equal, a null and a value are not. Further down, a
    // null compared with a number would reach numberOf as an empty text and raise an error.
    if (!a.isValid() || !b.isValid() || a.isNull() || b.isNull())
        return (!a.isValid() || a.isNull()) == (!b.isValid() || b.isNull());
    // The kind of the operands changes the answer: the texts "1" and "1.0" differ, but the number
    // 1 equals the text "1.0". Comparing a number with a text such as "abc" raises the error of
    // numberOf instead of giving false.
    if (!isNumeric(a) && !isNumeric(b))
        return a.toString() == b.toString();
    return numberOf(a) == numberOf(b);
}

// Every lone CR and lone LF becomes CR LF.
QString normalizeCRLF(const QString &s)
{
    QString r;
    // The extra eighth is only room for added characters, to save reallocations; the text still
    // grows when more are needed.
    r.reserve(s.size() + s.size() / 8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // The pair must be tested before the single characters, and its line feed skipped, or an
        // existing CR LF would become two breaks. The reverse order, LF then CR, is no pair and
        // does give two.
        if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n') {
            r += QStringLiteral("\r\n");
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            r += QStringLiteral("\r\n");
        } else {
            r += c;
        }
    }
    return r;
}

} // namespace scriptstrings

// Translates a mask character by character into a regular expression. The wildcards become their
// classes and the other characters stand for themselves, with the ones listed in escaped getting a
// backslash: the mask a*.sq? becomes a.*\.sq. with the dot of the mask matching only a dot.
QString WildcardExpression(const QString &mask)
{
    static const QString escaped = QStringLiteral("\\[]^.+{}()");
    QString r;
    for (const QChar c : mask) {
        switch (c.unicode()) {
        case u'*':
            r += QStringLiteral(".*");
            break;
        case u'?':
            r += QLatin1Char('.');
            break;
        case u'#':
            r += QStringLiteral("\\d");
            break;
        case u'@':
            r += QStringLiteral("\\D");
            break;
        case u'$':
            r += QStringLiteral("\\w");
            break;
        case u'~':
            r += QStringLiteral("\\W");
            break;
        default:
            if (escaped.contains(c))
                r += QLatin1Char('\\');
            r += c;
        }
    }
    return r;
}

// Finds the first match of mask in s and returns its 1-based position, or 0. The sign of start
// carries the case option: 5 searches from position 5 with case, -5 from the same position
// ignoring case.
int WildcardSearch(const QString &s, const QString &mask, int start)
{
    TRegExpr regex(WildcardExpression(mask));
    regex.SetModifierI(start < 0);
    regex.SetInputString(s);
    // Negated in 64 bits because the negative of INT_MIN does not fit an int, and intArg can
    // deliver that value when it clamps.
    const qint64 offset = start < 0 ? -qint64(start) : start;
    // An offset past the text ends the search here, which also keeps the cast to int below in
    // range. The position just behind the last character is still let through.
    if (offset > s.size() + 1)
        return 0;
    return regex.ExecPos(int(offset)) ? regex.MatchPos() : 0;
}

// Reads the quoted literal at the start of s, character by character, and makes doubled quotes
// single: 'it''s' gives it's. Reading stops at the closing quote, so in 'a'b the b is dropped. A
// text that does not begin with a quote comes back unchanged.
QString GetUnQuoted(const QString &s)
{
    if (!s.startsWith(QLatin1Char('\'')))
        return s;
    QString inner;
    qsizetype i = 1;
    bool closed = false;
    while (i < s.size()) {
        if (s.at(i) == u'\'') {
            // A quote followed by another is content, not the end. Both are stepped over together,
            // or the second one would be taken for the closing quote.
            if (i + 1 < s.size() && s.at(i + 1) == u'\'') {
                inner += QLatin1Char('\'');
                i += 2;
                continue;
            }
            closed = true;
            break;
        }
        inner += s.at(i++);
    }
    if (!closed)
        inner = s.mid(1, s.size() - 2);
    // An empty inner text gives back s itself, so two quotes alone come back as two quotes and not
    // as an empty text.
    return inner.isEmpty() ? s : inner;
}

namespace scriptstrings {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"C_CR", "A line break: carriage return and line feed."},
    {"UpCase", "The character (the first of S) with a to z in upper case; one character."},
    {"AnsiUpperCase", "The text with every letter in upper case, one character for one (\"ß\" stays); the length is kept."},
    {"AnsiLowerCase", "The text with every letter in lower case, one character for one; the length is kept."},
    {"StringReplace", "S with the first OldPattern replaced by NewPattern; every one with rfReplaceAll, ignoring case with rfIgnoreCase."},
    {"QuotedStr", "S in single quotes, its quotes doubled."},
    {"CompareStr", "Compares the texts with case: below 0 when S1 comes first, 0 when equal, above 0 when S2 comes first."},
    {"AnsiCompareStr", "Compares the texts with case (as CompareStr)."},
    {"AnsiCompareText", "Compares the texts ignoring case (as CompareText)."},
    {"AnsiSameText", "Whether the texts are equal ignoring case (as SameText)."},
    {"PosEx", "The position of SubStr in S from Offset on; 0 when it is absent."},
    {"LastDelimiter", "The position of the last character of S that is one of Delimiters; 0 when there is none."},
    {"LeftStr", "The first Count characters of S."},
    {"RightStr", "The last Count characters of S."},
    {"MidStr", "Count characters of S from position From on."},
    {"DupeString", "S repeated Count times."},
    {"ReverseString", "S backwards."},
    {"IncludeTrailingPathDelimiter", "S with a \"/\" at its end."},
    {"ExcludeTrailingPathDelimiter", "S without a path delimiter (\"/\" or \"\\\") at its end."},
    {"C_SPACES_IN_TAB", "The tab width of the editors: the number of blanks a tab stands for."},
    {"C_PLSQL_DELIMITERS", "The characters that end a PL/SQL word: blanks, operators, punctuation, quotes and line breaks."},
    {"C_PLSQL_CALL_UNKNOWN", "Get_PLSQL_ParamCallType result: the kind of call is unknown."},
    {"C_PLSQL_CALL_BYPOSITION", "Get_PLSQL_ParamCallType result: arguments given by position."},
    {"C_PLSQL_CALL_BYNAME", "Get_PLSQL_ParamCallType result: arguments given by name (=>)."},
    {"C_PLSQL_CALL_DECLARATION", "Get_PLSQL_ParamCallType result: a declaration, not a call."},
    {"UpperCase", "The text with the letters a to z in upper case; every other character stays (AnsiUpperCase maps them all)."},
    {"LowerCase", "The text with the letters A to Z in lower case; every other character stays (AnsiLowerCase maps them all)."},
    {"StringOfChar", "A text of count times the character c."},
    {"Trim", "The text without blanks and control characters at both ends."},
    {"TrimLeft", "The text without blanks and control characters at its start."},
    {"TrimRight", "The text without blanks and control characters at its end."},
    {"SubStr", "count characters of s from startpos; a negative startpos counts from the end."},
    {"Upper", "s with the letters a to z in upper case; every other character stays."},
    {"Lower", "s with the letters A to Z in lower case; every other character stays."},
    {"Instr", "The position of substring in s, searching from position n, or the last one when n is 0 or less; 0 when absent."},
    {"Lpad", "s padded at the left with the character c to count characters; a longer s loses characters at its start."},
    {"Rpad", "s padded at the right with the character c to count characters; a longer s is cut at count."},
    {"ACTrim", "s without blanks and control characters at both ends."},
    {"ALTrim", "s without blanks and control characters at its start."},
    {"ARTrim", "s without blanks and control characters at its end."},
    {"Ltrim", "s without the character c, or any of the characters of c, at its start."},
    {"Ctrim", "s without the character c, or any of the characters of c, at both ends."},
    {"Rtrim", "s without the character c, or any of the characters of c, at its end."},
    {"RemoveString", "s without the characters from frompos up to, not including, topos."},
    {"InsertString", "s with insertstring inserted at insertpos."},
    {"CountOfString", "How often searchstr occurs in s, without overlaps."},
    {"DeleteChar", "s without any occurrence of the character c."},
    {"Replace", "s with every occurrence of findstring replaced by replacestring; ignorecase matches in any case."},
    {"LeftString", "The first count characters of s."},
    {"RightString", "The last count characters of s."},
    {"Like", "Whether the whole of s matches searchmask, in which * stands for any run and ? for any one character."},
    {"IsInside", "Whether val equals one of the values vals."},
    {"PrintString", "Not implemented: raises an error."},
    {"Nvl", "s1, or s2 when s1 is empty."},
    {"InitCap", "s with the first letter of every word in upper case and the others in lower case."},
    {"CountWords", "The number of words in s."},
    {"LoadString", "The whole text of the file FileName."},
    {"SaveString", "Writes S to the file FileName, replacing it, in the encoding SaveMode (detected: an existing file's own encoding)."},
    {"SaveAppendString", "Appends s to the file filename, in the file's own encoding; a character that encoding cannot hold (Japanese text in a Windows-1252 file) raises an error naming the file and its code page, and nothing is written."},
    {"Find_PLSQL_Word", "The position of the next whole-word occurrence of searchstr in src at or after startpos, ignoring case; 0 when absent."},
    {"PLSQL_Replace", "Replaces every whole word srcprocname in src by destprocname and returns how many it replaced."},
    {"Replace_PLSQL_word", "Replaces every whole word srcprocname in src by destprocname, ignoring case, and returns how many it replaced."},
    {"GetFirstWord", "The first PL/SQL word of s."},
    {"GetNextWord", "The word after position in s, with ignorechars as further separators; moves position past it (0 at the end)."},
    {"GetCurrentWord", "The word at position in s, with ignorechars as further separators; moves position to its start."},
    {"GetPreviousWord", "The word before position in s, with ignorechars as further separators; moves position to its start (0 at the start)."},
    {"ExtractPreString", "The text of s from Index up to the next occurrence of Search; empty when it does not occur."},
    {"Get_LineAtPos", "The line of s that holds position, without its line break."},
    {"Get_LineNumberAtPos", "The number of the line of s that holds position, counted from 0."},
    {"PLSQL_to_HTML", "Not implemented: raises an error."},
    {"IndentBlock", "Every line of s indented by indentsize blanks."},
    {"UnIndentBlock", "Every line of s moved left by unindentsize blanks, or by the smallest indentation when it is 0."},
    {"NormalizeTabs", "s with its tabs replaced by blanks, tabsize per tab (0: the editors' tab width)."},
    {"GetQuoted", "s in single quotes, inner single quotes doubled."},
    {"GetUnQuoted", "The text inside the single quotes of s, doubled quotes made single; s itself when it is not quoted."},
    {"Denormalize_CFLF", "s with every line break made a single line feed."},
    {"Normalize_CFLF", "s with every lone carriage return or line feed made a carriage return and line feed."},
    {"Blendout_PLSQL_Comments", "The PL/SQL code with its comments replaced by blanks, keeping its length."},
    {"Blendout_PLSQL_Strings", "The PL/SQL code with the contents of its string literals replaced by blanks."},
    {"CommentOutPLSQL", "The PL/SQL code with the statement from pos through its semicolon wrapped in a block comment."},
    {"WildcardSearch", "The position of the first match of the mask searchstring (wildcards * ? # @ $ ~) in s from start; a negative start ignores case. 0 when none."},
    {"Get_PLSQL_ParamCallType", "How the call at procstartpos in src passes its arguments: a C_PLSQL_CALL constant."},
    {"Get_PLSQL_ParamCount", "The number of arguments of the call at procstartpos in src."},
    {"Get_PLSQL_Param", "The text of one argument of the call at procstartpos: the one at parampos (from 0) or the one named paramname."},
    {"Set_PLSQL_Param", "src with one argument of the call at procstartpos replaced by value: the one at parampos or the one named paramname."},
};

} // namespace scriptstrings

// Fills the script unit: first the functions declared without a handler, then the constants, then
// the functions with handlers, and last the descriptions. The handlers are only stored here and
// run later, after Init has returned, so they may not capture Init's local values by reference.
void TScriptFunctions_StringFunctions::Init()
{
    using namespace scriptstrings;
    using script::HostCall;
    using script::HostFunction;
    SetScriptUnitName(QStringLiteral("String Handling"));
    // Capturing this reference with [&sc] binds a handler to the collection object itself and not
    // to a local of Init. That object must therefore live as long as the handlers can be called.
    const TStringCollection &sc = *StringCollection;

    // ExposeInternalFunction gets a name, a result type and parameters but no handler, so these
    // entries carry the signature alone.
    for (const char *name : {"UpperCase", "LowerCase"})
        ExposeParam(ExposeInternalFunction(QString::fromLatin1(name), String), QStringLiteral("s"), String);
    HostFunction &stringOfChar = ExposeInternalFunction(QStringLiteral("StringOfChar"), String);
    ExposeParam(stringOfChar, QStringLiteral("c"), String);
    ExposeParam(stringOfChar, QStringLiteral("count"), Integer);
    for (const char *name : {"Trim", "TrimLeft", "TrimRight"})
        ExposeParam(ExposeInternalFunction(QString::fromLatin1(name), String), QStringLiteral("s"), String);

    // the engine's standard text routines, listed for the built-ins tree
    const ParamSpec text{QStringLiteral("S"), String};
    // Shared by the routines below that take a count, so the name and type of the parameter are
    // written once.
    const ParamSpec count{QStringLiteral("Count"), Integer};
    for (const char *name : {"UpCase", "AnsiUpperCase", "AnsiLowerCase", "QuotedStr", "ReverseString",
                             "IncludeTrailingPathDelimiter", "ExcludeTrailingPathDelimiter"})
        WithParams(ExposeInternalFunction(QString::fromLatin1(name), String), {text});
    for (const char *name : {"LeftStr", "RightStr", "DupeString"})
        WithParams(ExposeInternalFunction(QString::fromLatin1(name), String), {text, count});
    WithParams(ExposeInternalFunction(QStringLiteral("MidStr"), String), {text, {QStringLiteral("From"), Integer}, count});
    WithParams(ExposeInternalFunction(QStringLiteral("StringReplace"), String),
               {text, {QStringLiteral("OldPattern"), String}, {QStringLiteral("NewPattern"), String},
                {QStringLiteral("Flags"), QStringLiteral("any")}});
    // The list order is the order of the script's arguments. Here the text searched comes second,
    // after SubStr, unlike in the routines above.
    WithParams(ExposeInternalFunction(QStringLiteral("PosEx"), Integer),
               {{QStringLiteral("SubStr"), String}, text, {QStringLiteral("Offset"), Integer}});
    WithParams(ExposeInternalFunction(QStringLiteral("LastDelimiter"), Integer), {{QStringLiteral("Delimiters"), String}, text});
    for (const char *name : {"CompareStr", "AnsiCompareStr", "AnsiCompareText"})
        WithParams(ExposeInternalFunction(QString::fromLatin1(name), Integer),
                   {{QStringLiteral("S1"), String}, {QStringLiteral("S2"), String}});
    WithParams(ExposeInternalFunction(QStringLiteral("AnsiSameText"), QStringLiteral("boolean")),
               {{QStringLiteral("S1"), String}, {QStringLiteral("S2"), String}});

    ExposeConstantString(QStringLiteral("C_CR"), QStringLiteral("\r\n"));
    // The tab width is read once, at registration, so the constant keeps that value, while
    // NormalizeTabs reads the current width at each call.
    ExposeConstant(QStringLiteral("C_SPACES_IN_TAB"), EditorTabSize.load());
    ExposeConstantString(QStringLiteral("C_PLSQL_DELIMITERS"), QStringLiteral(" +|*/-.%!<>:=;,[]''()\n\r\t"));
    // Get_PLSQL_ParamCallType hands the result of GetPLSQLParamCallType to the script as it is, so
    // these four numbers must agree with what that routine returns.
    ExposeConstant(QStringLiteral("C_PLSQL_CALL_UNKNOWN"), 0);
    ExposeConstant(QStringLiteral("C_PLSQL_CALL_BYPOSITION"), 1);
    ExposeConstant(QStringLiteral("C_PLSQL_CALL_BYNAME"), 2);
    ExposeConstant(QStringLiteral("C_PLSQL_CALL_DECLARATION"), 3);

    // Registers a function whose parameters all come after it, in order.
    const auto function = [this](const QString &name, const QString &resultType, script::HostHandler handler,
                                 std::initializer_list<ParamSpec> params) -> HostFunction & {
        // An empty result type makes a procedure. The entry is returned so that a caller can
        // append more parameters: those in the list have no default, and a parameter with a
        // default is added around this call, which puts it last.
        return WithParams(resultType.isEmpty() ? ExposeProcedure(name, std::move(handler))
                                               : ExposeFunction(name, resultType, std::move(handler)), params);
    };
    const std::pair<QString, QString> s{QStringLiteral("s"), String};

    ExposeParam(function(QStringLiteral("SubStr"), String, [](HostCall &call) {
        const QString text = call.asString(QStringLiteral("s"));
        qint64 start = call.asInteger(QStringLiteral("startpos"));
        if (start == 0)
            start = 1;
        else if (start < 0)
            start = text.size() + start;
        // When the script leaves out count, the large default registered below takes its place and
        // copy cuts it down to the characters that are left.
        call.setResult(copy(text, start, call.asInteger(QStringLiteral("count"))));
    }, {s, {QStringLiteral("startpos"), Integer}}), QStringLiteral("count"), Integer, qint64(999999999));
    function(QStringLiteral("Upper"), String, [](HostCall &call) {
        call.setResult(asciiCase(call.asString(QStringLiteral("s")), true));
    }, {s});
    function(QStringLiteral("Lower"), String, [](HostCall &call) {
        call.setResult(asciiCase(call.asString(QStringLiteral("s")), false));
    }, {s});
    ExposeParam(function(QStringLiteral("Instr"), Integer, [&sc](HostCall &call) {
        const QString text = call.asString(QStringLiteral("s"));
        const QString sub = call.asString(QStringLiteral("substring"));
        const int n = intArg(call, QStringLiteral("n"));
        // An empty substring is answered with 0 before either search runs. Otherwise a positive n
        // searches forward from n, and 0 or less looks for the last occurrence.
        if (sub.isEmpty())
            call.setResult(0);
        else
            call.setResult(n > 0 ? sc.PosW(sub, text, n) : sc.PosRev(sub, text));
    }, {s, {QStringLiteral("substring"), String}}), QStringLiteral("n"), Integer, qint64(1));
    // The common body of Lpad and Rpad. It is captured by value in both handlers, because this
    // local is gone by the time they run.
    const auto pad = [](HostCall &call, bool left) {
        const QString text = call.asString(QStringLiteral("s"));
        // The unclamped count is checked, and before any padding is built, so a huge value is
        // refused here and does not first allocate a text of that size.
        script::RequireTextLength(left ? QStringLiteral("Lpad") : QStringLiteral("Rpad"),
                                  call.asInteger(QStringLiteral("count")));
        const int count = intArg(call, QStringLiteral("count"));
        // This test is needed for negative counts: QString's left and right return the whole text
        // for those, not an empty one.
        if (count <= 0)
            return QString();
        // Only the first character of c is used; an empty c pads with U+0000.
        const QString padding(count, charArg(call, QStringLiteral("c")));
        // A full count of padding is added and the result cut to length, which covers short and
        // long texts alike. Lpad of "42" to 5 with "0" cuts "0000042" to "00042"; Lpad of "abcdef"
        // to 4 keeps "cdef", Rpad keeps "abcd".
        return left ? (padding + text).right(count) : (text + padding).left(count);
    };
    ExposeParam(function(QStringLiteral("Lpad"), String, [pad](HostCall &call) { call.setResult(pad(call, true)); },
                         {s, {QStringLiteral("count"), Integer}}), QStringLiteral("c"), String, Blank);
    ExposeParam(function(QStringLiteral("Rpad"), String, [pad](HostCall &call) { call.setResult(pad(call, false)); },
                         {s, {QStringLiteral("count"), Integer}}), QStringLiteral("c"), String, Blank);
    // The three A..Trim functions strip a fixed range of characters through trimControls, while
    // Ltrim, Ctrim and Rtrim below strip the characters the script names.
    function(QStringLiteral("ACTrim"), String, [](HostCall &call) {
        call.setResult(trimControls(call.asString(QStringLiteral("s")), Side::Both));
    }, {s});
    function(QStringLiteral("ALTrim"), String, [](HostCall &call) {
        call.setResult(trimControls(call.asString(QStringLiteral("s")), Side::Left));
    }, {s});
    function(QStringLiteral("ARTrim"), String, [](HostCall &call) {
        call.setResult(trimControls(call.asString(QStringLiteral("s")), Side::Right));
    }, {s});
    const std::pair<QString, Side> trims[] = {{QStringLiteral("Ltrim"), Side::Left},
                                              {QStringLiteral("Ctrim"), Side::Both},
                                              {QStringLiteral("Rtrim"), Side::Right}};
    for (const auto &entry : trims) {
        // Copied out of the array so that the handler can hold it by value; trims itself ends with
        // Init.
        const Side side = entry.second;
        ExposeParam(function(entry.first, String, [side](HostCall &call) {
            call.setResult(trimBy(call.asString(QStringLiteral("s")), call.asString(QStringLiteral("c")), side));
        }, {s}), QStringLiteral("c"), String, Blank);
    }
    function(QStringLiteral("RemoveString"), String, [](HostCall &call) {
        const QString text = call.asString(QStringLiteral("s"));
        // Joins what lies before frompos to what starts at topos, so the character at topos stays:
        // "abcdef" with 2 and 4 gives "a" + "def". The script must not pass a topos below frompos,
        // or the characters between them appear twice.
        call.setResult(copy(text, 1, call.asInteger(QStringLiteral("frompos")) - 1)
                       + copy(text, call.asInteger(QStringLiteral("topos")), INT_MAX));
    }, {s, {QStringLiteral("frompos"), Integer}, {QStringLiteral("topos"), Integer}});
    function(QStringLiteral("InsertString"), String, [](HostCall &call) {
        const QString text = call.asString(QStringLiteral("s"));
        const qint64 at = call.asInteger(QStringLiteral("insertpos"));
        // The limits of copy cover every position: "X" at 3 in "abcd" gives "abXcd", a position of
        // 1 or less puts it in front, and one past the end appends it.
        call.setResult(copy(text, 1, at - 1) + call.asString(QStringLiteral("insertstring")) + copy(text, at, INT_MAX));
    }, {s, {QStringLiteral("insertstring"), String}, {QStringLiteral("insertpos"), Integer}});
    function(QStringLiteral("CountOfString"), Integer, [&sc](HostCall &call) {
        call.setResult(sc.CountStrings(call.asString(QStringLiteral("s")), call.asString(QStringLiteral("searchstr"))));
    }, {s, {QStringLiteral("searchstr"), String}});
    function(QStringLiteral("DeleteChar"), String, [&sc](HostCall &call) {
        // Only the first character of c is deleted from the text, even when the script passes a
        // longer one.
        call.setResult(sc.DelChar(call.asString(QStringLiteral("s")), charArg(call, QStringLiteral("c"))));
    }, {s, {QStringLiteral("c"), String}});
    // ignorecase means what it says: the default matches case.
    ExposeParam(function(QStringLiteral("Replace"), String, [&sc](HostCall &call) {
        // The last argument is inverted: the script says whether to ignore case, while the routine
        // is told whether to respect it. The text to work on comes third here, though it is the
        // script's first argument.
        call.setResult(sc.Replace(call.asString(QStringLiteral("findstring")), call.asString(QStringLiteral("replacestring")),
                                  call.asString(QStringLiteral("s")), !call.asBoolean(QStringLiteral("ignorecase"))));
    }, {s, {QStringLiteral("findstring"), String}, {QStringLiteral("replacestring"), String}}),
                QStringLiteral("ignorecase"), Boolean, false);
    function(QStringLiteral("LeftString"), String, [](HostCall &call) {
        call.setResult(copy(call.asString(QStringLiteral("s")), 1, call.asInteger(QStringLiteral("count"))));
    }, {s, {QStringLiteral("count"), Integer}});
    function(QStringLiteral("RightString"), String, [](HostCall &call) {
        const QString text = call.asString(QStringLiteral("s"));
        const qint64 count = call.asInteger(QStringLiteral("count"));
        // A negative count needs its own answer, since QString::right would return the whole text
        // for it. The limit to the text's size is taken in 64 bits, before the narrowing cast.
        call.setResult(count <= 0 ? QString() : text.right(qsizetype(std::min<qint64>(count, text.size()))));
    }, {s, {QStringLiteral("count"), Integer}});
    function(QStringLiteral("Like"), Boolean, [](HostCall &call) {
        call.setResult(MatchesWideMask(call.asString(QStringLiteral("s")), call.asString(QStringLiteral("searchmask")), true));
    }, {s, {QStringLiteral("searchmask"), String}});
    function(QStringLiteral("IsInside"), Boolean, [](HostCall &call) {
        const QVariant value = call.asVariant(QStringLiteral("val"));
        bool inside = false;
        // The search stops at the first equal value, so later elements are not even compared. With
        // the values 1 and "x", looking for 1 gives true, while looking for 2 goes on to "x" and
        // raises the conversion error of numberOf.
        for (const QVariant &item : call.asArrayOfConst(QStringLiteral("vals"))) {
            if (variantsEqual(value, item)) {
                inside = true;
                break;
            }
        }
        call.setResult(inside);
    }, {{QStringLiteral("val"), QStringLiteral("variant")}, {QStringLiteral("vals"), QStringLiteral("array of const")}});
    // The empty result type makes this a procedure, and the handler raises its error without
    // reading the argument.
    function(QStringLiteral("PrintString"), QString(), [](HostCall &) {
        throw script::HostError(QStringLiteral("Not yet implemented in Quelvar V3.0"));
    }, {s});
    function(QStringLiteral("Nvl"), String, [&sc](HostCall &call) {
        call.setResult(sc.nvl(call.asString(QStringLiteral("s1")), call.asString(QStringLiteral("s2"))));
    }, {{QStringLiteral("s1"), String}, {QStringLiteral("s2"), String}});
    function(QStringLiteral("InitCap"), String, [&sc](HostCall &call) {
        call.setResult(sc.Capitalize(call.asString(QStringLiteral("s"))));
    }, {s});
    function(QStringLiteral("CountWords"), Integer, [](HostCall &call) {
        call.setResult(CountWords(call.asString(QStringLiteral("s"))));
    }, {s});
    function(QStringLiteral("LoadString"), String, [&sc](HostCall &call) {
        const QString file = call.asString(QStringLiteral("FileName"));
        // Each byte of the file may be a character: its size is checked before it is read.
        script::RequireTextLength(QStringLiteral("LoadString"), QFileInfo(file).size());
        // A missing file has size 0 for QFileInfo and so passes the check above; how it is
        // answered is up to LoadStr.
        call.setResult(sc.LoadStr(file));
    }, {{QStringLiteral("FileName"), String}});
    ExposeParam(function(QStringLiteral("SaveString"), QString(), [&sc](HostCall &call) {
        sc.SaveStr(call.asString(QStringLiteral("S")), call.asString(QStringLiteral("FileName")),
                   SaveEncodingModeArgument(call, QStringLiteral("SaveMode")));
    }, {{QStringLiteral("S"), String}, {QStringLiteral("FileName"), String}}),
                QStringLiteral("SaveMode"), QStringLiteral("TSaveEncodingMode"), qint64(emAutodetect));
    function(QStringLiteral("SaveAppendString"), QString(), [&sc](HostCall &call) {
        sc.SaveAppendStr(call.asString(QStringLiteral("s")), call.asString(QStringLiteral("filename")));
    }, {s, {QStringLiteral("filename"), String}});
    function(QStringLiteral("Find_PLSQL_Word"), Integer, [](HostCall &call) {
        call.setResult(FindPLSQLWord(call.asString(QStringLiteral("src")), call.asString(QStringLiteral("searchstr")),
                                     intArg(call, QStringLiteral("startpos"))));
    }, {{QStringLiteral("src"), String}, {QStringLiteral("searchstr"), String}, {QStringLiteral("startpos"), Integer}});
    // One handler for both replace functions. ReplacePLSQLWord changes the local src and returns
    // the count; setVar then puts the changed text into the script's variable, without which the
    // script would get the count but keep its old text.
    const script::HostHandler replaceWord = [](HostCall &call) {
        QString src = call.asString(QStringLiteral("src"));
        const int count = ReplacePLSQLWord(src, call.asString(QStringLiteral("srcprocname")),
                                           call.asString(QStringLiteral("destprocname")));
        call.setResult(count);
        call.setVar(QStringLiteral("src"), src);
    };
    for (const QString &name : {QStringLiteral("PLSQL_Replace"), QStringLiteral("Replace_PLSQL_word")}) {
        HostFunction &f = ExposeFunction(name, Integer, replaceWord);
        // These parameters are added by hand because src must be a var parameter, which the
        // function helper has no way to ask for in its list.
        f.param(QStringLiteral("src"), String, script::ParamMode::Var);
        ExposeParam(f, QStringLiteral("srcprocname"), String);
        ExposeParam(f, QStringLiteral("destprocname"), String);
        // Both names do the same work; only this one is marked as deprecated and points the script
        // writer to the other.
        if (name == QLatin1String("PLSQL_Replace"))
            f.setDeprecated(QStringLiteral("use Replace_PLSQL_Word()"));
    }
    function(QStringLiteral("GetFirstWord"), String, [](HostCall &call) {
        call.setResult(ExtractFirstWord(call.asString(QStringLiteral("s"))));
    }, {s});
    using WordWalk = QString (*)(const QString &, const QString &, int &);
    // The three routines share one signature, so one handler serves them all, with the routine to
    // call picked from this table.
    const std::pair<QString, WordWalk> walks[] = {{QStringLiteral("GetNextWord"), &ExtractNextWord},
                                                  {QStringLiteral("GetCurrentWord"), &ExtractCurrentWord},
                                                  {QStringLiteral("GetPreviousWord"), &ExtractPreviousWord}};
    for (const auto &entry : walks) {
        // The pointer is copied so that the handler does not refer to the table, which ends with
        // Init.
        const WordWalk walk = entry.second;
        HostFunction &f = function(entry.first, String, [walk](HostCall &call) {
            int position = intArg(call, QStringLiteral("position"));
            // The routine moves the local position while it looks for the word, so it has to run
            // before setVar hands the position back. A script can thus call in a loop with the
            // same variable to walk through the text.
            call.setResult(walk(call.asString(QStringLiteral("s")), call.asString(QStringLiteral("ignorechars")), position));
            call.setVar(QStringLiteral("position"), position);
        }, {s, {QStringLiteral("ignorechars"), String}});
        // Added after the list, so position is the last argument in the script's call, behind s
        // and ignorechars.
        f.param(QStringLiteral("position"), Integer, script::ParamMode::Var);
    }
    function(QStringLiteral("ExtractPreString"), String, [&sc](HostCall &call) {
        const QString text = call.asString(QStringLiteral("s"));
        const int index = intArg(call, QStringLiteral("Index"));
        const int found = sc.PosW(call.asString(QStringLiteral("Search")), text, index);
        // The count ends just before the match: in "a,b;c" with Index 3 and Search ";", the match
        // is at 4 and one character, "b", is taken. The max follows copy, which raises an index
        // below 1 to 1; with Index 0 and a match at 4, a count of 4 would include the ";" itself.
        // A match right at Index gives an empty text.
        call.setResult(found > 0 ? copy(text, index, found - std::max(index, 1)) : QString());
    }, {s, {QStringLiteral("Search"), String}, {QStringLiteral("Index"), Integer}});
    function(QStringLiteral("Get_LineAtPos"), String, [](HostCall &call) {
        call.setResult(LineAtPos(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("position"))));
    }, {s, {QStringLiteral("position"), Integer}});
    function(QStringLiteral("Get_LineNumberAtPos"), Integer, [](HostCall &call) {
        call.setResult(LineNumberAtPos(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("position"))));
    }, {s, {QStringLiteral("position"), Integer}});
    function(QStringLiteral("PLSQL_to_HTML"), String, [](HostCall &) {
        throw script::HostError(QStringLiteral("**not yet implemented in V3.0!**"));
    }, {s});
    ExposeParam(function(QStringLiteral("IndentBlock"), String, [&sc](HostCall &call) {
        call.setResult(sc.IndentBlock(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("indentsize"))));
    }, {s}), QStringLiteral("indentsize"), Integer, qint64(2));
    ExposeParam(function(QStringLiteral("UnIndentBlock"), String, [&sc](HostCall &call) {
        call.setResult(sc.UnIndentBlock(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("unindentsize"))));
    }, {s}), QStringLiteral("unindentsize"), Integer, qint64(0));
    ExposeParam(function(QStringLiteral("NormalizeTabs"), String, [&sc](HostCall &call) {
        int size = intArg(call, QStringLiteral("tabsize"));
        // 0 is also the default, so a call without tabsize follows the editors' width as it stands
        // at that moment.
        if (size == 0)
            size = EditorTabSize.load();
        call.setResult(sc.NormalizeTabs(call.asString(QStringLiteral("s")), size));
    }, {s}), QStringLiteral("tabsize"), Integer, qint64(0));
    function(QStringLiteral("GetQuoted"), String, [](HostCall &call) {
        QString text = call.asString(QStringLiteral("s"));
        // The inner quotes are doubled before the outer ones are added, so the outer pair stays
        // single: it's becomes 'it''s'. The replacement changes only the local copy of the
        // argument.
        call.setResult(QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
    }, {s});
    function(QStringLiteral("GetUnQuoted"), String, [](HostCall &call) {
        call.setResult(GetUnQuoted(call.asString(QStringLiteral("s"))));
    }, {s});
    function(QStringLiteral("Denormalize_CFLF"), String, [&sc](HostCall &call) {
        // The replacement touches CR LF pairs only, so it relies on AdjustLineBreaks having run
        // first: a lone CR still in the text at this point would stay.
        call.setResult(sc.AdjustLineBreaks(call.asString(QStringLiteral("s"))).replace(QStringLiteral("\r\n"),
                                                                                        QStringLiteral("\n")));
    }, {s});
    function(QStringLiteral("Normalize_CFLF"), String, [](HostCall &call) {
        call.setResult(normalizeCRLF(call.asString(QStringLiteral("s"))));
    }, {s});
    function(QStringLiteral("Blendout_PLSQL_Comments"), String, [](HostCall &call) {
        call.setResult(BlendoutPLSQLComments(call.asString(QStringLiteral("s")), false));
    }, {s});
    function(QStringLiteral("Blendout_PLSQL_Strings"), String, [](HostCall &call) {
        call.setResult(BlendoutPLSQLStrings(call.asString(QStringLiteral("s")), false));
    }, {s});
    function(QStringLiteral("CommentOutPLSQL"), String, [](HostCall &call) {
        call.setResult(CommentOutPLSQLStatement(call.asString(QStringLiteral("src")), intArg(call, QStringLiteral("pos"))));
    }, {{QStringLiteral("src"), String}, {QStringLiteral("pos"), Integer}});
    function(QStringLiteral("WildcardSearch"), Integer, [](HostCall &call) {
        // The start value goes on with its sign, since WildcardSearch reads the case option from
        // it.
        call.setResult(WildcardSearch(call.asString(QStringLiteral("s")), call.asString(QStringLiteral("searchstring")),
                                      intArg(call, QStringLiteral("start"))));
    }, {s, {QStringLiteral("searchstring"), String}, {QStringLiteral("start"), Integer}});
    // These two parameters open all four call-inspecting functions below, in this order.
    const std::pair<QString, QString> src{QStringLiteral("src"), String};
    const std::pair<QString, QString> procStart{QStringLiteral("procstartpos"), Integer};
    function(QStringLiteral("Get_PLSQL_ParamCallType"), Integer, [](HostCall &call) {
        call.setResult(GetPLSQLParamCallType(call.asString(QStringLiteral("src")), intArg(call, QStringLiteral("procstartpos"))));
    }, {src, procStart});
    function(QStringLiteral("Get_PLSQL_ParamCount"), Integer, [](HostCall &call) {
        call.setResult(GetPLSQLParamCount(call.asString(QStringLiteral("src")), intArg(call, QStringLiteral("procstartpos"))));
    }, {src, procStart});
    function(QStringLiteral("Get_PLSQL_Param"), String, [](HostCall &call) {
        // Starts empty, so the script gets an empty text if the routine leaves value unset.
        QString value;
        GetPLSQLParamValue(call.asString(QStringLiteral("src")), intArg(call, QStringLiteral("procstartpos")),
                           intArg(call, QStringLiteral("parampos")), value, call.asString(QStringLiteral("paramname")));
        call.setResult(value);
    }, {src, procStart, {QStringLiteral("parampos"), Integer}, {QStringLiteral("paramname"), String}});
    function(QStringLiteral("Set_PLSQL_Param"), String, [](HostCall &call) {
        QString result;
        // The script passes paramname before value, while this routine takes value before
        // paramname. Fetching the arguments by name keeps the two orders apart; a change to either
        // must keep each name with its own place.
        SetPLSQLParamValue(call.asString(QStringLiteral("src")), intArg(call, QStringLiteral("procstartpos")),
                           intArg(call, QStringLiteral("parampos")), result, call.asString(QStringLiteral("value")),
                           call.asString(QStringLiteral("paramname")));
        call.setResult(result);
    }, {src, procStart, {QStringLiteral("parampos"), Integer}, {QStringLiteral("paramname"), String},
        {QStringLiteral("value"), String}});
    // The descriptions are matched by element name, so a function added or renamed above needs its
    // entry in the table changed as well.
    Describe(scriptstrings::Descriptions);
}
