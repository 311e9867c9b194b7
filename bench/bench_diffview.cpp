// The difference viewer on a pair of generated texts of 100,000 lines with 1 % of the
// lines changed.
//
//   bench_diffview --write DIR              writes the pair as DIR/a.txt and DIR/b.txt
//   bench_diffview --round A B [RUNS]       best time in ms of one re-comparison round of two
//                                           editors holding the files: texts handed to the
//                                           worker, compared, records applied to both editors
//   bench_diffview --export A B OUT [RUNS]  best time in ms of the text export of the pair
#include "modules/viewers/diffeditorsview.h"
#include "modules/viewers/diffexport.h"
#include "modules/viewers/silentcompare.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace benchdiffview {

QString readText(const char *name)
{
    QFile file(QString::fromLocal8Bit(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void writePair(const QString &dir)
{
    std::mt19937 rng(4711);
    QStringList a;
    QStringList b;
    for (int i = 0; i < 100000; ++i) {
        const QString line = QStringLiteral("  l_v%1 := f_calc(l_v%1, %2); -- step %1").arg(i).arg(i % 97);
        a << line;
        // One line in a hundred changed, added or removed on the second side.
        switch (std::uniform_int_distribution<int>(0, 299)(rng)) {
        case 0: b << line + QStringLiteral(" -- changed"); break;
        case 1: b << line << QStringLiteral("  l_new%1 := 0;").arg(i); break;
        case 2: break;
        default: b << line; break;
        }
    }
    for (const auto &[name, lines] : {std::pair{QStringLiteral("/a.txt"), &a}, std::pair{QStringLiteral("/b.txt"), &b}}) {
        QFile file(dir + name);
        if (file.open(QIODevice::WriteOnly))
            file.write((lines->join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
}

TDiffExportSide side(TDiffMemoPosition position, const QString &text, const char *name)
{
    TDiffExportSide s;
    s.Position = position;
    s.Text = text;
    s.FilePath = QString::fromLocal8Bit(name);
    return s;
}

double round(const char *a, const char *b, int runs)
{
    TDiffEditorsView view({side(dmLeft, readText(a), a), side(dmRight, readText(b), b)});
    view.resize(1200, 800);
    TSilentCompare &compare = view.Pair(0).Compare();
    const auto waitApplied = [&](int count) {
        while (compare.appliedCount() < count)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    waitApplied(1);
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const int before = compare.appliedCount();
        QElapsedTimer timer;
        timer.start();
        view.Pair(0).WakeUpThread();
        waitApplied(before + 1);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

double exportText(const char *a, const char *b, const char *out, int runs)
{
    TDiffExportSource source;
    source.Sides = {side(dmLeft, readText(a), a), side(dmRight, readText(b), b)};
    source.Now = QDateTime::currentDateTime();
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        SaveDiffExportText(source, QString::fromLocal8Bit(out));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace benchdiffview

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int code = 0;
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        benchdiffview::writePair(QString::fromLocal8Bit(argv[2]));
    } else if (argc >= 4 && std::strcmp(argv[1], "--round") == 0) {
        std::printf("%.3f\n", benchdiffview::round(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 3));
    } else if (argc >= 5 && std::strcmp(argv[1], "--export") == 0) {
        std::printf("%.3f\n", benchdiffview::exportText(argv[2], argv[3], argv[4], argc > 5 ? std::atoi(argv[5]) : 3));
    } else {
        std::fprintf(stderr, "usage: bench_diffview --write DIR | --round A B [RUNS] | --export A B OUT [RUNS]\n");
        code = 2;
    }
    TSilentCompare::waitForAllWorkers();
    return code;
}
