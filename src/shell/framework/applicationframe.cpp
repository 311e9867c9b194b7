/*
 * Carries a page through its life: it builds the client area, reports changed titles and actions
 * to the manager, and shows, closes and releases the page. The constructor registers the page with
 * its module, finishCreate completes it once the derived constructor has run, and Release queues
 * the hiding and freeing on the event loop, so that the calls on the stack can still return
 * through the page. Edit commands such as Copy and Undo go to the control that
 * GetCurrentFocusControl finds and are dispatched by its Qt class. Free helpers open URLs and turn
 * a tree's selection into text.
 */
#include "shell/framework/applicationframe.h"

#include "core/cli/logger.h"
#include "core/plsql/highlightmarkers.h"
#include "core/process/childprocess.h"
#include "core/system/applicationbasedir.h"
#include "core/system/messageboxes.h"
#include "core/system/systemexception.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/glowbutton.h"
#include "shell/controls/paintedbutton.h"
#include "shell/controls/popupmenux.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/framework/helptopics.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTreeView>
#include <QUrl>
#include <QVariant>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The opener is a local static, built at the first call, so it exists whichever caller comes
// first. An empty function means that the desktop opens the URLs.
TFrameUrlOpener &urlOpener()
{
    static TFrameUrlOpener opener;
    return opener;
}

// A null image cannot be saved and gives an empty array, which callers pass on as "no picture".
QByteArray pngBytes(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Line breaks of any kind become CR LF.
QString normalisedLineBreaks(const QString &s)
{
    // The order matters: CR LF must shrink to LF before single CRs are turned, or one break would
    // become two. "a\r\nb\rc" goes to "a\nb\nc" and then to "a\r\nb\r\nc". Text that is already
    // normalised comes out unchanged.
    QString text = s;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// The row numbers from the top-level row down to the index: sorting by them
// gives the tree order.
QList<int> treePath(QModelIndex index)
{
    // The second child of the fourth top-level row gives {3, 1}. Lists compare element by element,
    // so it sorts after its parent {3} and before {4}. The size less one is the row's depth.
    QList<int> path;
    for (; index.isValid(); index = index.parent())
        path.prepend(index.row());
    return path;
}

// Runs the operation when the control is an Editor and tells whether the type matched, not whether
// anything changed. Callers chain the calls with "||", which stops at the first match; a null
// control matches none and nothing happens.
template <class Editor, class Operation>
bool callOn(QWidget *control, Operation operation)
{
    if (auto *editor = qobject_cast<Editor *>(control)) {
        (editor->*operation)();
        return true;
    }
    return false;
}

} // namespace

// An empty function brings back the desktop's way of opening URLs.
void SetFrameUrlOpener(TFrameUrlOpener opener)
{
    urlOpener() = std::move(opener);
}

bool OpenFrameUrl(const QUrl &url)
{
    // An opener that is set decides alone: its result is returned and the desktop is not tried
    // after a failure.
    if (urlOpener())
        return urlOpener()(url);
#ifdef Q_OS_LINUX
    // The desktop's opener gets the URL as the desktop services hand it on, started
    // without a fork of this process: a fork copies the whole program's memory map on
    // the window's thread, which a large compare makes slow. In a sandbox the desktop
    // services go through the portal instead.
    const bool sandboxed = QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
    // The encoded URL is plain ASCII, so the Latin-1 conversion loses nothing. Without "xdg-open"
    // on the path the code falls through to the desktop services below.
    if (!sandboxed && !url.isEmpty())
        if (const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !opener.isEmpty())
            return StartDetachedChild(opener, {QString::fromLatin1(url.toEncoded())});
#endif
    return QDesktopServices::openUrl(url);
}

void OpenHelpContext(int context)
{
    // Help takes the same route as the other links, so a replaced opener receives help topics too.
    OpenFrameUrl(HelpTopicUrl(HelpTopicOfContext(context)));
}

QString TreeSelectionText(const QTreeView &tree, int mainColumn)
{
    const QAbstractItemModel *model = tree.model();
    if (!model || !tree.selectionModel())
        return {};
    QList<QModelIndex> rows;
    // The selection lists cells, not rows: a selected row of three columns turns up three times.
    // Each index is moved to column 0 and added once.
    for (const QModelIndex &index : tree.selectionModel()->selectedIndexes()) {
        const QModelIndex row = index.siblingAtColumn(0);
        if (!rows.contains(row))
            rows.append(row);
    }
    if (rows.isEmpty())
        return {};
    // The selection comes in no dependable order, so the rows are sorted by their path, which puts
    // a parent before its children.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return treePath(a) < treePath(b); });

    QList<int> columns;
    // Whole-row selection copies the columns as they stand on the screen: the loop goes by visual
    // position, stores the logical number and leaves out hidden sections.
    if (tree.selectionBehavior() == QAbstractItemView::SelectRows) {
        const QHeaderView *header = tree.header();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                columns.append(logical);
        }
    } else {
        // With cell selection one column is copied for all rows, that of the current cell. Without
        // a current cell its column is -1, which becomes 0.
        columns.append(std::max(0, tree.currentIndex().column()));
    }

    QString text;
    for (const QModelIndex &row : rows) {
        QStringList cells;
        for (int column : columns) {
            QString cell = normalisedLineBreaks(row.siblingAtColumn(column).data(Qt::DisplayRole).toString());
            // A third-level row has a path of three numbers and gets 2 * (3 - 1) = 4 blanks. The
            // comparison is by logical column, so the indent follows the main column when the user
            // moves it.
            if (column == mainColumn)
                cell.prepend(QString(2 * (treePath(row).size() - 1), QLatin1Char(' ')));
            cells.append(cell);
        }
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    text = normalisedLineBreaks(text);
    // Cuts the last line break and any blanks or tabs of empty cells at the end; the indent of the
    // first line stays. A selection of blank cells ends as an empty text.
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).isSpace()))
        --end;
    text.truncate(end);
    return HighlightMarkersToPlainText(text);
}

// The page is made without a parent widget. It enters the module's list last, when layout and
// client area exist, but the derived part is not built yet, so a virtual call made from there
// would reach the base version.
TApplicationFrame::TApplicationFrame(TApplicationModule *owner)
    : QWidget(nullptr), m_module(owner)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_client = new QWidget(this);
    // Stretch 1 gives the client area the spare height; the panel layout below has no stretch and
    // takes what its panels need.
    m_layout->addWidget(m_client, 1);
    // Message panels keep 4 pixels from the page's sides and 3 between them.
    m_panels = new QVBoxLayout();
    m_panels->setContentsMargins(4, 0, 4, 0);
    m_panels->setSpacing(3);
    m_layout->addLayout(m_panels);
    // Without this Qt would not paint the Window colour that applyColour puts into the palette.
    setAutoFillBackground(true);
    applyColour();
    if (owner)
        owner->frameInserted(this);
}

TApplicationFrame::~TApplicationFrame()
{
    // The stored name is empty when finishCreate has not run, and the base class name stands in
    // for it.
    ConsoleLog((m_createdClassName.isEmpty() ? className() : m_createdClassName) + QStringLiteral(".destroy"));
    // The panels go first: they may still refer to their page.
    for (TApplicationFrameMessage *panel : messagePanels())
        delete panel;
    // The guarded pointer is null for a page without a module and once the module object is gone;
    // there is then no list to leave.
    if (m_module)
        m_module->frameRemoved(this);
}

// Called by create<T> after the whole object is built, so className and DoInit reach the derived
// class. The steps must keep their order: DoInit comes last and finds the controls under their
// final parents.
void TApplicationFrame::finishCreate()
{
    // The constructors have run: the log names the page's own class.
    m_createdClassName = className();
    ConsoleLog(m_createdClassName + QStringLiteral(".create"));
    // A page with a minimum size scrolls in a smaller tab instead of raising
    // the window's minimum size.
    const QSize minimum = minimumSize();
    if (minimum.width() > 0 || minimum.height() > 0) {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        // replaceWidget hands back the layout item of the old widget, which the caller must
        // delete. The client widget itself lives on and moves into the scroll area.
        delete m_layout->replaceWidget(m_client, m_scroll);
        // The minimum moves from the page to the scrolled client, one pixel larger: 640 by 400
        // becomes 641 by 401.
        m_client->setMinimumSize(minimum.width() + 1, minimum.height() + 1);
        m_scroll->setWidget(m_client);
        // The page's own minimum has to go, or it would still be passed up to the window and
        // nothing would scroll.
        setMinimumSize(0, 0);
    }
    // Controls a page put straight onto itself move into the client area.
    const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget *child = *it;
        // Message panels must stay direct children of the page, since messagePanels looks for them
        // there and nowhere deeper.
        if (child != m_client && child != m_scroll && !qobject_cast<TApplicationFrameMessage *>(child))
            child->setParent(m_client);
    }
    DoInit();
}

// DoCleanup runs while the derived object is still whole; from the destructor its override would
// no longer be reached. The page is gone on return, so the caller must not touch it again.
void TApplicationFrame::free()
{
    DoCleanup();
    delete this;
}

TApplicationModule *TApplicationFrame::ApplicationModule() const
{
    // True for a page made without an owner and for one whose module has been destroyed.
    if (!m_module)
        throw SystemException(QStringLiteral("Frame has no parent application module"));
    return m_module;
}

TApplicationManager *TApplicationFrame::ApplicationManager() const
{
    return ApplicationModule()->ApplicationManager();
}

QWidget *TApplicationFrame::MainForm() const
{
    // A widget without a parent is its own window; that case is reported as no form.
    QWidget *form = window();
    return form == this ? nullptr : form;
}

void TApplicationFrame::notifyInfo()
{
    // Title setters may run in a constructor or on a page without a module, where
    // ApplicationModule would raise. The change is then stored without a notice.
    if (m_module && m_module->hasManager())
        m_module->ApplicationManager()->FrameInfoUpdated(this);
}

void TApplicationFrame::notifyAction()
{
    if (m_module && m_module->hasManager())
        m_module->ApplicationManager()->FrameActionUpdated(this);
}

void TApplicationFrame::setTitle(const QString &value)
{
    m_title = value;
    notifyInfo();
}

void TApplicationFrame::setTabTitle(const QString &value)
{
    m_tabTitle = value;
    notifyInfo();
}

void TApplicationFrame::setTitle2(const QString &value)
{
    m_title2 = value;
    notifyInfo();
}

void TApplicationFrame::setTitle3(const QString &value)
{
    m_title3 = value;
    notifyInfo();
}

void TApplicationFrame::setSubTitle(const QString &value)
{
    m_subTitle = value;
    notifyInfo();
}

void TApplicationFrame::setSubTitle2(const QString &value)
{
    m_subTitle2 = value;
    notifyInfo();
}

void TApplicationFrame::setIsWhite(bool value)
{
    m_isWhite = value;
    applyColour();
    notifyInfo();
}

void TApplicationFrame::applyColour()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_isWhite ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF0, 0xF0, 0xF0));
    setPalette(pal);
}

void TApplicationFrame::setMenuExpandable(bool value)
{
    m_menuExpandable = value;
    notifyInfo();
}

// The button must not be null, and its menu entries must be in it before the call, because the
// menu connection below is made when the list is not empty.
int TApplicationFrame::AddMenuButton(std::unique_ptr<TMenuButtonItem> btn)
{
    // The three image lists belong to the shared components; the page just points at them. The
    // enum value is the picture's index, so bpRun selects image 4.
    if (btn->Picture != bpNone && btn->Action) {
        TFormSharedComponents &shared = FormSharedComponents();
        MenuButtonsImages = &shared.ilApplicationMenuImages();
        MenuButtonsImagesGlow = &shared.ilApplicationMenuImagesGlow();
        MenuButtonsImagesDisabled = &shared.ilApplicationMenuImagesDisabled();
        SetActionImageIndex(btn->Action, int(btn->Picture));
    }
    if (QAction *action = btn->Action) {
        // The button's shortcut works wherever the focus is on the page, and
        // opens the button's menu; a page need not wire either itself.
        if (!action->shortcut().isEmpty() && !actions().contains(action)) {
            // This shortcut context works through the widgets the action has been added to, hence
            // the addAction on the page.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
        // The property marks an action that is already connected. Without it, a second button with
        // the same action would make one trigger run ShowPopupForAction twice.
        if (!btn->MenuItems.isEmpty() && !action->property("opensBandMenu").toBool()) {
            action->setProperty("opensBandMenu", true);
            // The page is the connection's context, so the connection ends with the page.
            connect(action, &QAction::triggered, this, [this, action] { ShowPopupForAction(action); });
        }
    }
    m_menuButtons.push_back(std::move(btn));
    notifyInfo();
    // Returns the index of the new button; the first one gets 0.
    return int(m_menuButtons.size()) - 1;
}

// The action is held weakly, here and in the two setters below: once it is deleted, the getter
// gives nullptr.
void TApplicationFrame::setFrameActionSave(QAction *value)
{
    m_actionSave = value;
    notifyAction();
}

void TApplicationFrame::setFrameActionSaveAs(QAction *value)
{
    m_actionSaveAs = value;
    notifyAction();
}

void TApplicationFrame::setFrameActionPrint(QAction *value)
{
    m_actionPrint = value;
    notifyAction();
}

void TApplicationFrame::ConsoleLog(const QString &s) const
{
    DebugLog().Debug(s);
}

QString TApplicationFrame::className() const
{
    // The meta-object is virtual and names the most derived class with Q_OBJECT that is alive at
    // the moment. Inside a constructor or destructor that is the class whose body is running.
    return QString::fromLatin1(metaObject()->className());
}

void TApplicationFrame::Show(QWidget *preferedForm)
{
    // Fetched first, so that a page without a module raises before the log says it was shown.
    TApplicationModule *module = ApplicationModule();
    ConsoleLog(className() + QStringLiteral(".show"));
    module->ShowFrame(this, preferedForm);
}

TApplicationFrame *TApplicationFrame::ReplaceWith(TApplicationFrame *frm, bool freeOld)
{
    ApplicationManager()->ReplaceFrame(frm, this, freeOld);
    return frm;
}

// A main page with unsaved work is asked first, then the other pages close, and it is not asked
// again. A main page without such work closes the others first and is asked afterwards. Other
// pages are just asked.
bool TApplicationFrame::CloseIfCan()
{
    // A page whose release is already queued counts as closed, so the user is not asked twice.
    if (m_closing)
        return true;
    TApplicationModule *module = ApplicationModule();
    const bool mainPage = module->GetMainFrame() == this;
    const bool askFirst = mainPage && HasUnsavedWork();
    if (askFirst && !CanClose())
        return false;
    if (mainPage && !module->CloseAllIfCanExcept(this))
        return false;
    if (!askFirst && !CanClose())
        return false;
    Release();
    return true;
}

// Skips CanClose and, for a main page, leaves the module's other pages alone.
void TApplicationFrame::CloseForced()
{
    Release();
}

void TApplicationFrame::Release()
{
    if (m_closing)
        return;
    // Set before DoRelease, so that a Release called from there returns at once and the page is
    // queued for freeing one time.
    m_closing = true;
    DoRelease();
    m_perpetual = false;
    // The queued release holds the page weakly; with a manager it runs only while
    // the manager still lists the page.
    const QPointer<TApplicationFrame> target(this);
    QPointer<TApplicationManager> manager;
    if (m_module && m_module->hasManager())
        manager = m_module->ApplicationManager();
    // Qt drops a queued call when its context object is destroyed, so with a manager the call does
    // not outlive it. Without one the application object serves as context.
    QObject *context = manager ? static_cast<QObject *>(manager.data()) : static_cast<QObject *>(qApp);
    // Remembered apart, because a null manager pointer inside the queued call could mean either
    // that there was none or that it has gone since.
    const bool withManager = !manager.isNull();
    QMetaObject::invokeMethod(
        context,
        [target, manager, withManager] {
            if (!target || (withManager && (!manager || !manager->listsFrame(target))))
                return;
            target->hide();
            target->TriggerDoHide();
            // DoHide is the page's own code and may have led to its destruction, so the weak
            // pointer is checked again before the freeing.
            if (target)
                target->free();
        },
        Qt::QueuedConnection);
}

void TApplicationFrame::ShowPopupForAction(QAction *act)
{
    // The whole window is searched, not just the page; a page outside a window has no button to
    // open.
    QWidget *form = MainForm();
    if (!form || !act)
        return;
    for (TVistaButton *button : form->findChildren<TVistaButton *>()) {
        if (button->Action() == act)
            button->ShowPopup();
    }
    for (TGlowButton *button : form->findChildren<TGlowButton *>()) {
        // A button that left its band waits hidden for its deletion.
        if (button->Action() == act && !button->isHidden())
            button->ShowPopup();
    }
}

TPaintedButton *TApplicationFrame::DefaultButton() const
{
    return m_defaultButton.data();
}

void TApplicationFrame::setDefaultButton(TPaintedButton *button)
{
    // The old button is unmarked before the new one is marked, so setting the same button again
    // leaves it marked. Null simply clears the default.
    if (m_defaultButton)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

void TApplicationFrame::TriggerDoShow()
{
    // DoShow comes first, so a page can still choose its focus control there.
    DoShow();
    QWidget *focus = LastFocusControl.data();
    // The remembered control may have been deleted or moved to another page. Then the first focus
    // control steps in, and if that is unusable too, the focus stays where it is.
    if (!focus || !isAncestorOf(focus)) {
        focus = m_firstFocus.data();
        if (!focus || !isAncestorOf(focus))
            return;
        // Stored even if the focus cannot be set below, so that GetCurrentFocusControl finds it
        // while the page is not visible yet.
        LastFocusControl = focus;
    }
    // The window that shows the page gives the focus back to LastFocusControl
    // too; a page shown in a window that is already up takes it here.
    if (isVisible() && focus->isEnabled() && focus->focusPolicy() != Qt::NoFocus)
        focus->setFocus(Qt::OtherFocusReason);
}

namespace {

// A box whose Return ends the entry: single-line edits, spin boxes and editable
// combo boxes. Multi-line boxes take Return as a line break themselves.
bool isSingleLineEntry(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    const auto *box = qobject_cast<const QComboBox *>(widget);
    return box && box->isEditable();
}

} // namespace

QWidget *TApplicationFrame::FirstEntryIn(QWidget *container)
{
    if (!container)
        return nullptr;
    // Qt's focus chain is a ring through the whole window, so the walk ends when it is back at the
    // container, and widgets outside the container are skipped. isVisibleTo judges a control as if
    // the container were shown, so this also works before the page is on the screen.
    for (QWidget *w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        if (!container->isAncestorOf(w) || w->focusPolicy() == Qt::NoFocus || !w->isEnabled()
            || !w->isVisibleTo(container))
            continue;
        // Such a widget passes its focus on, like the inner edit of a spin box; the box itself is
        // the one to return.
        if (w->focusProxy())
            continue;
        // Multi-line editors count as entries here, though Return in them does not click the
        // default button. A combo box that is not editable is passed over.
        if (isSingleLineEntry(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
            return w;
    }
    return nullptr;
}

void TApplicationFrame::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, which is masked out and still counts as
    // plain; Ctrl+Return does not.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    TPaintedButton *button = m_defaultButton.data();
    QWidget *focus = QApplication::focusWidget();
    if (enter && plain && button && button->isEnabled() && button->isVisibleTo(this) && focus && isAncestorOf(focus)
        && isSingleLineEntry(focus)) {
        event->accept();
        button->Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TApplicationFrame::ContainsFocus() const
{
    // The application's focus widget is null while another program is active, and a page that
    // holds the focus itself does not count as its own ancestor.
    QWidget *focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus);
}

QWidget *TApplicationFrame::GetCurrentFocusControl() const
{
    if (QWidget *form = MainForm()) {
        // A window remembers its focus control even while it is inactive. When that control lies
        // outside the page, such as a button elsewhere in the window, the page's last control is
        // used, which may be null.
        QWidget *active = form->focusWidget();
        if (active && isAncestorOf(active))
            return active;
    }
    return LastFocusControl.data();
}

QList<TApplicationFrameMessage *> TApplicationFrame::messagePanels() const
{
    QList<TApplicationFrameMessage *> panels;
    for (TApplicationFrameMessage *panel : findChildren<TApplicationFrameMessage *>(Qt::FindDirectChildrenOnly)) {
        // A released panel may still be a child of the page for a while and no longer counts.
        if (!panel->isReleased())
            panels.append(panel);
    }
    return panels;
}

void TApplicationFrame::ClearMessages()
{
    // The loop runs over a list of its own, so a panel that leaves the page does not disturb it.
    for (TApplicationFrameMessage *panel : messagePanels())
        panel->release();
}

void TApplicationFrame::ClearMessages(TFrameMessageType msgtype)
{
    for (TApplicationFrameMessage *panel : messagePanels()) {
        if (panel->MessageType() == msgtype)
            panel->release();
    }
}

TApplicationFrameMessage *TApplicationFrame::ShowFrameMessage(TFrameMessageType msgtype, const QString &title,
                                                              const QString &text, int autoclosedelay)
{
    // Parameter errors replace each other; panels of the other kinds pile up.
    if (msgtype == fmtInvParam)
        ClearMessages(fmtInvParam);
    // The page is the parent and so the owner; the returned pointer is for further settings, not
    // for keeping beyond the page.
    auto *panel = new TApplicationFrameMessage(this);
    panel->setMessageType(msgtype);
    panel->setTitle(title);
    panel->setDescription(text);
    panel->setAutohideDelay(autoclosedelay);
    // Newer panels stack below the ones already there.
    m_panels->addWidget(panel);
    // A child added to a page that is already visible stays hidden until it is shown.
    panel->show();
    return panel;
}

TApplicationFrameMessage *TApplicationFrame::ShowFrameTask(TTaskList *tasklst, bool canCancel)
{
    return ShowFrameTask(tasklst, canCancel, QString(), QString(), 0, QString(), QString(), QString());
}

TApplicationFrameMessage *TApplicationFrame::ShowFrameTask(TTaskList *tasklst, bool canCancel,
                                                           const QString &successtitle, const QString &successtext,
                                                           int successautoclosedelay, const QString &errortitle)
{
    return ShowFrameTask(tasklst, canCancel, successtitle, successtext, successautoclosedelay, errortitle, QString(),
                         QString());
}

TApplicationFrameMessage *TApplicationFrame::ShowFrameTask(TTaskList *tasklst, bool canCancel,
                                                           const QString &successtitle, const QString &successtext,
                                                           int successautoclosedelay, const QString &errortitle,
                                                           const QString &aborttitle, const QString &aborttext)
{
    TApplicationFrameMessage *panel = ShowFrameMessage(fmtTask, QString(), QString(), 0);
    panel->SuccessTitle = successtitle;
    panel->SuccessText = successtext;
    panel->SuccessAutohideDelay = successautoclosedelay;
    panel->ErrorTitle = errortitle;
    panel->setCanCancel(canCancel);
    panel->AbortTitle = aborttitle;
    panel->AbortText = aborttext;
    // The task list comes last, so that the texts and the cancel setting are in place when the
    // panel receives it.
    panel->setTaskList(tasklst);
    return panel;
}

void TApplicationFrame::HTMLPanelLinkClick(const QString &link)
{
    const QString lower = link.toLower();
    if (lower.isEmpty())
        return;
    if (lower.startsWith(QLatin1String("http:")) || lower.startsWith(QLatin1String("https:"))
        || lower.startsWith(QLatin1String("mailto:"))) {
        // The link is opened as written, not lower-cased, since paths and queries may depend on
        // case.
        OpenFrameUrl(QUrl(link));
        return;
    }
    if (lower.startsWith(QLatin1String("help:"))) {
        // "help: 42" leaves " 42", which is trimmed to context 42. "help:" or "help:x" is no
        // number and raises, quoting the untrimmed rest.
        const QString rest = link.mid(5);
        bool ok = false;
        const int context = rest.trimmed().toInt(&ok);
        if (!ok)
            throw SystemException(QStringLiteral("'%1' is not a valid integer value").arg(rest));
        OpenHelpContext(context);
        return;
    }
    throw SystemException(QStringLiteral("Unknown command:[") + lower + QStringLiteral("]"));
}

void TApplicationFrame::followLink(const QString &link)
{
    // A raise must not cross Qt's event loop: it is shown instead.
    try {
        HTMLPanelLinkClick(link);
    } catch (const QuelvarException &e) {
        ShowErrorMessage(e.message());
    } catch (const std::exception &e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

QByteArray TApplicationFrame::HTMLPanelGetURL(const QString &url)
{
    QImage image;
    if (FormSharedComponents().GetImageForURL(url, image))
        return pngBytes(image);
    QByteArray data;
    // The call is virtual, so a page class can serve names of its own here.
    LoadHTMLResource(this, url, data);
    return data;
}

void TApplicationFrame::LoadHTMLResource(QObject *, const QString &resName, QByteArray &data)
{
    // Cleared first, so that every early return means "not found".
    data.clear();
    // The test for ".." is purely textual, so a name such as "a..b.png" is refused as well.
    if (resName.isEmpty() || resName.contains(QLatin1String("..")) || QDir::isAbsolutePath(resName)
        || resName.contains(QLatin1String("://")))
        return;
    // Joined without a separator, so the base folder has to end in one.
    const QString path = GetApplicationBaseDir() + resName;
    const QFileInfo info(path);
    if (info.isFile()) {
        const QString lower = resName.toLower();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        if (lower.endsWith(QLatin1String(".gif")) || lower.endsWith(QLatin1String(".png"))) {
            data = bytes;
        } else {
            const QImage image = QImage::fromData(bytes);
            if (!image.isNull())
                data = pngBytes(image);
        }
        // An existing file ends the search even when it cannot be decoded; the resource is tried
        // just for names without a file.
        return;
    }
    const QImage image(QStringLiteral(":/") + resName);
    if (!image.isNull())
        data = pngBytes(image);
}

void TApplicationFrame::Help()
{
    OpenHelpContext(HelpContext);
}

bool TApplicationFrame::CanCopy() const
{
    // Asks whether the window has a focus control, not whether anything is selected. The other
    // five tests below rest on this one, so an override of CanCopy changes them too.
    return MainForm() && MainForm()->focusWidget();
}

bool TApplicationFrame::CanCut() const
{
    return CanCopy();
}

bool TApplicationFrame::CanPaste() const
{
    return CanCopy();
}

bool TApplicationFrame::CanSelectAll() const
{
    return CanCopy();
}

bool TApplicationFrame::CanUndo() const
{
    return CanCopy();
}

bool TApplicationFrame::CanRedo() const
{
    return CanCopy();
}

void TApplicationFrame::Copy()
{
    QWidget *control = GetCurrentFocusControl();
    if (auto *tree = qobject_cast<QTreeView *>(control)) {
        // A tree position of -1 means that no column was set; column 0 is then the indented one.
        const QString text = TreeSelectionText(*tree, tree->treePosition() < 0 ? 0 : tree->treePosition());
        // An empty selection leaves the clipboard as it was.
        if (!text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
        return;
    }
    // A combo box is served through its inner edit. One that is not editable has none, and the
    // null falls through the chain below without effect.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        control = combo->lineEdit();
    callOn<QLineEdit>(control, &QLineEdit::copy) || callOn<QTextEdit>(control, &QTextEdit::copy)
        || callOn<QPlainTextEdit>(control, &QPlainTextEdit::copy)
        || callOn<QsciScintilla>(control, &QsciScintilla::copy);
}

// Has no branch for trees, unlike Copy: with the focus in a tree nothing matches and nothing is
// cut.
void TApplicationFrame::Cut()
{
    QWidget *control = GetCurrentFocusControl();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        control = combo->lineEdit();
    callOn<QLineEdit>(control, &QLineEdit::cut) || callOn<QTextEdit>(control, &QTextEdit::cut)
        || callOn<QPlainTextEdit>(control, &QPlainTextEdit::cut) || callOn<QsciScintilla>(control, &QsciScintilla::cut);
}

void TApplicationFrame::Paste()
{
    QWidget *control = GetCurrentFocusControl();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        control = combo->lineEdit();
    callOn<QLineEdit>(control, &QLineEdit::paste) || callOn<QTextEdit>(control, &QTextEdit::paste)
        || callOn<QPlainTextEdit>(control, &QPlainTextEdit::paste)
        || callOn<QsciScintilla>(control, &QsciScintilla::paste);
}

void TApplicationFrame::SelectAll()
{
    QWidget *control = GetCurrentFocusControl();
    if (auto *tree = qobject_cast<QTreeView *>(control)) {
        // Only a tree that selects several rows selects them all.
        if (tree->selectionMode() == QAbstractItemView::ExtendedSelection
            || tree->selectionMode() == QAbstractItemView::MultiSelection)
            tree->selectAll();
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control))
        control = combo->lineEdit();
    // Handled apart because this selectAll is called with an argument, while callOn calls its
    // operation without any.
    if (auto *editor = qobject_cast<QsciScintilla *>(control)) {
        editor->selectAll(true);
        return;
    }
    callOn<QLineEdit>(control, &QLineEdit::selectAll) || callOn<QTextEdit>(control, &QTextEdit::selectAll)
        || callOn<QPlainTextEdit>(control, &QPlainTextEdit::selectAll);
}

// Each editor keeps its own undo history, so this steps back in the focused control and not across
// the page.
void TApplicationFrame::Undo()
{
    QWidget *control = GetCurrentFocusControl();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        control = combo->lineEdit();
    callOn<QLineEdit>(control, &QLineEdit::undo) || callOn<QTextEdit>(control, &QTextEdit::undo)
        || callOn<QPlainTextEdit>(control, &QPlainTextEdit::undo) || callOn<QsciScintilla>(control, &QsciScintilla::undo);
}

void TApplicationFrame::Redo()
{
    QWidget *control = GetCurrentFocusControl();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        control = combo->lineEdit();
    callOn<QLineEdit>(control, &QLineEdit::redo) || callOn<QTextEdit>(control, &QTextEdit::redo)
        || callOn<QPlainTextEdit>(control, &QPlainTextEdit::redo) || callOn<QsciScintilla>(control, &QsciScintilla::redo);
}
