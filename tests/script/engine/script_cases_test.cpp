// Runs every case in cases/: a script followed by "==== output", "==== messages"
// and "==== error" sections with what it must give (an absent section means
// nothing of that kind), and "==== include NAME" / "==== unit NAME" sections
// that the script's include and unit directives read.

#include "testhost.h"

#include "core/system/systemexception.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace {

struct ScriptCase
{
    QString name;
    QString script;
    QHash<QString, QString> sections; // "output", "messages", "error", "include NAME", "unit NAME"
};

QString casesDir()
{
    return QStringLiteral(QUELVAR_SOURCE_DIR "/tests/script/engine/cases");
}

ScriptCase readCase(const QString &fileName)
{
    QFile file(QDir(casesDir()).filePath(fileName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ScriptCase c;
    c.name = fileName;
    QString current;
    QStringList body;
    const auto flush = [&]() {
        while (!body.isEmpty() && body.last().isEmpty())
            body.removeLast();
        if (current.isEmpty())
            c.script = body.join(QLatin1Char('\n'));
        else
            c.sections.insert(current, body.join(QLatin1Char('\n')));
        body.clear();
    };
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("==== "))) {
            flush();
            current = line.mid(5).trimmed();
            continue;
        }
        body.append(line);
    }
    flush();
    return c;
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    const QStringList files = QDir(casesDir()).entryList({QStringLiteral("*.case")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        names.push_back(f.toStdString());
    return names;
}

class ScriptCaseTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ScriptCaseTest, GivesItsExpectedResult)
{
    const ScriptCase c = readCase(QString::fromStdString(GetParam()));
    script::ScriptEngine engine;
    engine.attachUnit(scripttest::makeRunUnit());
    engine.attachUnit(scripttest::makeTestUnit());
    const auto source = [&c](const QString &kind) {
        return [&c, kind](const QString &name) {
            const auto found = c.sections.constFind(kind + QLatin1Char(' ') + name);
            if (found == c.sections.constEnd())
                throw InOutException(QStringLiteral("File \"%1\" not found").arg(name));
            return found.value();
        };
    };
    engine.setIncludeHandler(source(QStringLiteral("include")));
    engine.setUnitHandler(source(QStringLiteral("unit")));
    const scripttest::ScriptOutcome outcome = scripttest::runScript(engine, c.script);
    EXPECT_EQ(outcome.messages.join(QLatin1Char('\n')).toStdString(),
              c.sections.value(QStringLiteral("messages")).toStdString());
    EXPECT_EQ(outcome.output.join(QLatin1Char('\n')).toStdString(),
              c.sections.value(QStringLiteral("output")).toStdString());
    EXPECT_EQ(outcome.error.toStdString(), c.sections.value(QStringLiteral("error")).toStdString());
}

std::string caseTestName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name = info.param.substr(0, info.param.rfind('.'));
    for (char &ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptCaseTest, ::testing::ValuesIn(caseNames()), caseTestName);

} // namespace
