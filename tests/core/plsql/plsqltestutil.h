#pragma once

#include "core/plsql/plsqlparser.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace plsqltest {

inline const char *kindName(TPLSQLTokenType t)
{
    static const char *const names[] = {"idf", "kw",  "cmt", "ctx", "num", "str", "stx",
                                        "op",  "sep", "eos", "eol", "ws",  "unk"};
    return names[t];
}

// Token text with the invisible characters spelled out.
inline QString visible(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    s.replace(QChar(0x2028), QLatin1String("\\u2028"));
    return s;
}

// One token per line: kind, position, length, line and text.
inline QString dump(const TPLSQLParser &p)
{
    QStringList lines;
    for (int i = 0; i < p.Count(); ++i)
        lines << QStringLiteral("%1 %2 %3 %4 [%5]")
                     .arg(QLatin1String(kindName(p.GetTokenType(i))))
                     .arg(p.GetTokenPosition(i))
                     .arg(p.GetTokenLength(i))
                     .arg(p.GetTokenLine(i))
                     .arg(visible(p.GetToken(i)));
    return lines.join(QLatin1Char('\n'));
}

// Compact form of the tokens: "kind:text" joined by blanks.
inline QString brief(const TPLSQLParser &p)
{
    QStringList parts;
    for (int i = 0; i < p.Count(); ++i)
        parts << QLatin1String(kindName(p.GetTokenType(i))) + QLatin1Char(':') + visible(p.GetToken(i));
    return parts.join(QLatin1Char(' '));
}

inline QString brief(TParserSyntax syntax, const QString &text)
{
    TPLSQLParser p(syntax);
    p.SetText(text);
    return brief(p);
}

inline std::vector<int> findResults(const TPLSQLParser &p)
{
    std::vector<int> r;
    for (int i = 0; i < p.FindCount(); ++i)
        r.push_back(p.GetFindResults(i));
    return r;
}

} // namespace plsqltest
