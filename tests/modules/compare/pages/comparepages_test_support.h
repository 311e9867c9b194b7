#pragma once

// The compare result page on the fake loader of the compare engine tests: small
// form descriptions written to a temporary folder, compared in the background
// as a page starts them, shown in the page test front end.

#include "modal_answers.h"

#include "shell/framework/applicationframemessage.h"

#include "../../../model/compare/comparefixture.h"
#include "../../../shell/pages/pages_test_support.h"

#include "core/system/applicationbasedir.h"
#include "model/compare/comparehandler.h"
#include "modules/compare/devcomparemodule.h"
#include "modules/compare/pages/devcompareeditor.h"
#include "modules/compare/pages/devcompareframe.h"
#include "modules/compare/pages/devcomparetreemodel.h"
#include "reporting/templates/templatemanager.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace comparepagestest {

// Base: the test class to build on (the simulated installations for compares of
// real modules).
template <class Base>
class ComparePageTestOn : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        treetest::loadMetadata11g();
        CreateQvarSettings();
        CreateTemplateManager(GetApplicationBaseDir());
        SetMessageBoxProvider(messages);
        frontEnd = std::make_unique<TPageTestFrontEnd>(&manager);
        frontEnd->resize(1000, 700);
        frontEnd->show();
        module = TApplicationModule::create<TDevCompareApplicationModule>(&manager);
        if (useFakeLoader)
            module->setCompareServices(services);
        // Tests close pages and go on with the module.
        module->setDestroyWhenLastFrameClosed(false);
    }
    void TearDown() override
    {
        pagestest::processPending();
        while (!manager.Modules().isEmpty())
            manager.Modules().first()->dispose();
        pagestest::processPending();
        frontEnd.reset();
        SetMessageBoxProvider(std::make_shared<HeadlessMessageBoxProvider>());
        DestroyTemplateManager();
        DestroyQvarSettings();
        Base::TearDown();
    }

    // Runs a file compare of the descriptions as a page starts it and waits for
    // the end of the run; the result page.
    TFrameDevCompare *compareFiles(const QString &oldText, const QString &newText, const QString &baseText = QString())
    {
        module->setFilenameOld(dir.write(QStringLiteral("old/emp.fmb"), oldText.toUtf8()));
        module->setFilenameNew(dir.write(QStringLiteral("new/emp.fmb"), newText.toUtf8()));
        if (!baseText.isNull())
            module->setFilenameBase(dir.write(QStringLiteral("base/emp.fmb"), baseText.toUtf8()));
        module->setCompareMode(baseText.isNull() ? mcmFiles2Way : mcmFiles3Way);
        auto *page = dynamic_cast<TFrameDevCompare *>(module->RunCompare(nullptr));
        EXPECT_NE(page, nullptr);
        if (page)
            waitForRun(page);
        return page;
    }

    static void waitForRun(TFrameDevCompare *page)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return page->module()->ModuleComparer() && !page->module()->ModuleComparer()->IsRunning()
                   && page->Title2().isEmpty();
        }, 60000));
        pagestest::processPending();
    }

    // The rows' first-column texts in pre-order, indented two blanks a level,
    // hidden rows left out.
    static QStringList rowTexts(const TFrameDevCompare &page)
    {
        QStringList out;
        const TDevCompareTreeModel &model = *page.treeModel();
        for (const QModelIndex &index : model.allRows()) {
            int level = 0;
            bool hidden = false;
            for (QModelIndex i = index; i.isValid(); i = i.parent()) {
                hidden = hidden || page.vt()->isRowHidden(i.row(), i.parent());
                ++level;
            }
            if (!hidden)
                out << QString(2 * (level - 1), QLatin1Char(' ')) + model.cellText(model.nodeAt(index), dccName);
        }
        return out;
    }

    // The page's message panel of the title; nullptr when none shows.
    static TApplicationFrameMessage *messagePanel(const TFrameDevCompare &page, const QString &title)
    {
        TApplicationFrameMessage *panel = nullptr;
        for (TApplicationFrameMessage *p : page.messagePanels())
            if (p->Title() == title)
                panel = p;
        return panel;
    }

    static QModelIndex rowNamed(const TFrameDevCompare &page, const QString &path)
    {
        const TDevCompareTreeModel &model = *page.treeModel();
        for (const QModelIndex &index : model.allRows())
            if (model.nodeAt(index)->GetPath(true, false, QStringLiteral("/")) == path)
                return index;
        return {};
    }

    // Whether the files are read by the fake loader (else by module loaders).
    bool useFakeLoader = true;
    shelltest::TemporaryRegistry registry;
    std::shared_ptr<comparetest::FakeCompareServices> services = std::make_shared<comparetest::FakeCompareServices>();
    std::shared_ptr<pagestest::RecordingMessages> messages = std::make_shared<pagestest::RecordingMessages>();
    testsupport::TempDir dir;
    TApplicationManager manager;
    std::unique_ptr<TPageTestFrontEnd> frontEnd;
    TDevCompareApplicationModule *module = nullptr;
};

using ComparePageTest = ComparePageTestOn<::testing::Test>;

} // namespace comparepagestest
