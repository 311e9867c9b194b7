// Report rendering over a generated search-like report of 10,000 files (nested
// sections, an inverted section and a partial; standard Mustache tags only),
// and the filling of a 10,000-row workbook from the same data.
//
//   bench_reports [benchmark options]   runs both under Google Benchmark
//   bench_reports --write DIR           writes DIR/report.mustache, DIR/hit.mustache,
//                                       DIR/data.json and the workbook template below DIR/base
//   bench_reports --render DIR [RUNS]   renders the report RUNS times (3 by default) with
//                                       our engine, writes DIR/ours.html, prints the best ms
//   bench_reports --fill DIR [RUNS]     fills the workbook RUNS times through the template
//                                       manager, writes DIR/ours.xlsx, prints the best ms
#include "core/startup/startuporder.h"
#include "reporting/mustache/synmustache.h"
#include "reporting/templates/templatemanager.h"
#include "reporting/xlsx/xlsxworkbook.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace benchreports {

constexpr int kFiles = 10000;

// No tag stands alone on its line, so that both engines write the same line breaks.
const char *const kReport =
    "<html><head><title>{{title}}</title></head><body>\n"
    "<h1>{{title}}</h1>\n"
    "<p>Searched {{summary.files}} files for &quot;{{summary.term}}&quot;: {{summary.hits}} hits</p>\n"
    "{{#files}}<div class=\"file\">\n"
    "<h2>{{name}}</h2>\n"
    "<p>{{path}} ({{size}} bytes)</p>\n"
    "{{#hits}}{{>hit}}{{/hits}}{{^hits}}<p class=\"none\">no hits</p>\n"
    "{{/hits}}</div>\n"
    "{{/files}}</body></html>\n";

// The partial that kReport pulls in as hit, once for each entry of a file's hits. A hit without an
// object key leaves out the object section.
const char *const kHit =
    "<div class=\"hit\"><span>{{line}}</span> <code>{{text}}</code>{{#object}} in <b>{{object}}</b>{{/object}}</div>\n";

// Builds the same data on each call: the seed is fixed, the C++ standard lays down the sequence of
// mt19937, and a plain remainder is used because distributions may differ between libraries.
// Adding or moving an rng call changes the values after it and so the work being timed.
TJson searchData()
{
    std::mt19937 rng(20240601);
    TJson files = TJson::array();
    int hits = 0;
    for (int i = 0; i < kFiles; ++i) {
        TJson file;
        file["name"] = "module_" + std::to_string(i) + ".fmb";
        file["path"] = "/work/forms/app" + std::to_string(i % 17) + "/module_" + std::to_string(i) + ".fmb";
        file["size"] = 10000 + static_cast<int>(rng() % 900000);
        TJson list = TJson::array();
        // Gives 0 to 3 hits. With 0 the list stays an empty array, and the report takes its
        // inverted section, the "no hits" paragraph.
        const int n = static_cast<int>(rng() % 4);
        for (int k = 0; k < n; ++k) {
            TJson hit;
            hit["line"] = 1 + static_cast<int>(rng() % 5000);
            // The angle brackets, quotes and ampersand give the double-brace tags characters to
            // escape, so that escaping is part of the measured work.
            hit["text"] = "IF :block.item_" + std::to_string(k) + " <> \"x\" & v_count > " + std::to_string(k) + " THEN";
            if (rng() % 2)
                hit["object"] = "BLOCK" + std::to_string(k) + ".ITEM\"" + std::to_string(k) + "\"";
            list.push_back(std::move(hit));
        }
        hits += n;
        file["hits"] = std::move(list);
        files.push_back(std::move(file));
    }
    TJson data;
    data["title"] = "Search report <all modules>";
    data["summary"] = {{"files", kFiles}, {"hits", hits}, {"term", "v_count & item"}};
    data["files"] = std::move(files);
    return data;
}

// The workbook: a title, a header row and one block that writes a row per file.
const char *const kWorkbook = R"({"sheets":[{"name":"Report","columns":{"A":24,"B":48,"C":10,"D":10},"cells":{
    "A1":{"text":"{{title}}","bold":true},
    "A2":{"text":"File","bold":true},"B2":{"text":"Path","bold":true},"C2":{"text":"Size","bold":true},"D2":{"text":"Hits","bold":true},
    "A3":"{{#files}}{{name}}{{+}}{{path}}{{+}}{{size}}{{+}}{{hitcount}}{{excel_newrow .}}{{/files}}",
    "A4":"end of report"}}]})";

// Creates missing parent folders and replaces an existing file. Throws when the file cannot be
// opened, also for want of its folder, or takes fewer bytes than given.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

// The data of the workbook: each file with its hit count.
TJson workbookData(TJson data)
{
    // data is the function's own copy, so the caller's JSON stays as it was. The workbook block
    // prints the count with a plain tag and needs it as a value.
    for (TJson &file : data["files"])
        file["hitcount"] = file["hits"].size();
    return data;
}

// Must have run on a folder before renderSet or fillSet can use it: both read data.json from
// there. The report has no tag for the added hitcount and so ignores it.
void writeSet(const QString &dir)
{
    const TJson data = searchData();
    writeFile(dir + QStringLiteral("/report.mustache"), kReport);
    writeFile(dir + QStringLiteral("/hit.mustache"), kHit);
    writeFile(dir + QStringLiteral("/data.json"), QByteArray::fromStdString(workbookData(data).dump()));
    // The last folder matches the template name "Default" passed to SaveReportXLS, and base is the
    // root handed to TTemplateManager; keep these places in step.
    const QString templateDir = dir + QStringLiteral("/base/Templates/DefaultTemplates/Search/Default");
    QDir().mkpath(templateDir);
    TXlsxWorkbook::FromDescription(TJson::parse(kWorkbook))->Save(templateDir + QStringLiteral("/template.xlsx"));
}

// Calls Parse for both templates each time, so its cost belongs to the measured time. The key in
// partials must equal the partial's name in kReport.
std::string render(const TJson &data)
{
    const TSynMustache *report = TSynMustache::Parse(kReport);
    const TSynMustachePartials partials = {{"hit", TSynMustache::Parse(kHit)}};
    return report->Render(data, &partials);
}

// Returns the smallest time, the one least disturbed by other load: runs of 12.4, 11.9 and 12.1 ms
// give 11.9. The start value -1 means no time yet and comes back when runs is 0 or less.
double bestMs(int runs, const std::function<void()> &job)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        job();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

// The JSON is read and parsed before the clock starts, and the templates come from the constants
// above, not from the .mustache files in dir. The saved page is the last run's.
int renderSet(const QString &dir, int runs)
{
    const TJson data = TJson::parse(readFile(dir + QStringLiteral("/data.json")).toStdString());
    std::string out;
    const double ms = bestMs(runs, [&] { out = render(data); });
    writeFile(dir + QStringLiteral("/ours.html"), QByteArray::fromStdString(out));
    std::printf("%.3f\n", ms);
    return 0;
}

// The manager gets the JSON as text, so any parsing it does is timed, unlike in renderSet. Saving
// the workbook is timed too.
int fillSet(const QString &dir, int runs)
{
    const QString json = QString::fromUtf8(readFile(dir + QStringLiteral("/data.json")));
    TTemplateManager manager(dir + QStringLiteral("/base/"));
    const QString out = dir + QStringLiteral("/ours.xlsx");
    const double ms = bestMs(runs, [&] { manager.SaveReportXLS(ttSearch, json, out, QStringLiteral("Default")); });
    std::printf("%.3f\n", ms);
    return 0;
}

void BM_RenderSearchReport(benchmark::State &state)
{
    const TJson data = searchData();
    for (auto _ : state)
        benchmark::DoNotOptimize(render(data));
}
BENCHMARK(BM_RenderSearchReport)->Unit(benchmark::kMillisecond);

// Writing the set and reading it back happen before the loop and are not timed. The temporary
// folder is removed when dir goes out of scope.
void BM_FillWorkbook(benchmark::State &state)
{
    QTemporaryDir dir;
    writeSet(dir.path());
    const QString json = QString::fromUtf8(readFile(dir.path() + QStringLiteral("/data.json")));
    TTemplateManager manager(dir.path() + QStringLiteral("/base/"));
    for (auto _ : state)
        manager.SaveReportXLS(ttSearch, json, dir.path() + QStringLiteral("/ours.xlsx"), QStringLiteral("Default"));
}
BENCHMARK(BM_FillWorkbook)->Unit(benchmark::kMillisecond);

} // namespace benchreports

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StartupOrder startup;
    try {
        if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
            benchreports::writeSet(QString::fromLocal8Bit(argv[2]));
            return 0;
        }
        // Text that is not a number becomes 0 through atoi; then no run takes place and the
        // printed time is -1.000.
        const int runs = argc >= 4 ? std::atoi(argv[3]) : 3;
        if (argc >= 3 && std::strcmp(argv[1], "--render") == 0)
            return benchreports::renderSet(QString::fromLocal8Bit(argv[2]), runs);
        if (argc >= 3 && std::strcmp(argv[1], "--fill") == 0)
            return benchreports::fillSet(QString::fromLocal8Bit(argv[2]), runs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Reached when no mode matched, which includes a mode given without its folder, such as a lone
    // --write.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
