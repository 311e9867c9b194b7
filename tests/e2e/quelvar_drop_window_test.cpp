// Folders dragged from outside and dropped on the start page through the window
// system, as from a file manager: three of them open the 3-way folder compare page.

#include "e2e_window_support.h"
#include "quelvar_run_support.h"
#include "quelvar_window_fixture.h"
#include "test_support.h"

#include "core/system/registrystore.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

#include <gtest/gtest.h>

namespace {

class QuelvarDropWindow : public quelvarwindow::QuelvarWindow
{
protected:
    std::optional<RegistryValue> storedValue(const QString &name) const
    {
        const testsupport::ScopedEnvironmentVariable store("QUELVAR_REGISTRY_DIR", m_registry.path());
        return RegistryStore(RegistryRoot::CurrentUser).readValue(settingsKey(), name);
    }
};

TEST_F(QuelvarDropWindow, ThreeFoldersDroppedOnTheStartPageOpenTheThreeWayFolderComparePage)
{
    const testsupport::TempDir oldFolder;
    const testsupport::TempDir newFolder;
    const testsupport::TempDir baseFolder;
    for (const testsupport::TempDir *folder : {&oldFolder, &newFolder, &baseFolder})
        e2etest::copySamples(*folder);

    const e2etest::VirtualDisplay display;
    QProcess quelvar;
    const QString window = startMainWindow(quelvar, display);
    ASSERT_FALSE(window.isEmpty());
    // The start page takes drops once it is shown: once the screen has come to rest.
    display.drive({QStringLiteral("shot"), m_work.file(QStringLiteral("start-page.png"))});

    // The middle of the start page, below its header. The compare module's page
    // takes the start page's tab.
    if (display.drop(window, 530, 450, {oldFolder.path(), newFolder.path(), baseFolder.path()})) {
        const QByteArray shown = waitForLog(quelvar, "TNewApplicationModule.destroy");
        EXPECT_TRUE(shown.contains("TNewApplicationModule.destroy")) << shown.toStdString();
        EXPECT_EQ(shown.count("TFrameNew.create"), 1) << shown.toStdString();
        EXPECT_EQ(shown.count("TFrameDevCompareParamDirectory3Way.create"), 1) << shown.toStdString();
        display.shot(QStringLiteral("window-drop-three-folders.png"));
        // "Start 3Way Compare" at the top right stores the page's folders and mode in
        // the settings, and its result page takes the tab.
        display.click(window, 890, 158);
        const QByteArray ran = waitForLog(quelvar, "TFrameDevCompare.create");
        EXPECT_EQ(ran.count("TFrameDevCompare.create"), 1) << ran.toStdString();
    }

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvar.exitCode(), 0);
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));

    // The page's folders in the order dropped: #1, #2 and the base; its mode.
    const struct
    {
        const char *name;
        QString path;
    } folders[] = {{"DevCompareDirectoryOld", oldFolder.path()},
                   {"DevCompareDirectoryNew", newFolder.path()},
                   {"DevCompareDirectoryBase", baseFolder.path()}};
    for (const auto &folder : folders) {
        const std::optional<RegistryValue> stored = storedValue(QLatin1String(folder.name));
        ASSERT_TRUE(stored.has_value()) << folder.name;
        EXPECT_EQ(stored->text, folder.path) << folder.name;
    }
    const std::optional<RegistryValue> mode = storedValue(QStringLiteral("DevCompareLastCompareMode"));
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(mode->number, 3); // the 3-way folder compare
}

} // namespace
