// The property explorer's tree page with the API information panel on the
// sample form, written to "screenshots/explorer-tree.png" below the build folder.
#include "../explore_pages_test_support.h"

#include "model/tree/moduleproperty.h"
#include "modules/explore/pages/apiinfopanel.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace explorepagestest;

// The test drives the page as a user would, selecting a property row under the ORDERS block so
// that the panel has something to show, then grabs the whole front window. It checks that each
// step worked and the picture was saved, not what the picture looks like.
TEST_F(ExplorerPageTest, TreePageWithTheApiPanel)
{
    TFramePropExplorer *page = open(sample(QStringLiteral("orders.fmb")));
    ASSERT_TRUE(page);
    m_front->resize(1280, 760);
    page->actShowApiInfo->trigger();
    QTreeWidgetItem *block = nodeNamed(page, QStringLiteral("ORDERS"));
    ASSERT_TRUE(block);
    block->setExpanded(true);
    QTreeWidgetItem *prop = nullptr;
    // Stops at the first child that is a property; with none, prop stays null and the assertion
    // below ends the test.
    for (int i = 0; i < block->childCount() && !prop; ++i)
        if (dynamic_cast<TOracleModuleProperty *>(page->ItemOf(block->child(i))))
            prop = block->child(i);
    ASSERT_TRUE(prop);
    page->vt->setCurrentItem(prop);
    prop->setSelected(true);
    // Grabbing before this field has text could picture an empty panel.
    ASSERT_TRUE(waitFor([&] { return !page->apiPanel->edD2FP->text().isEmpty(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_front.get()));
    waitFor([] { return true; });
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
    // QImage and QPixmap saving creates no folders, while mkpath also succeeds when the folder is
    // already there.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/explorer-tree.png");
    ASSERT_TRUE(m_front->grab().save(file));
    std::printf("explorer-tree: %s\n", qPrintable(file));
}
