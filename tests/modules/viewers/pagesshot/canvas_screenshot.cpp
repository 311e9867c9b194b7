// The difference canvas viewer on a compare of the sample form with a changed copy,
// written to "screenshots/viewer-canvas-diff.png" below the build folder.
#include "../../../oracleapi/api/standin_fixture.h"
#include "../pages/canvas_test_support.h"
#include "model/compare/comparecanvas.h"
#include "model/compare/comparehandler.h"
#include "modules/viewers/canvasshow.h"
#include "modules/viewers/viewerroutes.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Q_OBJECT in a source file needs the moc output included at the end of this file.
class CanvasShotModule : public TApplicationModule
{
    Q_OBJECT
public:
    explicit CanvasShotModule(TApplicationManager *owner) : TApplicationModule(owner) {}
};

} // namespace

class CanvasShot : public standinfixture::StandinTest
{
};

// Compares orders.fmb as the old side with its changed copy as the new side, opens the viewer on
// the first canvas of the result and grabs the whole window into a PNG.
TEST_F(CanvasShot, DifferenceCanvasViewer)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    const QString orders = m_work.file(QStringLiteral("orders.fmb"));
    const QString wider = m_work.file(QStringLiteral("orders_wider.fmb"));
    canvaspagestest::saveWiderCopy(orders, wider, 300);
    QTemporaryDir registry;
    // Points the settings at a temporary folder, which has to happen before they are created.
    qputenv("QUELVAR_REGISTRY_DIR", registry.path().toLocal8Bit());
    CreateQvarSettings();
    {
        // Declared ahead of the manager and window so that it is destroyed after them: the page
        // gets a raw pointer to a canvas that the comparer owns. The enclosing block ends all
        // three before the settings are destroyed.
        TOracleModuleComparerFiles compare(nullptr, nullptr, std::make_shared<canvaspagestest::RenderingServices>());
        compare.SetFilenameOld(orders);
        compare.SetFilenameNew(wider);
        compare.Compare();
        TApplicationManager manager;
        TPageTestFrontEnd window(&manager);
        window.resize(1000, 640);
        auto *module = TApplicationModule::create<CanvasShotModule>(&manager);
        // The cast also checks the route: a page of another type gives null and fails the test.
        auto *page = dynamic_cast<TFrameDiffCanvasShow *>(ShowCanvasViewer(module, compare.Canvases().front().get()));
        ASSERT_NE(page, nullptr);
        page->acDiffMapVisible->setChecked(true);
        window.show();
        // The window must be exposed and its pending events handled before the grab, or the
        // picture could miss content.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/viewer-canvas-diff.png");
        ASSERT_TRUE(window.grab().save(file));
        std::printf("%s\n", qPrintable(file));
        module->dispose();
    }
    DestroyQvarSettings();
    qunsetenv("QUELVAR_REGISTRY_DIR");
}

#include "canvas_screenshot.moc"
