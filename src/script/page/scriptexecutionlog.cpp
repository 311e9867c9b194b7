/*
 * Appends run-log text to a read-only Scintilla view, counts its entries by kind and links error
 * entries to the script positions they were raised at. AddLog cuts the text into lines, takes an
 * entry's kind from its 11th character and gathers text, style runs and links in byte offsets, so
 * that a call makes one append. The line count and the error state outlive a call, so an entry may
 * continue in the next one. Keys and double-clicks reach the jumps through eventFilter. Jumping to
 * source and Find need the page that DoShow stores.
 */
#include "script/page/scriptexecutionlog.h"

#include "core/text/stringcollection.h"
#include "core/text/textfileencoding.h"
#include "script/page/counterbar.h"
#include "script/page/editorpage.h"
#include "script/page/frmscript.h"
#include "script/page/scriptpagedialogs.h"
#include "shell/controls/applyeditorsettings.h"
#include "shell/controls/zemusynedit.h"
#include "shell/pages/framebars.h"

#include <Qsci/qsciscintillabase.h>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QStringList>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMouseEvent>
#include <QPoint>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace scriptexecutionlog {

// The style of the lines of error entries; 0 is the normal style.
constexpr int ErrorStyle = 1;
// The indicator that underlines the position an error was raised at: the
// first of the indicators the editor leaves to its container.
constexpr int LinkIndicator = 8;

// A run-log line's kind character (the 11th), or none.
QChar kindChar(const QString &line)
{
    // A line of 10 characters or fewer gives a null QChar, which matches none of the kinds
    // compared against, so such a line counts nowhere and is not taken for an error.
    return line.size() > 10 ? line.at(10) : QChar();
}

// A leading blank marks a further line of the entry above. An empty line gives false here, so
// callers that treat it as part of the entry test for it themselves.
bool startsWithBlank(const QString &line)
{
    return !line.isEmpty() && line.at(0) == QLatin1Char(' ');
}

} // namespace scriptexecutionlog

std::optional<TRaisedAt> RaisedAtOf(const QString &line)
{
    static const QRegularExpression raised(
        QStringLiteral(R"(Raised at (\[lin:(\d+)\|col:(\d+)\](?: in module \[([^\]]*)\])?))"));
    const QRegularExpressionMatch match = raised.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    TRaisedAt at;
    at.line = match.captured(2).toInt();
    at.column = match.captured(3).toInt();
    // Without the module part this group did not take part in the match and the unit stays empty.
    at.unit = match.captured(4);
    at.linkStart = match.capturedStart(1);
    at.linkLength = match.capturedLength(1);
    return at;
}

// Works through the text from CR to CR. "a \r\nb" finds the CR at 2, trims the piece to "a", goes
// on at 4 and takes "b" as the rest. An empty text gives no pieces, while "\r\n\r\n" gives two
// empty ones.
QStringList RunLogPieces(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    while (true) {
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), start);
        const qsizetype end = cr < 0 ? text.size() : cr;
        // A piece ended by a CR is kept even when empty, as it is a blank line of the log. Without
        // a CR there must be characters left.
        if (cr >= 0 || start < text.size()) {
            qsizetype last = end;
            while (last > start && text.at(last - 1) <= QLatin1Char(' '))
                --last;
            pieces.append(text.mid(start, last - start));
        }
        if (cr < 0)
            break;
        // Steps over the CR and the character after it without looking at that one, so the text
        // has to end its lines with CR LF.
        start = cr + 2;
        if (start >= text.size())
            break;
    }
    return pieces;
}

TFrameScriptExecutionLog::TFrameScriptExecutionLog(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleModel = new QStandardItemModel(0, 3, this);
    m_titleModel->setHorizontalHeaderLabels(
        {QStringLiteral("Time"), QStringLiteral("Type"), QStringLiteral("Message")});
    m_title = new QHeaderView(Qt::Horizontal, this);
    m_title->setModel(m_titleModel);
    m_title->setSectionsClickable(false);
    m_title->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setSectionResizeMode(QHeaderView::Fixed);
    m_title->setFixedHeight(24);
    // The first two widths are provisional: fitTitleToColumns replaces them once the log has its
    // font, and again in DoShow.
    m_title->resizeSection(0, 87);
    m_title->resizeSection(1, 100);
    m_title->resizeSection(2, 3000);
    layout->addWidget(m_title);

    m_log = new TZEMUSynEdit(this);
    m_log->setObjectName(QStringLiteral("edLog"));
    m_log->setGutterVisible(false);
    m_log->setFrameShape(QFrame::NoFrame);
    m_log->setReadOnly(true);
    // The log is never edited: nothing to undo, and no copy of every line kept.
    m_log->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    m_log->setEolMode(QsciScintilla::EolWindows);
    m_log->setFont(EditorFont(QStringLiteral("Courier New"), 10));
    m_log->setEdgeMode(QsciScintilla::EdgeNone);
    m_log->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 1UL);
    // With tracking on, Scintilla widens the scroll range as longer lines are displayed. Starting
    // at 1 keeps the range from being wider than the text needs.
    m_log->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
    m_log->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
    m_log->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, scriptexecutionlog::ErrorStyle, QColor(0xB3, 0x00, 0x00));
    m_log->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, scriptexecutionlog::ErrorStyle, QColor(0xFF, 0xEE, 0xEE));
    // The error background runs on to the right edge only where the line break has the error style
    // too, which is why AddLog styles the CR LF along with the text.
    m_log->SendScintilla(QsciScintillaBase::SCI_STYLESETEOLFILLED, scriptexecutionlog::ErrorStyle, 1L);
    m_log->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, scriptexecutionlog::LinkIndicator,
                         long(QsciScintillaBase::INDIC_PLAIN));
    m_log->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, scriptexecutionlog::LinkIndicator, QColor(0x00, 0x00, 0xCC));
    // Key presses arrive at the editor itself but mouse events at its viewport, so eventFilter has
    // to watch both.
    m_log->installEventFilter(this);
    m_log->viewport()->installEventFilter(this);
    layout->addWidget(m_log, 1);
    fitTitleToColumns();

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("pnBottom"));
    bottom->setFixedHeight(35);
    bottom->setFrameShape(QFrame::NoFrame);
    bottom->setAutoFillBackground(true);
    QPalette bottomPalette = bottom->palette();
    bottomPalette.setColor(QPalette::Window, bottomPalette.color(QPalette::Base));
    bottom->setPalette(bottomPalette);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 4, 4, 4);
    QList<QIcon> pictures;
    // The pictures are in the order of CounterTexts: errors, warnings, infos, nones. A change to
    // one order needs the same change in the other.
    for (const QStyle::StandardPixmap icon : {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                                              QStyle::SP_MessageBoxInformation, QStyle::SP_FileIcon})
        pictures << style()->standardIcon(icon);
    m_counters = new TCounterBar(pictures, bottom);
    m_counters->setHighlightSections(true);
    bottomLayout->addWidget(m_counters);
    bottomLayout->addStretch(1);
    m_saveButton = new QToolButton(bottom);
    m_saveButton->setObjectName(QStringLiteral("btnSaveLog"));
    m_saveButton->setText(QStringLiteral("Save Log"));
    m_saveButton->setAutoRaise(true);
    connect(m_saveButton, &QToolButton::clicked, this, &TFrameScriptExecutionLog::saveRequested);
    bottomLayout->addWidget(m_saveButton);
    layout->addWidget(bottom);

    buildPopup();
    showCounters();
}

TFrameScriptExecutionLog::~TFrameScriptExecutionLog() = default;

void TFrameScriptExecutionLog::buildPopup()
{
    // The action is added to the log view, which ties its shortcut to the focus being in that view
    // or its children. It is returned so that the caller can disable it.
    auto addAction = [this](const QString &text, const QKeySequence &key, auto slot) {
        auto *action = new QAction(text, this);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(action, &QAction::triggered, this, slot);
        m_log->addAction(action);
        return action;
    };
    addAction(QStringLiteral("Previous error"), QKeySequence(Qt::Key_F11), [this] { PreviousError(); });
    addAction(QStringLiteral("Next error"), QKeySequence(Qt::Key_F12), [this] { NextError(); });
    auto *separator1 = new QAction(this);
    separator1->setSeparator(true);
    m_log->addAction(separator1);
    addAction(QStringLiteral("Cut"), QKeySequence(), [] {})->setEnabled(false);
    addAction(QStringLiteral("Copy"), QKeySequence(), [this] { m_log->copy(); });
    addAction(QStringLiteral("Paste"), QKeySequence(), [] {})->setEnabled(false);
    addAction(QStringLiteral("Select all"), QKeySequence(), [this] { m_log->selectAll(); });
    auto *separator2 = new QAction(this);
    separator2->setSeparator(true);
    m_log->addAction(separator2);
    // The page pointer is null before DoShow and again after the page is destroyed, and then Find
    // does nothing.
    addAction(QStringLiteral("Find"), QKeySequence(), [this] {
        if (m_scriptFrame)
            OpenFrameFindDialog(m_scriptFrame);
    });
    auto *separator3 = new QAction(this);
    separator3->setSeparator(true);
    m_log->addAction(separator3);
    addAction(QStringLiteral("Save log"), QKeySequence(), [this] { emit saveRequested(); });
    // This policy builds the context menu from the view's own actions in the order they were
    // added, so the separators have to be actions as well.
    m_log->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TFrameScriptExecutionLog::AddLog(const QString &text)
{
    using namespace scriptexecutionlog;
    const QStringList pieces = RunLogPieces(text);
    if (pieces.isEmpty())
        return;
    // The scroll position, line count and selection are read before the append, because they
    // decide afterwards whether to follow the end or restore the user's place.
    const long oldTop = m_log->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long oldCount = m_log->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long inWindow = m_log->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    int selLineFrom = 0, selIndexFrom = 0, selLineTo = 0, selIndexTo = 0;
    m_log->getSelection(&selLineFrom, &selIndexFrom, &selLineTo, &selIndexTo);
    const bool hadSelection = m_log->hasSelectedText();

    // The new text with its style runs, so that only the appended part is styled.
    QByteArray bytes;
    std::vector<std::pair<int, int>> runs; // length, style
    auto addRun = [&runs](int length, int style) {
        if (length <= 0)
            return;
        // Neighbouring runs of one style are merged, so a batch of ordinary lines needs a single
        // styling call.
        if (!runs.empty() && runs.back().second == style)
            runs.back().first += length;
        else
            runs.emplace_back(length, style);
    };
    // Starts from the state the last call left, because the first line break written below ends a
    // line of that call and takes its style.
    bool previousError = m_inErrorEntry;
    // Byte ranges, in the new text, of the positions errors were raised at.
    std::vector<std::pair<long, long>> links;
    for (const QString &line : pieces) {
        // The break goes before a line, not after it, so the view never ends in an extra empty
        // line. Adding "a" and "b" to an empty log gives "a\r\nb", and a later "c" appends
        // "\r\nc".
        if (m_lines > 0) {
            bytes.append("\r\n", 2);
            addRun(2, previousError ? ErrorStyle : 0);
        }
        // Only a head line is counted and can change the error state. Empty lines and lines
        // starting with a blank inherit it: an E line with two indented lines adds 1 to the errors
        // and colours three lines.
        if (!line.isEmpty() && !startsWithBlank(line)) {
            const QChar kind = kindChar(line);
            if (kind == QLatin1Char('E'))
                ++m_errors;
            else if (kind == QLatin1Char('W'))
                ++m_warnings;
            else if (kind == QLatin1Char('I'))
                ++m_infos;
            else if (kind == QLatin1Char(' '))
                ++m_nones;
            m_inErrorEntry = kind == QLatin1Char('E');
        }
        const QByteArray lineBytes = line.toUtf8();
        if (m_inErrorEntry) {
            // Scintilla positions are bytes while the match counts QChars, so the text before the
            // link is measured in UTF-8: an "é" ahead of it is one QChar but two bytes. The offset
            // is taken before the line is appended, when the buffer ends just where the line will
            // begin.
            if (const std::optional<TRaisedAt> at = RaisedAtOf(line))
                links.emplace_back(long(bytes.size() + line.left(at->linkStart).toUtf8().size()),
                                   long(line.mid(at->linkStart, at->linkLength).toUtf8().size()));
        }
        bytes.append(lineBytes);
        addRun(int(lineBytes.size()), m_inErrorEntry ? ErrorStyle : 0);
        previousError = m_inErrorEntry;
        ++m_lines;
    }
    // The length before the append is where the new text starts. Styling begins there, and the
    // link offsets are relative to it.
    const long start = m_log->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Scintilla ignores text changes while the document is read-only, so the flag is lifted for
    // the append alone.
    m_log->setReadOnly(false);
    m_log->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    m_log->setReadOnly(true);
    m_log->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0L);
    // Each call styles the next length bytes and moves the styling position on, so the runs have
    // to stay in text order and add up to the appended bytes.
    for (const auto &[length, style] : runs)
        m_log->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(length), long(style));
    // The fill calls below act on the current indicator, so it has to be chosen first.
    m_log->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, LinkIndicator);
    for (const auto &[offset, length] : links)
        m_log->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start + offset),
                             length);
    showCounters();

    // Follows the end if the old last line was in the window. With 100 lines and 20 on screen, a
    // top line of 80 follows (99 < 100) and a top line of 79 stays (99 < 99 fails).
    if (oldCount - 1 < oldTop + inWindow) {
        const int last = int(m_log->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)) - 1;
        m_log->setCursorPosition(last, 0);
        m_log->ensureLineVisible(last);
    } else if (hadSelection) {
        // Setting the selection can scroll the caret into view, so the old top line is put back
        // after it.
        m_log->setSelection(selLineFrom, selIndexFrom, selLineTo, selIndexTo);
        m_log->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(oldTop));
    }
    if (m_log->isVisible())
        m_log->viewport()->repaint();
}

// The line count and error state are reset with the text: otherwise the next append would begin
// with a line break, and an indented first line could take the error colours.
void TFrameScriptExecutionLog::Clear()
{
    m_log->setReadOnly(false);
    m_log->clear();
    m_log->setReadOnly(true);
    m_infos = m_errors = m_nones = m_warnings = 0;
    m_lines = 0;
    m_inErrorEntry = false;
    showCounters();
}

QStringList TFrameScriptExecutionLog::CounterTexts() const
{
    return {QStringLiteral("ERR:") + QString::number(m_errors), QStringLiteral("WRN:") + QString::number(m_warnings),
            QStringLiteral("INF:") + QString::number(m_infos), QStringLiteral("NON:") + QString::number(m_nones)};
}

void TFrameScriptExecutionLog::showCounters()
{
    m_counters->setTexts(CounterTexts());
}

// Reads the style of the line's first byte. For an empty line that is its line break, which AddLog
// styles like the line it ends. A line past the end has no position and gives false.
bool TFrameScriptExecutionLog::IsErrorLine(int line) const
{
    const long pos = m_log->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    if (pos < 0)
        return false;
    return m_log->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos))
           == scriptexecutionlog::ErrorStyle;
}

// Gives the pane the page that Find and GotoRaisedPosition work on, and measures the columns again
// for the view as it is now.
void TFrameScriptExecutionLog::DoShow(TFrameScript *page)
{
    m_scriptFrame = page;
    fitTitleToColumns();
}

void TFrameScriptExecutionLog::fitTitleToColumns()
{
    // A log line is "hh:mm:ss " (9 characters), the kind in 10, then the message,
    // in the log's fixed-width font: the titles stand over those columns wherever
    // the pane is shown. The view's left margin comes before the first column.
    // Widths as the view itself measures its text (a font's advance is rounded).
    const auto textWidth = [this](int characters) {
        const QByteArray text(characters, '0');
        return int(m_log->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0UL, text.constData()));
    };
    const int margin = int(m_log->SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT));
    m_title->resizeSection(0, margin + textWidth(9));
    // The difference of two measured widths is the 10 characters after the time, and it puts the
    // right edge of the section where the view draws the 20th character.
    m_title->resizeSection(1, textWidth(19) - textWidth(9));
}

void TFrameScriptExecutionLog::Save()
{
    TScriptFileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save execution log .. ");
    request.defaultSuffix = QStringLiteral("log");
    request.filters = {QStringLiteral("Script Log Files(*.log)"), QStringLiteral("All Files (*.*)")};
    request.okText = QStringLiteral("Save");
    const QString fileName = RunScriptFileDialog(this, request);
    // An empty name means that no file was chosen, and nothing is written.
    if (fileName.isEmpty())
        return;
    StringCollection->SaveStr(m_log->text(), fileName, UnicodeSaveMode());
}

TFrameFindDialog *TFrameScriptExecutionLog::FindDialog() const
{
    return m_findDialog.data();
}

// Docks the bar as a child of this pane. A bar it replaces is taken out of the layout and hidden
// but not deleted, and null just undocks the current one.
void TFrameScriptExecutionLog::SetFindDialog(TFrameFindDialog *bar)
{
    if (m_findDialog == bar)
        return;
    auto *pageLayout = static_cast<QVBoxLayout *>(layout());
    if (m_findDialog) {
        pageLayout->removeWidget(m_findDialog);
        m_findDialog->hide();
    }
    m_findDialog = bar;
    if (bar) {
        bar->setParent(this);
        // The last layout item is the bottom bar, so the find bar goes between it and the log. The
        // old bar has to be out by now for the count to be right.
        pageLayout->insertWidget(pageLayout->count() - 1, bar);
        bar->show();
    }
}

bool TFrameScriptExecutionLog::CloseDialogs()
{
    if (!m_findDialog)
        return false;
    m_findDialog->Close();
    return true;
}

// The editor returns a line with its line break. It is stripped so that the length test in
// kindChar sees the log's own characters.
QString TFrameScriptExecutionLog::lineText(int line) const
{
    QString text = m_log->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

void TFrameScriptExecutionLog::gotoLineCentred(int line)
{
    m_log->setCursorPosition(line, 0);
    const long inWindow = m_log->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    m_log->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                         static_cast<unsigned long>(std::max(0L, long(line) - inWindow / 2)));
}

// Searches downwards from the line after the caret and does not wrap. The last line is left out of
// the search because it is the fallback target anyway, whatever its kind.
void TFrameScriptExecutionLog::NextError()
{
    int caretLine = 0, caretIndex = 0;
    m_log->getCursorPosition(&caretLine, &caretIndex);
    const int last = m_log->lines() - 1;
    for (int line = caretLine + 1; line < last; ++line) {
        if (scriptexecutionlog::kindChar(lineText(line)) == QLatin1Char('E')) {
            gotoLineCentred(line);
            return;
        }
    }
    gotoLineCentred(std::max(last, 0));
}

void TFrameScriptExecutionLog::PreviousError()
{
    int caretLine = 0, caretIndex = 0;
    m_log->getCursorPosition(&caretLine, &caretIndex);
    int target = 0;
    for (int line = caretLine - 1; line >= 0; --line) {
        if (scriptexecutionlog::kindChar(lineText(line)) == QLatin1Char('E')) {
            target = line;
            break;
        }
    }
    gotoLineCentred(target);
    const long top = m_log->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long inWindow = m_log->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    // If the target is still outside the window after centring, it becomes the top line.
    if (target < top || target >= top + inWindow)
        m_log->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(target));
}

bool TFrameScriptExecutionLog::IsLinkAt(long bytePosition) const
{
    return m_log->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, scriptexecutionlog::LinkIndicator,
                                bytePosition)
           != 0;
}

// Works for a line anywhere in the entry: it walks back to the head, checks that this is an error,
// then looks forward for the first position named.
bool TFrameScriptExecutionLog::GotoRaisedPosition(int line)
{
    using namespace scriptexecutionlog;
    const int count = m_log->lines();
    if (line < 0 || line >= count || !m_scriptFrame)
        return false;
    // The entry's head line, then its further lines, which start with a blank.
    int head = line;
    while (head > 0 && (lineText(head).isEmpty() || startsWithBlank(lineText(head))))
        --head;
    if (kindChar(lineText(head)) != QLatin1Char('E'))
        return false;
    for (int entryLine = head; entryLine < count; ++entryLine) {
        const QString text = lineText(entryLine);
        if (entryLine > head && !startsWithBlank(text))
            break;
        // The first position found decides: a failed jump is returned as false, with no search for
        // another position further down.
        if (const std::optional<TRaisedAt> at = RaisedAtOf(text))
            return m_scriptFrame->JumpToSource(at->unit, at->line, at->column);
    }
    return false;
}

bool TFrameScriptExecutionLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_log && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            CloseDialogs();
            return true;
        }
        // Enter is swallowed whether or not the jump succeeds, unlike the double-click, which
        // falls through to word selection.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            int line = 0, index = 0;
            m_log->getCursorPosition(&line, &index);
            GotoRaisedPosition(line);
            return true;
        }
    }
    if (watched == m_log->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint point = static_cast<QMouseEvent *>(event)->position().toPoint();
        // This message returns the nearest position even for a point beside or below the text, so
        // a double-click to the right of an entry still counts as being on it.
        const long pos = m_log->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                              static_cast<unsigned long>(point.x()), long(point.y()));
        const long line = m_log->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
        // On an error entry the double-click goes to the script; elsewhere it
        // selects a word as usual.
        if (GotoRaisedPosition(int(line)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
