#pragma once

// The code proposal and parameter hint control of one script editor: it reads
// the editor's keys, focus and wheel turns, decides when the two windows open
// and close, inserts a chosen proposal, and expands quick codes on Ctrl+Space.
// Work that must follow a key runs as a queued call, after the editor has
// taken the key.

#include "script/workbench/quickcodes.h"
#include "script/workbench/scriptcodeproposal.h"

#include <Qsci/qsciscintilla.h>

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class TScriptApplicationModule;

class ScriptEditorAssist : public QObject
{
    Q_OBJECT

public:
    // The suggestions for a 1-based line and column of the main script.
    using SuggestionSource = std::function<QList<script::Suggestion>(int line, int column)>;

    explicit ScriptEditorAssist(QsciScintilla *editor, QObject *parent = nullptr);
    ~ScriptEditorAssist() override;

    // Suggestions of the module's engine for the main editor's text: it never
    // touches the module's program, messages or run, so it works while a
    // script runs; whatever fails gives no suggestions.
    static SuggestionSource moduleSuggestions(TScriptApplicationModule *module, std::function<QString()> mainText);

    void setSuggestionSource(SuggestionSource source) { m_suggest = std::move(source); }
    void setQuickCodes(QList<QuickCode> codes) { m_quickCodes = std::move(codes); }
    // Escape with no window open hides and clears the compile-error list.
    void setHideErrors(std::function<void()> hideErrors) { m_hideErrors = std::move(hideErrors); }

    TFormScriptCodeProposal &proposal() { return *m_proposal; }
    TFormScriptParamSyntax &paramHint() { return *m_hint; }
    bool proposalShowing() const { return m_proposal->isVisible(); }
    bool hintOpen() const { return m_hint->isOpen(); }

    // Closes both windows; true when one was open.
    bool CloseDialogs();

    // Ctrl+Space: expands the quick code left of the caret, or else opens the
    // proposal afresh for the caret's place, narrowed to the word typed there.
    void requestCompletion();

    // The handlers of the queued requests.
    void openCodeProposal();
    void closeCodeProposal();
    void openParamHint();
    void closeParamHint();
    void insertProposal(const QString &text, const QString &templateText, TCodeProposalTemplateMode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class PressTracker;

    bool keyPress(QKeyEvent &event);
    // A closing bracket typed right before the one a template inserted moves
    // the caret over it; true when it did.
    bool stepOverTemplateCloser(QChar typed);
    void post(void (ScriptEditorAssist::*handler)());
    QPoint caretScreenPoint() const;
    void showProposal(const QList<script::Suggestion> &list, TFormScriptCodeProposal::Opening opening);
    // BackSpace right after the opening bracket of a template's empty pair
    // takes back both brackets; true when it did.
    bool takeBackTemplateBrackets();
    QList<script::Suggestion> suggestions(int line, int column) const;

    QPointer<QsciScintilla> m_editor;
    std::unique_ptr<TFormScriptCodeProposal> m_proposal;
    std::unique_ptr<TFormScriptParamSyntax> m_hint;
    std::unique_ptr<PressTracker> m_proposalTracker;
    std::unique_ptr<PressTracker> m_hintTracker;
    SuggestionSource m_suggest;
    QList<QuickCode> m_quickCodes;
    std::function<void()> m_hideErrors;
};
