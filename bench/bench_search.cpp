// Power search over generated file sets, with the searched word in 1 %, 10 % and 100 %
// of the files, searched literally and with a regular expression: sets of program-text
// files (1,000 files of 200 program units each), and sets of Forms modules generated
// by the simulated installation, in which this program plants the word.
//
//   bench_search [benchmark options]     runs the text sets under Google Benchmark
//   bench_search --write DIR              writes the text sets as DIR/<set>/*.sql, one set
//                                         name a line
//   bench_search [--home HOME] --count DIR MODE [RUNS [THREADS]]
//                                         searches every file (*.sql, *.fmb) of DIR RUNS times
//                                         (3 by default), MODE "literal", "multi" (the word and
//                                         a word found nowhere, as two terms) or "regex", with
//                                         THREADS workers running the byte scan ahead (0 by
//                                         default: one thread does everything; "default" for the
//                                         engine's own choice, as the program runs it), and
//                                         prints the hit count and the best time in ms
//   bench_search --home HOME --plant DIR NTH TEXTDIR
//                                         plants the word twice into every NTH module (*.fmb,
//                                         by name, starting with the first) of DIR and writes
//                                         the text form of every module into TEXTDIR
//
// HOME is a simulated Oracle home (build/<preset>/standin/homes/<version>), needed for
// module files; the metadata files (data/*.xml) must lie beside the program, and the
// registry store goes to a temporary folder so that the run leaves the user's settings alone.
#include "benchprocess.h"
#include "model/loader/moduleloader.h"
#include "model/search/powersearch.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/api/formsapi.h"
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
#include <cstring>
#include <random>

namespace benchsearch {

constexpr int kFiles = 1000;
constexpr int kUnitsPerFile = 200;
// The word, and an expression that finds it (and nothing else in the sets).
const char *const kWord = "zqxNeedle";
const char *const kExpression = "zqx[a-z]+dle";
// The second term of a multi-term search; it stands in no file.
const char *const kAbsentWord = "qqxAbsent";

struct SetSpec
{
    const char *name;
    int everyNth; // the word stands in every n-th file
};

const SetSpec kSets[] = {{"word-1pct", 100}, {"word-10pct", 10}, {"word-100pct", 1}};

// One program unit of a few lines; now and then with the word in it.
QString unit(std::mt19937 &rng, int n, bool withWord)
{
    static const char *const kStatements[] = {
        "  SELECT ename INTO v_name FROM emp WHERE empno = p_empno;",
        "  IF v_count > 0 THEN\n    v_total := v_total + v_count;\n  END IF;",
        "  UPDATE dept SET loc = 'DALLAS' WHERE deptno = 20;",
        "  -- keep the totals in step with the lines\n  COMMIT;",
        "  FOR r IN c_orders LOOP\n    process_order(r.order_id);\n  END LOOP;",
        "  v_text := v_text || ' and more';",
    };
    std::uniform_int_distribution<int> pick(0, int(std::size(kStatements)) - 1);
    QString text = QStringLiteral("PROCEDURE unit_%1 IS\nBEGIN\n").arg(n);
    for (int i = 0; i < 3; ++i)
        text += QLatin1String(kStatements[pick(rng)]) + QLatin1Char('\n');
    if (withWord)
        text += QStringLiteral("  %1(v_total); -- calls %1 once more\n").arg(QLatin1String(kWord));
    text += QStringLiteral("END unit_%1;\n\n").arg(n);
    return text;
}

// Writes one set; the word stands in two units of every chosen file (four hits).
void writeSet(const QString &dir, const SetSpec &spec)
{
    QDir().mkpath(dir);
    std::mt19937 rng(42);
    for (int f = 0; f < kFiles; ++f) {
        const bool chosen = f % spec.everyNth == 0;
        QString text;
        for (int u = 0; u < kUnitsPerFile; ++u)
            text += unit(rng, u, chosen && (u == 17 || u == 150));
        QFile file(QStringLiteral("%1/f%2.sql").arg(dir).arg(f, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            std::exit(2);
        }
    }
}

QStringList filesOf(const QString &dir, const QStringList &masks)
{
    QStringList files;
    for (const QString &name : QDir(dir).entryList(masks, QDir::Files, QDir::Name))
        files << dir + QLatin1Char('/') + name;
    return files;
}

QString fileList(const QString &dir)
{
    return filesOf(dir, {QStringLiteral("*.sql"), QStringLiteral("*.fmb")}).join(QLatin1Char('\n'));
}

// Plants the word into the first and the last program unit of every nth module (two
// hits a module, or one when it has a single unit), then writes every module's text
// form into textDir.
int plant(const QString &dir, int nth, const QString &textDir)
{
    QDir().mkpath(textDir);
    TFormsAPI api;
    const QStringList modules = filesOf(dir, {QStringLiteral("*.fmb")});
    for (int m = 0; m < modules.size(); ++m) {
        if (m % nth == 0) {
            TOracleModuleLoader loader;
            loader.SetAPI(&api);
            loader.Load(modules[m]);
            QList<TOracleModuleProperty *> units;
            for (TOracleModuleObject *object : loader.GetAllObjects())
                if (TOracleModuleProperty *text = object->GetProperty(D2FP_PGU_TXT))
                    units << text;
            if (units.isEmpty()) {
                std::fprintf(stderr, "no program unit in %s\n", qPrintable(modules[m]));
                return 2;
            }
            for (TOracleModuleProperty *text : {units.front(), units.back()}) {
                const QString code = text->Value().toString();
                text->SetValue(nullptr, QString(code).replace(QStringLiteral("BEGIN\n"),
                                                              QStringLiteral("BEGIN\n  -- calls %1 next\n")
                                                                  .arg(QLatin1String(kWord))));
                if (units.size() == 1)
                    break;
            }
            loader.Save();
            loader.Clear();
        }
        const QString text = api.API_ConvertFileInt(modules[m]);
        const QString target = textDir + QLatin1Char('/') + QFileInfo(text).fileName();
        QFile::remove(target);
        if (!QFile::rename(text, target)) {
            std::fprintf(stderr, "cannot move %s\n", qPrintable(text));
            return 2;
        }
    }
    return 0;
}

enum class Mode { Literal, Multi, Regex };

// One run over the files, with that many byte-scan workers; the hit count.
int search(const QString &files, Mode mode, int scanThreads)
{
    TOraclePowerSearch engine;
    engine.setScanThreads(scanThreads);
    // As the command line's run: the result is reported, not shown, with the files'
    // digests taken by the readers ahead.
    engine.setKeepFileTexts(false);
    engine.setMD5sAhead(true);
    switch (mode) {
    case Mode::Literal:
        engine.SearchMode = psSimpleSearch;
        engine.SearchText = QLatin1String(kWord);
        break;
    case Mode::Multi:
        engine.SearchMode = psMultiSearch;
        engine.SearchText = QLatin1String(kWord) + QLatin1Char('\n') + QLatin1String(kAbsentWord);
        break;
    case Mode::Regex:
        engine.SearchMode = psAdvancedSearch;
        engine.SearchText = QLatin1String(kExpression);
        break;
    }
    engine.SetFilesToProcess(files);
    engine.Run();
    return engine.GetFindHits();
}

QTemporaryDir &setsDir()
{
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        for (const SetSpec &spec : kSets)
            writeSet(dir.path() + QLatin1Char('/') + QLatin1String(spec.name), spec);
        written = true;
    }
    return dir;
}

void BM_Search(benchmark::State &state)
{
    const SetSpec &spec = kSets[state.range(0)];
    const bool regex = state.range(1) != 0;
    const QString files = fileList(setsDir().path() + QLatin1Char('/') + QLatin1String(spec.name));
    int hits = 0;
    for (auto _ : state)
        hits = search(files, regex ? Mode::Regex : Mode::Literal, 0);
    state.counters["hits"] = hits;
    state.SetLabel(std::string(spec.name) + (regex ? " regex" : " literal"));
}
BENCHMARK(BM_Search)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace benchsearch

int main(int argc, char **argv)
{
    BenchProcess process(argc, argv);
    using namespace benchsearch;
    if (argc >= 3 && std::strcmp(argv[1], "--home") == 0) {
        try {
            ActivateFormsAPIByHome(QString::fromLocal8Bit(argv[2]));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_search: %s\n", e.what());
            return 3;
        }
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
        if (argc >= 5 && std::strcmp(argv[1], "--plant") == 0) {
            try {
                return plant(QString::fromLocal8Bit(argv[2]), std::max(1, std::atoi(argv[3])),
                             QString::fromLocal8Bit(argv[4]));
            } catch (const std::exception &e) {
                std::fprintf(stderr, "bench_search: %s\n", e.what());
                return 3;
            }
        }
    }
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
        for (const SetSpec &spec : kSets) {
            writeSet(QString::fromLocal8Bit(argv[2]) + QLatin1Char('/') + QLatin1String(spec.name), spec);
            std::printf("%s\n", spec.name);
        }
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--count") == 0) {
        const QString files = fileList(QString::fromLocal8Bit(argv[2]));
        const Mode mode = std::strcmp(argv[3], "regex") == 0   ? Mode::Regex
                          : std::strcmp(argv[3], "multi") == 0 ? Mode::Multi
                                                               : Mode::Literal;
        const int runs = argc >= 5 ? std::atoi(argv[4]) : 3;
        const int threads = argc < 6                              ? 0
                            : std::strcmp(argv[5], "default") == 0 ? -1
                                                                   : std::max(0, std::atoi(argv[5]));
        int hits = 0;
        qint64 best = -1;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            hits = search(files, mode, threads);
            const qint64 ns = timer.nsecsElapsed();
            if (best < 0 || ns < best)
                best = ns;
        }
        std::printf("%d %.3f\n", hits, double(best) / 1e6);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
