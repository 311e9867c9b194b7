/*
 * Shows the demo scripts as one HTML list and treats every search as a filter. DoInit creates the
 * panel, loads the list and renders it; after that the searches that bring a text go through
 * setFilter, which stores it and renders the list again with showList. Rendering reads only m_list
 * and ffindstring, so both must be up to date before showList runs. ShowFindDialog and
 * FindDialogClosed keep track of the single find bar.
 */
#include "script/startpages/frmscripttutorials.h"

#include "core/system/applicationbasedir.h"
#include "script/runtime/scriptmodule.h"
#include "script/startpages/startpagecommon.h"
#include "shell/framework/htmlpanel.h"
#include "shell/framework/helptopics.h"

#include <QLayout>

#include <exception>

TFrameScriptTutorials::TFrameScriptTutorials(TApplicationModule *owner) : TApplicationFrame(owner)
{
    setMinimumSize(700, 320);
}

TFrameScriptTutorials::~TFrameScriptTutorials() = default;

void TFrameScriptTutorials::DoInit()
{
    HelpContext = helpcontext::ScriptStartPages;
    fmodule = ScriptModuleOf(this);
    setShowSidebar(true);
    setIsWhite(false);
    setTitle(QStringLiteral("Tutorial Scripts"));
    setSubTitle(QStringLiteral("Learn from the demo and tutorial scripts listed here."));
    // Comes before the load so that showList has a panel even when the load fails; m_list is then
    // still empty.
    hp = CreateStartPageHTMLPanel(this);
    // A list that cannot be read leaves the page empty with the reason, rather
    // than a half-made page in the module's list.
    try {
        const QString baseDir = GetApplicationBaseDir();
        m_list = LoadDemoScripts(baseDir + QStringLiteral("p2files.xml"), baseDir);
    } catch (const std::exception &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Error"), QString::fromUtf8(e.what()), 0);
    }
    showList();
}

void TFrameScriptTutorials::DoCleanup()
{
    // Drops the loaded entries without rendering again; a later showList would work on an empty
    // list.
    m_list = TDemoScriptList();
}

QString TFrameScriptTutorials::ListHTML() const
{
    return DemoScriptListHTML(m_list, ffindstring);
}

void TFrameScriptTutorials::showList()
{
    hp->setHtml(ListHTML());
}

void TFrameScriptTutorials::setFilter(const QString &text, bool caseSensitive, bool wholeWords)
{
    ffindstring = text;
    ffindcasesensitive = caseSensitive;
    ffindwholewords = wholeWords;
    showList();
}

bool TFrameScriptTutorials::ShowFindDialog(TFrameFindDialog *bar)
{
    // One bar at a time: a second request moves the focus to the bar already there and returns
    // false without touching the new one.
    if (fFindDialog) {
        fFindDialog->SetFocus();
        return false;
    }
    fFindDialog = bar;
    bar->setMode(fdFilter);
    // Goes below the panel, in the layout that CreateStartPageHTMLPanel made, so DoInit must have
    // run.
    ClientWidget()->layout()->addWidget(bar);
    bar->show();
    bar->SetFocus();
    return true;
}

bool TFrameScriptTutorials::FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    // A filter has no miss to report.
    setFilter(text, caseSensitive, wholeWords);
    return true;
}

bool TFrameScriptTutorials::FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    // A filter has no miss to report.
    setFilter(text, caseSensitive, wholeWords);
    return true;
}

bool TFrameScriptTutorials::FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords,
                                             TFrameFindDialog *)
{
    // A filter has no miss to report.
    setFilter(text, caseSensitive, wholeWords);
    return true;
}

bool TFrameScriptTutorials::FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    // A filter has no miss to report.
    setFilter(text, caseSensitive, wholeWords);
    return true;
}

void TFrameScriptTutorials::FindNext()
{
    // No text is passed here, so the list is rendered with the stored filter.
    showList();
}

void TFrameScriptTutorials::FindPrevious()
{
    showList();
}

void TFrameScriptTutorials::FindDialogClosed(TFrameFindDialog *)
{
    // Lets the next ShowFindDialog take a new bar. The stored filter text is left as it is.
    fFindDialog = nullptr;
}
