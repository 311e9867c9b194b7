// A text file hit that is edited and saved keeps the file's line breaks.
#include "test_support.h"

#include "model/search/powersearchtextloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

TEST(PowerSearchTextSave, AnAddedLineGetsTheLineBreakOfTheWholeFile)
{
    const testsupport::TempDir dir;
    const struct
    {
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"one\r\ntwo\r\n", "one\r\ntwo\r\nthree\r\n"},
        {"one\ntwo\n", "one\ntwo\nthree\n"},
        {"one\rtwo\r", "one\rtwo\rthree\r"},
        // a file that mixes them is written as the editor left it
        {"one\r\ntwo\n", "one\r\ntwo\nthree\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before.toHex().toStdString());
        const QString file = dir.write(QStringLiteral("hit.sql"), c.before);
        TPowerSearchTextLoader loader;
        loader.Load(file);
        ASSERT_NE(loader.ModuleObject(), nullptr);
        TOracleModuleProperty *text = loader.ModuleObject()->Properties().front().get();
        text->SetValue(nullptr, text->Value().toString() + QStringLiteral("three\n"));
        loader.SaveAs(file);
        EXPECT_EQ(testsupport::readAll(file), c.after);
    }
}

// The line break comes from the file the text was read from, also when the edited
// text is saved under another name, and again for a second edit after a save.
TEST(PowerSearchTextSave, EverySaveOfAnEditKeepsTheSourcesLineBreak)
{
    const testsupport::TempDir dir;
    const QString source = dir.write(QStringLiteral("hit.sql"), "one\r\ntwo\r\n");
    const QString copy = dir.path() + QStringLiteral("/copy.sql");
    TPowerSearchTextLoader loader;
    loader.Load(source);
    ASSERT_NE(loader.ModuleObject(), nullptr);
    TOracleModuleProperty *text = loader.ModuleObject()->Properties().front().get();
    text->SetValue(nullptr, text->Value().toString() + QStringLiteral("three\n"));
    loader.SaveAs(copy);
    EXPECT_EQ(testsupport::readAll(copy), QByteArray("one\r\ntwo\r\nthree\r\n"));
    EXPECT_EQ(testsupport::readAll(source), QByteArray("one\r\ntwo\r\n"));
    text->SetValue(nullptr, text->Value().toString() + QStringLiteral("four\n"));
    loader.SaveAs(copy);
    EXPECT_EQ(testsupport::readAll(copy), QByteArray("one\r\ntwo\r\nthree\r\nfour\r\n"));
}
