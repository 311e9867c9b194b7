// Loads Forms modules into module trees through the simulated installation.
//
//   bench_load --home HOME [benchmark options] FILE...   loads each file under Google Benchmark
//   bench_load --home HOME --load FILE [RUNS]            loads the file RUNS times (3 by default) and
//                                                       prints the object and property counts and
//                                                       the best time in ms
//
// --lines and --canvases (before --load) also read the lines of multi-line values and the
// canvases' pictures, as the property explorer's reports do; --values reads every value
// that the load leaves in the module until it is asked for (the default values), one
// object at a time, as a report of every property does.
//
// HOME is a simulated Oracle home (build/<preset>/standin/homes/<version>); the metadata
// files (data/*.xml) must lie beside the program; the registry store goes to a temporary
// folder so that the run leaves the user's settings alone.
#include "benchprocess.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/transientvalues.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/install/formsapiactivation.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace benchload {

bool withLines = false;
bool withCanvases = false;
bool withValues = false;

// One load into a fresh loader; the API object is shared, as the engines share theirs.
void loadOnce(TFormsAPI &api, const QString &file, int *objects = nullptr, int *properties = nullptr)
{
    TOracleModuleLoader loader;
    loader.SetAPI(&api);
    loader.SetExtractMultiLineProperties(withLines);
    loader.SetExtractCanvases(withCanvases);
    loader.Load(file);
    // Each object's values are read and left again, as a report's walk does.
    if (withValues)
        for (const TOracleModuleObject *object : loader.GetAllObjects()) {
            TOracleTransientValues walk;
            walk.enter(object);
            object->Properties();
        }
    if (objects)
        *objects = loader.ModuleObject()->ObjectCount();
    if (properties)
        *properties = loader.ModuleObject()->PropertyCount();
    loader.Clear();
}

int timedLoads(const QString &file, int runs)
{
    // Made within the first load's time: the first load of a process loads the
    // installation's library with it, as a whole run does; later loads share it.
    std::optional<TFormsAPI> api;
    int objects = 0;
    int properties = 0;
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!api)
            api.emplace();
        loadOnce(*api, file, &objects, &properties);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    std::printf("%d %d %.3f\n", objects, properties, best);
    return 0;
}

} // namespace benchload

int main(int argc, char **argv)
{
    // Canvas pictures are drawn, which needs a GUI application (without a display here).
    const bool gui = std::any_of(argv + 1, argv + argc, [](const char *a) { return !std::strcmp(a, "--canvases"); });
    BenchProcess process(argc, argv, gui);

    QString home;
    QString loadFile;
    int runs = 3;
    std::vector<char *> rest{argv[0]};
    std::vector<QString> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--home") && i + 1 < argc) {
            home = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--lines")) {
            benchload::withLines = true;
        } else if (!std::strcmp(argv[i], "--values")) {
            benchload::withValues = true;
        } else if (!std::strcmp(argv[i], "--canvases")) {
            benchload::withCanvases = true;
        } else if (!std::strcmp(argv[i], "--load") && i + 1 < argc) {
            loadFile = QString::fromLocal8Bit(argv[++i]);
            if (i + 1 < argc && argv[i + 1][0] != '-')
                runs = std::atoi(argv[++i]);
        } else if (argv[i][0] == '-') {
            rest.push_back(argv[i]);
        } else {
            files.push_back(QString::fromLocal8Bit(argv[i]));
        }
    }
    if (home.isEmpty()) {
        std::fprintf(stderr, "usage: bench_load --home HOME (--load FILE [RUNS] | FILE...)\n");
        return 2;
    }
    try {
        ActivateFormsAPIByHome(home);
        if (!loadFile.isEmpty())
            return benchload::timedLoads(loadFile, runs);

        static TFormsAPI api;
        for (const QString &file : files)
            benchmark::RegisterBenchmark(QFileInfo(file).fileName().toStdString().c_str(),
                                         [file](benchmark::State &state) {
                                             for (auto _ : state)
                                                 benchload::loadOnce(api, file);
                                         })
                ->Unit(benchmark::kMillisecond);
        int count = int(rest.size());
        benchmark::Initialize(&count, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_load: %s\n", e.what());
        return 3;
    }
    return 0;
}
