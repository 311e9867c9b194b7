// A property search as a person runs it: the store names the property search as
// the last mode and holds its criteria, so the start page's search tile opens
// the property search page with their summary, and "Start Search" lists the
// items of the sample order form.
#include "quelvar_window_fixture.h"

#include "core/system/registrystore.h"

#include <QDir>
#include <QFile>

namespace {

class QuelvarPropertySearchWindow : public quelvarwindow::QuelvarWindow
{
protected:
    // The sample application in the work folder; the order form's path.
    QString copySamples()
    {
        e2etest::copySamples(m_work);
        return m_work.file(QStringLiteral("orders.fmb"));
    }
};

TEST_F(QuelvarPropertySearchWindow, SearchTileShowsTheStoredCriteriaAndStartSearchListsTheItems)
{
    const QString form = copySamples();
    const QString criteria = QStringLiteral(
        "<PROPERTYSEARCH><ITEMS><ITEM PROPERTY=\"*ObjectType\" CONDITION=\"=\" RELATION=\"Self\">"
        "<VALUES><VALUE VAL=\"Item\"/></VALUES></ITEM></ITEMS></PROPERTYSEARCH>");
    saveSettings({{settingsKey(), QStringLiteral("PowerSearchLastSearchMode"), RegistryValue::fromInteger(4)},
                  {settingsKey(), QStringLiteral("PowerSearchPropertySearch"), RegistryValue::fromString(criteria)},
                  {settingsKey(), QStringLiteral("PowerSearchSelMode"), RegistryValue::fromInteger(1)},
                  {settingsKey(), QStringLiteral("PowerSearchFiles"), RegistryValue::fromString(form)}});

    const e2etest::VirtualDisplay display;
    QProcess quelvar;
    const QString window = startMainWindow(quelvar, display);
    ASSERT_FALSE(window.isEmpty());

    // The search tile opens the property search page, the last mode, with the summary.
    ASSERT_TRUE(openSearchTile(quelvar, display, window)) << testsupport::readAll(log()).toStdString();
    const QByteArray opened = testsupport::readAll(log());
    display.shot(QStringLiteral("window-property-search.png"));

    // "Start Search", right of the summary: the result page takes the tab.
    EXPECT_FALSE(opened.contains("TFramePowerSearch.create")) << opened.toStdString();
    display.click(window, 937, 154);
    const QByteArray searched = waitForLog(quelvar, "TFramePowerSearch.create");
    EXPECT_TRUE(searched.contains("TFramePowerSearch.create")) << searched.toStdString();
    display.shot(QStringLiteral("window-property-search-result.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar));
    EXPECT_EQ(quelvar.exitCode(), 0);
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));

    // The start stored the criteria again, as the program writes them.
    const testsupport::ScopedEnvironmentVariable store("QUELVAR_REGISTRY_DIR", m_registry.path());
    const RegistryStore settings(RegistryRoot::CurrentUser);
    const auto stored = settings.readValue(settingsKey(), QStringLiteral("PowerSearchPropertySearch"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(stored->text, criteria);
    EXPECT_TRUE(stored->text.contains(QStringLiteral("PROPERTY=\"*ObjectType\""))) << stored->text.toStdString();
    EXPECT_EQ(settings.readValue(settingsKey(), QStringLiteral("PowerSearchLastSearchMode"))->number, 4);
}

} // namespace
