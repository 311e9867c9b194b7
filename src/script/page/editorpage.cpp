/*
 * Builds one editor tab as a column: the editor on top, docked bars below it, the status bar last.
 * Signals of the editor run into UpdateStatus, which refills the panels, redraws the bracket marks
 * and tells the frame only when the caret line or the modified state differs from the last report;
 * text changes go to the frame directly. The main page takes its file name and disk stamp from the
 * frame's script module, the other pages keep their own. An event filter on editor and viewport
 * handles the Insert key and drags from the same frame.
 */
#include "script/page/editorpage.h"

#include "core/text/stringcollection.h"
#include "script/page/frmscript.h"
#include "script/workbench/scripteditorassist.h"
#include "shell/controls/applyeditorsettings.h"
#include "shell/controls/zemusynedit.h"
#include "shell/pages/framebars.h"

#include <Qsci/qsciscintillabase.h>

#include <QDragEnterEvent>
#include <QColor>
#include <QFrame>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <QVBoxLayout>

namespace editorpage {

bool isBracket(QChar c)
{
    return QStringLiteral("()<>[]{}").contains(c) && !c.isNull();
}

} // namespace editorpage

// Pairs are reduced before lone carriage returns, so that a Windows break counts as one line and
// not two. With caretColumn 5 the second line of a snippet gets four blanks; a column of 1 or less
// adds none.
QString IndentSnippet(const QString &snippet, int caretColumn, const QString &lineEnd)
{
    QString text = snippet;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString indent(std::max(caretColumn - 1, 0), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), lineEnd + indent);
    return text;
}

// The text is loaded before the signals are connected, so loading reports no text change. The
// closing UpdateStatus already calls the frame, which has not stored this page yet: its handlers
// must not rely on finding it there.
TEditorPage::TEditorPage(TFrameScript *frame, const QString &fileName, bool load) : QWidget(frame), m_frame(frame)
{
    m_fileName = fileName;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_editor = new TZEMUSynEdit(this);
    m_editor->setObjectName(QStringLiteral("FEditor"));
    ApplyEditorSettings(*m_editor, hlmP2S);
    m_editor->setFrameShape(QFrame::NoFrame);
    // The editor's own matching stays off because updateBracketMarks sets the same highlight
    // itself.
    m_editor->setBraceMatching(QsciScintilla::NoBraceMatch);
    m_editor->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, QsciScintillaBase::STYLE_BRACELIGHT,
                            QColor(0x00, 0x00, 0xFF));
    m_editor->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_BRACELIGHT,
                            QColor(0x88, 0xFF, 0xFF));
    m_editor->SendScintilla(QsciScintillaBase::SCI_STYLESETBOLD, QsciScintillaBase::STYLE_BRACELIGHT, 1L);
    layout->addWidget(m_editor, 1);

    m_assist = new ScriptEditorAssist(m_editor, this);

    auto *statusBar = new QWidget(this);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    auto *statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(2, 1, 2, 1);
    statusLayout->setSpacing(2);
    const int widths[] = {84, 72, 84, 0};
    for (int i = 0; i < 4; ++i) {
        m_status[i] = new QLabel(statusBar);
        m_status[i]->setFrameShape(QFrame::StyledPanel);
        if (widths[i] > 0) {
            m_status[i]->setFixedWidth(widths[i]);
            m_status[i]->setAlignment(Qt::AlignCenter);
            statusLayout->addWidget(m_status[i]);
        } else {
            statusLayout->addWidget(m_status[i], 1);
        }
    }
    layout->addWidget(statusBar);

    // The stamp is taken before the text is read: a write between the two then shows as a change
    // on disk instead of going unnoticed.
    if (load && !fileName.isEmpty() && QFileInfo::exists(fileName)) {
        m_diskStamp = FileStamp::ofFile(fileName);
        m_editor->setTextWithItsLineBreaks(StringCollection->LoadStr(fileName));
        m_editor->setReadOnly(IsReadOnlyScriptFile(fileName));
    }
    m_editor->setModified(false);

    connect(m_editor, &QsciScintilla::cursorPositionChanged, this, [this](int, int) { UpdateStatus(); });
    connect(m_editor, &QsciScintilla::modificationChanged, this, [this](bool) { UpdateStatus(); });
    connect(m_editor, &QsciScintilla::selectionChanged, this, [this] { UpdateStatus(); });
    connect(m_editor, &QsciScintilla::textChanged, this, [this] { m_frame->EditorTextChanged(this); });
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    m_editor->viewport()->setAcceptDrops(true);
    UpdateStatus();
}

TEditorPage::~TEditorPage()
{
    // The assistant watches the editor's events: it goes before the editor.
    delete m_assist;
    m_assist = nullptr;
}

QString TEditorPage::FileName() const
{
    if (IsMain() && m_frame->ScriptModule())
        return m_frame->ScriptModule()->Filename();
    return m_fileName;
}

void TEditorPage::SetFileName(const QString &fileName)
{
    m_fileName = fileName;
    if (IsMain())
        m_frame->ScriptModule()->SetFilename(fileName);
    setWindowTitle(QFileInfo(fileName).completeBaseName());
}

// Follows the same split as FileName, so that ChangedOnDisk compares a name and a stamp of one
// source.
FileStamp TEditorPage::DiskStamp() const
{
    if (IsMain() && m_frame->ScriptModule())
        return m_frame->ScriptModule()->DiskStamp();
    return m_diskStamp;
}

void TEditorPage::StampDisk()
{
    // The main page's file is written by the module, which stamps it.
    if (!IsMain())
        m_diskStamp = FileStamp::ofFile(FileName());
}

// The frame is asked each time, so this turns true only once the frame has stored the page as its
// main editor.
bool TEditorPage::IsMain() const
{
    return m_frame->MainEditor() == this;
}

bool TEditorPage::IsReadOnly() const
{
    return m_editor->isReadOnly();
}

void TEditorPage::SetReadOnly(bool value)
{
    if (value == m_editor->isReadOnly())
        return;
    m_editor->setReadOnly(value);
    const QString fileName = FileName();
    if (!fileName.isEmpty() && QFileInfo::exists(fileName)) {
        QFile::Permissions permissions = QFile::permissions(fileName);
        // Only the owner and user write bits are switched; those of group and others keep their
        // state.
        const QFile::Permissions write = QFileDevice::WriteOwner | QFileDevice::WriteUser;
        QFile::setPermissions(fileName, value ? permissions & ~write : permissions | write);
    }
    UpdateStatus();
}

void TEditorPage::FollowFileReadOnly()
{
    const bool readOnly = IsReadOnlyScriptFile(FileName());
    if (readOnly == m_editor->isReadOnly())
        return;
    m_editor->setReadOnly(readOnly);
    UpdateStatus();
}

QString TEditorPage::Text() const
{
    return m_editor->text();
}

void TEditorPage::SetText(const QString &text)
{
    // Return, paste and templates write the script's own line breaks.
    m_editor->setTextWithItsLineBreaks(text);
}

QString TEditorPage::UnitName() const
{
    if (IsMain())
        return QStringLiteral("<main>");
    return QFileInfo(FileName()).completeBaseName();
}

// The slot holds the base type; the cast holds because SetGotoDialog is the one place that fills
// it. A bar destroyed elsewhere reads as null.
TFrameGotoDialog *TEditorPage::GotoDialog() const
{
    return static_cast<TFrameGotoDialog *>(m_gotoDialog.data());
}

void TEditorPage::SetGotoDialog(TFrameGotoDialog *bar)
{
    dock(m_gotoDialog, bar);
}

TFrameFindDialog *TEditorPage::FindDialog() const
{
    return static_cast<TFrameFindDialog *>(m_findDialog.data());
}

void TEditorPage::SetFindDialog(TFrameFindDialog *bar)
{
    dock(m_findDialog, bar);
}

TFrameReplaceDialog *TEditorPage::ReplaceDialog() const
{
    return static_cast<TFrameReplaceDialog *>(m_replaceDialog.data());
}

void TEditorPage::SetReplaceDialog(TFrameReplaceDialog *bar)
{
    dock(m_replaceDialog, bar);
}

// Puts a bar into its slot, or empties the slot when bar is null. The former bar is taken out of
// the layout and hidden, not deleted. With only editor and status bar present count() is 2, so the
// new bar lands at index 1.
void TEditorPage::dock(QPointer<TFrameBar> &slot, TFrameBar *bar)
{
    if (slot == bar)
        return;
    auto *pageLayout = static_cast<QVBoxLayout *>(layout());
    if (slot) {
        pageLayout->removeWidget(slot);
        slot->hide();
    }
    slot = bar;
    if (bar) {
        bar->setParent(this);
        // Above the status bar.
        pageLayout->insertWidget(pageLayout->count() - 1, bar);
        // setParent() hides a widget, so the bar has to be shown again.
        bar->show();
    }
}

// An open proposal uses up the call, and the bars stay for the next one. A parameter hint is
// closed in passing and does not count in the result.
bool TEditorPage::CloseDialogs()
{
    if (m_assist->proposalShowing()) {
        m_assist->closeCodeProposal();
        return true;
    }
    if (m_assist->hintOpen())
        m_assist->closeParamHint();
    bool any = false;
    for (QPointer<TFrameBar> *slot : {&m_gotoDialog, &m_findDialog, &m_replaceDialog}) {
        if (TFrameBar *bar = slot->data()) {
            any = true;
            bar->Close();
        }
    }
    return any;
}

QString TEditorPage::StatusText(int panel) const
{
    return panel >= 0 && panel < 4 ? m_status[panel]->text() : QString();
}

// Several signals can arrive for one keystroke, so the last reported line and modified state
// filter the calls to the frame. Both are stored before the call: a nested UpdateStatus then finds
// nothing new and the recursion ends.
void TEditorPage::UpdateStatus()
{
    const EditorPos caret = editorCaret(*m_editor);
    m_status[0]->setText(caret.line > 0 && caret.column > 0
                             ? QString::asprintf(" %6d:%3d ", caret.line, caret.column)
                             : QString());
    m_status[1]->setText(m_editor->isModified() ? QStringLiteral("Modified") : QString());
    m_status[2]->setText(m_editor->isReadOnly() ? QStringLiteral("Read Only")
                         : m_editor->overwriteMode() ? QStringLiteral("Overwrite")
                                                     : QStringLiteral("Insert"));
    updateBracketMarks();
    if (caret.line != m_lastLine) {
        m_lastLine = caret.line;
        m_frame->EditorLineChanged(this, caret.line);
    }
    if (m_editor->isModified() != m_lastModified) {
        m_lastModified = m_editor->isModified();
        m_frame->EditorChanged(this, m_lastModified);
    }
}

void TEditorPage::updateBracketMarks()
{
    const EditorPos caret = editorCaret(*m_editor);
    EditorPos cursor;
    EditorPos match;
    if (editorpage::isBracket(GetCharAt(*m_editor, caret))) {
        cursor = caret;
        FindBracketPartner(*m_editor, caret, QLatin1Char(';'), match);
    }
    // Unchanged marks are not sent again, as this runs on each caret, selection and modified
    // signal.
    if (cursor == m_paranthesisCursor && match == m_paranthesisMatch)
        return;
    m_paranthesisCursor = cursor;
    m_paranthesisMatch = match;
    // Scintilla takes -1 as no position: twice it clears the highlight, as the second value it
    // marks a bracket without partner alone.
    const long none = -1;
    const long a = cursor.line > 0 ? editorBytePosition(*m_editor, cursor) : none;
    const long b = match.line > 0 ? editorBytePosition(*m_editor, match) : none;
    m_editor->SendScintilla(QsciScintillaBase::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(a), b);
}

bool TEditorPage::acceptsDrag(const QMimeData *mime) const
{
    if (!mime || !mime->hasFormat(QLatin1String(ScriptPageDragMimeType)))
        return false;
    return m_frame->IsOwnDrag(QString::fromUtf8(mime->data(QLatin1String(ScriptPageDragMimeType))));
}

bool TEditorPage::eventFilter(QObject *watched, QEvent *event)
{
    // Insert switches the overwrite mode without any of the connected signals, so the panel is
    // refreshed when the key comes up, after the press was handled.
    if (watched == m_editor && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        UpdateStatus();
    }
    if (watched != m_editor->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (!acceptsDrag(drag->mimeData()))
            return false;
        const QPoint point = drag->position().toPoint();
        const long pos = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                                 static_cast<unsigned long>(point.x()), long(point.y()));
        // The caret follows the mouse during the drag, and that is what decides the place of the
        // drop: DropOnEditor inserts at the caret.
        setEditorCaret(*m_editor, editorPosFromBytes(*m_editor, pos));
        m_editor->setFocus();
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!acceptsDrag(drop->mimeData()))
            return false;
        m_frame->DropOnEditor(this, QString::fromUtf8(drop->mimeData()->data(QLatin1String(ScriptPageDragMimeType))));
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Returning true keeps the editor from inserting the raw payload as text.
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
