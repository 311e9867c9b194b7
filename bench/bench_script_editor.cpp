// The script editor's assistance on generated scripts, for
// bench/script_editor_vs_peers.sh. Each mode prints the best of RUNS times in
// milliseconds:
//   bench_script_editor lexer p2s|pascal FILE [RUNS]  styling the whole text in an offscreen editor
//   bench_script_editor outline FILE [RUNS]           one outline pass after a one-line edit
//   bench_script_editor suggest FILE LINE [RUNS]      the engine's suggestions at the start of a line

#include "script/engine/engine.h"
#include "script/workbench/scriptstructure.h"
#include "script/workbench/synhighlighterp2s.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>
#include <limits>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The best time of the runs; setup runs before each, untimed.
double bestMs(int runs, const std::function<void()> &setup, const std::function<void()> &work)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

int lexer(const QString &kind, const QString &text, int runs)
{
    QsciScintilla editor;
    editor.resize(800, 600);
    if (kind == QLatin1String("p2s"))
        editor.setLexer(new TSynP2SSyn(&editor));
    else
        editor.setLexer(new QsciLexerPascal(&editor));
    const double ms = bestMs(
        runs, [&] { editor.setText(text); },
        [&] { editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L); });
    std::printf("%.1f\n", ms);
    return 0;
}

int outline(const QString &text, int runs)
{
    ScriptOutlineParser parser;
    TScriptStructureEntry shown;
    TScriptStructureEntry parsed;
    // The text with one line changed in the middle, as after typing.
    QString edited = text;
    const qsizetype middle = edited.indexOf(QLatin1Char('\n'), edited.size() / 2);
    edited.insert(middle, QStringLiteral(" x := x + 1;"));
    const double ms = bestMs(
        runs,
        [&] {
            parser.parse(text, parsed);
            shown.Reconcile(parsed, nullptr);
        },
        [&] {
            const QString fetched = edited; // the text fetched from the editor
            parser.parse(fetched, parsed);
            if (!parsed.IsSame(shown, true))
                shown.Reconcile(parsed, nullptr);
        });
    std::printf("%.1f\n", ms);
    return 0;
}

int suggest(const QString &text, int line, int runs)
{
    script::ScriptEngine engine;
    qsizetype count = 0;
    const double ms = bestMs(runs, [] {}, [&] { count = engine.suggest(text, line, 3).size(); });
    std::printf("%.1f\n", ms);
    return count > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("lexer"))
        return lexer(args[2], readText(args[3]), args.size() > 4 ? args[4].toInt() : 3);
    if (args.size() >= 3 && args[1] == QLatin1String("outline"))
        return outline(readText(args[2]), args.size() > 3 ? args[3].toInt() : 3);
    if (args.size() >= 4 && args[1] == QLatin1String("suggest"))
        return suggest(readText(args[2]), args[3].toInt(), args.size() > 4 ? args[4].toInt() : 3);
    std::fprintf(stderr, "usage: bench_script_editor lexer p2s|pascal FILE | outline FILE | suggest FILE LINE [RUNS]\n");
    return 2;
}
