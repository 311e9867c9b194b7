#pragma once

#include "core/plsql/plsqlparser.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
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

// CPU seconds this thread spends in work: unlike the wall clock, it does not
// count the time other processes on the machine take.
inline double threadCpuSeconds(const std::function<void()> &work)
{
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
}

// How much more `large` costs than `small`: the least CPU time of a few
// interleaved runs (the runs least disturbed by other work on the machine).
inline double costRatio(const std::function<void()> &small, const std::function<void()> &large)
{
    double leastSmall = std::numeric_limits<double>::max();
    double leastLarge = std::numeric_limits<double>::max();
    for (int run = 0; run < 5; ++run) {
        leastSmall = std::min(leastSmall, threadCpuSeconds(small));
        leastLarge = std::min(leastLarge, threadCpuSeconds(large));
    }
    return leastLarge / std::max(leastSmall, 1e-6);
}

} // namespace plsqltest
