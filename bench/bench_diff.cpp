// Line compare over generated text pairs of 10k, 100k and 1M lines with 0.1 %, 1 % and 10 %
// of the lines changed, and a pair with no common line.
//
//   bench_diff [benchmark options]   runs the pairs in memory under Google Benchmark
//   bench_diff --write DIR           writes the pairs as DIR/NAME.a and DIR/NAME.b, one NAME a line
//   bench_diff --changed A B [RUNS]  reads and compares two files RUNS times (3 by default) and
//                                    prints the changed lines (an add or delete line counts
//                                    once, a modified line twice) and the best time in ms
#include "core/system/filereader.h"
#include "core/system/heapsettings.h"
#include "model/diff/diffengine.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <random>

namespace benchdiff {

struct PairSpec
{
    const char *name;
    int lines;
    double changedShare; // negative: no line in common
};

const PairSpec kPairs[] = {
    {"10k-0.1pct", 10000, 0.001},     {"10k-1pct", 10000, 0.01},     {"10k-10pct", 10000, 0.10},
    {"100k-0.1pct", 100000, 0.001},   {"100k-1pct", 100000, 0.01},   {"100k-10pct", 100000, 0.10},
    {"1M-0.1pct", 1000000, 0.001},    {"1M-1pct", 1000000, 0.01},    {"1M-10pct", 1000000, 0.10},
    {"100k-disjoint", 100000, -1.0},
};

// Lines that recur all through program text; they give the compare many equal candidates.
const char *const kCommonLines[] = {
    "BEGIN", "END;", "", "  NULL;", "END IF;", "ELSE", "  RETURN;", "  COMMIT;", "EXCEPTION",
    "  WHEN OTHERS THEN", "    RAISE;", "END LOOP;", "  LOOP", "  CLOSE c1;", "  EXIT WHEN c1%NOTFOUND;",
    "DECLARE", "  OPEN c1;", "THEN", "  )", "  ;"};

class TextMaker
{
public:
    explicit TextMaker(quint32 seed) : m_rng(seed) {}

    // A program-like line: mostly unique statements, a quarter recurring ones.
    QString line(const char *tag)
    {
        if (std::uniform_int_distribution<int>(0, 3)(m_rng) == 0)
            return QString::fromLatin1(kCommonLines[std::uniform_int_distribution<int>(0, 19)(m_rng)]);
        return uniqueLine(tag);
    }

    QString uniqueLine(const char *tag)
    {
        const int n = m_next++;
        return QStringLiteral("  l_%1%2 := f_calc(l_%2, %3); -- step %2").arg(QLatin1String(tag)).arg(n).arg(n % 97);
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

private:
    std::mt19937 m_rng;
    int m_next = 0;
};

struct TextPair
{
    QString first;
    QString second;
};

TextPair makePair(const PairSpec &spec)
{
    TextMaker maker(quint32(spec.lines) ^ quint32(spec.changedShare * 1e6));
    QStringList first;
    first.reserve(spec.lines);
    for (int i = 0; i < spec.lines; ++i)
        first << maker.line("v");
    QStringList second;
    if (spec.changedShare < 0) {
        for (int i = 0; i < spec.lines; ++i)
            second << maker.uniqueLine("w");
    } else {
        // Each changed line is replaced, deleted, or has a line inserted before it.
        std::vector<char> changed(size_t(spec.lines), 0);
        const int count = int(spec.lines * spec.changedShare);
        for (int c = 0; c < count; ++c)
            changed[size_t(maker.below(spec.lines))] = 1;
        second.reserve(spec.lines + count);
        for (int i = 0; i < spec.lines; ++i) {
            if (!changed[size_t(i)]) {
                second << first[i];
                continue;
            }
            switch (maker.below(3)) {
            case 0:
                second << maker.line("m");
                break;
            case 1:
                break;
            default:
                second << maker.line("n") << first[i];
                break;
            }
        }
    }
    return {first.join('\n') + '\n', second.join('\n') + '\n'};
}

int changedLines(const TDiff &diff)
{
    int count = 0;
    for (int i = 0; i < diff.ChangeCount(); ++i) {
        const TChangeRec r = diff.GetChanges(i);
        count += r.Kind == ckModify ? 2 * r.Range : r.Range;
    }
    return count;
}

void compareText(benchmark::State &state, const PairSpec &spec)
{
    const TextPair pair = makePair(spec);
    int changed = 0;
    for (auto _ : state) {
        TDiff diff;
        diff.CompareText(pair.first, pair.second, false);
        changed = changedLines(diff);
        benchmark::DoNotOptimize(changed);
    }
    state.counters["changed"] = changed;
    state.counters["lines"] = spec.lines;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

QString readFile(const char *path, bool *ok)
{
    QFile file(QString::fromLocal8Bit(path));
    *ok = file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(readWholeFile(file));
}

int writePairs(const char *dir)
{
    for (const PairSpec &spec : kPairs) {
        const TextPair pair = makePair(spec);
        const QString base = QString::fromLocal8Bit(dir) + '/' + QLatin1String(spec.name);
        if (!writeFile(base + ".a", pair.first) || !writeFile(base + ".b", pair.second)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(base));
            return 1;
        }
        std::printf("%s\n", spec.name);
    }
    return 0;
}

int compareFiles(const char *first, const char *second, int runs)
{
    qint64 bestNs = -1;
    int changed = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        bool ok1 = false, ok2 = false;
        const QString text1 = readFile(first, &ok1);
        const QString text2 = readFile(second, &ok2);
        if (!ok1 || !ok2) {
            std::fprintf(stderr, "cannot read %s\n", ok1 ? second : first);
            return 1;
        }
        TDiff diff;
        diff.CompareText(text1, text2, false);
        changed = changedLines(diff);
        const qint64 ns = timer.nsecsElapsed();
        if (bestNs < 0 || ns < bestNs)
            bestNs = ns;
    }
    std::printf("%d %.3f\n", changed, double(bestNs) / 1e6);
    return 0;
}

} // namespace benchdiff

int main(int argc, char **argv)
{
    ConfigureHeap();
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return benchdiff::writePairs(argv[2]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--changed") == 0)
        return benchdiff::compareFiles(argv[2], argv[3], argc == 5 ? std::max(1, std::atoi(argv[4])) : 3);

    for (const benchdiff::PairSpec &spec : benchdiff::kPairs)
        benchmark::RegisterBenchmark((std::string("CompareText/") + spec.name).c_str(), benchdiff::compareText, spec)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
