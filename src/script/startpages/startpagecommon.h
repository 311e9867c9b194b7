#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TApplicationFrame;
class THTMLPanel;
class TScriptApplicationModule;

// What the script module's start pages share.

// The script module of a page; raises when the page belongs to another module.
TScriptApplicationModule *ScriptModuleOf(const TApplicationFrame *page);

// Asks for a script file to open, starting in the folder (empty: where the
// dialog starts by itself); the chosen file, empty when none was chosen.
// Tests replace the dialog; an empty runner restores it.
using TScriptOpenDialogRunner = std::function<QString(QWidget *parent, const QString &folder)>;
void SetScriptOpenDialogRunner(TScriptOpenDialogRunner runner);
QString RunScriptOpenDialog(QWidget *parent, const QString &folder);

// Whether a start page may give the module a new script. Never while a script
// runs (the page says so); otherwise every other page of the module is asked
// whether it can go, so the editor page asks about its unsaved sources first
// and Cancel keeps everything as it is.
bool StartPageMayReplaceScript(TApplicationFrame *page);

// When another tab's script module holds the file already, that tab comes to the
// front and the start page's tab goes once the click is over: one file, one tab.
// True then; false when no other tab holds it.
bool ShowScriptHeldElsewhere(TApplicationFrame *page, const QString &fileName);

// The file a "script:" link names (the scheme compared ignoring case, the path
// as written); nothing for any other link.
std::optional<QString> ScriptLinkTarget(const QString &link);

// Loads the script file into the page's module and shows the editor page in
// place of the start page. A missing or unreadable file, or a refusal, leaves
// the page as it is with an error panel.
void OpenScriptFromStartPage(TApplicationFrame *page, const QString &fileName);

// The HTML panel of the tutorial and getting-started pages, filling the page at
// the tab's width (in a tab narrower than the page's minimum width the text
// wraps and nothing scrolls sideways): the page's font, a vertical scroll bar
// when needed, the shared style sheet.
// "script:" links open the script; any other link goes to the page's link
// handler.
THTMLPanel *CreateStartPageHTMLPanel(TApplicationFrame *page);
