#pragma once

#include "core/system/filestamp.h"

// One editor tab of the script page: the editor of a script or unit file with
// its status bar, its docked find, replace and go-to bars, the ruler in its
// gutter and the mark of the bracket at the caret and its partner.

#include "script/workbench/editorroutines.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class ScriptEditorAssist;
class TFrameBar;
class TFrameFindDialog;
class TFrameGotoDialog;
class TFrameReplaceDialog;
class TFrameScript;
class TZEMUSynEdit;

class TEditorPage : public QWidget
{
    Q_OBJECT

public:
    // Reads the file (encoding by its byte-order mark) when load is set and
    // it exists; the editor is then read-only when the file is.
    TEditorPage(TFrameScript *frame, const QString &fileName, bool load);
    ~TEditorPage() override;

    TZEMUSynEdit *Editor() const { return m_editor; }
    TFrameScript *Frame() const { return m_frame; }
    ScriptEditorAssist &Assist() const { return *m_assist; }

    // The module's file name for the main page, else the page's own.
    QString FileName() const;
    void SetFileName(const QString &fileName);
    // The file as the page's text was read from it or last written to it (the
    // main page's is the module's); StampDisk takes it anew after a write.
    FileStamp DiskStamp() const;
    void StampDisk();
    // Whether the file on disk is no longer the one the text came from.
    bool ChangedOnDisk() const { return DiskStamp().changedOnDisk(FileName()); }
    bool IsMain() const;
    bool IsReadOnly() const;
    // Also sets the file's write permission when the file exists.
    void SetReadOnly(bool value);
    // Makes the editor read-only while its file is read-only (see
    // IsReadOnlyScriptFile), editable otherwise; the file is left as it is.
    void FollowFileReadOnly();
    QString Text() const;
    void SetText(const QString &text);
    // "<main>" for the main page, else the file name without folder and suffix.
    QString UnitName() const;

    TFrameGotoDialog *GotoDialog() const;
    void SetGotoDialog(TFrameGotoDialog *bar);
    TFrameFindDialog *FindDialog() const;
    void SetFindDialog(TFrameFindDialog *bar);
    TFrameReplaceDialog *ReplaceDialog() const;
    void SetReplaceDialog(TFrameReplaceDialog *bar);
    // Closes the proposal and hint windows, else the bars; true when anything
    // was open.
    bool CloseDialogs();

    // The bracket at the caret and its partner; line 0 is none.
    EditorPos ParanthesisCursor() const { return m_paranthesisCursor; }
    EditorPos ParanthesisMatch() const { return m_paranthesisMatch; }

    // The texts of the status bar's four panels.
    QString StatusText(int panel) const;
    // Brings status bar, bracket marks and the frame up to date with the editor.
    void UpdateStatus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dock(QPointer<TFrameBar> &slot, TFrameBar *bar);
    void updateBracketMarks();
    bool acceptsDrag(const class QMimeData *mime) const;

    TFrameScript *m_frame;
    TZEMUSynEdit *m_editor = nullptr;
    ScriptEditorAssist *m_assist = nullptr;
    QLabel *m_status[4] = {};
    QString m_fileName;
    FileStamp m_diskStamp;
    QPointer<TFrameBar> m_gotoDialog;
    QPointer<TFrameBar> m_findDialog;
    QPointer<TFrameBar> m_replaceDialog;
    EditorPos m_paranthesisCursor;
    EditorPos m_paranthesisMatch;
    int m_lastLine = 0;
    bool m_lastModified = false;
};

// The MIME type of drags from the page's built-ins and snippet trees.
inline constexpr const char *ScriptPageDragMimeType = "application/x-quelvar-scriptpage-item";

// A snippet as it is dropped at a caret column (1-based): line breaks made the
// editor's, every later line indented by column − 1 blanks.
QString IndentSnippet(const QString &snippet, int caretColumn, const QString &lineEnd);
