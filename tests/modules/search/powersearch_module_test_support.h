#pragma once

// A search module made on a temporary registry store and its manager, freed with the fixture.

#include "modules/search/powersearchapplicationmodule.h"
#include "test_support.h"

#include "core/cli/cliparser.h"
#include "core/system/applicationbasedir.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startup/exitcode.h"
#include "reporting/templates/templatemanager.h"
#include "shell/framework/applicationmanager.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace searchmoduletest {

class SearchModuleTest : public ::testing::Test
{
protected:
    SearchModuleTest()
    {
        ResetExitCodes();
        CreateQvarSettings();
        CreateTemplateManager(GetApplicationBaseDir());
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
    }
    ~SearchModuleTest() override
    {
        if (module)
            module->dispose();
        DestroyTemplateManager();
        DestroyQvarSettings();
        ResetExitCodes();
    }

    // Reads the options of "SEARCH" followed by arguments into the module; returns "OUT".
    QString readOptions(const QStringList &arguments)
    {
        QString out;
        module->ReadCommandLine(TCLIParser(QStringList{QStringLiteral("SEARCH")} + arguments), out);
        return out;
    }

    testsupport::TempDir registry;
    testsupport::ScopedEnvironmentVariable registryDir{"QUELVAR_REGISTRY_DIR", registry.path()};
    testsupport::TempDir dir;
    TApplicationManager manager;
    TPowerSearchApplicationModule *module = nullptr;
};

} // namespace searchmoduletest
