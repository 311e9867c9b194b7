// Runs every case in cases/: a script followed by "==== output", "==== messages"
// and "==== error" sections with what it must give (an absent section means
// nothing of that kind), and "==== include NAME" / "==== unit NAME" sections
// that the script's include and unit directives read.

#include "../script_case_file.h"
#include "testhost.h"

#include "core/system/systemexception.h"

#include <gtest/gtest.h>

namespace {

QString casesDir()
{
    return QStringLiteral(QUELVAR_SOURCE_DIR "/tests/script/engine/cases");
}

class ScriptCaseTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ScriptCaseTest, GivesItsExpectedResult)
{
    const scriptcases::CaseFile c = scriptcases::readCaseFile(casesDir(), QString::fromStdString(GetParam()));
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

INSTANTIATE_TEST_SUITE_P(Cases, ScriptCaseTest, ::testing::ValuesIn(scriptcases::caseFileNames(casesDir())),
                         scriptcases::caseTestName);

} // namespace
