/*
 * Cuts the text of a pattern into tokens and appends them to the caller's list. Tokenize() sets up
 * the members and calls scanToken() until it returns false; each call skips blanks, recognises one
 * token by its first character and moves m_pos past it. Words go through classifyWord(), which
 * tells keywords, functions and element names apart. All paths end in addToken(), which takes the
 * token's name from m_text, so m_text has to be set first.
 */
#include "core/xml/xpathtokenizer.h"

#include <QDateTime>

namespace xpathtokens {

// Only ASCII letters count, unlike with QChar::isLetter(), so an accented letter cannot start a
// word and ends the scan there.
bool isLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The colon keeps an axis such as child::item in one word. The minus sign is left out, so a-b
// scans as a subtraction.
bool isIdentifierChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('@')
           || c == QLatin1Char('_');
}

struct FunctionWord
{
    const char *word;
    TTokenOperator op;
};

// Compared with the lower-cased word, so entries must be written in lower case. These words are
// taken: an element called "left" or "day" scans as the function. "fix" and "trunc" share one
// operator and therefore both take two arguments.
const FunctionWord kFunctionWords[] = {
    {"sin", TTokenOperator::toSin},
    {"cos", TTokenOperator::toCos},
    {"sqr", TTokenOperator::toSqr},
    {"sqrt", TTokenOperator::toSqrt},
    {"ceil", TTokenOperator::toCeil},
    {"floor", TTokenOperator::toFloor},
    {"fix", TTokenOperator::toFix},
    {"trunc", TTokenOperator::toFix},
    {"asnumber", TTokenOperator::toAsNumber},
    {"parsefloat", TTokenOperator::toParseFloat},
    {"asdate", TTokenOperator::toAsDate},
    {"isnumeric", TTokenOperator::toIsNumeric},
    {"isdate", TTokenOperator::toIsDate},
    {"year", TTokenOperator::toYear},
    {"month", TTokenOperator::toMonth},
    {"day", TTokenOperator::toDay},
    {"weeknumber", TTokenOperator::toWeekNumber},
    {"easter", TTokenOperator::toEaster},
    {"dateadd", TTokenOperator::toDateAdd},
    {"lower", TTokenOperator::toLOWER},
    {"upper", TTokenOperator::toUPPER},
    {"trim", TTokenOperator::toTRIM},
    {"length", TTokenOperator::toLen},
    {"left", TTokenOperator::toLeft},
    {"right", TTokenOperator::toRight},
    {"mid", TTokenOperator::toMid},
    {"substr_after", TTokenOperator::tosubstr_after},
    {"substr_before", TTokenOperator::tosubstr_before},
    {"replace", TTokenOperator::toReplace},
    {"format", TTokenOperator::toFormat},
    {"soundex", TTokenOperator::toSoundex},
    {"hasattribute", TTokenOperator::toHasAttribute},
    {"haschild", TTokenOperator::toHasChild},
    {"not", TTokenOperator::toNot},
    {"like", TTokenOperator::toLike},
    {"in", TTokenOperator::toIn},
    {"assign", TTokenOperator::toAssign},
    {"get", TTokenOperator::toGet},
};

// Above the 6 of "*", the highest level in the sign table, so a function binds tighter than any
// sign.
const int kFunctionLevel = 7;

} // namespace xpathtokens

// The result is true even if scanning stopped before the end of the text, so it does not reveal a
// cut pattern. The list is not cleared first. Its address stays in m_list for TokenCount(), so the
// list must still exist when that is called.
bool TXPathTokenizer::Tokenize(const QString &source, TTokenList &list)
{
    m_source = source;
    m_pos = 0;
    m_list = &list;
    while (scanToken()) {
    }
    return true;
}

// Operands read from literals bring their value along; for other tokens it stays null and the name
// or operator carries the meaning.
void TXPathTokenizer::addToken(TTokenKind kind, TTokenOperator op, int level, XPathValue value)
{
    auto token = std::make_unique<TToken>();
    token->name = m_text;
    token->tokenkind = kind;
    token->operatorKind = op;
    token->level = level;
    token->value = std::move(value);
    m_list->push_back(std::move(token));
}

// Scans one token; false at the end of the text or at a character that
// cannot start a token.
bool TXPathTokenizer::scanToken()
{
    using namespace xpathtokens;
    // Only the space character is skipped. A tab or line break cannot start a token and so ends
    // the scan.
    while (m_pos < m_source.size() && m_source[m_pos] == QLatin1Char(' '))
        ++m_pos;
    if (m_pos >= m_source.size())
        return false;

    const QChar c = m_source[m_pos];
    const qsizetype start = m_pos;

    // A literal runs to the next single quote; there is no escape for a quote inside it. The
    // quotes are not part of the name or value, and '' gives an empty text. A missing closing
    // quote ends the scan.
    if (c == QLatin1Char('\'')) {
        const qsizetype close = m_source.indexOf(QLatin1Char('\''), m_pos + 1);
        if (close < 0)
            return false;
        m_text = m_source.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        addToken(TTokenKind::tkOperand, TTokenOperator::toString, 0, XPathValue::fromText(m_text));
        return true;
    }
    if (c == QLatin1Char('@')) {
        ++m_pos;
        while (m_pos < m_source.size() && isIdentifierChar(m_source[m_pos]))
            ++m_pos;
        // An "@" without a name after it gives no token and ends the scan.
        if (m_pos == start + 1)
            return false;
        m_text = m_source.mid(start + 1, m_pos - start - 1);
        addToken(TTokenKind::tkOperand, TTokenOperator::toAttribute, 0, XPathValue::fromText(m_text));
        return true;
    }
    if (c == QLatin1Char(',') || c == QLatin1Char('#')) {
        ++m_pos;
        m_text = c;
        if (c == QLatin1Char(','))
            addToken(TTokenKind::tkComma, TTokenOperator::toComma);
        else
            addToken(TTokenKind::tkHash, TTokenOperator::toHash);
        return true;
    }
    // A word must begin with a letter; digits, points, colons, "@" and underscores are accepted
    // only after it.
    if (isLetter(c)) {
        while (m_pos < m_source.size() && isIdentifierChar(m_source[m_pos]))
            ++m_pos;
        m_text = m_source.mid(start, m_pos - start);
        classifyWord();
        return true;
    }
    // A sign is not part of a number, so -5 becomes a subtraction token and 5. Nor is an exponent:
    // 1e5 scans as the number 1 and the word e5.
    if (isDigit(c)) {
        while (m_pos < m_source.size() && (isDigit(m_source[m_pos]) || m_source[m_pos] == QLatin1Char('.')))
            ++m_pos;
        m_text = m_source.mid(start, m_pos - start);
        // Digits without a point become an exact integer. If they do not fit into qint64, the code
        // goes on below and reads them as a real.
        if (!m_text.contains(QLatin1Char('.'))) {
            bool ok = false;
            const qint64 number = m_text.toLongLong(&ok);
            if (ok) {
                addToken(TTokenKind::tkOperand, TTokenOperator::toNumber, 0, XPathValue::fromInt(number));
                return true;
            }
        }
        // The loop above takes any mix of digits and points, so "1.2.3" arrives here whole, is
        // refused by parseNumber() and ends the scan.
        const std::optional<double> number = xpathvalue::parseNumber(m_text);
        if (!number)
            return false;
        addToken(TTokenKind::tkOperand, TTokenOperator::toNumber, 0, XPathValue::fromReal(*number));
        return true;
    }
    if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
        ++m_pos;
        m_text = c;
        if (c == QLatin1Char('('))
            addToken(TTokenKind::tkOpen, TTokenOperator::toOpen, 1);
        else
            addToken(TTokenKind::tkClose, TTokenOperator::toClose, 1);
        return true;
    }

    struct Sign
    {
        const char *text;
        TTokenOperator op;
        int level;
    };
    // The first entry that fits wins, so the two-character signs must stand before their
    // one-character beginnings; otherwise "<=" would scan as "<" and "=". The last column is the
    // binding level: in 1 + 2 * 3 the 6 of "*" beats the 4 of "+".
    static const Sign signs[] = {
        {"<>", TTokenOperator::toNe, 3}, {"<=", TTokenOperator::toLe, 3}, {">=", TTokenOperator::toGe, 3},
        {"*", TTokenOperator::toMultiply, 6}, {"/", TTokenOperator::toDivide, 5}, {"+", TTokenOperator::toAdd, 4},
        {"-", TTokenOperator::toSubtract, 4}, {"=", TTokenOperator::toEq, 3}, {"<", TTokenOperator::toLt, 3},
        {">", TTokenOperator::toGt, 3},
    };
    // A "<" or ">" with nothing after it ends the pattern.
    if ((c == QLatin1Char('<') || c == QLatin1Char('>')) && m_pos + 1 >= m_source.size())
        return false;
    for (const Sign &sign : signs) {
        const QLatin1String text(sign.text);
        if (QStringView(m_source).mid(m_pos, text.size()) == text) {
            m_pos += text.size();
            m_text = text;
            addToken(TTokenKind::tkOperator, sign.op, sign.level);
            return true;
        }
    }
    // No sign fits, so the character cannot start a token.
    return false;
}

// Case is ignored for the lookup, while the token's name keeps the spelling from the pattern. The
// tests run from fixed words to the general case, and the first hit decides.
void TXPathTokenizer::classifyWord()
{
    using namespace xpathtokens;
    const QString word = m_text.toLower();
    static const struct
    {
        const char *word;
        TTokenOperator op;
    } nodeWords[] = {
        {"value", TTokenOperator::toValue},
        {"name", TTokenOperator::toName},
        {"basename", TTokenOperator::toBaseName},
        {"parentname", TTokenOperator::toParentName},
        {"namespace", TTokenOperator::toNameSpace},
        {"namespaceuri", TTokenOperator::toNameSpaceURI},
        {"childcount", TTokenOperator::toChildCount},
    };
    for (const auto &entry : nodeWords)
        if (word == QLatin1String(entry.word))
            return addToken(TTokenKind::tkOperand, entry.op);

    // Both words have level 0, below the comparisons at 3, so a = 1 or b = 2 groups around the
    // "or". Neither takes precedence over the other by level.
    if (word == QLatin1String("or"))
        return addToken(TTokenKind::tkOperator, TTokenOperator::toOr, 0);
    if (word == QLatin1String("and"))
        return addToken(TTokenKind::tkOperator, TTokenOperator::toAnd, 0);
    // Becomes an ordinary number operand, so later stages need no special case for it.
    if (word == QLatin1String("pi"))
        return addToken(TTokenKind::tkOperand, TTokenOperator::toNumber, 0, XPathValue::fromReal(3.1415926535897932385));
    // Tested ahead of the function table and the element fallback; the whole word, axis and node
    // name together, stays in the token's name.
    if (word.contains(QLatin1String("::")))
        return addToken(TTokenKind::tkOperand, TTokenOperator::toAxis);
    // Today's date and the current time are taken when the pattern is compiled.
    if (word == QLatin1String("date"))
        return addToken(TTokenKind::tkOperand, TTokenOperator::toString, 0,
                    XPathValue::fromText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    if (word == QLatin1String("time"))
        return addToken(TTokenKind::tkOperand, TTokenOperator::toString, 0,
                    XPathValue::fromText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
    // A function is stored as an operator token whether or not a parenthesis follows, since the
    // scanner does not look ahead.
    for (const FunctionWord &function : kFunctionWords)
        if (word == QLatin1String(function.word))
            return addToken(TTokenKind::tkOperator, function.op, kFunctionLevel);
    // Any other word is an element name. It has no value here, only the name.
    addToken(TTokenKind::tkOperand, TTokenOperator::toElement);
}
