#pragma once

#include "../shell_test_support.h"

#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"
#include "shell/settingspages/startpagehook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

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

    // The texts, joined, of the page's shown one-line labels, check boxes and
    // buttons that are narrower than their text after the window's font grew: a page
    // takes its window's font only once it is shown there, after its controls
    // were placed.
    std::string clippedAfterLargerFont(const QWidget *page)
    {
        QFont larger = QApplication::font();
        larger.setPointSizeF(larger.pointSizeF() * 1.25);
        frontEnd.setFont(larger);
        processUntil([] { return false; }, 5);
        QStringList clipped;
        for (const QWidget *widget : page->findChildren<QWidget *>()) {
            if (!widget->isVisible() || widget->width() >= widget->sizeHint().width())
                continue;
            if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->wordWrap())
                clipped << label->text();
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                clipped << button->text();
        }
        return clipped.join(QStringLiteral(" | ")).toStdString();
    }

    shelltest::TemporaryRegistry registry;
    TApplicationManager manager;
    TPageTestFrontEnd frontEnd{&manager};
    QStringList replacedByStartPage;
};

} // namespace settingspagestest
