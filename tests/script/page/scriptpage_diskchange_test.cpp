// The script page and a script file that someone else writes while it is open:
// F9's save before the run asks before it replaces the file, and the page tells
// of the change when it comes to the front, offering to read the file again.
#include "scriptpage_test_support.h"

#include "../../shell/pages/pages_test_support.h"

#include "core/text/stringcollection.h"
#include "shell/controls/vistabutton.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace scriptpagetest {
namespace {

const QByteArray TheirScript("LogAdd('theirs');\r\n");

// Cancel keeps the page's edit and the other writer's file as it is, and runs
// nothing; Overwrite writes the page's text and runs it.
TEST_F(ScriptPageTest, F9AsksBeforeItSavesOverAScriptChangedOnDisk)
{
    QvarSettings().setScript_Autosave(true);
    for (const TDiskChangeAnswer answer : {TDiskChangeAnswer::Cancel, TDiskChangeAnswer::Overwrite}) {
        SCOPED_TRACE(int(answer));
        const QString file = writeScript(QStringLiteral("x%1.p2s").arg(int(answer)), QStringLiteral("LogAdd('old');"));
        m_module->Load(file);
        ASSERT_TRUE(page()->acAutosaveScript->isChecked());
        mainEditor()->SetText(QStringLiteral("LogAdd('mine');"));
        m_files.write(QFileInfo(file).fileName(), TheirScript);
        pagestest::ScopedDiskChangeAnswer question(answer);
        if (answer == TDiskChangeAnswer::Cancel) {
            page()->acRunPause->trigger();
            QCoreApplication::processEvents();
            EXPECT_FALSE(m_module->IsExecuting());
            EXPECT_EQ(testsupport::readAll(file), TheirScript);
            EXPECT_EQ(mainEditor()->Text(), QStringLiteral("LogAdd('mine');"));
            EXPECT_TRUE(mainEditor()->Editor()->isModified());
            EXPECT_FALSE(m_module->LogText().contains(QStringLiteral("mine")));
        } else {
            runToEnd();
            EXPECT_EQ(StringCollection->LoadStr(file), QStringLiteral("LogAdd('mine');"));
            EXPECT_FALSE(mainEditor()->Editor()->isModified());
            EXPECT_TRUE(m_module->LogText().contains(QStringLiteral("mine")));
            EXPECT_FALSE(m_module->ChangedOnDisk()) << "the save took no new stamp";
        }
        EXPECT_EQ(question.asked, QStringList{file});
    }
}

// The page in front again after its file changed: a panel says so once, and its
// Reload reads the file into the editor.
TEST_F(ScriptPageTest, AScriptChangedOnDiskIsToldWhenThePageComesToTheFront)
{
    const QString file = writeScript(QStringLiteral("x.p2s"), QStringLiteral("LogAdd('old');"));
    m_module->Load(file);
    page()->TriggerDoShow();
    EXPECT_FALSE(panelTitles().contains(QStringLiteral("Changed on disk")));
    m_files.write(QStringLiteral("x.p2s"), TheirScript);
    page()->TriggerDoShow();
    page()->TriggerDoShow();
    EXPECT_EQ(panelTitles().count(QStringLiteral("Changed on disk")), 1) << panelTitles().join(QLatin1Char('|')).toStdString();
    TApplicationFrameMessage *panel = nullptr;
    for (TApplicationFrameMessage *p : page()->messagePanels())
        if (p->Title() == QStringLiteral("Changed on disk"))
            panel = p;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Description().contains(QStringLiteral("x.p2s")));
    ASSERT_EQ(panel->buttons().size(), 1);
    panel->buttons().first()->Click();
    EXPECT_TRUE(waitUntil([this] { return mainEditor()->Text() == QString::fromUtf8(TheirScript); }))
        << mainEditor()->Text().toStdString();
    EXPECT_FALSE(mainEditor()->Editor()->isModified());
    EXPECT_FALSE(m_module->ChangedOnDisk());
}

} // namespace
} // namespace scriptpagetest
