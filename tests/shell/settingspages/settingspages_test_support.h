#pragma once

#include "../shell_test_support.h"

#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"
#include "shell/settingspages/startpagehook.h"

#include <QString>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace settingspagestest {

using shelltest::processUntil;
using testsupport::ScopedEnvironmentVariable;
using testsupport::TempDir;

// A fresh registry with the process-wide settings on it, a manager shown
// through the stand-in front end, and a start page opener that records the
// pages handed back to a start page.
class ShellPageFixture : public ::testing::Test
{
protected:
    ShellPageFixture()
    {
        CreateQvarSettings();
        NewStartPageOpener() = [this](TApplicationFrame *frame) {
            replacedByStartPage.append(frame->className());
            frame->Release();
        };
        frontEnd.resize(900, 700);
        frontEnd.show();
    }
    ~ShellPageFixture() override
    {
        NewStartPageOpener() = {};
        while (!manager.Modules().isEmpty())
            manager.Modules().first()->dispose();
        processUntil([] { return false; }, 5);
        DestroyQvarSettings();
    }

    // Delivers the queued releases until the manager lists no module.
    bool modulesGone()
    {
        return processUntil([this] { return manager.Modules().isEmpty(); });
    }

    shelltest::TemporaryRegistry registry;
    TApplicationManager manager;
    TPageTestFrontEnd frontEnd{&manager};
    QStringList replacedByStartPage;
};

} // namespace settingspagestest
