/*
 * Docks the find, replace and go-to bars into a viewer page and runs their requests on the editor
 * that SearchEditor() returns. A find request is stored before it runs, so the find-again methods
 * can repeat it from the caret; both ways end in search(). Opening the find or replace bar closes
 * what is docked, while the go-to bar joins it. When a bar reports its closing, the page forgets
 * it and the editor gets the focus back.
 */
#include "modules/viewers/editorviewerframe.h"

#include "core/system/quelvarexception.h"
#include "core/tasks/tasklist.h"
#include "shell/controls/zemusynedit.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QComboBox>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Counts for the whole process, across all pages, and is never reset here, so a reader has to
// compare the values before and after.
int beeps = 0;

} // namespace

void GotoLineAndCenter(TZEMUSynEdit &editor, int line)
{
    // Turns the 1-based line into a 0-based one inside the text: with 10 lines, 0 gives 0, 5 gives
    // 4 and 99 gives 9. The inner max keeps the upper bound at 1 or more, because std::clamp needs
    // an upper bound not below the lower one.
    const int target = std::clamp(line, 1, std::max(1, editor.lines())) - 1;
    editor.setCursorPosition(target, 0);
    editor.setFirstVisibleLine(std::max(0, target - editor.LinesInWindow() / 2));
}

QString EditorSearchSeed(const TZEMUSynEdit &editor)
{
    if (editor.hasSelectedText())
        return editor.selectedText();
    int line = 0;
    int index = 0;
    editor.getCursorPosition(&line, &index);
    return editor.wordAtLineIndex(line, index);
}

void ViewerBeep()
{
    ++beeps;
    QApplication::beep();
}

int ViewerBeepCount()
{
    return beeps;
}

TEditorViewerFrame::TEditorViewerFrame(TApplicationModule *owner) : TApplicationFrame(owner) {}

void TEditorViewerFrame::dockBar(QWidget *old, QWidget *bar)
{
    // The old bar is only hidden and taken out of the page, not deleted. Passing the bar that is
    // already docked skips this, and a null bar just undocks the old one.
    if (old && old != bar) {
        old->hide();
        old->setParent(nullptr);
    }
    // Before setBarDock() has been called, a bar is remembered by its setter but neither placed
    // nor shown here.
    if (!bar || !m_barDock)
        return;
    m_barDock->addWidget(bar);
    bar->show();
}

void TEditorViewerFrame::setGotoDialog(TFrameGotoDialog *value)
{
    // Must come before the assignment, since dockBar() needs the old bar to take it out.
    dockBar(m_gotoDialog, value);
    m_gotoDialog = value;
}

void TEditorViewerFrame::setFindDialog(TFrameFindDialog *value)
{
    dockBar(m_findDialog, value);
    m_findDialog = value;
}

void TEditorViewerFrame::setReplaceDialog(TFrameReplaceDialog *value)
{
    dockBar(m_replaceDialog, value);
    m_replaceDialog = value;
}

void TEditorViewerFrame::CloseDockedBars()
{
    // Each bar tells the page on closing, which forgets it.
    if (m_gotoDialog)
        m_gotoDialog->Close();
    if (m_findDialog)
        m_findDialog->Close();
    if (m_replaceDialog)
        m_replaceDialog->Close();
}

void TEditorViewerFrame::focusSearchEditor()
{
    TZEMUSynEdit *editor = SearchEditor();
    if (editor && editor->isEnabled() && editor->isVisible())
        editor->setFocus();
}

bool TEditorViewerFrame::CanReplace()
{
    const TZEMUSynEdit *editor = SearchEditor();
    return editor && !editor->isReadOnly();
}

bool TEditorViewerFrame::ShowReplaceDialog(TFrameReplaceDialog *bar)
{
    // With a replace bar already open the new one is not taken: false tells the caller that it was
    // neither docked nor stored.
    if (m_replaceDialog) {
        m_replaceDialog->SetFocus();
        return false;
    }
    // Has to run before the new bar is stored, or it would close that one too. The focus is set at
    // the end because a closing bar hands it to the editor.
    CloseDockedBars();
    setReplaceDialog(bar);
    if (const TZEMUSynEdit *editor = SearchEditor())
        bar->cbFind->setEditText(EditorSearchSeed(*editor));
    bar->SetFocus();
    return true;
}

void TEditorViewerFrame::ReplaceAll(const QString &findText, const QString &replaceText, bool caseSensitive,
                                    bool wholeWords, TFrameReplaceDialog *bar)
{
    TZEMUSynEdit *editor = SearchEditor();
    // An empty text or a missing editor ends the request here, with the bar still open and no
    // message shown.
    if (findText.isEmpty() || !editor)
        return;
    TSynSearchOptions options;
    options.MatchCase = caseSensitive;
    options.WholeWord = wholeWords;
    // The search engine belongs to the editor, so the pattern set here is what the editor's
    // ReplaceAll() below works with.
    editor->SearchEngine().SetPattern(findText, options);
    const int count = editor->ReplaceAll(replaceText);
    if (count > 0)
        ShowFrameMessage(fmtSuccess, QStringLiteral("Replaced ") + QString::number(count) + QStringLiteral(" occurences"),
                         QStringLiteral("Search and replace found ") + QString::number(count) + QStringLiteral(" of '")
                             + findText + QStringLiteral("' with '") + replaceText + QStringLiteral("'"),
                         3500);
    else
        ShowFrameMessage(fmtWarning, QStringLiteral("Search and Replace"),
                         QStringLiteral("'") + findText + QStringLiteral("' not found, nothing got replaced!"), 3500);
    focusSearchEditor();
    if (bar)
        bar->Release();
}

void TEditorViewerFrame::ReplaceDialogClosed(TFrameReplaceDialog *bar)
{
    // Compared first, so that a late report from a bar already displaced does not clear the
    // pointer to its successor.
    if (m_replaceDialog == bar)
        m_replaceDialog = nullptr;
    focusSearchEditor();
}

bool TEditorViewerFrame::ShowFindDialog(TFrameFindDialog *bar)
{
    if (m_findDialog) {
        m_findDialog->SetFocus();
        return false;
    }
    CloseDockedBars();
    setFindDialog(bar);
    if (const TZEMUSynEdit *editor = SearchEditor())
        bar->cbFind->setEditText(EditorSearchSeed(*editor));
    bar->SetFocus();
    return true;
}

void TEditorViewerFrame::storeFind(const QString &text, bool caseSensitive, bool wholeWords)
{
    m_findString = text;
    m_findCaseSensitive = caseSensitive;
    m_findWholeWords = wholeWords;
}

bool TEditorViewerFrame::search(bool backward, bool fromEdge)
{
    // Nothing searched yet: the find bar opens, as the window's Find action does.
    if (m_findString.isEmpty()) {
        OpenFrameFindDialog(this);
        return false;
    }
    TZEMUSynEdit *editor = SearchEditor();
    if (!editor)
        return false;
    TSynSearchOptions options;
    options.MatchCase = m_findCaseSensitive;
    options.WholeWord = m_findWholeWords;
    options.Backwards = backward;
    // Set anew for each search, because ReplaceAll() puts its own pattern into the same engine.
    editor->SearchEngine().SetPattern(m_findString, options);
    // The caret is noted before it is moved, so that a failed search from an edge can put it back.
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    if (fromEdge && backward) {
        editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    } else if (fromEdge) {
        editor->setCursorPosition(0, 0);
    } else if (backward && editor->hasSelectedText()) {
        // A match just found is still selected. Moving the caret to its start, say from column 7
        // to 4, lets the backward search go on before the match instead of from its end.
        int fromLine = 0;
        int fromIndex = 0;
        int toLine = 0;
        int toIndex = 0;
        editor->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
        editor->setCursorPosition(fromLine, fromIndex);
    }
    if (!editor->SearchNext()) {
        if (fromEdge)
            editor->setCursorPosition(line, index);
        return false;
    }
    editor->setFocus();
    return true;
}

bool TEditorViewerFrame::searchOrBeep(bool backward, bool fromEdge)
{
    const bool found = search(backward, fromEdge);
    // With an empty find text search() has opened the find bar instead of searching, which is no
    // miss and gets no beep.
    if (!found && !m_findString.isEmpty())
        ViewerBeep();
    return found;
}

void TEditorViewerFrame::findAgain(bool backward)
{
    // The callback leaves it to the helper whether a pass starts at the caret or at the edge; the
    // direction stays fixed for all passes.
    if (!FindAgainWrapping(*this, m_findDialog, m_findString, backward,
                           [this, backward](bool fromEdge) { return search(backward, fromEdge); }))
        ViewerBeep();
}

bool TEditorViewerFrame::FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    // Stored before the search, so that Find Next repeats this request even if it finds nothing
    // now.
    storeFind(text, caseSensitive, wholeWords);
    return searchOrBeep(false, true);
}

void TEditorViewerFrame::FindNext()
{
    findAgain(false);
}

bool TEditorViewerFrame::FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    storeFind(text, caseSensitive, wholeWords);
    return searchOrBeep(false, false);
}

void TEditorViewerFrame::FindPrevious()
{
    findAgain(true);
}

bool TEditorViewerFrame::FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords,
                                          TFrameFindDialog *)
{
    storeFind(text, caseSensitive, wholeWords);
    return searchOrBeep(true, false);
}

bool TEditorViewerFrame::FindFromEnd(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *)
{
    storeFind(text, caseSensitive, wholeWords);
    return searchOrBeep(true, true);
}

void TEditorViewerFrame::FindDialogClosed(TFrameFindDialog *bar)
{
    if (m_findDialog == bar)
        m_findDialog = nullptr;
    focusSearchEditor();
}

bool TEditorViewerFrame::ShowGotoDialog(TFrameGotoDialog *bar)
{
    if (m_gotoDialog) {
        m_gotoDialog->SetFocus();
        return false;
    }
    // Nothing is closed first, so the go-to bar can stand beside an open find or replace bar.
    setGotoDialog(bar);
    bar->SetFocus();
    return true;
}

void TEditorViewerFrame::GotoLine(int line, TFrameGotoDialog *bar)
{
    // Out-of-range numbers are clamped, and the bar is released even when there is no editor to
    // move in.
    if (TZEMUSynEdit *editor = SearchEditor())
        GotoLineAndCenter(*editor, line);
    focusSearchEditor();
    if (bar)
        bar->Release();
}

void TEditorViewerFrame::GotoDialogClosed(TFrameGotoDialog *bar)
{
    if (m_gotoDialog == bar)
        m_gotoDialog = nullptr;
    focusSearchEditor();
}

bool TEditorViewerFrame::RunExportTask(const QString &step, const QString &successText, const QString &errorTitle,
                                       const std::function<void()> &work)
{
    TTaskList tasks(this);
    // Taking the work by reference is enough, as the task list is local and ends with this call.
    tasks.AddTaskNoAsync([&work](TTaskItem *, const std::any &) { work(); }, step, 100);
    // The panel is attached before the start, so that it can follow the step and show its failure.
    ShowFrameTask(&tasks, false, QStringLiteral("Export successfully completed"), successText, 3000, errorTitle);
    try {
        tasks.Start();
    } catch (const std::exception &) {
        // The task panel shows the failure; nothing crosses the event loop.
        return false;
    }
    return true;
}
