#pragma once

#include "script/startpages/tutorialscripts.h"
#include "shell/framework/applicationframe.h"
#include "shell/pages/framebars.h"

#include <QPointer>
#include <QString>

class THTMLPanel;
class TScriptApplicationModule;

// The start page with the tutorial scripts of "p2files.xml", by category, each
// with a link that opens it. The find bar filters the list.
class TFrameScriptTutorials : public TApplicationFrame, public IApplicationFrameExtensionFind
{
    Q_OBJECT

public:
    explicit TFrameScriptTutorials(TApplicationModule *owner);
    ~TFrameScriptTutorials() override;

    const TDemoScriptList &DemoScripts() const { return m_list; }
    THTMLPanel *HTMLPanel() const { return hp; }
    TFrameFindDialog *FindDialog() const { return fFindDialog.data(); }
    const QString &FilterText() const { return ffindstring; }
    // The list HTML for the current filter, as the panel shows it.
    QString ListHTML() const;

    bool CanFind() override { return true; }
    bool ShowFindDialog(TFrameFindDialog *bar) override;
    bool FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindNext() override;
    bool FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindPrevious() override;
    bool FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    bool FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindDialogClosed(TFrameFindDialog *bar) override;

protected:
    void DoInit() override;
    void DoCleanup() override;

private:
    void setFilter(const QString &text, bool caseSensitive, bool wholeWords);
    void showList();

    TScriptApplicationModule *fmodule = nullptr;
    TDemoScriptList m_list;
    THTMLPanel *hp = nullptr;
    QPointer<TFrameFindDialog> fFindDialog;
    QString ffindstring;
    // Kept as the bar reports them; the filter does not use them.
    bool ffindwholewords = false;
    bool ffindcasesensitive = false;
};
