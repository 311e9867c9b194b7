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
