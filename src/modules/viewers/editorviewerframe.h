#pragma once

#include "shell/framework/applicationframe.h"
#include "shell/pages/framebars.h"

#include <QPointer>
#include <QString>

#include <functional>

class QVBoxLayout;
class TZEMUSynEdit;

// Moves the caret to the 1-based line and scrolls it to the middle of the editor.
void GotoLineAndCenter(TZEMUSynEdit &editor, int line);
// The selected text, else the word at the caret: what a new find or replace bar shows.
QString EditorSearchSeed(const TZEMUSynEdit &editor);
// The beep of a search that found nothing; counted for tests.
void ViewerBeep();
int ViewerBeepCount();

// The base of the text viewer pages: the find, replace and go-to bars docked at the
// bottom of the page, the last find request, and the searches, replacements and line
// jumps on the editor the page names as the one to search.
class TEditorViewerFrame : public TApplicationFrame,
                           public IApplicationFrameExtensionReplace,
                           public IApplicationFrameExtensionFind,
                           public IApplicationFrameExtensionGoto
{
    Q_OBJECT

public:
    explicit TEditorViewerFrame(TApplicationModule *owner);

    TFrameGotoDialog *GotoDialog() const { return m_gotoDialog; }
    void setGotoDialog(TFrameGotoDialog *value);
    TFrameFindDialog *FindDialog() const { return m_findDialog; }
    void setFindDialog(TFrameFindDialog *value);
    TFrameReplaceDialog *ReplaceDialog() const { return m_replaceDialog; }
    void setReplaceDialog(TFrameReplaceDialog *value);
    // Any bar docked.
    bool HasDockedBar() const { return m_gotoDialog || m_findDialog || m_replaceDialog; }
    // Closes every docked bar.
    void CloseDockedBars();

    QString FindString() const { return m_findString; }

    // Replace
    bool CanReplace() override;
    bool ShowReplaceDialog(TFrameReplaceDialog *bar) override;
    void ReplaceAll(const QString &findText, const QString &replaceText, bool caseSensitive, bool wholeWords,
                    TFrameReplaceDialog *bar) override;
    void ReplaceDialogClosed(TFrameReplaceDialog *bar) override;
    // Find
    bool CanFind() override { return true; }
    bool ShowFindDialog(TFrameFindDialog *bar) override;
    bool FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindNext() override;
    bool FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindPrevious() override;
    bool FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    bool FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) override;
    void FindDialogClosed(TFrameFindDialog *bar) override;
    // Goto
    bool CanGoto() override { return true; }
    bool ShowGotoDialog(TFrameGotoDialog *bar) override;
    void GotoLine(int line, TFrameGotoDialog *bar) override;
    void GotoDialogClosed(TFrameGotoDialog *bar) override;

    // Runs an export as a task of one step on the main thread, followed by a task panel
    // of the page; false when it failed (the panel shows the error).
    bool RunExportTask(const QString &step, const QString &successText, const QString &errorTitle,
                       const std::function<void()> &work);

protected:
    // The editor that searches, replacements and line jumps work on.
    virtual TZEMUSynEdit *SearchEditor() const = 0;
    // Where the bars dock (the page's bottom, above any change panel).
    void setBarDock(QVBoxLayout *dock) { m_barDock = dock; }
    void focusSearchEditor();

private:
    void dockBar(QWidget *old, QWidget *bar);
    // Whether the text was found.
    // From the caret, or with fromEdge from the start (the end when backward).
    bool search(bool backward, bool fromEdge);
    // The same, beeping when a request finds nothing.
    bool searchOrBeep(bool backward, bool fromEdge);
    // F3 and Shift+F3: the stored request from the caret, wrapping once; a wrap
    // or a miss shows in the find bar when one is open, else in a panel.
    void findAgain(bool backward);
    void storeFind(const QString &text, bool caseSensitive, bool wholeWords);

    QVBoxLayout *m_barDock = nullptr;
    QPointer<TFrameGotoDialog> m_gotoDialog;
    QPointer<TFrameFindDialog> m_findDialog;
    QPointer<TFrameReplaceDialog> m_replaceDialog;
    QString m_findString;
    bool m_findWholeWords = false;
    bool m_findCaseSensitive = false;
};
