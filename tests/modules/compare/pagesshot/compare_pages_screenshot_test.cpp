// The compare pages on compares of small sample forms, written to
// "screenshots/compare-*.png" below the build folder.
#include "../pages/comparepages_test_support.h"

#include "modules/compare/pages/devcompareparams.h"
#include "modules/compare/pages/devcomparesavedialog.h"
#include "model/loader/moduleloader.h"

#include <QDir>

namespace comparepagestest {
namespace {

// The page grabs and the dialog test both take their target path from here, so the folder exists
// before the first image is saved, whichever test runs first. mkpath also succeeds when the folder
// is already there. A failure is only recorded, and the path is returned all the same.
QString shotFile(const QString &name)
{
    const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder + QLatin1Char('/') + name;
}

class ComparePagesShot : public ComparePageTest
{
protected:
    void grab(const QString &name)
    {
        // Queued layout and show events have to be delivered first, then repaint() paints at once;
        // grabbing earlier could picture a page that is not laid out yet.
        pagestest::processPending();
        frontEnd->repaint();
        ASSERT_TRUE(frontEnd->grab().save(shotFile(name)));
    }
};

TEST_F(ComparePagesShot, ResultPageTwoWay)
{
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldForm),
                                          QString::fromUtf8(comparetest::kNewForm));
    ASSERT_NE(page, nullptr);
    const QModelIndex width = rowNamed(*page, QStringLiteral("/Blocks/EMP/Items/EMPNO/Width"));
    page->vt()->setCurrentIndex(width);
    page->vt()->setFocus();
    grab(QStringLiteral("compare-result-2way.png"));
}

TEST_F(ComparePagesShot, ResultPageThreeWayFlat)
{
    QvarSettings().setDevCompareShowHierarchical(false);
    // The third form turns this into a three-way compare. The setting above is stored before the
    // page is made.
    TFrameDevCompare *page = compareFiles(QString::fromUtf8(comparetest::kOldSide),
                                          QString::fromUtf8(comparetest::kNewForm),
                                          QString::fromUtf8(comparetest::kOldForm));
    ASSERT_NE(page, nullptr);
    grab(QStringLiteral("compare-result-3way-flat.png"));
}

TEST_F(ComparePagesShot, ThreeWayParameterPage)
{
    // The names reach the page through the settings, so they are stored before it is created. No
    // compare is started, so the paths need not exist.
    QvarSettings().setDevCompareFilenameBase(QStringLiteral("/work/forms/base/orders.fmb"));
    QvarSettings().setDevCompareFilename1(QStringLiteral("/work/forms/mine/orders.fmb"));
    QvarSettings().setDevCompareFilename2(QStringLiteral("/work/forms/theirs/orders.fmb"));
    TFrameDevCompareParam3WayFile *page = TApplicationFrame::create<TFrameDevCompareParam3WayFile>(module);
    module->ShowFrame(page);
    grab(QStringLiteral("compare-params-3way.png"));
}

TEST_F(ComparePagesShot, SaveDialog)
{
    // loaders owns the modules and mods only points at them. Being declared before the dialog,
    // loaders is destroyed after it.
    std::vector<std::unique_ptr<TOracleModuleLoader>> loaders;
    QList<TOracleModuleLoader *> mods;
    for (const QString &name : {QStringLiteral("orders.sql"), QStringLiteral("a/much/longer/path/of/customers.sql")}) {
        loaders.push_back(std::make_unique<TOracleModuleLoader>());
        loaders.back()->Load(dir.write(name, "select 1 from dual;"));
        mods << loaders.back().get();
    }
    TFormDevCompareSaveDialog dialog(frontEnd.get());
    dialog.prepare(mods, true);
    dialog.show();
    pagestest::processPending();
    ASSERT_TRUE(dialog.grab().save(shotFile(QStringLiteral("compare-save-dialog.png"))));
}

} // namespace
} // namespace comparepagestest
