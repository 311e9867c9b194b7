// The batch pages on the sample modules, written to "screenshots/batch-*.png"
// below the build folder.
#include "../pages/batch_pages_test_support.h"

#include "core/tasks/tasklist.h"
#include "modules/batch/pages/batchadminpages.h"
#include "modules/batch/pages/batchadminparams.h"
#include "modules/common/fileselection/fileselectionframe.h"
#include "shell/dbconnect/dbconnection.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace batchtest {
namespace {

class BatchPagesShot : public BatchPageFixture
{
protected:
    // The ASSERT checks return from this helper alone, so after a failed save the failure is
    // recorded and the calling test still runs on to its end.
    void grab(const QString &name)
    {
        processPending();
        m_front->resize(1100, 640);
        // Lets the layout react to the new size before the picture is taken; without it the
        // widgets could still sit where the old size put them.
        processPending();
        m_front->repaint();
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(m_front->grab().save(folder + QLatin1Char('/') + name));
    }
};

TEST_F(BatchPagesShot, CompilerParameterPage)
{
    auto *page = dynamic_cast<TFrameBatchAdminParamCompiler *>(module->ShowParam(baCompile, nullptr));
    // The cast gives null when the module hands back another kind of page, and the lines below
    // dereference the pointer.
    ASSERT_TRUE(page);
    page->FileSelection()->setFiles(copySample(QStringLiteral("orders.fmb")) + QStringLiteral("\r\n")
                                    + copySample(QStringLiteral("customers.fmb")));
    page->DBConnection()->setConnection(QStringLiteral("scott/tiger@orcl"));
    page->cbCompileAll->setChecked(true);
    grab(QStringLiteral("batch-params-compiler.png"));
}

TEST_F(BatchPagesShot, ResultPageOfAVersionCheck)
{
    module->setFiles(QStringList{copySample(QStringLiteral("orders.fmb")), copySample(QStringLiteral("customers.fmb")),
                                 work.write(QStringLiteral("broken.fmb"), "damaged")}
                         .join(QStringLiteral("\r\n")));
    auto *page = dynamic_cast<TFrameBatchAdmin *>(module->RunBatchAdmin(nullptr, baVersionChecker));
    ASSERT_TRUE(page);
    // Waits for both signs of the end: the tasklist has stopped and the page has emptied its
    // second title. With the first alone the picture could still carry progress text.
    ASSERT_TRUE(waitFor([&] { return !module->Batch()->Tasklist()->Running() && page->Title2().isEmpty(); }));
    page->vt->expandAll();
    page->vt->setCurrentItem(page->vt->topLevelItem(1));
    grab(QStringLiteral("batch-result.png"));
}

} // namespace
} // namespace batchtest
