/*
 * Runs a regular expression over a stored text, match by match. Changing the expression or the
 * modifier only marks the compiled form stale; search() compiles on demand and leaves its outcome
 * in m_match and m_hasMatch, from which the Match getters answer. The 1-based positions of callers
 * become Qt's 0-based ones on the way in and are turned back on the way out. ExecNext needs a
 * successful search before it.
 */
#include "script/runtime/libraries/regexpr.h"

namespace regexprhost {

const QString ErrorClass = QStringLiteral("ERegExpr");

[[noreturn]] void regexError(const QString &message)
{
    throw script::HostError(message, ErrorClass);
}

// The engine's problem text, with unbalanced groups and classes told as
// scripts have always seen them.
QString problemText(const QString &engineText)
{
    // These tests look for fragments of the engine's own wording, so they depend on its message
    // texts; other messages pass through unchanged.
    if (engineText.contains(QStringLiteral("parenthes"), Qt::CaseInsensitive))
        return QStringLiteral("ParseReg Unmatched ()");
    if (engineText.contains(QStringLiteral("terminating ]"), Qt::CaseInsensitive))
        return QStringLiteral("Unmatched []");
    return engineText;
}

} // namespace regexprhost

TRegExpr::TRegExpr(const QString &expression) : m_expression(expression) {}

void TRegExpr::SetExpression(const QString &expression)
{
    m_expression = expression;
    m_compiled = false;
}

void TRegExpr::SetModifierI(bool on)
{
    if (on != m_modifierI)
        m_compiled = false;
    m_modifierI = on;
}

void TRegExpr::Compile()
{
    if (m_compiled)
        return;
    if (m_expression.isEmpty())
        regexprhost::regexError(QStringLiteral("TRegExpr(comp): Null Argument (pos 0)"));
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (m_modifierI)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression regex(m_expression, options);
    if (!regex.isValid()) {
        regexprhost::regexError(QStringLiteral("TRegExpr(comp): %1 (pos %2)")
                       .arg(regexprhost::problemText(regex.errorString()))
                       .arg(regex.patternErrorOffset()));
    }
    // Replaced only after the validity check: an invalid expression leaves m_compiled false, so
    // the next execution raises again.
    m_regex = std::move(regex);
    m_compiled = true;
}

bool TRegExpr::search(qsizetype from)
{
    Compile();
    m_hasMatch = false;
    m_match = QRegularExpressionMatch();
    // A start equal to the size is still searched, because an empty match can lie at the very end
    // of the text.
    if (from > m_input.size())
        return false;
    m_match = m_regex.match(m_input, from);
    m_hasMatch = m_match.hasMatch();
    return m_hasMatch;
}

bool TRegExpr::Exec(const QString &input)
{
    m_input = input;
    return search(0);
}

void TRegExpr::SetInputString(const QString &input)
{
    m_input = input;
    m_hasMatch = false;
    m_match = QRegularExpressionMatch();
}

bool TRegExpr::ExecPos(int offset)
{
    if (offset < 1)
        regexprhost::regexError(QStringLiteral("TRegExpr(exec): Offset Must Be Greater Then 0"));
    return search(offset - 1);
}

bool TRegExpr::ExecNext()
{
    if (!m_hasMatch)
        regexprhost::regexError(QStringLiteral("TRegExpr(exec): ExecNext Without Exec[Pos]"));
    // With "a" on "aba" the first match ends at index 1, and the search from there gives MatchPos
    // 3. An empty match ends where it starts, so without the extra step it would be found again
    // without end.
    qsizetype from = m_match.capturedEnd(0);
    if (m_match.capturedLength(0) == 0)
        ++from;
    return search(from);
}

QString TRegExpr::Match(int subExpression) const
{
    return m_hasMatch ? m_match.captured(subExpression) : QString();
}

int TRegExpr::MatchPos(int subExpression) const
{
    if (!m_hasMatch || m_match.capturedStart(subExpression) < 0)
        return -1;
    return int(m_match.capturedStart(subExpression)) + 1;
}

int TRegExpr::MatchLen(int subExpression) const
{
    if (!m_hasMatch || m_match.capturedStart(subExpression) < 0)
        return -1;
    return int(m_match.capturedLength(subExpression));
}

int TRegExpr::SubExprMatchCount() const
{
    // The highest group that captured, not the number of groups: "(a)(b)?" on "a" gives 1.
    return m_hasMatch ? int(m_match.lastCapturedIndex()) : -1;
}
