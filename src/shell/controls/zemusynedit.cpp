/*
 * Puts a compact line-number ruler over the first margin of a QScintilla editor and routes search,
 * replace, options and selection hiding through Scintilla messages. Caret moves, line count
 * changes and scrolling merely invalidate the ruler; its next paint reads the top line, caret line
 * and line height back from the editor and corrects the margin width first if needed. Search and
 * replace work on a copy of the text, while Scintilla addresses it by byte, so match offsets are
 * converted before they are applied. The lexer's word lists, the script highlighter factory and
 * the wheel-scrolled box stand on their own beside the editor.
 */
#include "shell/controls/zemusynedit.h"

#include "core/plsql/plsqlwords.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/tcolor.h"

#include <QByteArray>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringView>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// The function-local static is built on first use, so a factory can be set during static
// initialization of another source file. It starts as an empty std::function.
TScriptHighlighterFactory &scriptHighlighterFactory()
{
    static TScriptHighlighterFactory factory;
    return factory;
}

// The SQL lexer takes one space-separated list and looks words up in lower case: SELECT and FROM
// become "select from".
QByteArray wordList(const QStringList &words)
{
    return words.join(QLatin1Char(' ')).toLower().toUtf8();
}

} // namespace

void SetScriptHighlighterFactory(TScriptHighlighterFactory factory)
{
    // Highlighters made earlier stay as they are, since the factory is consulted only when a new
    // one is created.
    scriptHighlighterFactory() = std::move(factory);
}

TScriptHighlighterBase *CreateScriptHighlighter(QObject *owner)
{
    const TScriptHighlighterFactory &factory = scriptHighlighterFactory();
    // Calling an empty std::function would throw, so callers get null until a factory is set and
    // must allow for it.
    return factory ? factory(owner) : nullptr;
}

// ---------------------------------------------------------------- Oracle SQL lexer

TOracleSqlLexer::TOracleSqlLexer(QObject *parent)
    : QsciLexerSQL(parent),
      m_keywords(wordList(plsqlwords::commonKeywords())),
      m_datatypes(wordList(plsqlwords::plsqlDatatypes())),
      m_plsqlKeywords(wordList(plsqlwords::plsqlKeywords()))
{
}

// The pointers lead into the member byte arrays, which are filled in the constructor and not
// changed afterwards, so they hold as long as the lexer lives. Sets 5 and 6 must match
// DatatypeStyle and PLSQLKeywordStyle. Null for other sets also drops the words the base class
// would supply.
const char *TOracleSqlLexer::keywords(int set) const
{
    switch (set) {
    case 1: return m_keywords.constData();
    case 5: return m_datatypes.constData();
    case 6: return m_plsqlKeywords.constData();
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- gutter ruler

QList<TGutterMark> GutterRulerMarks(int firstLine, int lastLine, int topLine, int caretLine, int textHeight,
                                    int gutterWidth)
{
    QList<TGutterMark> marks;
    for (int line = firstLine; line <= lastLine; ++line) {
        const int y = (line - topLine) * textHeight + (textHeight - 16) / 2;
        const bool number = line == 1 || line == caretLine || line % 10 == 0;
        const int tickFrom = number ? 0 : gutterWidth - (line % 5 == 0 ? 5 : 2);
        marks.append({line, number, y, tickFrom, number ? 0 : y + textHeight / 2});
    }
    return marks;
}

TZEMUSynEditGutterPlugin::TZEMUSynEditGutterPlugin(TZEMUSynEdit *owner)
    : QWidget(owner->viewport()), m_editor(owner)
{
    // Clicks and wheel turns over the ruler go through to the editor's viewport beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TZEMUSynEditGutterPlugin::DrawRuler(QPainter &canvas)
{
    // Taken from the window's height, not the document's length, so a short text has the same
    // gutter width as a long one scrolled to the same place.
    const int lastInView = m_editor->TopLine() + m_editor->LinesInWindow() - 1;
    const QFont font = m_editor->font();
    const int w = QFontMetrics(font).horizontalAdvance(QString::number(lastInView));
    const int gutterWidth = m_editor->marginWidth(0);
    // The 6 pixels are 4 to the left of the number and 2 to the right: for w = 14 the margin is 20
    // and the text spans x 4 to 17, exactly 14 pixels.
    if (w + 6 != gutterWidth) {
        // The width change repaints; this paint draws nothing.
        m_editor->setMarginWidth(0, w + 6);
        // Changing a margin does not resize the editor, so its resizeEvent will not move this
        // widget; the new width has to be set here.
        setGeometry(0, 0, w + 6, m_editor->viewport()->height());
        update();
        m_lastMarks.clear();
        return false;
    }
    const QColor face = TColorToQColor(SysColorFlag + 15);
    // Slightly lighter than the face colour. The cap matters because QColor takes channels up to
    // 255: 240 gives 246, but 252 gives 255.
    canvas.fillRect(QRect(0, 0, gutterWidth, height()),
                    QColor(std::min(255, face.red() + 6), std::min(255, face.green() + 6),
                           std::min(255, face.blue() + 6)));
    canvas.setFont(font);
    canvas.setPen(TColorToQColor(0x808080));
    const int topLine = m_editor->TopLine();
    const int textHeight = m_editor->LineHeight();
    // One line more than fits completely, so a row cut off at the bottom gets its mark too; the
    // line count stops the ruler at the end of the text.
    const int lastLine = std::min(m_editor->lines(), topLine + m_editor->LinesInWindow());
    m_lastMarks = GutterRulerMarks(topLine, lastLine, topLine, m_editor->CaretLine(), textHeight, gutterWidth);
    for (const TGutterMark &mark : m_lastMarks) {
        if (mark.number)
            canvas.drawText(QRect(QPoint(4, mark.y), QPoint(gutterWidth - 2 - 1, mark.y + textHeight - 1)),
                            Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, QString::number(mark.line));
        else
            canvas.drawLine(mark.tickFrom, mark.tickY, gutterWidth - 1, mark.tickY);
    }
    return true;
}

void TZEMUSynEditGutterPlugin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawRuler(painter);
}

// ---------------------------------------------------------------- editor

TZEMUSynEdit::TZEMUSynEdit(QWidget *parent)
    : QsciScintilla(parent),
      m_searchEngine(&FormSharedComponents().SynFindEngine()),
      m_gutter(new TZEMUSynEditGutterPlugin(this))
{
    setMarginType(0, QsciScintilla::NumberMargin);
    // QScintilla's own numbers stay off; the margin only reserves the room that the ruler widget
    // covers.
    setMarginLineNumbers(0, false);
    setMarginWidth(0, 0);
    for (int margin = 1; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    // The caret's line shows a number instead of a tick, so moving the caret changes the ruler
    // even without scrolling.
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this](int, int) { invalidateGutter(); });
    connect(this, &QsciScintilla::linesChanged, this, &TZEMUSynEdit::invalidateGutter);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TZEMUSynEdit::invalidateGutter);
    // Connected after the editor's own auto-indent, which reads the line left
    // behind before it is emptied.
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &TZEMUSynEdit::emptyBlankLineLeftBehind);
    // One pixel wide, not zero: an empty widget gets no paint event, and it is the first paint
    // that finds the margin too narrow and widens it.
    m_gutter->setGeometry(0, 0, 1, viewport()->height());
    m_gutter->show();
}

int TZEMUSynEdit::TopLine() const
{
    return firstVisibleLine() + 1;
}

int TZEMUSynEdit::LinesInWindow() const
{
    return int(const_cast<TZEMUSynEdit *>(this)->SendScintilla(SCI_LINESONSCREEN));
}

int TZEMUSynEdit::CaretLine() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return line + 1;
}

int TZEMUSynEdit::LineHeight() const
{
    return int(const_cast<TZEMUSynEdit *>(this)->SendScintilla(SCI_TEXTHEIGHT, 0));
}

QColor TZEMUSynEdit::ActiveLineColor() const
{
    const long bgr = const_cast<TZEMUSynEdit *>(this)->SendScintilla(SCI_GETCARETLINEBACK);
    // Scintilla's colour has red in the lowest byte, as TColor does; the mask keeps just the three
    // colour bytes.
    return TColorToQColor(TColor(bgr) & 0xFFFFFF);
}

void TZEMUSynEdit::invalidateGutter()
{
    if (m_gutterVisible)
        m_gutter->update();
}

void TZEMUSynEdit::setGutterVisible(bool value)
{
    m_gutterVisible = value;
    m_gutter->setVisible(value);
    // Hiding gives the margin's room back to the text. Showing needs only a repaint, because
    // DrawRuler then finds the width 0 unfit and sets it again.
    if (!value)
        setMarginWidth(0, 0);
    else
        m_gutter->update();
}

void TZEMUSynEdit::resizeEvent(QResizeEvent *event)
{
    QsciScintilla::resizeEvent(event);
    m_gutter->setGeometry(0, 0, std::max(1, marginWidth(0)), viewport()->height());
}

bool TZEMUSynEdit::SearchNext()
{
    const QString content = text();
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    // The caret's offset in characters.
    const long bytePos = SendScintilla(SCI_GETCURRENTPOS);
    const int from = int(SendScintilla(SCI_COUNTCHARACTERS, 0L, bytePos));
    qsizetype start = from;
    // With a match at 10 to 15 selected, a forward search goes on from 15 and a backward one from
    // 10, so repeated calls do not stop at the same match.
    if (!m_searchEngine->Options().Backwards && hasSelectedText()) {
        const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
        start = SendScintilla(SCI_COUNTCHARACTERS, 0L, selEnd);
    } else if (m_searchEngine->Options().Backwards && hasSelectedText()) {
        const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
        start = SendScintilla(SCI_COUNTCHARACTERS, 0L, selStart);
    }
    const std::optional<TSynFoundText> found = m_searchEngine->FindNext(content, start);
    if (!found)
        return false;
    const long anchor = SendScintilla(SCI_POSITIONRELATIVE, 0L, long(found->Start));
    const long caret = SendScintilla(SCI_POSITIONRELATIVE, anchor, long(found->Length));
    SendScintilla(SCI_SETSEL, anchor, caret);
    // Must be recorded before the visibility is applied, which compares this pair with the live
    // selection; otherwise a new match could be hidden while the find bar has the focus.
    m_foundSelection = std::make_pair(anchor, caret);
    applySelectionVisibility(hasFocus());
    return true;
}

int TZEMUSynEdit::ReplaceAll(const QString &replace)
{
    const QString content = text();
    const QList<TSynFoundText> found = m_searchEngine->FindAll(content);
    // Leaving before the undo action opens means that a search without matches adds no undo step.
    if (found.isEmpty())
        return 0;
    // The editor counts bytes: one walk over the text gives every match's byte
    // range. Replacing from the last match back keeps the earlier ranges valid,
    // and the editor moves the caret with each change before it.
    QList<std::pair<long, long>> ranges;
    ranges.reserve(found.size());
    long bytes = 0;
    qsizetype walked = 0;
    // Relies on matches in text order without overlap. For "a" in "é a a" the matches start at
    // characters 2 and 4; "é " takes 3 bytes, so the ranges are 3 to 4 and 5 to 6.
    for (const TSynFoundText &match : found) {
        bytes += long(QStringView(content).mid(walked, match.Start - walked).toUtf8().size());
        const long length = long(QStringView(content).mid(match.Start, match.Length).toUtf8().size());
        ranges.append({bytes, bytes + length});
        bytes += length;
        walked = match.Start + match.Length;
    }
    beginUndoAction();
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        // Built from the text as it was before any change, which is what the match offsets refer
        // to.
        const QByteArray replacement = m_searchEngine->Replacement(content, found.at(i), replace).toUtf8();
        // Working on the target range leaves the selection alone, unlike selecting each match and
        // replacing it.
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(ranges.at(i).first), ranges.at(i).second);
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(replacement.size()), replacement.constData());
    }
    endUndoAction();
    return int(found.size());
}

void TZEMUSynEdit::setTextWithItsLineBreaks(const QString &text)
{
    // Neither call converts breaks: a text with mixed styles keeps its mixture, and only lines
    // added later follow the first one.
    setEolMode(LineBreakStyleOf(text, eolMode()));
    setText(text);
}

void TZEMUSynEdit::emptyBlankLineLeftBehind(int character)
{
    if (character != '\n' && character != '\r')
        return;
    // With CR LF the editor reports both characters: the second finds nothing left to do.
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    if (line < 1)
        return;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line - 1));
    // This position lies before the break characters, so the deletion below cannot join the two
    // lines.
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line - 1));
    if (end <= start)
        return;
    for (long pos = start; pos < end; ++pos) {
        const long c = SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(pos));
        if (c != ' ' && c != '\t')
            return;
    }
    // The second argument is a length, not an end: blanks from 20 to 24 are removed as 4 bytes at
    // 20. The new line's own indent stays.
    SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start), end - start);
}

void TZEMUSynEdit::setOptions(const QSet<QString> &options)
{
    m_options = options;
    // Each call applies the whole set: a name that is absent switches its feature off, and names
    // not looked up here are merely stored.
    const auto has = [&](const char *name) { return options.contains(QLatin1String(name)); };
    setAutoIndent(has("AutoIndent"));
    setIndentationsUseTabs(!has("TabsToSpaces"));
    setBackspaceUnindents(has("SmartTabDelete"));
    setTabIndents(has("TabIndent"));
    // Scintilla's setting is the reverse of the option: true stops scrolling at the last line.
    SendScintilla(SCI_SETENDATLASTLINE, long(!has("ScrollPastEOF")));
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  long((has("ScrollPastEOL") ? SCVS_USERACCESSIBLE : 0) | SCVS_RECTANGULARSELECTION));
    SendScintilla(SCI_SETMOUSESELECTIONRECTANGULARSWITCH, long(has("AltSetsColumnMode")));
    // Home goes to the first non-blank character with the enhanced Home key.
    SendScintilla(SCI_ASSIGNCMDKEY, long(SCK_HOME), long(has("EnhanceHomeKey") ? SCI_VCHOME : SCI_HOME));
    // A key definition carries its modifiers in the upper 16 bits.
    SendScintilla(SCI_ASSIGNCMDKEY, long(SCK_HOME | (SCMOD_SHIFT << 16)),
                  long(has("EnhanceHomeKey") ? SCI_VCHOMEEXTEND : SCI_HOMEEXTEND));
    setScrollWidthTracking(has("AutoSizeMaxScrollWidth"));
}

void TZEMUSynEdit::setHideSelection(bool value)
{
    m_hideSelection = value;
    applySelectionVisibility(hasFocus());
}

// Runs only on focus changes, after a search and when the hide setting changes. With hiding on and
// no focus, a found match at anchor 40 and caret 45 stays visible as long as both still agree; the
// same range selected from 45 back to 40 does not count as the match.
void TZEMUSynEdit::applySelectionVisibility(bool focused)
{
    // A match the search selected stays marked while the find bar keeps the
    // focus; any other selection hides with the focus when so set.
    const bool showsMatch = m_foundSelection
                            && *m_foundSelection
                                   == std::make_pair(long(SendScintilla(SCI_GETANCHOR)),
                                                     long(SendScintilla(SCI_GETCURRENTPOS)));
    SendScintilla(SCI_HIDESELECTION, long(m_hideSelection && !focused && !showsMatch));
}

void TZEMUSynEdit::focusInEvent(QFocusEvent *event)
{
    applySelectionVisibility(true);
    QsciScintilla::focusInEvent(event);
}

void TZEMUSynEdit::focusOutEvent(QFocusEvent *event)
{
    applySelectionVisibility(false);
    QsciScintilla::focusOutEvent(event);
}

QsciScintilla::EolMode LineBreakStyleOf(const QString &text, QsciScintilla::EolMode otherwise)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            return QsciScintilla::EolUnix;
        // In CR LF the CR is met first, so the test above sees only a lone LF. A CR at the very
        // end of the text counts as Mac style, and the size check keeps the look-ahead inside the
        // string.
        if (text.at(i) == QLatin1Char('\r'))
            return i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n') ? QsciScintilla::EolWindows
                                                                             : QsciScintilla::EolMac;
    }
    return otherwise;
}

// ---------------------------------------------------------------- scroll box

void TZEMUScrollBox::wheelEvent(QWheelEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) {
        // Left to the parent: nothing scrolls here.
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    // The angle delta, 120 for a usual notch, is used directly as pixels: at 300 a notch down
    // gives 420. The scroll bar clamps the result, so a notch up at 50 ends at 0.
    if (delta.y() != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
    // Sideways only with no mouse button held; Qt gives a tilt to the right as a
    // negative horizontal delta.
    if (delta.x() != 0 && event->buttons() == Qt::NoButton)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    // Accepted even when the bar is already at its end, so an enclosing scroll area does not start
    // moving instead.
    event->accept();
}
