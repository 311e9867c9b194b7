#pragma once

// What the explorer tests share: the simulated 12c home with a copy of its sample
// application, the shipped report templates and the settings.

#include "../../oracleapi/api/standin_fixture.h"

#include "core/system/applicationbasedir.h"
#include "reporting/templates/templatemanager.h"
#include "shell/settings/qvarsettings.h"

#include <QString>

namespace exploretest {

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
