// How many errors one compile reports: it goes on after an error, up to a limit.

#include "testhost.h"

#include <gtest/gtest.h>

namespace {

TEST(CompileMessages, StopAfterTheErrorLimit)
{
    script::ScriptEngine engine;
    engine.attachUnit(scripttest::makeRunUnit());
    // Eighty repeats each hold the malformed "a := ;", so there are more errors to find than the
    // 50 counted below, and the limit has to end the list.
    const script::CompileResult compiled = engine.compile(QStringLiteral("var a: integer;\na := ;\n").repeated(80));
    EXPECT_FALSE(compiled.program);
    qsizetype errors = 0;
    // Other kinds of message may stand in the list too, so errors alone are counted; each
    // comparison adds 0 or 1.
    for (const script::CompileMessage &m : compiled.messages)
        errors += m.kind == script::CompileMessage::Kind::Error;
    EXPECT_EQ(errors, 50);
}

TEST(CompileMessages, AnErrorInAnIncludeIsReportedWhereItStandsAndTheMainTextGoesOn)
{
    script::ScriptEngine engine;
    engine.attachUnit(scripttest::makeRunUnit());
    engine.setIncludeHandler([](const QString &) { return QStringLiteral("x := ;\n"); });
    const script::CompileResult compiled =
        engine.compile(QStringLiteral("var x: integer;\n{$I 'part.inc'}\nx := 'text';\nPrintLn(x);"));
    ASSERT_EQ(compiled.messages.size(), 2);
    EXPECT_EQ(script::formatMessage(compiled.messages.at(0)), QStringLiteral("Error part.inc 1:6 Expression expected"));
    EXPECT_EQ(script::formatMessage(compiled.messages.at(1)),
              QStringLiteral("Error *MainModule* 3:3 Incompatible types: \"Integer\" expected but \"String\" found"));
}

} // namespace
