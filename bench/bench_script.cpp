// The script engine on the programs that bench/script_vs_peers.sh also runs in
// CPython and Lua. "bench_script FILE" runs one script and prints its output
// (with the debugger attached, as every run has one); without arguments the
// programs in bench/script/ run as benchmarks.

#include "script/engine/engine.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Gives scripts their PrintLn. It appends to the QStringList that the caller of runOnOwnThread
// passes as the last argument, so that pointer must stay a QStringList; without one the text is
// dropped.
std::shared_ptr<script::HostUnit> printUnit()
{
    auto unit = std::make_shared<script::HostUnit>();
    unit->procedure(QStringLiteral("PrintLn"), [](script::HostCall &call) {
        QStringList *out = call.context<QStringList>();
        if (out)
            out->append(call.asString(QStringLiteral("Text")));
    }).param(QStringLiteral("Text"), QStringLiteral("variant"));
    return unit;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Returns 1 when the script does not compile and 2 when it stops with an error. Messages go to
// stderr, also those of a successful compile, which keeps stdout to the script's own lines.
int runFile(const QString &path)
{
    script::ScriptEngine engine;
    engine.attachUnit(printUnit());
    const script::CompileResult compiled = engine.compile(readText(path));
    for (const script::CompileMessage &m : compiled.messages)
        std::fprintf(stderr, "%s\n", qPrintable(script::formatMessage(m)));
    if (!compiled.program)
        return 1;
    QStringList out;
    script::Debugger debugger;
    const script::RunResult result = script::ScriptEngine::runOnOwnThread(*compiled.program, &debugger, &out);
    // Printed before the error is looked at, so the lines written up to a failure still appear.
    for (const QString &line : out)
        std::printf("%s\n", qPrintable(line));
    if (result.error) {
        std::fprintf(stderr, "%s\n", qPrintable(script::formatError(*result.error)));
        return 2;
    }
    return 0;
}

// Compiles once, outside the timing, and runs the same program in each iteration. The output list
// and debugger are new each time, so no lines pile up from one iteration to the next.
void runProgram(benchmark::State &state, const char *name)
{
    script::ScriptEngine engine;
    engine.attachUnit(printUnit());
    const script::CompileResult compiled =
        engine.compile(readText(QStringLiteral(QUELVAR_BENCH_SCRIPTS "/%1.p2s").arg(QLatin1String(name))));
    if (!compiled.program) {
        // The return must stay: the loop below dereferences compiled.program, which is empty here.
        state.SkipWithError("does not compile");
        return;
    }
    for (auto _ : state) {
        QStringList out;
        script::Debugger debugger;
        script::ScriptEngine::runOnOwnThread(*compiled.program, &debugger, &out);
        benchmark::DoNotOptimize(out);
    }
}

BENCHMARK_CAPTURE(runProgram, loops, "loops")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runProgram, calls, "calls")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runProgram, strings, "strings")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runProgram, objects, "objects")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A single argument without a leading dash is a script file; options go on to Google
    // Benchmark.
    if (argc == 2 && argv[1][0] != '-')
        return runFile(QString::fromLocal8Bit(argv[1]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
