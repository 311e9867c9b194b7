// The property text viewer and the three-way difference viewer on SQL files, shown by
// the test front end and written to "screenshots/" below the build folder.
#include "model/loader/moduleloader.h"
#include "model/tree/moduleproperty.h"
#include "modules/viewers/diffpropertyshow.h"
#include "modules/viewers/propertyshow.h"
#include "modules/viewers/silentcompare.h"
#include "modules/viewers/viewerroutes.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Plain module for the pictures; its Q_OBJECT relies on the moc file included at the end.
class ShotModule : public TApplicationModule
{
    Q_OBJECT
public:
    explicit ShotModule(TApplicationManager *owner) : TApplicationModule(owner) {}
};

// Common ancestor of the two texts below, which change it in different places and also clash in
// one.
const char *const C_BASE = "create or replace procedure raise_salary(p_emp in number, p_pct in number) is\n"
                           "  v_sal emp.sal%type;\n"
                           "begin\n"
                           "  select sal into v_sal from emp where empno = p_emp;\n"
                           "  -- the new salary\n"
                           "  v_sal := v_sal * (1 + p_pct / 100);\n"
                           "  update emp set sal = v_sal where empno = p_emp;\n"
                           "end;\n";
// Against the base this rewords the comment, rounds the new salary and adds a commit.
const char *const C_OLD = "create or replace procedure raise_salary(p_emp in number, p_pct in number) is\n"
                          "  v_sal emp.sal%type;\n"
                          "begin\n"
                          "  select sal into v_sal from emp where empno = p_emp;\n"
                          "  -- the new salary, rounded\n"
                          "  v_sal := round(v_sal * (1 + p_pct / 100), 2);\n"
                          "  update emp set sal = v_sal where empno = p_emp;\n"
                          "  commit;\n"
                          "end;\n";
// Against the base this adds "for update" and drops the comment line. The old side rewords that
// same line, so the three-way view has one spot changed on both sides; the salary calculation
// differs from the base only on the old side.
const char *const C_NEW = "create or replace procedure raise_salary(p_emp in number, p_pct in number) is\n"
                          "  v_sal emp.sal%type;\n"
                          "begin\n"
                          "  select sal into v_sal from emp where empno = p_emp for update;\n"
                          "  v_sal := v_sal * (1 + p_pct / 100);\n"
                          "  update emp set sal = v_sal where empno = p_emp;\n"
                          "end;\n";

} // namespace

// Keeps settings and source files in temporary folders around each picture. The tests dispose
// their module and destroy the window before TearDown clears the loaders, so no page is left on a
// property that goes away. The settings are destroyed only after the comparison workers have
// ended.
class ViewerShots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("QUELVAR_REGISTRY_DIR", registry.path().toLocal8Bit());
        CreateQvarSettings();
    }
    void TearDown() override
    {
        loaders.clear();
        TSilentCompare::waitForAllWorkers();
        DestroyQvarSettings();
        qunsetenv("QUELVAR_REGISTRY_DIR");
    }
    TOracleModuleProperty *load(const QString &name, const char *text)
    {
        const QString path = files.filePath(name);
        // Names may contain a folder, as in "1/raise_salary.sql", which lets three versions share
        // one file name.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing flushes the text to disk before the loader reads it.
        file.close();
        loaders.push_back(std::make_unique<TOracleModuleLoader>());
        loaders.back()->Load(path);
        // The property is borrowed from the loader just stored and is valid until TearDown. The
        // file must yield at least one property, as first() needs a list that is not empty.
        return loaders.back()->GetAllProperties().first();
    }
    // Expects a window already shown. A failed ASSERT returns from this function only, so the
    // calling test still goes on to dispose its module.
    static void save(QWidget &window, const char *name)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(window.grab().save(file));
        std::printf("%s\n", qPrintable(file));
    }

    QTemporaryDir registry;
    QTemporaryDir files;
    std::vector<std::unique_ptr<TOracleModuleLoader>> loaders;
};

TEST_F(ViewerShots, PropertyViewer)
{
    TApplicationManager manager;
    TPageTestFrontEnd window(&manager);
    window.resize(900, 520);
    auto *module = TApplicationModule::create<ShotModule>(&manager);
    TFramePropertyShow *page = ShowPropertyViewer(module, load(QStringLiteral("raise_salary.sql"), C_OLD), 6);
    window.show();
    // Editor positions count from 0, so (5, 2) is the sixth line behind its two-space indent. The
    // insert turns the rounding statement into a comment and leaves the page with an unsaved
    // change for the picture.
    page->Editor()->setCursorPosition(5, 2);
    page->Editor()->insert(QStringLiteral("-- "));
    save(window, "viewer-property.png");
    module->dispose();
}

TEST_F(ViewerShots, ThreeWayDifferenceViewer)
{
    TApplicationManager manager;
    TPageTestFrontEnd window(&manager);
    window.resize(1200, 520);
    auto *module = TApplicationModule::create<ShotModule>(&manager);
    auto *page = TApplicationFrame::create<TFrameDiffPropertyShow>(module);
    // The arguments are the old side, the new side and then the base. The three loaders stay in
    // the fixture's list, so all the properties outlive the page.
    page->ShowProperties(load(QStringLiteral("1/raise_salary.sql"), C_OLD), load(QStringLiteral("2/raise_salary.sql"), C_NEW),
                         load(QStringLiteral("base/raise_salary.sql"), C_BASE), true, false, false);
    module->ShowFrame(page);
    window.show();
    // The comparisons finish while events are processed, so the loop pumps them in slices of up to
    // 50 ms and gives up after 60 seconds.
    const QDeadlineTimer deadline(60000);
    while (!page->ComparisonsCurrent() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The loop also ends on the deadline; this check keeps an unfinished comparison out of the
    // picture.
    ASSERT_TRUE(page->ComparisonsCurrent());
    save(window, "viewer-diff-3way.png");
    module->dispose();
}

#include "viewer_pages_screenshot_test.moc"
