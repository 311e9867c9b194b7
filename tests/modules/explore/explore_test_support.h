#pragma once

// What the explorer tests share: the simulated 12c home with a copy of its sample
// application, the shipped report templates and the settings.

#include "../../oracleapi/api/standin_fixture.h"

#include "core/system/applicationbasedir.h"
#include "reporting/templates/templatemanager.h"
#include "shell/settings/qvarsettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace exploretest {

// A compact picture of a report object tree: one line per item with its
// indented name, and for a property its state and value or numbered lines.
inline QString reportOutline(const TJson &item)
{
    QString text = QString::fromStdString(item["NameIndented"].get<std::string>());
    if (!item["bold"].get<bool>()) {
        text += QStringLiteral(" [%1] ").arg(QString::fromStdString(item["ValueIMGTXT"].get<std::string>()));
        text += QString::fromStdString(item["Value"].get<std::string>());
        if (item["HasLines"].get<bool>())
            for (const TJson &line : item["Lines"])
                text += QStringLiteral("%1:%2|").arg(line["Pos"].get<int>()).arg(QString::fromStdString(line["Text"]));
    }
    text += QLatin1Char('\n');
    if (item["HasChildren"].get<bool>())
        for (const TJson &child : item["children"])
            text += reportOutline(child);
    return text;
}

// Text against a reviewed file below tests/modules/explore/golden. Run with
// QUELVAR_UPDATE_GOLDEN=1 to write the files again.
inline void expectMatchesGolden(const QString &text, const QString &name)
{
    const QString path = QStringLiteral(QUELVAR_SOURCE_DIR "/tests/modules/explore/golden/") + name;
    QFile file(path);
    if (qEnvironmentVariableIsSet("QUELVAR_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing " << name.toStdString();
    EXPECT_EQ(text, QString::fromUtf8(file.readAll())) << name.toStdString();
}

class ExploreTest : public standinfixture::StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        activate(QStringLiteral("12c"));
        copySamples(QStringLiteral("12c"));
        CreateQvarSettings();
        CreateTemplateManager(GetApplicationBaseDir());
    }
    void TearDown() override
    {
        DestroyTemplateManager();
        DestroyQvarSettings();
        StandinTest::TearDown();
    }

    QString sample(const QString &name) const { return m_work.file(name); }
    QString out(const QString &name) const { return m_out.file(name); }

    testsupport::TempDir m_out;
};

} // namespace exploretest
