#pragma once

// A compare module on the fake loader of the compare engine tests: small form
// descriptions written to a temporary folder, compared on the calling thread,
// with the settings, the template manager and the debug log of a run.

#include "../../model/compare/comparefixture.h"
#include "../../shell/shell_test_support.h"

#include "core/cli/cliparser.h"
#include "core/cli/logger.h"
#include "core/system/applicationbasedir.h"
#include "modules/compare/devcomparemodule.h"
#include "reporting/templates/templatemanager.h"
#include "shell/settings/qvarsettings.h"

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace comparemoduletest {

class CompareModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        treetest::loadMetadata11g();
        CreateQvarSettings();
        CreateTemplateManager(GetApplicationBaseDir());
        module = TApplicationModule::create<TDevCompareApplicationModule>(nullptr);
        module->setCompareServices(services);
    }
    void TearDown() override
    {
        module->dispose();
        DestroyTemplateManager();
        DestroyQvarSettings();
    }

    QString write(const QString &name, const QString &text) const { return dir.write(name, text.toUtf8()); }

    // A file compare of the two (or, with a base, three) descriptions.
    void compareFiles(const QString &oldText, const QString &newText, const QString &baseText = QString())
    {
        module->setFilenameOld(write(QStringLiteral("old/emp.fmb"), oldText));
        module->setFilenameNew(write(QStringLiteral("new/emp.fmb"), newText));
        if (!baseText.isNull())
            module->setFilenameBase(write(QStringLiteral("base/emp.fmb"), baseText));
        module->setCompareMode(baseText.isNull() ? mcmFiles2Way : mcmFiles3Way);
        module->RunCompare();
    }

    // Runs "COMPARE" with the arguments; the debug log's lines after the
    // module's first line are returned without their time stamps.
    QStringList runFromCLI(const QStringList &arguments, bool *exitAfter = nullptr)
    {
        const QString log = dir.file(QStringLiteral("debug.log"));
        CreateCLIParser(QStringList{QStringLiteral("COMPARE"), QStringLiteral("DEBUGLOG=") + log} + arguments);
        CreateDebugLog();
        bool exitAfterRun = true;
        try {
            module->RunFromCLI(CLIParser(), exitAfterRun);
        } catch (...) {
            DestroyDebugLog();
            CreateCLIParser(QStringList());
            throw;
        }
        DestroyDebugLog();
        CreateCLIParser(QStringList());
        if (exitAfter)
            *exitAfter = exitAfterRun;
        return logLines(log);
    }

    static QStringList logLines(const QString &log)
    {
        QStringList lines;
        bool started = false;
        for (const QString &line : QString::fromUtf8(testsupport::readAll(log)).split(QStringLiteral("\r\n"))) {
            const qsizetype text = line.indexOf(QStringLiteral(" TDevCompareApplicationModule.RunFromCLI"));
            started = started || text >= 0;
            if (started && line.contains(QStringLiteral("  => ")))
                lines << line.mid(line.indexOf(QStringLiteral("  => ")));
        }
        return lines;
    }

    shelltest::TemporaryRegistry registry;
    std::shared_ptr<comparetest::FakeCompareServices> services = std::make_shared<comparetest::FakeCompareServices>();
    testsupport::TempDir dir;
    TDevCompareApplicationModule *module = nullptr;
};

} // namespace comparemoduletest
