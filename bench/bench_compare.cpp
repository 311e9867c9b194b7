// Directory compares over generated folder trees three levels deep, loaded by module
// loaders through the simulated installation: 95 % of the modules identical, 4 % with
// a few edits, 1 % on one side only (2-way and 3-way).
//
// The modules come from a pool of generated forms (standin_samples --synthetic); the
// edited ones are changed through a module loader and saved, as a user would.
//
//   bench_compare --home HOME --pool POOL [benchmark options]   2-way and 3-way runs under Google Benchmark
//   bench_compare --home HOME --pool POOL --write DIR           writes DIR/old, DIR/new and DIR/base
//   bench_compare --home HOME --pool POOL --write DIR --changed PERCENT [--distinct]
//                                                               writes DIR/old (the pool's modules) and
//                                                               DIR/new, in which the first PERCENT of every
//                                                               hundred modules are edited; with --distinct
//                                                               each module gets an item width of its own on
//                                                               both sides first, so that copies of one
//                                                               module are as many different files
//   bench_compare --home HOME [--kept-bytes BUDGET] --run OLD NEW [BASE] [N [THREADS]]
//                                                               compares the folders N times (3 by
//                                                               default), with THREADS workers comparing
//                                                               files' bytes ahead (0 by default: one
//                                                               thread does everything), and prints the
//                                                               best time in ms; BUDGET sets how many
//                                                               bytes the compared files keep
//                                                               before the run lets go of their content
//                                                               (-1: keep all, as before that limit)
//   bench_compare --home HOME --as-command --run OLD NEW [BASE] [N]
//                                                               the same with the options that
//                                                               "quelvar COMPARE" compares with when none
//                                                               is given: letter case and white space
//                                                               ignored, the canvases that can differ
//                                                               drawn and compared (their marks kept), the
//                                                               run's own number of workers
//
// HOME is a simulated Oracle home (build/<preset>/standin/homes/<version>); the metadata
// files (data/*.xml) must lie beside the program; the registry store goes to a temporary
// folder so that the run leaves the user's settings alone.
#include "benchprocess.h"
#include "model/compare/comparehandler.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace benchcompare {

void copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString() + " to " + to.toStdString());
}

// A copy of the module saved through a loader: with stamp >= 0 one item width is made
// the module's own (no two stamps give the same file), with seed >= 0 a few item widths
// are changed on top.
void writeEdited(const QString &from, const QString &to, int seed, int stamp = -1)
{
    copyFile(from, to);
    TOracleModuleLoader loader;
    loader.Load(to);
    std::vector<TOracleModuleObject *> items;
    for (TOracleModuleObject *object : loader.GetAllObjects())
        if (object->ObjectType() == ootD2FFO_ITEM && object->GetProperty(D2FP_WIDTH))
            items.push_back(object);
    if (items.empty())
        throw std::runtime_error("no item with a width in " + from.toStdString());
    if (stamp >= 0) {
        // Item stamp % n widened by 10 + stamp / n: each stamp its own pair.
        const size_t n = items.size();
        TOracleModuleProperty *width = items[size_t(stamp) % n]->GetProperty(D2FP_WIDTH);
        width->SetValue(nullptr, width->Value().toInt() + 10 + int(size_t(stamp) / n));
    }
    for (int e = 0; seed >= 0 && e < 2; ++e) {
        TOracleModuleProperty *width = items[size_t(seed * 7 + e * 13) % items.size()]->GetProperty(D2FP_WIDTH);
        width->SetValue(nullptr, width->Value().toInt() + 1 + e);
    }
    loader.Save();
}

// Folders d0..d9/e0..e9, the modules dealt over them in turn. The base holds the original; old and new each edit 2 % of the modules (4 % differ between them), and
// 1 % of the modules exist on one side only.
void writeTrees(const QString &pool, const QString &root)
{
    QStringList modules = QDir(pool).entryList({QStringLiteral("*.fmb")}, QDir::Files, QDir::Name);
    if (modules.isEmpty())
        throw std::runtime_error("no modules in " + pool.toStdString());
    for (qsizetype m = 0; m < modules.size(); ++m) {
        const QString original = pool + QLatin1Char('/') + modules[m];
        const QString rel = QStringLiteral("/d%1/e%2/").arg(m % 10).arg((m / 10) % 10) + modules[m];
        const int kind = int(m % 100);
        copyFile(original, root + QStringLiteral("/base") + rel);
        if (kind == 99) { // on one side only
            copyFile(original, root + ((m / 100) % 2 ? QStringLiteral("/old") : QStringLiteral("/new")) + rel);
            continue;
        }
        if (kind < 2)
            writeEdited(original, root + QStringLiteral("/old") + rel, int(m));
        else
            copyFile(original, root + QStringLiteral("/old") + rel);
        if (kind >= 2 && kind < 4)
            writeEdited(original, root + QStringLiteral("/new") + rel, int(m));
        else
            copyFile(original, root + QStringLiteral("/new") + rel);
    }
}

// Folders d0..d9/e0..e9 as above: old holds the pool's modules, new the same with the
// first `percent` of every hundred edited. Nothing is on one side only. With distinct,
// every module is stamped with a width of its own on both sides before the edits.
void writeChangedTrees(const QString &pool, const QString &root, int percent, bool distinct)
{
    const QStringList modules = QDir(pool).entryList({QStringLiteral("*.fmb")}, QDir::Files, QDir::Name);
    if (modules.isEmpty())
        throw std::runtime_error("no modules in " + pool.toStdString());
    for (qsizetype m = 0; m < modules.size(); ++m) {
        const QString original = pool + QLatin1Char('/') + modules[m];
        const QString rel = QStringLiteral("/d%1/e%2/").arg(m % 10).arg((m / 10) % 10) + modules[m];
        const int stamp = distinct ? int(m) : -1;
        const bool edited = int(m % 100) < percent;
        if (distinct)
            writeEdited(original, root + QStringLiteral("/old") + rel, -1, stamp);
        else
            copyFile(original, root + QStringLiteral("/old") + rel);
        if (edited || distinct)
            writeEdited(original, root + QStringLiteral("/new") + rel, edited ? int(m) : -1, stamp);
        else
            copyFile(original, root + QStringLiteral("/new") + rel);
    }
}

qint64 g_keptBytes = TOracleModuleComparerDirectories::DefaultKeptByteBudget;
bool g_asCommand = false;

// One directory compare with module loaders; answers the number of file nodes.
int runCompare(const QString &oldDir, const QString &newDir, const QString &baseDir, int scanThreads = 0)
{
    TOracleModuleComparerDirectories handler(nullptr, nullptr);
    handler.setKeptByteBudget(g_keptBytes);
    if (g_asCommand) {
        // What the command line's compare sets up when given no option.
        handler.SetCaseInsensitive(true);
        handler.SetIgnoreWhitespace(true);
        handler.SetShowCanvases(true);
        handler.SetCanvasDrawing(TComparerCanvasDrawing::MarksOnly);
    } else {
        handler.setScanThreads(scanThreads);
    }
    handler.SetDirectoryOld(oldDir);
    handler.SetDirectoryNew(newDir);
    if (!baseDir.isEmpty()) {
        handler.SetDirectoryBase(baseDir);
        handler.SetIs3WayCompare(true);
    }
    handler.Compare();
    if (handler.HasLoadErrors())
        throw std::runtime_error("a module failed to load");
    return static_cast<TOracleModuleComparerDirectory *>(handler.ModuleObject())->FileCount();
}

QString g_trees;

void BM_DirectoryCompare2Way(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runCompare(g_trees + QStringLiteral("/old"), g_trees + QStringLiteral("/new"), {}));
}
BENCHMARK(BM_DirectoryCompare2Way)->Unit(benchmark::kMillisecond);

void BM_DirectoryCompare3Way(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runCompare(g_trees + QStringLiteral("/old"), g_trees + QStringLiteral("/new"),
                                            g_trees + QStringLiteral("/base")));
}
BENCHMARK(BM_DirectoryCompare3Way)->Unit(benchmark::kMillisecond);

int timedRuns(const QString &oldDir, const QString &newDir, const QString &baseDir, int runs, int scanThreads)
{
    qint64 best = -1;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        runCompare(oldDir, newDir, baseDir, scanThreads);
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
    }
    std::printf("%.3f\n", double(best) / 1e6);
    return 0;
}

} // namespace benchcompare

int main(int argc, char **argv)
{
    // Drawing canvases needs a GUI application.
    const bool asCommand = std::find_if(argv + 1, argv + argc, [](const char *arg) {
                               return !std::strcmp(arg, "--as-command");
                           }) != argv + argc;
    BenchProcess process(argc, argv, asCommand);
    benchcompare::g_asCommand = asCommand;

    QString home;
    QString pool;
    QString writeTo;
    int changedPercent = -1;
    bool distinct = false;
    QStringList runArgs;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--home") && i + 1 < argc)
            home = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--pool") && i + 1 < argc)
            pool = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--write") && i + 1 < argc)
            writeTo = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--kept-bytes") && i + 1 < argc)
            benchcompare::g_keptBytes = std::atoll(argv[++i]);
        else if (!std::strcmp(argv[i], "--as-command"))
            continue;
        else if (!std::strcmp(argv[i], "--changed") && i + 1 < argc)
            changedPercent = std::clamp(std::atoi(argv[++i]), 0, 100);
        else if (!std::strcmp(argv[i], "--distinct"))
            distinct = true;
        else if (!std::strcmp(argv[i], "--run"))
            for (++i; i < argc; ++i)
                runArgs << QString::fromLocal8Bit(argv[i]);
        else
            rest.push_back(argv[i]);
    }
    if (home.isEmpty() || (runArgs.isEmpty() && pool.isEmpty()) || (!runArgs.isEmpty() && runArgs.size() < 2)) {
        std::fprintf(stderr, "usage: bench_compare --home HOME (--pool POOL [--write DIR [--changed PERCENT [--distinct]]] | --run "
                             "OLD NEW [BASE] [N [THREADS]])\n");
        return 2;
    }
    try {
        ActivateFormsAPIByHome(home);
        if (!runArgs.isEmpty()) {
            const QString base = runArgs.value(2);
            const int runs = runArgs.size() >= 4 ? std::max(1, runArgs[3].toInt()) : 3;
            const int threads = runArgs.size() >= 5 ? std::max(0, runArgs[4].toInt()) : 0;
            return benchcompare::timedRuns(runArgs[0], runArgs[1], base, runs, threads);
        }
        if (!writeTo.isEmpty()) {
            if (changedPercent >= 0)
                benchcompare::writeChangedTrees(pool, writeTo, changedPercent, distinct);
            else
                benchcompare::writeTrees(pool, writeTo);
            return 0;
        }
        QTemporaryDir trees;
        benchcompare::g_trees = trees.path();
        benchcompare::writeTrees(pool, trees.path());
        int count = int(rest.size());
        benchmark::Initialize(&count, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_compare: %s\n", e.what());
        return 3;
    }
    return 0;
}
