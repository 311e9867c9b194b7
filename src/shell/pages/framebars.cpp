/*
 * Implements the find, replace and go-to-line bars that a page docks, together with the history
 * lists behind their text boxes. The Open functions at the end build a bar as a child of the page
 * and offer it to the page's extension interface. From then on clicks and keys in the bar become
 * calls on that interface, which is looked up again from the page each time. A page may close the
 * bar during such a call, so the search code holds the bar in a QPointer and tests it before going
 * on. Searched texts are kept in the settings, newest first.
 */
#include "shell/pages/framebars.h"

#include "shell/settings/qvarsettings.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>

#include <climits>
#include <functional>
#include <initializer_list>

namespace {

constexpr int HistoryLimit = 15;
constexpr int BarHeight = 34;

// An editable box that offers the history but starts out empty.
QComboBox *historyBox(QWidget *parent, int width, const QStringList &entries)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    // Qt would otherwise insert the typed text itself on Enter; here recordInto alone changes the
    // list, which keeps it ordered and free of duplicates.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFixedWidth(width);
    box->addItems(entries);
    // Adding items to an empty box selects the first one, so the newest entry would stand in the
    // box if it were not reset.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

QToolButton *barButton(QWidget *parent, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// The text of the box moves to the top of its entries; the entries go back into
// the box, which shows the text again.
QString recordInto(QComboBox *box)
{
    // Read first, because refilling the box below changes its edit text.
    const QString text = box->currentText();
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    entries = PushHistory(entries, text);
    // Without the block, emptying and refilling would emit editTextChanged, and the find bar would
    // treat that as the user changing the text.
    box->blockSignals(true);
    box->clear();
    box->addItems(entries);
    box->setEditText(text);
    box->blockSignals(false);
    return HistoryToSetting(entries);
}

} // namespace

// Pushing "b" onto a, b, c gives b, a, c. The comparison is case-sensitive, so "B" would become an
// entry of its own. An empty text is not filtered out here; the bars test for it before they
// record.
QStringList PushHistory(QStringList entries, const QString &text)
{
    entries.removeAll(text);
    entries.prepend(text);
    // A loop, since the list may be well over the limit: HistoryFromSetting does not shorten what
    // it reads.
    while (entries.size() > HistoryLimit)
        entries.removeLast();
    return entries;
}

// Takes both "\r\n" and "\n" as line ends. "a\r\nb\r\n" splits into "a\r", "b\r" and an empty
// piece, and comes back as a, b.
QStringList HistoryFromSetting(const QString &value)
{
    QStringList entries;
    for (QString line : value.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            entries.append(line);
    }
    return entries;
}

// The last entry gets a line end too, which leaves the empty piece that HistoryFromSetting drops.
// An empty list gives an empty string.
QString HistoryToSetting(const QStringList &entries)
{
    QString value;
    for (const QString &entry : entries)
        value += entry + QStringLiteral("\r\n");
    return value;
}

// The page is the Qt parent and is also held in a QPointer, so Page() turns null once the page is
// gone. The width is a starting size that may shrink to minimumWidth, while the height is fixed:
// of its 34 pixels the margins leave 26 for the controls.
TFrameBar::TFrameBar(TApplicationFrame *page, int width, int minimumWidth)
    : QWidget(page), m_page(page)
{
    setObjectName(QString());
    resize(width, BarHeight);
    setMinimumWidth(minimumWidth);
    setFixedHeight(BarHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 2, 4);
    layout->setSpacing(6);
}

// The page is told while the bar is still whole, and only then is the bar deleted. The caller must
// not touch the bar afterwards, and the bar must have been created with new.
void TFrameBar::Close()
{
    if (m_ending)
        return;
    // Set before the page hears anything: moving the focus or notifying the page may lead back
    // into Close, and a second pass would delete the bar twice.
    m_ending = true;
    // The focus goes back to the page rather than to whatever widget Qt picks
    // once the bar is gone; the page may move it on when it is told.
    QWidget *focused = QApplication::focusWidget();
    if (m_page && focused && isAncestorOf(focused))
        m_page->setFocus(Qt::OtherFocusReason);
    // A bar whose page is already gone has nobody to tell but is still freed.
    if (m_page)
        notifyClosed();
    delete this;
}

// May be called repeatedly: the first queued Close to run deletes the bar, and the calls still
// waiting go with it.
void TFrameBar::Release()
{
    // The queued call is dropped when the bar goes before it runs.
    QMetaObject::invokeMethod(this, &TFrameBar::Close, Qt::QueuedConnection);
}

// The focus moves only to a visible entry, so a page has to show the bar before it calls this. The
// text is selected either way.
void TFrameBar::SetFocus()
{
    QWidget *entry = firstEntry();
    if (entry && entry->isEnabled() && entry->isVisible())
        entry->setFocus();
    SelectEntryText();
}

// A missing entry, or one of another type, fails both casts and nothing happens.
void TFrameBar::SelectEntryText()
{
    QWidget *entry = firstEntry();
    if (auto *box = qobject_cast<QComboBox *>(entry); box && box->lineEdit())
        box->lineEdit()->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(entry))
        spin->selectAll();
}

// The line edit must exist by now, as one made later would go unwatched; historyBox makes its
// boxes editable before it returns them.
void TFrameBar::watchKeys(QWidget *entry)
{
    entry->installEventFilter(this);
    if (auto *box = qobject_cast<QComboBox *>(entry); box && box->lineEdit())
        box->lineEdit()->installEventFilter(this);
}

// Has to come after the bar's other controls are in the layout, because the stretching spacer and
// the button are appended at its end.
QToolButton *TFrameBar::addCloseButton()
{
    auto *button = barButton(this, QStringLiteral("\u2715"), QStringLiteral("Close"));
    layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout()->addWidget(button);
    // Release rather than Close, which would delete the button while it is still emitting clicked.
    connect(button, &QToolButton::clicked, this, &TFrameBar::Release);
    return button;
}

// A key comes through here twice. Qt first asks with ShortcutOverride whether the focused widget
// wants it; accepting that keeps shortcuts from firing, and the key then arrives as a KeyPress,
// where the bar acts on it.
bool TFrameBar::eventFilter(QObject *watched, QEvent *event)
{
    const auto isBarKey = [](int key) {
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    };
    if (event->type() == QEvent::ShortcutOverride) {
        // Return and Escape belong to the bar: no shortcut of the page or the
        // window (a page's Escape action, say) takes them first.
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const bool button = qobject_cast<QAbstractButton *>(watched) != nullptr;
        // In a text box this claims Return, Enter and Escape; on a check box it claims Escape
        // alone.
        if (button ? keyEvent->key() == Qt::Key_Escape : isBarKey(keyEvent->key())) {
            keyEvent->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        if (qobject_cast<QAbstractButton *>(watched) && key != Qt::Key_Escape)
            return QWidget::eventFilter(watched, event);
        // Enter may start a search in which the page deletes the bar, so after these handlers only
        // local variables are used for a bar key. What the handlers return plays no part.
        if (key == Qt::Key_Escape)
            escapePressed(watched);
        else if (isBarKey(key))
            enterPressed(watched, keyEvent->modifiers());
        // Handled or not, the keys end here: passed on they would reach the
        // page around the bar.
        if (isBarKey(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// If the focus was outside the bar beforehand, it stays wherever the work leaves it.
void TFrameBar::keepingFocus(const std::function<void()> &work)
{
    QWidget *focused = QApplication::focusWidget();
    const bool inBar = focused && isAncestorOf(focused);
    // Guarded on its own, since the focused widget can be destroyed during the work as well.
    const QPointer<QWidget> entry = focused;
    // The page may close the bar while it works.
    const QPointer<TFrameBar> self(this);
    work();
    // The self test has to come first: m_ending is a member and cannot be read once the bar is
    // deleted.
    if (self && inBar && entry && !m_ending)
        entry->setFocus(Qt::OtherFocusReason);
}

TFrameFindDialog::TFrameFindDialog(TApplicationFrame *page)
    : TFrameBar(page, 628, 628)
{
    lblFind = new QLabel(QStringLiteral("Find Text"), this);
    // The history is read once, on construction; texts recorded later by another bar do not appear
    // in this one.
    cbFind = historyBox(this, 179, HistoryFromSetting(QvarSettings().RCUFindString()));
    lblFind->setBuddy(cbFind);
    btnFindNext = barButton(this, QStringLiteral("\u25BC"), QStringLiteral("Find next (F3)"));
    btnFindPrevious = barButton(this, QStringLiteral("\u25B2"), QStringLiteral("Find previous (Shift+F3)"));
    btnFindFromStart = barButton(this, QStringLiteral("\u21E4"), QStringLiteral("Find from the beginning"));
    cbCaseSensitive = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    cbWholeWords = new QCheckBox(QStringLiteral("Whole Words"), this);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    for (QWidget *w : std::initializer_list<QWidget *>{lblFind, cbFind, btnFindNext, btnFindPrevious,
                                                       btnFindFromStart, cbCaseSensitive, cbWholeWords, lblStatus})
        layout()->addWidget(w);
    btnClose = addCloseButton();
    connect(btnFindNext, &QToolButton::clicked, this, &TFrameFindDialog::findNextClicked);
    connect(btnFindPrevious, &QToolButton::clicked, this, &TFrameFindDialog::findPreviousClicked);
    connect(btnFindFromStart, &QToolButton::clicked, this, &TFrameFindDialog::findFromStartClicked);
    // Escape closes the bar wherever in it the focus is.
    for (QWidget *control : std::initializer_list<QWidget *>{btnFindNext, btnFindPrevious, btnFindFromStart,
                                                             cbCaseSensitive, cbWholeWords})
        watchKeys(control);
    // Connected after the box has been filled, so loading the history triggers nothing. It also
    // fires when an entry is picked or the page sets the text, not only on typing.
    connect(cbFind, &QComboBox::editTextChanged, this, [this] {
        // A changed text has not been searched yet.
        ShowOutcome(true, QString());
        // In filter mode the page filters as the user types.
        if (m_mode == fdFilter)
            findFromStartClicked();
    });
    watchKeys(cbFind);
}

// Filter mode leaves just the text box and the close button usable. The check boxes keep their
// state and search still passes it on. Switching does not itself filter by a text already in the
// box.
void TFrameFindDialog::setMode(TFindDialogMode value)
{
    m_mode = value;
    const bool search = value == fdSearch;
    lblFind->setText(search ? QStringLiteral("Find Text") : QStringLiteral("Filter Text"));
    for (QWidget *w : std::initializer_list<QWidget *>{btnFindNext, btnFindPrevious, btnFindFromStart,
                                                       cbCaseSensitive, cbWholeWords})
        w->setEnabled(search);
}

// The page class and the interface are unrelated types, hence the dynamic_cast. The result is null
// when the page is gone or does not offer searching, so callers must test it.
IApplicationFrameExtensionFind *TFrameFindDialog::extension() const
{
    return dynamic_cast<IApplicationFrameExtensionFind *>(Page());
}

// Filtering runs on each change of the text, so recording it would store "a", "ab" and "abc" while
// "abc" is typed. In search mode a text is recorded before the search, so one that is not found is
// kept too.
void TFrameFindDialog::recordHistory()
{
    if (m_mode != fdSearch || cbFind->currentText().isEmpty())
        return;
    QvarSettings().setRCUFindString(recordInto(cbFind));
    QvarSettings().SaveSettings();
}

// For example, when FindNextText misses and FindFromStart then hits, the bar shows "Continued from
// the start"; when both miss it shows "Not found".
void TFrameFindDialog::search(FindOperation find, FindOperation wrap)
{
    recordHistory();
    IApplicationFrameExtensionFind *page = extension();
    if (!page)
        return;
    // The text and options are copied out before the page is called, as the controls may not
    // outlive the first search.
    const QString text = cbFind->currentText();
    const bool caseSensitive = cbCaseSensitive->isChecked();
    const bool wholeWords = cbWholeWords->isChecked();
    // The page may close the bar while it searches.
    const QPointer<TFrameFindDialog> self(this);
    bool found = false;
    bool wrapped = false;
    keepingFocus([&] {
        found = (page->*find)(text, caseSensitive, wholeWords, this);
        // No second search without wrap, after the bar has gone, in filter mode or for an empty
        // text. self is tested before m_mode because that is a member of the bar.
        if (!found && wrap && self && m_mode == fdSearch && !text.isEmpty()) {
            wrapped = true;
            found = (page->*wrap)(text, caseSensitive, wholeWords, this);
        }
    });
    // An empty text searches nothing: the page asks for one instead.
    if (!self || m_mode != fdSearch || text.isEmpty())
        return;
    QString note;
    if (wrapped && found)
        note = wrap == &IApplicationFrameExtensionFind::FindFromEnd ? QStringLiteral("Continued from the end")
                                                                    : QStringLiteral("Continued from the start");
    ShowOutcome(found, note);
}

// On a miss wrapNote is ignored. Both palettes start from the bar's own, so a hit removes the
// colours of an earlier miss without their having to be saved.
void TFrameFindDialog::ShowOutcome(bool found, const QString &wrapNote)
{
    m_notFound = !found;
    lblStatus->setText(found ? wrapNote : QStringLiteral("Not found"));
    QPalette status = palette();
    status.setColor(QPalette::WindowText, found ? palette().color(QPalette::WindowText) : QColor(0xC0, 0, 0));
    lblStatus->setPalette(status);
    // The text box is marked too, where the eye is while typing.
    QPalette box = palette();
    if (!found)
        box.setColor(QPalette::Base, QColor(0xFF, 0xE0, 0xE0));
    cbFind->setPalette(box);
    if (cbFind->lineEdit())
        cbFind->lineEdit()->setPalette(box);
}

void TFrameFindDialog::findNextClicked()
{
    search(&IApplicationFrameExtensionFind::FindNextText, &IApplicationFrameExtensionFind::FindFromStart);
}

void TFrameFindDialog::findPreviousClicked()
{
    search(&IApplicationFrameExtensionFind::FindPreviousText, &IApplicationFrameExtensionFind::FindFromEnd);
}

// There is no wrap because the search already begins at the start, and a second run would only
// repeat it. Filter mode uses this call as well, for typing and for Enter.
void TFrameFindDialog::findFromStartClicked()
{
    search(&IApplicationFrameExtensionFind::FindFromStart, nullptr);
}

// Reached from Close and not from a destructor, so the page can still read the bar's text and
// options.
void TFrameFindDialog::notifyClosed()
{
    if (auto *page = extension())
        page->FindDialogClosed(this);
}

QWidget *TFrameFindDialog::firstEntry() const
{
    return cbFind;
}

bool TFrameFindDialog::enterPressed(QObject *, Qt::KeyboardModifiers modifiers)
{
    // Filtering has no next or previous match: Enter filters again.
    if (m_mode == fdFilter)
        findFromStartClicked();
    else if (modifiers & Qt::ShiftModifier)
        findPreviousClicked();
    else
        findNextClicked();
    return true;
}

// The two boxes have histories of their own, separate from the find bar's. This bar does not
// override enterPressed, so Enter in a text box is swallowed without replacing anything; Replace
// All has to be pressed.
TFrameReplaceDialog::TFrameReplaceDialog(TApplicationFrame *page)
    : TFrameBar(page, 788, 788)
{
    auto *lblFind = new QLabel(QStringLiteral("Find"), this);
    cbFind = historyBox(this, 145, HistoryFromSetting(QvarSettings().RCUReplaceFindString()));
    lblFind->setBuddy(cbFind);
    auto *lblReplace = new QLabel(QStringLiteral("Replace with"), this);
    cbReplace = historyBox(this, 145, HistoryFromSetting(QvarSettings().RCUReplaceWithString()));
    lblReplace->setBuddy(cbReplace);
    btnReplaceAll = barButton(this, QStringLiteral("Replace All"), QString());
    btnReplaceAll->setAutoRaise(false);
    cbCaseSensitive = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    cbWholeWords = new QCheckBox(QStringLiteral("Whole Words"), this);
    for (QWidget *w : std::initializer_list<QWidget *>{lblFind, cbFind, lblReplace, cbReplace, btnReplaceAll,
                                                       cbCaseSensitive, cbWholeWords})
        layout()->addWidget(w);
    btnClose = addCloseButton();
    connect(btnReplaceAll, &QToolButton::clicked, this, &TFrameReplaceDialog::replaceAllClicked);
    for (QWidget *control : std::initializer_list<QWidget *>{cbFind, cbReplace, btnReplaceAll, cbCaseSensitive,
                                                             cbWholeWords})
        watchKeys(control);
}

// Recording comes before the replacing, so the texts are kept even if the page's work fails. An
// empty replacement is passed to the page but not recorded.
void TFrameReplaceDialog::replaceAllClicked()
{
    if (!cbFind->currentText().isEmpty())
        QvarSettings().setRCUReplaceFindString(recordInto(cbFind));
    if (!cbReplace->currentText().isEmpty())
        QvarSettings().setRCUReplaceWithString(recordInto(cbReplace));
    QvarSettings().SaveSettings();
    // The last step, as the page may close the bar during it; the arguments are read before the
    // call is made.
    if (auto *page = dynamic_cast<IApplicationFrameExtensionReplace *>(Page()))
        page->ReplaceAll(cbFind->currentText(), cbReplace->currentText(), cbCaseSensitive->isChecked(),
                         cbWholeWords->isChecked(), this);
}

void TFrameReplaceDialog::notifyClosed()
{
    if (auto *page = dynamic_cast<IApplicationFrameExtensionReplace *>(Page()))
        page->ReplaceDialogClosed(this);
}

QWidget *TFrameReplaceDialog::firstEntry() const
{
    return cbFind;
}

TFrameGotoDialog::TFrameGotoDialog(TApplicationFrame *page)
    : TFrameBar(page, 706, 240)
{
    // A plain child widget does not paint its background, so without this the page would show
    // through and the window colour set below would have no effect.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    setPalette(pal);
    auto *lblLine = new QLabel(QStringLiteral("Go to line"), this);
    edLine = new QSpinBox(this);
    // Lines count from 1. The bar does not know how many the page has, so GotoLine can receive a
    // number past the last one.
    edLine->setRange(1, INT_MAX);
    edLine->setValue(1);
    lblLine->setBuddy(edLine);
    btnGo = barButton(this, QStringLiteral("\u2192"), QStringLiteral("Go to line"));
    layout()->addWidget(lblLine);
    layout()->addWidget(edLine);
    layout()->addWidget(btnGo);
    btnClose = addCloseButton();
    connect(btnGo, &QToolButton::clicked, this, &TFrameGotoDialog::goClicked);
    watchKeys(edLine);
}

// Unlike a search this does not run through keepingFocus, so the focus stays where the page puts
// it.
void TFrameGotoDialog::goClicked()
{
    // Settles what was typed before it is read: an emptied box, for instance, is first put back to
    // a valid number.
    edLine->interpretText();
    if (auto *page = dynamic_cast<IApplicationFrameExtensionGoto *>(Page()))
        page->GotoLine(edLine->value(), this);
}

void TFrameGotoDialog::notifyClosed()
{
    if (auto *page = dynamic_cast<IApplicationFrameExtensionGoto *>(Page()))
        page->GotoDialogClosed(this);
}

QWidget *TFrameGotoDialog::firstEntry() const
{
    return edLine;
}

bool TFrameGotoDialog::enterPressed(QObject *, Qt::KeyboardModifiers)
{
    goClicked();
    return true;
}

namespace {

// A new bar for the page; freed again (without telling the page) when the
// page refuses it.
template <class Bar, class Extension>
Bar *openBar(TApplicationFrame *page, bool (Extension::*show)(Bar *))
{
    // Looked up before a bar is built, so a null page or one without the extension gets nullptr
    // and nothing has to be undone.
    auto *extension = dynamic_cast<Extension *>(page);
    if (!extension)
        return nullptr;
    auto *bar = new Bar(page);
    if (!(extension->*show)(bar)) {
        // A plain delete, since Close would report the end of a bar the page never took. A page
        // that refuses the bar must therefore leave it alive.
        delete bar;
        return nullptr;
    }
    // Pages fill the box after focusing it; typing replaces what they filled in.
    bar->SelectEntryText();
    return bar;
}

} // namespace

// The member pointer passed here determines both the bar type and the interface that openBar looks
// for.
TFrameFindDialog *OpenFrameFindDialog(TApplicationFrame *page)
{
    return openBar(page, &IApplicationFrameExtensionFind::ShowFindDialog);
}

TFrameReplaceDialog *OpenFrameReplaceDialog(TApplicationFrame *page)
{
    return openBar(page, &IApplicationFrameExtensionReplace::ShowReplaceDialog);
}

TFrameGotoDialog *OpenFrameGotoDialog(TApplicationFrame *page)
{
    return openBar(page, &IApplicationFrameExtensionGoto::ShowGotoDialog);
}

bool FindAgainWrapping(TApplicationFrame &page, TFrameFindDialog *bar, const QString &text, bool backwards,
                       const std::function<bool(bool fromEdge)> &search)
{
    // The bar may go while the page searches.
    const QPointer<TFrameFindDialog> shown(bar);
    // The search runs before the test for an empty text, so the page gets its chance to ask for
    // one. Either way an earlier "Not found" in the bar is cleared.
    if (search(false) || text.isEmpty()) {
        if (shown)
            shown->ShowOutcome(true, QString());
        return true;
    }
    // A first miss followed by a hit while going backwards gives "Continued from the end" and
    // true; two misses give "Not found" and false.
    const bool found = search(true);
    const QString note = !found      ? QStringLiteral("Not found")
                         : backwards ? QStringLiteral("Continued from the end")
                                     : QStringLiteral("Continued from the start");
    // An open bar shows the outcome where it shows its own; otherwise a panel does.
    if (shown) {
        // ShowOutcome writes its own text for a miss, so the note is passed only with a hit.
        shown->ShowOutcome(found, found ? note : QString());
        return found;
    }
    const QString searched = QLatin1Char('\'') + text + QLatin1Char('\'');
    if (found)
        page.ShowFrameMessage(fmtSuccess, note, QStringLiteral("Searching for ") + searched, 3500);
    else
        page.ShowFrameMessage(fmtWarning, note, searched + QStringLiteral(" was not found"), 3500);
    return found;
}
