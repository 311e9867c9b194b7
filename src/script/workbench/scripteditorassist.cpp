/*
 * Drives a script editor's code proposal list and parameter hint from the editor's own events. An
 * event filter on the editor and its viewport passes keys to the open windows first, then lets the
 * editor have those nobody consumed. Handlers that depend on the typed character are queued, so
 * they read the text after the editor has changed it. Suggestions come from a replaceable source
 * called with a line and column, and an accepted one goes back into the text through
 * insertProposal. Editor columns count from 1 and string indexes from 0, hence the many plus and
 * minus ones.
 */
#include "script/workbench/scripteditorassist.h"

#include "script/runtime/scriptmodule.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// A hidden mark on a closing bracket a template inserted: typing that bracket
// right before it steps over it rather than adding a second one. Scintilla
// keeps the mark on the bracket while the text around it changes.
constexpr int TemplateCloserIndicator = 20;

} // namespace

// Closes a window on mouse presses (outside one window, or anywhere) and when
// the application loses the activation.
class ScriptEditorAssist::PressTracker : public QObject
{
public:
    // With a null inside window every mouse press closes, which is how the parameter hint uses it;
    // the proposal list passes itself. The callback must not destroy the tracker directly, since
    // it runs inside the tracker's own event filter; the callers here queue the close instead.
    PressTracker(QWidget *inside, std::function<void()> onClose) : m_inside(inside), m_onClose(std::move(onClose))
    {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                m_onClose();
        });
    }
    ~PressTracker() override
    {
        // The application object may already be gone at shutdown, and then there is nothing left
        // to unregister from.
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    // One press can pass here more than once, as Qt offers an ignored mouse event to the parent
    // widgets in turn, so the callback has to bear being repeated.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick: {
            const auto *widget = qobject_cast<QWidget *>(watched);
            if (!m_inside || !widget || widget->window() != m_inside)
                m_onClose();
            break;
        }
        default:
            break;
        }
        // The press is only observed: it still reaches its target, so a click that closes a window
        // also does its normal work.
        return false;
    }

private:
    // Becomes null when the window is destroyed, after which any press closes.
    QPointer<QWidget> m_inside;
    std::function<void()> m_onClose;
};

ScriptEditorAssist::ScriptEditorAssist(QsciScintilla *editor, QObject *parent)
    : QObject(parent), m_editor(editor), m_proposal(std::make_unique<TFormScriptCodeProposal>()),
      m_hint(std::make_unique<TFormScriptParamSyntax>())
{
    m_proposal->setEditor(editor);
    m_hint->setEditor(editor);
    if (editor) {
        // A hidden indicator draws nothing, but its value can still be queried at a position,
        // which is all the bracket handling needs.
        editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, TemplateCloserIndicator,
                              long(QsciScintillaBase::INDIC_HIDDEN));
        editor->installEventFilter(this);
        editor->viewport()->installEventFilter(this);
        connect(editor, &QsciScintilla::cursorPositionChanged, this, [this] {
            if (m_hint->isOpen())
                m_hint->CheckCaretChanged();
        });
        // Connected besides the caret signal so that the hint is also checked when the selection
        // changes.
        connect(editor, &QsciScintilla::selectionChanged, this, [this] {
            if (m_hint->isOpen())
                m_hint->CheckCaretChanged();
        });
    }
    // Queued because the list can ask for this while it is still handling a key; its tracker and
    // window are dropped only once that call has returned.
    connect(m_proposal.get(), &TFormScriptCodeProposal::sendClose, this,
            [this] { post(&ScriptEditorAssist::closeCodeProposal); });
    connect(m_proposal.get(), &TFormScriptCodeProposal::selectItem, this, &ScriptEditorAssist::insertProposal);
    connect(m_hint.get(), &TFormScriptParamSyntax::sendClose, this,
            [this] { post(&ScriptEditorAssist::closeParamHint); });
    // Hides at once but reopens through the queue, so openParamHint computes the call anew from
    // the text as it stands after the current event.
    connect(m_hint.get(), &TFormScriptParamSyntax::sendRefresh, this, [this] {
        m_hint->hide();
        post(&ScriptEditorAssist::openParamHint);
    });
}

ScriptEditorAssist::~ScriptEditorAssist()
{
    if (m_editor) {
        m_editor->removeEventFilter(this);
        m_editor->viewport()->removeEventFilter(this);
    }
}

// The returned source may outlive the module: the guarded pointer turns null and the source then
// yields an empty list. The text is fetched anew on each call, so suggestions fit the current
// script rather than the one present when the source was made.
ScriptEditorAssist::SuggestionSource ScriptEditorAssist::moduleSuggestions(TScriptApplicationModule *module,
                                                                           std::function<QString()> mainText)
{
    QPointer<TScriptApplicationModule> guarded(module);
    return [guarded, mainText = std::move(mainText)](int line, int column) -> QList<script::Suggestion> {
        if (!guarded || !mainText)
            return {};
        try {
            return guarded->ScriptEngine().suggest(mainText(), line, column);
        } catch (...) {
            // An exception from the engine or the text callback means no suggestions; it must not
            // travel up through Qt's event handling.
            return {};
        }
    };
}

QList<script::Suggestion> ScriptEditorAssist::suggestions(int line, int column) const
{
    // The source can be any callable, not just the module one, so exceptions are caught here too.
    // With no source set the result is empty.
    try {
        return m_suggest ? m_suggest(line, column) : QList<script::Suggestion>();
    } catch (...) {
        return {};
    }
}

void ScriptEditorAssist::post(void (ScriptEditorAssist::*handler)())
{
    // Queued calls to the same object run in the order posted, and Qt discards them if the object
    // is destroyed first.
    QMetaObject::invokeMethod(this, handler, Qt::QueuedConnection);
}

QPoint ScriptEditorAssist::caretScreenPoint() const
{
    // Scintilla positions are byte offsets, not columns, so the position is asked for directly
    // rather than derived from the caret column. The resulting point is relative to the viewport.
    const long pos = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int x = int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int y = int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
    return m_editor->viewport()->mapToGlobal(QPoint(x, y));
}

bool ScriptEditorAssist::CloseDialogs()
{
    bool closed = false;
    // Tests visibility rather than isOpen, because a list that has asked to be closed but is still
    // showing must go as well.
    if (m_proposal->isVisible()) {
        closeCodeProposal();
        closed = true;
    }
    if (m_hint->isOpen()) {
        closeParamHint();
        closed = true;
    }
    return closed;
}

bool ScriptEditorAssist::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_editor)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(*static_cast<QKeyEvent *>(event));
    case QEvent::FocusOut:
        // Losing the focus closes the list unless one of the helper windows caused it; closing in
        // that case would make the list vanish just because the system activated it.
        if (watched == m_editor && m_proposal->isVisible()) {
            // A window manager may activate a helper window all the same: the
            // activation and the focus go straight back to the editor.
            const QWidget *focused = QApplication::focusWidget();
            const QWidget *active = QApplication::activeWindow();
            if ((focused && focused->window() == m_proposal.get()) || active == m_proposal.get()
                || active == m_hint.get()) {
                m_editor->activateWindow();
                m_editor->setFocus();
            } else {
                closeCodeProposal();
            }
        }
        return false;
    case QEvent::Wheel:
        if (m_proposal->isOpen()) {
            if (static_cast<QWheelEvent *>(event)->angleDelta().y() > 0)
                m_proposal->WheelDown();
            else
                m_proposal->WheelUp();
            // Consumed, so the text does not scroll away beneath the list.
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool ScriptEditorAssist::keyPress(QKeyEvent &event)
{
    if (event.key() == Qt::Key_Space && (event.modifiers() & Qt::ControlModifier)) {
        requestCompletion();
        return true;
    }
    // Key down: the windows see every key first.
    if (m_proposal->isOpen() && m_proposal->HandleKeyDown(event))
        return true;
    if (m_hint->isOpen())
        m_hint->HandleKeyDown(event);
    // Comes after the list's key handling, so an open list can claim the key first, and only a
    // plain Backspace qualifies.
    if (event.key() == Qt::Key_Backspace && event.modifiers() == Qt::NoModifier && takeBackTemplateBrackets())
        return true;
    if (event.key() == Qt::Key_Escape) {
        // The errors are hidden only when no window was there to close: with a list showing, the
        // first Escape closes it and a second one hides the errors. Escape never reaches the
        // editor.
        if (!CloseDialogs() && m_hideErrors)
            m_hideErrors();
        return true;
    }
    // Key press: the character the key types, if any.
    QChar k;
    switch (event.key()) {
    case Qt::Key_Backspace: k = QChar(8); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: k = QLatin1Char('\r'); break;
    case Qt::Key_Tab: k = QLatin1Char('\t'); break;
    default:
        // Text below 32 is a control character, such as Ctrl with a letter can produce. It leaves
        // k null, and the key goes to the editor without the windows hearing of a typed character.
        if (!event.text().isEmpty() && event.text().at(0).unicode() >= 32)
            k = event.text().at(0);
        break;
    }
    if (k.isNull())
        return false;
    // The caret moves over the existing bracket and the key is consumed, so the editor inserts
    // nothing. The windows are still told of the character, since for them it was typed.
    if (stepOverTemplateCloser(k)) {
        if (m_proposal->isOpen())
            m_proposal->HandleKeyPress(k);
        if (m_hint->isOpen())
            m_hint->HandleKeyPress(k);
        return true;
    }
    bool consumed = false;
    const bool letter = (k >= QLatin1Char('A') && k <= QLatin1Char('Z')) || (k >= QLatin1Char('a') && k <= QLatin1Char('z'));
    if (m_proposal->isOpen()) {
        consumed = m_proposal->HandleKeyPress(k);
        // Posted after any close the list requested while handling the dot, so the old list is
        // closed first and the one for the members stays open.
        if (k == QLatin1Char('.'))
            post(&ScriptEditorAssist::openCodeProposal);
    } else if (k == QLatin1Char('.') || letter) {
        post(&ScriptEditorAssist::openCodeProposal);
    }
    // An open hint follows the typing itself. Otherwise a comma can bring it back in the middle of
    // a call, not just an opening bracket at its start.
    if (m_hint->isOpen())
        m_hint->HandleKeyPress(k);
    else if (k == QLatin1Char('(') || k == QLatin1Char(',') || k == QLatin1Char('['))
        post(&ScriptEditorAssist::openParamHint);
    return consumed;
}

void ScriptEditorAssist::requestCompletion()
{
    // A list left from earlier typing no longer fits the text: it goes first.
    closeCodeProposal();
    const EditorPos caret = editorCaret(*m_editor);
    // Tries the expansion on the line's text first; only when a quick code applies is the editor
    // changed, and then no list is shown.
    if (expandQuickCode(editorLineText(*m_editor, caret.line), caret.column - 1, m_quickCodes, editorLineEnd(*m_editor))) {
        ExpandQuickCode(*m_editor, m_quickCodes);
        return;
    }
    if (IsInStringOrComment(*m_editor, {caret.column - 1, caret.line}))
        return;
    const QList<script::Suggestion> list = suggestions(caret.line, caret.column);
    if (list.isEmpty())
        return;
    showProposal(list, TFormScriptCodeProposal::Opening::Requested);
}

void ScriptEditorAssist::showProposal(const QList<script::Suggestion> &list, TFormScriptCodeProposal::Opening opening)
{
    m_proposal->setEditor(m_editor);
    m_proposal->Open(caretScreenPoint(), list, opening);
    // Open may find no row for the current word and ask to be closed at once; no tracker is needed
    // then.
    if (!m_proposal->isOpen())
        return;
    m_proposalTracker = std::make_unique<PressTracker>(m_proposal.get(),
                                                       [this] { post(&ScriptEditorAssist::closeCodeProposal); });
}

void ScriptEditorAssist::openCodeProposal()
{
    if (!m_editor)
        return;
    const EditorPos caret = editorCaret(*m_editor);
    const EditorPos p{caret.column - 1, caret.line};
    if (IsInStringOrComment(*m_editor, p))
        return;
    // The typed character is already in the text: c1 is the one left of the caret and c0 the one
    // before it. Typing "a" after "x = " gives a blank and "a", so the list opens; a following "b"
    // has "a" before it and opens nothing. The null character is among the starters, so a null c0
    // counts as the start of a word.
    const QChar c1 = GetCharAt(*m_editor, p);
    const QChar c0 = GetCharAt(*m_editor, {p.column - 1, p.line});
    static const QString wordStarters = QString(QChar(0)) + QStringLiteral("\t\n\r (*+-/;<=>");
    if (!(c1 == QLatin1Char('.') || (wordStarters.contains(c0) && isIdentifierStartChar(c1))))
        return;
    const QList<script::Suggestion> list = suggestions(caret.line, caret.column);
    if (list.isEmpty())
        return;
    showProposal(list, c1 == QLatin1Char('.') ? TFormScriptCodeProposal::Opening::AfterDot
                                              : TFormScriptCodeProposal::Opening::Typed);
}

void ScriptEditorAssist::closeCodeProposal()
{
    m_proposalTracker.reset();
    m_proposal->hide();
}

void ScriptEditorAssist::closeParamHint()
{
    m_hintTracker.reset();
    m_hint->hide();
}

void ScriptEditorAssist::insertProposal(const QString &text, const QString &templateText, TCodeProposalTemplateMode mode)
{
    if (!m_editor)
        return;
    const EditorPos caret = editorCaret(*m_editor);
    const QString line = editorLineText(*m_editor, caret.line);
    // A caret inside a name the list knows completes the whole name.
    const bool wholeWord = m_proposal->isKnownName(identifierAround(line, caret.column - 1));
    // Works out the replacement on the line's text alone, with indexes from 0; the editor is
    // changed only by the next call, which adds 1 to each column.
    const ProposalInsertion ins = proposalInsertion(line, caret.column - 1, text, templateText, int(mode),
                                                    editorLineEnd(*m_editor), wholeWord);
    replaceEditorRange(*m_editor, {ins.wordStart + 1, caret.line}, {ins.wordEnd + 1, caret.line}, ins.text);
    const EditorPos target{ins.caretColumn + 1, caret.line + ins.caretLineOffset};
    if (target != EditorPos{ins.wordStart + 1, caret.line})
        setEditorCaret(*m_editor, target);
    const EditorPos now = editorCaret(*m_editor);
    const QChar right = GetCharAt(*m_editor, now);
    // Marks the closing bracket only if the template put it there: the inserted text must be
    // longer than the bare name, and the template must have its "|" right before that bracket.
    // With the template "Copy(|)" the caret ends between the brackets and the ")" is marked. A
    // bracket that already stood in the text fails this test. The length of 1 is in bytes, which a
    // bracket fills exactly.
    if ((right == QLatin1Char(')') || right == QLatin1Char(']')) && ins.text.size() > text.size()
        && templateText.contains(QLatin1Char('|') + right)) {
        const long at = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, TemplateCloserIndicator);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, at, 1L);
    }
    const QChar left = GetCharAt(*m_editor, {now.column - 1, now.line});
    // The bracket came from the template, not from a key, so keyPress did not see it and the hint
    // has to be requested here.
    if (left == QLatin1Char('(') || left == QLatin1Char('['))
        post(&ScriptEditorAssist::openParamHint);
    m_editor->setModified(true);
}

bool ScriptEditorAssist::stepOverTemplateCloser(QChar typed)
{
    if (typed != QLatin1Char(')') && typed != QLatin1Char(']'))
        return false;
    // With a selection the typed bracket is meant to replace it, so nothing is stepped over.
    if (m_editor->hasSelectedText() || GetCharAt(*m_editor, editorCaret(*m_editor)) != typed)
        return false;
    const long at = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, TemplateCloserIndicator, at) == 0)
        return false;
    // The mark serves once: after the step the bracket is ordinary text, and a further closing
    // bracket is inserted as usual.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, TemplateCloserIndicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, at, 1L);
    m_editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                            m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, at));
    return true;
}

// Undoes an empty template pair with one Backspace. A pair whose closing bracket carries no mark
// gets the editor's normal Backspace, which removes only the opening one.
bool ScriptEditorAssist::takeBackTemplateBrackets()
{
    if (m_editor->hasSelectedText())
        return false;
    const EditorPos caret = editorCaret(*m_editor);
    const QChar left = GetCharAt(*m_editor, {caret.column - 1, caret.line});
    const QChar right = GetCharAt(*m_editor, caret);
    if (!((left == QLatin1Char('(') && right == QLatin1Char(')'))
          || (left == QLatin1Char('[') && right == QLatin1Char(']'))))
        return false;
    const long at = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, TemplateCloserIndicator, at) == 0)
        return false;
    // Covers both brackets: with "(" at byte 14 and the caret at 15, it deletes 2 bytes from 14.
    const long from = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, at);
    m_editor->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, from, at + 1 - from);
    closeParamHint();
    return true;
}

void ScriptEditorAssist::openParamHint()
{
    if (!m_editor)
        return;
    const EditorPos caret = editorCaret(*m_editor);
    EditorPos pos = caret;
    if (FindPreviousSignificantChar(*m_editor, pos, false).isNull() || IsInStringOrComment(*m_editor, pos))
        return;
    // Left over the code to the name before the innermost open bracket.
    pos = caret;
    // Goes below zero once an opening bracket without its partner is passed. In "Max(a, Min(b, c),
    // " the walk left meets ")" for 1 and the "(" of Min for 0, so Min is not taken; the next "("
    // gives -1 and the name before it is Max.
    int depth = 0;
    EditorPos openBracket;
    EditorPos found;
    QChar previous;
    for (;;) {
        const EditorPos before = pos;
        const QChar c = FindPreviousSignificantChar(*m_editor, pos, true);
        // An unchanged position means the search can go no further left; without this test the
        // loop could run forever.
        if (c.isNull() || (pos == before))
            return;
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            --depth;
            openBracket = pos;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            ++depth;
        } else if (c == QLatin1Char(';')) {
            // A semicolon ends the previous statement, so no call is open around the caret.
            return;
        } else if (depth < 0 && isIdentifierStartChar(c)
                   && (previous == QLatin1Char('(') || previous == QLatin1Char('['))) {
            found = pos;
            break;
        }
        previous = c;
    }
    // The word at the found position and where it ends.
    const QString line = editorLineText(*m_editor, found.line);
    // The found position is the last letter of the name, as the walk came from the right; the word
    // is widened to both sides from there.
    int start = found.column - 1;
    int end = start;
    while (start > 0 && isIdentifierChar(line.at(start - 1)))
        --start;
    while (end + 1 < line.size() && isIdentifierChar(line.at(end + 1)))
        ++end;
    const QString word = line.mid(start, end - start + 1);
    if (!IsValidIdentifier(word))
        return;
    // The call's end: its closing bracket, a ";" or the end of the text.
    EditorPos callEnd = openBracket;
    // Starts at 1 for the call's own bracket, so nested calls cancel out: in "Max(a, Min(b, c))"
    // the count goes 2, 1 and reaches 0 at the last bracket. In an unfinished call, callEnd stays
    // on the last character found.
    int counter = 1;
    for (EditorPos at = openBracket;;) {
        const QChar c = FindNextSignificantChar(*m_editor, at, true);
        if (c.isNull())
            break;
        callEnd = at;
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++counter;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            --counter;
        if (counter == 0 || c == QLatin1Char(';'))
            break;
    }
    // Asks as if the caret stood right behind the name. For "  Copy(" the last letter has index 5,
    // so column 7 is passed, the one just after it.
    const QList<script::Suggestion> list = suggestions(found.line, end + 2);
    for (const script::Suggestion &s : list) {
        if (s.code.compare(word, Qt::CaseInsensitive) != 0)
            continue;
        m_hint->setEditor(m_editor);
        m_hint->Open(caretScreenPoint(), openBracket, callEnd, s);
        // If Open asks to be closed for lack of parameters, that close is queued and runs after
        // this line, so it removes the new tracker too.
        m_hintTracker = std::make_unique<PressTracker>(nullptr, [this] { post(&ScriptEditorAssist::closeParamHint); });
        if (m_proposal->isOpen())
            m_proposal->raise();
    }
}
