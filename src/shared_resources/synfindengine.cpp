/*
 * Finds and replaces text with one compiled QRegularExpression, for literal texts and patterns
 * alike. SetPattern has to come first, because FindAll returns nothing while the pattern is empty.
 * FindNext and ReplaceAll both work from the list that FindAll builds, and Replacement matches a
 * found text again to reach its groups.
 */
#include "shared_resources/synfindengine.h"

#include "core/system/quelvarexception.h"

#include <QRegularExpressionMatch>
#include <QRegularExpressionMatchIterator>

void TSynFindEngine::SetPattern(const QString &pattern, const TSynSearchOptions &options)
{
    QString source = options.RegularExpression ? pattern : QRegularExpression::escape(pattern);
    // The inner group keeps an alternation whole, so in a|b both checks apply to both branches.
    // The lookarounds also accept a pattern that ends in a non-word character, such as C++ before
    // a space, where \b would fail.
    if (options.WholeWord)
        source = QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(source);
    QRegularExpression expression(source, options.MatchCase ? QRegularExpression::NoPatternOption
                                                            : QRegularExpression::CaseInsensitiveOption);
    // Throwing before the members are assigned leaves the previous search in place.
    if (!expression.isValid())
        throw QuelvarException(QStringLiteral("Invalid regular expression: %1").arg(expression.errorString()));
    m_pattern = pattern;
    m_options = options;
    m_expression = expression;
}

QList<TSynFoundText> TSynFindEngine::FindAll(const QString &text) const
{
    QList<TSynFoundText> found;
    if (m_pattern.isEmpty())
        return found;
    QRegularExpressionMatchIterator it = m_expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // An empty match (a pattern like "x*") finds nothing to show or replace.
        if (match.capturedLength() > 0)
            found.append({match.capturedStart(), match.capturedLength()});
    }
    return found;
}

std::optional<TSynFoundText> TSynFindEngine::FindNext(const QString &text, qsizetype from) const
{
    const QList<TSynFoundText> all = FindAll(text);
    if (m_options.Backwards) {
        // With matches of length 2 at 0, 4 and 8 and from = 8, the match at 8 ends too late and
        // the one at 4 is returned.
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->Start + it->Length <= from)
                return *it;
        return std::nullopt;
    }
    for (const TSynFoundText &f : all)
        if (f.Start >= from)
            return f;
    return std::nullopt;
}

QString TSynFindEngine::Replacement(const QString &text, const TSynFoundText &found, const QString &replace) const
{
    if (!m_options.RegularExpression)
        return replace;
    // Matching at an offset in the whole text, not in a cut-out piece, lets a lookbehind see what
    // precedes the match.
    const QRegularExpressionMatch match =
        m_expression.match(text, found.Start, QRegularExpression::NormalMatch,
                           QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return replace;
    QString result;
    for (qsizetype i = 0; i < replace.size(); ++i) {
        const QChar c = replace[i];
        // Only one digit is read: $12 gives group 1 and then a plain 2.
        if ((c == QLatin1Char('\\') || c == QLatin1Char('$')) && i + 1 < replace.size() && replace[i + 1].isDigit()) {
            result += match.captured(replace[i + 1].digitValue());
            ++i;
        } else if (c == QLatin1Char('\\') && i + 1 < replace.size()) {
            const QChar next = replace[++i];
            result += next == QLatin1Char('n') ? QStringLiteral("\n") : next == QLatin1Char('t') ? QStringLiteral("\t")
                                                                                              : QString(next);
        } else {
            result += c;
        }
    }
    return result;
}

QString TSynFindEngine::ReplaceAll(const QString &text, const QString &replace, int *count) const
{
    const QList<TSynFoundText> all = FindAll(text);
    QString result;
    qsizetype last = 0;
    for (const TSynFoundText &f : all) {
        result += text.mid(last, f.Start - last);
        // Positions refer to the unchanged input, so earlier replacements don't shift them.
        result += Replacement(text, f, replace);
        last = f.Start + f.Length;
    }
    result += text.mid(last);
    if (count)
        *count = int(all.size());
    return result;
}
