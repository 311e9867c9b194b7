#pragma once

// The two helper windows of a script editor: the code proposal list under the
// caret and the parameter hint under a call. Neither takes the focus; the
// editor keeps it and its controller hands them the keys.

#include "script/workbench/codeproposal.h"
#include "script/workbench/editorroutines.h"

#include <Qsci/qsciscintilla.h>

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QWidget>

class QKeyEvent;
class QTreeView;


class TFormScriptCodeProposal : public QWidget
{
    Q_OBJECT

public:
    explicit TFormScriptCodeProposal(QWidget *parent = nullptr);

    void setEditor(QsciScintilla *editor) { m_editor = editor; }
    QsciScintilla *editor() const { return m_editor; }
    // Images of the categories; the shared script-function images by default.
    void setImages(QList<QIcon> images) { m_images = std::move(images); }

    // What opened the list: a letter typed at the start of a word, a dot
    // after a name, or the person asking for it (Ctrl+Space).
    enum class Opening { Typed, AfterDot, Requested };

    // Shows the list 20 pixels below the point, or above it when it would
    // pass the bottom of the point's screen, without activating it. The list
    // is narrowed to the word left of the caret and marks its best row (the
    // exact or else the first matching one); when no row is left it is not
    // shown and asks to be closed. When the person asked for it, a row is
    // marked even for an empty word, and the marked row counts as chosen.
    void Open(QPoint point, const QList<script::Suggestion> &suggestions, Opening opening = Opening::Typed);
    // Whether the list shows and has not asked to be closed: a key that comes
    // before the close is carried out goes to the editor, not to the list.
    bool isOpen() const { return isVisible() && !m_closing; }
    // A key the editor received while the list shows; true when consumed.
    bool HandleKeyDown(const QKeyEvent &event);
    bool HandleKeyPress(QChar key);
    // The identifier characters directly left of the editor's caret.
    QString GetCurrentSearchWord() const;
    // Whether a row's text is the word, ignoring case.
    bool isKnownName(const QString &word) const;
    void WheelUp();
    void WheelDown();

    QTreeView *list() const { return m_list; }
    const QList<ProposalEntry> &entries() const { return m_entries; }
    const QString &searchString() const { return m_searchString; }
    // The rows shown, in order; the focused row's text, empty for none.
    QStringList shownTexts() const;
    QString focusedText() const;

signals:
    void selectItem(const QString &text, const QString &templateText, TCodeProposalTemplateMode mode);
    void sendClose();

private:
    void fill();
    void filter();
    bool accept(bool onBlank);
    // Asks the editor to close the list; until it does, the list takes no keys.
    void askToClose();
    int focusedRow() const;
    int firstShownRow() const;
    // Whether the list takes a key that moves in it: a list that opened by
    // itself for a word takes them only while its marked row completes the
    // word or the person moved in it; otherwise they move the editor's caret.
    bool takesMovingKeys() const;

    QPointer<QsciScintilla> m_editor;
    QTreeView *m_list;
    QStandardItemModel m_model;
    QList<ProposalEntry> m_entries;
    QList<script::Suggestion> m_suggestions;
    QString m_searchString;
    QList<QIcon> m_images;
    // The focused row was chosen by the person (moved to, clicked, or asked
    // for with Ctrl+Space), not merely matched by the typed word: only such a
    // row is accepted by a blank, so typing code never inserts a template.
    bool m_chosen = false;
    Opening m_opening = Opening::Typed;
    bool m_closing = false;
};

class TFormScriptParamSyntax : public QWidget
{
    Q_OBJECT

public:
    explicit TFormScriptParamSyntax(QWidget *parent = nullptr);

    void setEditor(QsciScintilla *editor) { m_editor = editor; }
    // Opens under the point for a call from its opening bracket to its end;
    // a symbol without parameters of its own asks to be closed.
    void Open(QPoint point, EditorPos procstart, EditorPos procend, const script::Suggestion &param);
    // Called whenever the editor's caret moves while the hint shows.
    void CheckCaretChanged();
    void HandleKeyPress(QChar key);
    void HandleKeyDown(const QKeyEvent &) {}

    bool isOpen() const { return isVisible(); }
    const QStringList &Parameters() const { return m_parameters; }
    const QString &currentText() const { return m_text; }
    EditorPos startPos() const { return m_startPos; }
    EditorPos endPos() const { return m_endPos; }

signals:
    void sendClose();
    void sendRefresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateText();
    void checkPosition();

    QPointer<QsciScintilla> m_editor;
    EditorPos m_startPos;
    EditorPos m_endPos;
    EditorPos m_caretPos;
    QStringList m_parameters;
    QString m_text;
};
