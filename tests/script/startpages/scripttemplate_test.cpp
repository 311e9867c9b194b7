// Expanding the new-script wizard's template: which blocks stay for which
// tags, and the failures of a broken template.
#include "test_support.h"

#include "core/system/quelvarexception.h"
#include "script/startpages/scripttemplate.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

TEST(ScriptTemplate, KeepsTheBlocksOfTheSelectedTagsOnly)
{
    // PFILE lies inside PSCREEN, so its "f" needs both tags. With PSCREEN alone the inner block is
    // cut out of the kept outer one, giving "abscd".
    const QString source = QStringLiteral("a{<VARS}v{VARS>}b{<PSCREEN}s{<PFILE}f{PFILE>}{PSCREEN>}c{#CURSORMARKER}d");
    const struct
    {
        // Neither the case nor the order of the tags matters: "vars" selects VARS, and PFILE may
        // come before PSCREEN.
        QStringList tags;
        QString expected;
    } cases[] = {
        {{QStringLiteral("VARS")}, QStringLiteral("avbcd")},
        {{QStringLiteral("vars")}, QStringLiteral("avbcd")},
        {{QStringLiteral("PFILE"), QStringLiteral("PSCREEN")}, QStringLiteral("absfcd")},
        // An outer block that is left out takes its inner blocks with it.
        {{QStringLiteral("PFILE")}, QStringLiteral("abcd")},
        {{QStringLiteral("PSCREEN")}, QStringLiteral("abscd")},
        {{}, QStringLiteral("abcd")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tags.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(ExpandScriptTemplate(source, c.tags), c.expected);
    }
}

TEST(ScriptTemplate, ATemplateWithoutBlocksLosesOnlyItsCursorMarkers)
{
    // Just the marker itself goes; the two spaces before it and the line break after it stay.
    EXPECT_EQ(ExpandScriptTemplate(QStringLiteral("BEGIN\r\n  {#CURSORMARKER}\r\nEND;{#CURSORMARKER}"), {}),
              QStringLiteral("BEGIN\r\n  \r\nEND;"));
}

TEST(ScriptTemplate, TheClosingMarkerIsTheWholeMarkerAfterTheOpeningOne)
{
    // Each source runs with its tag selected and without it, because the closing marker must be
    // found correctly both for keeping the block and for cutting it. A stray marker that closes
    // nothing stays in the output as plain text.
    const struct
    {
        const char *source;
        QStringList tags;
        const char *expected;
    } cases[] = {
        // "FILES>}" inside "{PFILES>}" closes nothing.
        {"{<FILES}a{PFILES>}b{FILES>}c", {QStringLiteral("FILES")}, "a{PFILES>}bc"},
        {"{<FILES}a{PFILES>}b{FILES>}c", {}, "c"},
        // A closing marker before the opening one is not the block's.
        {"x{A>}y{<A}z{A>}w", {QStringLiteral("A")}, "x{A>}yzw"},
        {"x{A>}y{<A}z{A>}w", {}, "x{A>}yw"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ExpandScriptTemplate(QLatin1String(c.source), c.tags), QLatin1String(c.expected));
    }
}

TEST(ScriptTemplate, ABlockWithoutClosingMarkerFails)
{
    // The three sources lack the closing marker, cut it short before its brace, or have it ahead
    // of the opening one. The tag is selected here, so even a block that would be kept must be
    // closed.
    for (const char *source : {"a{<VARS}b", "a{<VARS}b{VARS>", "{VARS>}a{<VARS}b"}) {
        SCOPED_TRACE(source);
        testsupport::expectRaises<QuelvarException>([&] { ExpandScriptTemplate(QLatin1String(source), {QStringLiteral("VARS")}); },
                                  QStringLiteral("template closing tag not found {VARS>}"));
    }
}

TEST(ScriptTemplate, ABoxsTagListIsSplitAndUpperCased)
{
    // Spaces around a tag are trimmed and the empty parts after the trailing commas are dropped.
    EXPECT_EQ(ScriptTemplateTags(QStringLiteral("pfile, PSCREEN,,")), (QStringList{QStringLiteral("PFILE"), QStringLiteral("PSCREEN")}));
}
