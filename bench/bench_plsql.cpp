// The program-text tokenizer and its regular-expression search on generated units
// of growing size. Google Benchmark fits the cost to the size: both must stay
// linear (the "Complexity" lines report the fit).
//
//   bench_plsql [benchmark options]
#include "core/plsql/plsqlparser.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QString>

namespace benchplsql {

// A unit of `lines` lines of code with strings, numbers and comments.
QString unit(qint64 lines)
{
    QString text;
    for (qint64 i = 0; i < lines; ++i)
        text += QStringLiteral("  v_%1 := f(v_%1, 'text', 1.5); -- comment %1\n").arg(i);
    return text;
}

// Tokenizing a unit, then reading every line of it.
void tokenize(benchmark::State &state)
{
    const QString text = unit(state.range(0));
    for (auto _ : state) {
        TPLSQLParser parser(psPLSQL);
        parser.SetText(text);
        qsizetype total = 0;
        for (int line = 1; line <= parser.LineCount(); ++line)
            total += parser.GetLine(line).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A regular expression with a match in every word, over that many characters.
void findEx(benchmark::State &state)
{
    QString text;
    while (text.size() < state.range(0))
        text += QStringLiteral("abc_d ");
    TPLSQLParser parser(psPLSQL);
    parser.SetText(text);
    const QRegularExpression pattern(QStringLiteral("[a-z_]+"), QRegularExpression::CaseInsensitiveOption);
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.FindEx(pattern, false, false));
    state.counters["matches"] = parser.FindExCount();
    state.SetComplexityN(state.range(0));
}

} // namespace benchplsql

BENCHMARK(benchplsql::tokenize)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(benchplsql::findEx)->RangeMultiplier(4)->Range(25000, 1600000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
