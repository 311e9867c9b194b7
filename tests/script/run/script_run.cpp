// script_run FILE: compiles and runs one script with the run unit (PrintLn,
// the type synonyms and "||"); includes and units come from the script's
// folder. Exit code 0 when the run ends, 1 on a compile error ("KIND SOURCE
// LINE:COL TEXT" lines on standard error), 2 when an exception escapes
// ("CLASS: MESSAGE at SOURCE LINE:COL" on standard error).

#include "testhost.h"

#include "core/system/systemexception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InOutException(QStringLiteral("Cannot open file \"%1\"").arg(path));
    return QString::fromUtf8(file.readAll());
}

void printLine(FILE *stream, const QString &line)
{
    std::fputs(line.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        printLine(stderr, QStringLiteral("usage: script_run FILE"));
        return 3;
    }
    const QFileInfo script(args.at(1));
    QString text;
    try {
        text = readText(script.filePath());
    } catch (const QuelvarException &e) {
        printLine(stderr, e.message());
        return 3;
    }
    const QDir folder = script.absoluteDir();
    script::ScriptEngine engine;
    engine.attachUnit(scripttest::makeRunUnit());
    engine.setIncludeHandler([folder](const QString &name) { return readText(folder.filePath(name)); });
    engine.setUnitHandler([folder](const QString &name) { return readText(folder.filePath(name + QStringLiteral(".p2s"))); });
    const script::CompileResult compiled = engine.compile(text);
    for (const script::CompileMessage &m : compiled.messages)
        printLine(stderr, script::formatMessage(m));
    if (!compiled.program)
        return 1;
    scripttest::TestRun run;
    const script::RunResult result = script::ScriptEngine::runOnOwnThread(*compiled.program, nullptr, &run);
    for (const QString &line : run.output)
        printLine(stdout, line);
    if (result.error) {
        printLine(stderr, script::formatError(*result.error));
        return 2;
    }
    return 0;
}
