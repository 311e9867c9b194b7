// The settings module: its five pages, OK and Cancel.
#include "settingspages_test_support.h"

#include "core/system/quelvarexception.h"
#include "oracleapi/install/formsapidetecter.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/helptopics.h"
#include "shell/settingspages/colorpicker.h"
#include "shell/settingspages/settingsmodule.h"
#include "shell/settingspages/settingspages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace settingsmoduletest {

using settingspagestest::ScopedEnvironmentVariable;

// A module of some other type, with nothing of its own, for the test that a settings page refuses
// it.
class OtherModule : public TApplicationModule
{
public:
    explicit OtherModule(TApplicationManager *owner) : TApplicationModule(owner) {}
};

// Starts the settings module on the base fixture's fresh registry. Tests write settings first,
// then call start(), since the pages take their values from what is set by then.
class SettingsModule : public settingspagestest::ShellPageFixture
{
protected:
    // The members path and home are set before this body runs, so the detecter is reset with the
    // changed environment already in place.
    SettingsModule()
    {
        // No Oracle installation on this machine unless a test adds one.
        ResetFormsAPIDetecter();
    }
    // Drops the installations a test added, so they do not reach the next one. The environment is
    // restored after this body, when the members are destroyed.
    ~SettingsModule() override { ResetFormsAPIDetecter(); }

    // Must run before open(), which uses module. If the first page were of another type, general
    // would be null.
    TSettingsApplicationModule *start()
    {
        module = TApplicationModule::create<TSettingsApplicationModule>(&manager);
        general = dynamic_cast<TFrameSettings *>(module->Start());
        return module;
    }
    template <class Page>
    Page *open()
    {
        // Goes through the module's find-or-create call, so a page that is already open can be
        // shown again instead of being made twice.
        auto *page = module->CreateFindFrameClass<Page>();
        page->Show();
        return page;
    }
    // A new object reads the store, while QvarSettings() is the copy the process works with.
    // Comparing both tells a saved value from one changed just in memory.
    static TQvarSettings stored() { return TQvarSettings(); }

    ScopedEnvironmentVariable path{"PATH", QStringLiteral("/nonexistent")};
    ScopedEnvironmentVariable home{"ORACLE_HOME", QString()};
    // Not owned by the fixture. After OK or Cancel has closed the module, this and general must
    // not be used.
    TSettingsApplicationModule *module = nullptr;
    TFrameSettings *general = nullptr;
};

} // namespace settingsmoduletest

using namespace settingsmoduletest;

TEST_F(SettingsModule, TheModuleOffersFivePagesAndTitlesThem)
{
    start();
    EXPECT_EQ(module->Title(), QStringLiteral("Settings..."));
    QStringList items;
    QList<int> images;
    for (const auto &item : module->SidebarMenuItems()) {
        items << item->Caption;
        images << item->ImageIndex;
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("General"), QStringLiteral("Script"), QStringLiteral("Editor"),
                                  QStringLiteral("Compare"), QStringLiteral("Export")}));
    // The images belong to the items by position, and the numbers are not consecutive: 22 is left
    // out.
    EXPECT_EQ(images, (QList<int>{19, 20, 21, 23, 24}));
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->TabTitle(), QStringLiteral("Settings ... "));
    EXPECT_TRUE(general->Title().startsWith(QStringLiteral("Settings for ")));
    EXPECT_EQ(general->SubTitle(), QStringLiteral("General Settings"));
    EXPECT_TRUE(general->ShowSidebar());
    // Opening a second page also shows that the subtitle belongs to the page, not to the module.
    EXPECT_EQ(open<TFrameSettingsExports>()->SubTitle(), QStringLiteral("Export Settings"));

    // OK and Cancel sit 240 and 140 pixels left of the band's right edge
    TSettingsButtonPanel *band = general->buttonPanel();
    // Makes sure the band has been laid out. On a band without its real width, the positions below
    // would say nothing.
    ASSERT_GT(band->width(), 300);
    EXPECT_EQ(band->height(), 60);
    // On a band 600 wide, OK covers 360 to 450 and Cancel starts at 460, which leaves a gap of 10.
    EXPECT_EQ(band->fokbutton->geometry(), QRect(band->width() - 240, 20, 90, band->fokbutton->height()));
    EXPECT_EQ(band->fcancelbutton->pos(), QPoint(band->width() - 140, 20));
}

TEST_F(SettingsModule, EveryPageShowsItsWholeTextsInTheWindowsFont)
{
    start();
    const QList<TApplicationFrame *> pages{general, open<TFrameSettingsScript>(), open<TFrameSettingsEditor>(),
                                           open<TFrameSettingsDevCompare>(), open<TFrameSettingsExports>()};
    for (TApplicationFrame *page : pages) {
        // Opening the later pages took the earlier ones off the screen, so each is shown again
        // before it is measured.
        page->Show();
        // The measuring skips widgets that are not visible. Without this wait, a page still hidden
        // would pass with nothing checked.
        settingspagestest::processUntil([page] { return page->isVisible(); });
        // The larger font is worked out from the application's font on each call, so it does not
        // keep growing from page to page.
        EXPECT_EQ(clippedAfterLargerFont(page), "") << page->SubTitle().toStdString();
    }
}

// F1 on each of the five pages opens the settings help, and that page names
// every check box and every labelled field the page shows.
TEST_F(SettingsModule, F1OnEveryPageOpensTheSettingsHelpThatNamesItsSettings)
{
    QList<QUrl> opened;
    // Records the address instead of starting a browser, and returns true to report it as opened.
    SetFrameUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    start();
    const QList<TApplicationFrame *> pages{general, open<TFrameSettingsScript>(), open<TFrameSettingsEditor>(),
                                           open<TFrameSettingsDevCompare>(), open<TFrameSettingsExports>()};
    for (TApplicationFrame *page : pages)
        page->Help();
    // The opener refers to the local list above, so it is taken out before that list goes out of
    // scope.
    SetFrameUrlOpener({});

    // Stops here if a page opened no help or more than one address. It also ensures that first()
    // below has an element.
    ASSERT_EQ(opened.size(), pages.size());
    for (const QUrl &url : opened)
        EXPECT_TRUE(url.path().endsWith(QStringLiteral("/Help/settings.htm"))) << url.toString().toStdString();
    QFile file(opened.first().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    // Joins line breaks and runs of blanks into single blanks, so a caption that wraps in the HTML
    // text can still be found.
    const QString help = document.toPlainText().simplified();

    for (TApplicationFrame *page : pages) {
        SCOPED_TRACE(page->SubTitle().toStdString());
        // The cast is not checked at run time, so a page added to the list above must derive from
        // TSettingsFrameBase.
        QWidget *content = static_cast<TSettingsFrameBase *>(page)->content();
        QStringList names;
        // Looks at direct children alone, which leaves out the inner widgets of composite
        // controls.
        for (const QCheckBox *box : content->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
            names << box->text();
        // The explanation lines of a field start with a bracket or blanks.
        for (const QLabel *label : content->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (!label->text().startsWith(QLatin1Char('(')) && !label->text().startsWith(QLatin1Char(' ')))
                names << label->text();
        }
        // Without a name to look up, the loop below would pass without testing anything.
        ASSERT_FALSE(names.isEmpty());
        for (QString name : names) {
            // Removes the shortcut mark and the closing colon, so a caption such as "&Name:" is
            // looked up as "Name". The loop works on a copy for this.
            name.remove(QLatin1Char('&'));
            if (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            EXPECT_TRUE(help.contains(name)) << name.toStdString();
        }
    }
}

TEST_F(SettingsModule, WithoutInstallationsTheVersionListOnlyAsks)
{
    // Stores a version that is not installed together with the choice not to ask, so that OK has
    // something to correct.
    QvarSettings().setFormsAPI_Version(5);
    QvarSettings().setFormsAPI_VersionDontAsk(true);
    QvarSettings().SaveSettings();
    start();
    // The single item is the one that asks; the stored version 5 gets no item of its own.
    ASSERT_EQ(general->cbAPIVersion->count(), 1);
    EXPECT_EQ(general->cbAPIVersion->currentText(), QStringLiteral("*Ask"));
    general->buttonPanel()->fokbutton->click();
    // Choosing to ask is stored as -1, and the flag that suppresses the question is cleared with
    // it.
    EXPECT_EQ(stored().FormsAPI_Version(), -1);
    EXPECT_FALSE(stored().FormsAPI_VersionDontAsk());
    EXPECT_EQ(QvarSettings().FormsAPI_Version(), -1);
    // The module is released through queued events, so it is not gone right after the click.
    EXPECT_TRUE(modulesGone());
    EXPECT_EQ(replacedByStartPage, QStringList{QStringLiteral("TFrameSettings")});
}

TEST_F(SettingsModule, ADetectedInstallationIsChosenAndStored)
{
    // The result is dropped: the call is made for its effect on the detecter, before the two
    // installations are added.
    FormsAPIDetecter().Count();
    FormsAPIDetecter().AddAPI(7, QStringLiteral("/oracle/fr11"), QStringLiteral("11.1.2"));
    FormsAPIDetecter().AddAPI(8, QStringLiteral("/oracle/fr12"), QStringLiteral("12.2.1"));
    QvarSettings().setFormsAPI_Version(8);
    QvarSettings().SaveSettings();
    start();
    ASSERT_EQ(general->cbAPIVersion->count(), 3);
    // Index 0 is the item that asks, so version 7 has index 1 and version 8 has index 2.
    EXPECT_EQ(general->cbAPIVersion->currentIndex(), 2);
    general->cbAPIVersion->setCurrentIndex(1);
    general->buttonPanel()->fokbutton->click();
    EXPECT_EQ(stored().FormsAPI_Version(), 7);
    // Picking a definite version also turns the question off, though the test did not set this
    // flag itself.
    EXPECT_TRUE(stored().FormsAPI_VersionDontAsk());
}

TEST_F(SettingsModule, AnUnknownLanguageShowsAutodetectAndIsStoredEmpty)
{
    QvarSettings().setLanguageAPI(QStringLiteral("KLINGON"));
    QvarSettings().SaveSettings();
    start();
    // A language that is not in the list falls back to the first item instead of leaving the box
    // empty.
    EXPECT_EQ(general->cbLanguage->currentText(), QStringLiteral("*Autodetect"));
    EXPECT_EQ(general->cbLanguage->count(), 1 + LanguageChoices(QvarSettings().LanguageList()).size());
    general->buttonPanel()->fokbutton->click();
    // OK replaces the unknown name by an empty text, which stands for automatic detection.
    EXPECT_EQ(stored().LanguageAPI(), QString());

    // The three flags stand for forms, reports and user interface, in that order, as the three
    // elements show.
    tLanguageElement formsOnly{QStringLiteral("GERMAN"), QStringLiteral("German"), QStringLiteral("Deutsch"), true, false, false};
    tLanguageElement guiOnly{QStringLiteral("DUTCH"), QStringLiteral("Dutch"), QStringLiteral("Nederlands"), false, false, true};
    tLanguageElement reportsOnly{QStringLiteral("FRENCH"), QStringLiteral("French"), QStringLiteral("Français"), false, true, false};
    // A language with just the user interface flag is left out. The others give the text to show,
    // paired with the name to store.
    EXPECT_EQ(LanguageChoices({formsOnly, guiOnly, reportsOnly}),
              (QList<std::pair<QString, QString>>{{QStringLiteral("German(Deutsch)"), QStringLiteral("GERMAN")},
                                                  {QStringLiteral("French(Français)"), QStringLiteral("FRENCH")}}));
}

TEST_F(SettingsModule, AMissingFontKeepsItsNameAndUntouchedColoursStaySystemColours)
{
    QvarSettings().setEditorDefaultFont(QStringLiteral("No Such Font Family 4711"));
    QvarSettings().SaveSettings();
    const TColor fontColor = QvarSettings().EditorDefaultFontColor();
    // The test depends on a colour that still refers to the system. With a fixed colour, keeping
    // it unchanged would prove nothing.
    ASSERT_EQ(fontColor & SysColorFlag, SysColorFlag);
    start();
    auto *editor = open<TFrameSettingsEditor>();
    // The box shows the face the editors draw for it.
    EXPECT_EQ(editor->cbFont->currentText(), SystemFixedFontFamily());
    // These edits are made on two other pages; the OK pressed later is the one on the general
    // page.
    editor->edTabSize->setValue(7);
    editor->flagBox(QStringLiteral("HighlighterKeywordsBold"))->setChecked(false);
    auto *compare = open<TFrameSettingsDevCompare>();
    compare->clChanged->pick(0x123456);
    general->buttonPanel()->fokbutton->click();

    const TQvarSettings now = stored();
    // The box showed a substitute font, but nobody chose it, so OK must keep the stored name and
    // not write the substitute.
    EXPECT_EQ(now.EditorDefaultFont(), QStringLiteral("No Such Font Family 4711"));
    // Still carries the system colour flag; resolving it to a fixed colour on saving would break
    // this comparison.
    EXPECT_EQ(now.EditorDefaultFontColor(), fontColor);
    EXPECT_EQ(now.EditorTabSize(), 7);
    EXPECT_FALSE(now.GetEditorSetting(QStringLiteral("HighlighterKeywordsBold")));
    EXPECT_EQ(now.DevCompareChangeColor(), 0x123456u);
    EXPECT_EQ(now.DevCompareDeleteColor(), TQvarSettings().DevCompareDeleteColor());
}

TEST_F(SettingsModule, CancelAfterEditsOnSeveralPagesChangesNothing)
{
    const TQvarSettings before = stored();
    start();
    general->cbOnlineCheck->setChecked(!general->cbOnlineCheck->isChecked());
    open<TFrameSettingsScript>()->edUnitPath->setText(QStringLiteral("/units"));
    open<TFrameSettingsExports>()->edHTMLImageLocation->setText(QStringLiteral("http://pictures/"));
    // Cancel is pressed on a page other than the two edited last, so it must discard their edits
    // too.
    general->Show();
    general->buttonPanel()->fcancelbutton->click();
    EXPECT_TRUE(modulesGone());
    const TQvarSettings after = stored();
    EXPECT_EQ(after.OnlineVersionCheckEnabled(), before.OnlineVersionCheckEnabled());
    EXPECT_EQ(after.Script_UnitFolderList(), before.Script_UnitFolderList());
    EXPECT_EQ(after.Export_HTMLImageLocation(), before.Export_HTMLImageLocation());
    // The copy in memory has to stay unchanged as well, not just the store.
    EXPECT_EQ(QvarSettings().Script_UnitFolderList(), before.Script_UnitFolderList());
    EXPECT_EQ(replacedByStartPage, QStringList{QStringLiteral("TFrameSettings")});
}

TEST_F(SettingsModule, OkStoresEveryOpenedPageAndKeepsWhatOthersSavedMeanwhile)
{
    start();
    auto *script = open<TFrameSettingsScript>();
    script->edUnitPath->setText(QStringLiteral("/units;/more"));
    script->cbAutosaveLog->setChecked(true);
    // The line break is a carriage return and a line feed, and both must survive the way through
    // the edit control.
    script->edDefaultSource->setText(QStringLiteral("begin\r\nend."));
    general->Show();  // the script page stays alive behind the side bar
    general->cbSavePasswords->setChecked(false);

    // the find bar and a parameter page save while the settings are open
    QvarSettings().setRCUFindString(QStringLiteral("needle"));
    // Saved after the pages were opened, so their view of the settings is older than the store.
    QvarSettings().setPropExplorerRCUFiles(QStringLiteral("/a.fmb*0*45000*1\r\n"));
    QvarSettings().SaveSettings();

    general->buttonPanel()->fokbutton->click();
    const TQvarSettings now = stored();
    EXPECT_EQ(now.Script_UnitFolderList(), QStringLiteral("/units;/more"));
    EXPECT_TRUE(now.Script_AutosaveLog());
    EXPECT_EQ(now.Script_DefaultSource(), QStringLiteral("begin\r\nend."));
    EXPECT_FALSE(now.SaveDatabasePasswords());
    // OK may write the values of its pages, but must not put back the state from when they were
    // opened.
    EXPECT_EQ(now.RCUFindString(), QStringLiteral("needle"));
    EXPECT_EQ(now.PropExplorerRCUFiles(), QStringLiteral("/a.fmb*0*45000*1\r\n"));
    // the process-wide settings took the saved values
    EXPECT_EQ(QvarSettings().Script_UnitFolderList(), QStringLiteral("/units;/more"));
    EXPECT_FALSE(QvarSettings().SaveDatabasePasswords());
    EXPECT_TRUE(modulesGone());
}

TEST_F(SettingsModule, APageOfAnotherModuleIsRefused)
{
    // The module is created but not started. The base fixture disposes of it at the end, along
    // with whatever else the manager still lists.
    auto *other = TApplicationModule::create<OtherModule>(&manager);
    testsupport::expectRaises<QuelvarException>(
        [other] { TApplicationFrame::create<TFrameSettings>(other); },
        QStringLiteral("Application Module is not of the expected type TSettingsApplicationModule"));
}

TEST_F(SettingsModule, AStoreThatCannotBeWrittenKeepsThePagesOpen)
{
    start();
    // Sets the box to the opposite of the current value, so a save that went through by mistake
    // would show.
    general->cbSavePasswords->setChecked(!QvarSettings().SaveDatabasePasswords());
    const bool before = QvarSettings().SaveDatabasePasswords();
    settingspagestest::TempDir dir;
    // A plain file stands where the registry path needs a folder, so creating anything beneath it
    // fails.
    const QString blocker = dir.write(QStringLiteral("file"), "not a folder");
    {
        // The scope covers just the click, so the usual registry is back for the checks and the
        // clean-up.
        const ScopedEnvironmentVariable unwritable("QUELVAR_REGISTRY_DIR", blocker + QStringLiteral("/registry"));
        general->buttonPanel()->fokbutton->click();
    }
    // Stops the test if no message appeared, because the next line reads the first one.
    ASSERT_EQ(general->messagePanels().size(), 1);
    EXPECT_EQ(general->messagePanels().first()->Title(), QStringLiteral("Settings not saved"));
    // The copy in memory is not changed when the store could not be written, so both still agree.
    EXPECT_EQ(QvarSettings().SaveDatabasePasswords(), before);
    EXPECT_TRUE(replacedByStartPage.isEmpty());
    // The module is still listed and no start page was asked for, so the user's edits are not
    // lost.
    EXPECT_TRUE(manager.listsModule(module));
}
