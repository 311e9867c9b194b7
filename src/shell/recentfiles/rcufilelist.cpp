/*
 * Keeps recently used files and folders in an ordered vector and mirrors them as clickable rows in
 * a scroll area. Text and SetText convert the vector to and from the stored setting. ShowEntries
 * builds one row per entry, and restack lays out the existing rows from the vector's order and pin
 * flags. The vector owns the entries while rows and the popup menu only borrow pointers, so code
 * that frees an entry first sets its row's pointer to null. Clicks and menu commands come back
 * through PinEntry, RemoveEntry, BrowseLocation and ClearAll.
 */
#include "shell/recentfiles/rcufilelist.h"

#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/ownerdrawpanel.h"
#include "shell/controls/popupmenux.h"
#include "shell/controls/vistabutton.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// One row of the list: the entry button filling it and the pin button at its right.
class TRCUEntryPanel : public QWidget
{
public:
    TRCUEntryPanel(TRCUFileEntry *entry, QWidget *parent) : QWidget(parent), m_entry(entry) {}

    // Borrowed from the list's vector. It turns null when the entry is dropped, and since the row
    // may live on for a while, the click handlers test it first.
    TRCUFileEntry *m_entry;
    TVistaButton *m_button = nullptr;
    TVistaButton *m_pinButton = nullptr;
};

// The gap between the pinned and the other entries, a dotted line across it.
class TRCUSeparator : public QWidget
{
public:
    explicit TRCUSeparator(QWidget *parent) : QWidget(parent) { setFixedHeight(12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter canvas(this);
        // With a height of 12 the line at y = 6 runs through the middle. It stops 5 pixels short
        // of the right edge, matching the right margin createRow gives each row.
        DrawDottedLine(canvas, QPoint(0, 6), QPoint(width() - 5, 6));
    }
};

namespace rcufiles {

// Marks the box ShowEntries puts into the scroll area. content() checks for it, so a widget a page
// placed there itself is not taken for the list's box and deleted.
const char *const contentName = "rcuFileListContent";

// The pins of the application glyphs: an entry kept at the top of the list, or not.
int pinGlyph(bool pinned)
{
    constexpr int GlyphPinned = 70;
    constexpr int GlyphUnpinned = 71;
    return pinned ? GlyphPinned : GlyphUnpinned;
}

// Removes one separator at most: "/data/forms/" becomes "/data/forms", but "/data/forms//" keeps
// one of its two.
QString withoutTrailingSeparator(QString name)
{
    if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
        name.chop(1);
    return name;
}

// Names compare as the file system tells them apart: orders.fmb and Orders.fmb are two files.
QString comparable(const QString &name)
{
    return withoutTrailingSeparator(name);
}

// A day number as written under this or another locale: a plain number with
// either "." or "," as decimal separator, else the locale's own form.
bool readDays(const QString &text, double &days)
{
    static const QRegularExpression plain(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    bool ok = false;
    // The plain form is tried before the user's locale, so "45000,5" and "45000.5" both give
    // 45000.5 whatever the locale is. Anything else, such as a number with group separators, is
    // left to the locale.
    if (plain.match(text).hasMatch()) {
        QString dotted = text;
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        days = QLocale::c().toDouble(dotted, &ok);
        return ok;
    }
    days = QLocale().toDouble(text, &ok);
    return ok;
}

// Takes more spellings than Text writes, in either letter case. On any other text it returns false
// and leaves pinned untouched.
bool readPinned(const QString &text, bool &pinned)
{
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("-1") || value == QLatin1String("1") || value == QLatin1String("true")) {
        pinned = true;
        return true;
    }
    if (value == QLatin1String("0") || value == QLatin1String("false")) {
        pinned = false;
        return true;
    }
    return false;
}

// Without a file to select, or without a session bus, the folder is opened directly. Otherwise the
// bus call runs asynchronously, and an error reply falls back to opening the folder.
void openLocation(const QString &folder, const QString &file)
{
    // Captures the folder by value because the reply arrives after this function has returned.
    const auto openFolder = [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (file.isEmpty() || !bus.isConnected()) {
        openFolder();
        return;
    }
    // A file manager that answers on the session bus opens the folder with the file selected.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [openFolder](QDBusPendingCallWatcher *w) {
        if (w->isError())
            openFolder();
        // The watcher has no parent, so it has to delete itself once the reply is in; until then
        // it also serves as the connection's context object.
        w->deleteLater();
    });
}

// The rows of a box (the classes carry no meta-object, so they are told apart by type).
QList<TRCUEntryPanel *> rows(const QWidget *box)
{
    QList<TRCUEntryPanel *> result;
    for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (auto *row = dynamic_cast<TRCUEntryPanel *>(child))
            result.append(row);
    }
    return result;
}

} // namespace rcufiles

TRCUFileList::TRCUFileList(QObject *owner) : QObject(owner) {}

TRCUFileList::~TRCUFileList()
{
    // The rows point at the entries: they go first.
    if (QWidget *box = content())
        delete box;
    // The menu was created for the scroll area, which may already have destroyed it. The QPointer
    // is null in that case and the delete does nothing.
    delete m_popup;
}

// Returns a reference to one function shared by all lists, so assigning to the result changes how
// each of them opens locations.
std::function<void(const QString &, const QString &)> &TRCUFileList::LocationOpener()
{
    static std::function<void(const QString &, const QString &)> opener = rcufiles::openLocation;
    return opener;
}

QString TRCUFileList::Text() const
{
    QLocale locale;
    // Group separators would turn 45000.5 into "45,000.5" in an English locale, which readDays
    // could no longer read under a locale that groups differently. Without them the number keeps
    // the plain form.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text;
    for (const auto &entry : m_files) {
        // Ten decimals of a day are finer than a millisecond, which is about 0.0000000116 days, so
        // the time of last use survives being stored and read back.
        text += entry->FileName + QLatin1Char('*') + (entry->Pinned ? QStringLiteral("-1") : QStringLiteral("0"))
            + QLatin1Char('*') + locale.toString(QDateTimeToTDateTime(entry->LastUsed), 'f', 10) + QLatin1Char('*')
            + QString::number(int(entry->FileType)) + QStringLiteral("\r\n");
    }
    return text;
}

// Entries are appended in the order of the lines, without a check for duplicates or MaxElements
// and without calling OnFilesChange, so loading a stored setting does not report a change.
void TRCUFileList::SetText(const QString &text)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields = line.split(QLatin1Char('*'));
        if (fields.size() < 4)
            continue;
        // The last three fields are the flags; whatever is left of them is the name.
        const QString typeText = fields.takeLast().trimmed();
        // The fields must be taken in this order, from the right. For "a*b*-1*45000.5*1" the type
        // is "1", the day "45000.5" and the pin "-1"; the remaining "a" and "b" are joined again
        // to the name "a*b".
        const QString dayText = fields.takeLast().trimmed();
        const QString pinnedText = fields.takeLast();
        auto entry = std::make_unique<TRCUFileEntry>();
        entry->FileName = fields.join(QLatin1Char('*'));
        double days = 0;
        bool ok = false;
        const int type = typeText.toInt(&ok);
        // ok has to be tested first: toInt gives 0 for unreadable text, and 0 is also the value of
        // ftDirectory. A failing line drops only its own entry, which the unique_ptr frees.
        if (!ok || (type != ftDirectory && type != ftFile) || !rcufiles::readPinned(pinnedText, entry->Pinned)
            || !rcufiles::readDays(dayText, days))
            continue;
        entry->FileType = TRCUFileType(type);
        entry->LastUsed = TDateTimeToQDateTime(days);
        m_files.push_back(std::move(entry));
    }
}

int TRCUFileList::Contains(const QString &fileName) const
{
    const QString wanted = rcufiles::comparable(fileName);
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        if (rcufiles::comparable(m_files[i]->FileName) == wanted)
            return int(i);
    }
    return -1;
}

bool TRCUFileList::Contains(const QString &fileName, int &index) const
{
    index = Contains(fileName);
    return index >= 0;
}

// Compares addresses and does not read through the pointer. A null entry gives -1, which lets
// callers use this one test for both null and unlisted entries.
int TRCUFileList::IndexOf(const TRCUFileEntry *entry) const
{
    const auto found =
        std::find_if(m_files.begin(), m_files.end(), [entry](const auto &file) { return file.get() == entry; });
    return found == m_files.end() ? -1 : int(found - m_files.begin());
}

void TRCUFileList::moveToTop(TRCUFileEntry *entry)
{
    const int index = IndexOf(entry);
    // Covers both an entry that is not listed (-1) and one already at the top (0).
    if (index <= 0)
        return;
    // The owner is moved out before the erase, which would otherwise free the entry. The entry
    // itself keeps its address, so rows pointing at it stay valid.
    auto owned = std::move(m_files[std::size_t(index)]);
    m_files.erase(m_files.begin() + index);
    m_files.insert(m_files.begin(), std::move(owned));
}

void TRCUFileList::changed()
{
    if (OnFilesChange)
        OnFilesChange();
}

TRCUFileEntry *TRCUFileList::add(const QString &name, TRCUFileType type)
{
    // A name relative to the current folder would name another file once the
    // program runs from elsewhere: the list keeps the whole path.
    const QString fileName = name.isEmpty() ? name : QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    TRCUFileEntry *added = nullptr;
    if (const int index = Contains(fileName); index >= 0) {
        TRCUFileEntry *entry = m_files[std::size_t(index)].get();
        // A listed entry keeps its stored type and pin; only its time and place change. added
        // stays null, which tells the caller that nothing new was created.
        entry->LastUsed = QDateTime::currentDateTime();
        moveToTop(entry);
    } else {
        auto entry = std::make_unique<TRCUFileEntry>();
        entry->FileName = fileName;
        entry->FileType = type;
        added = entry.get();
        m_files.insert(m_files.begin(), std::move(entry));
        // The limit is at least 1, so the loop body runs with two or more entries and the new one
        // at the front is never a candidate.
        while (int(m_files.size()) > std::max(MaxElements, 1)) {
            // The oldest unpinned entry but the new one goes; pinned entries only
            // when nothing else is left to drop.
            auto victim = std::find_if(m_files.rbegin(), std::prev(m_files.rend()),
                                       [](const auto &file) { return !file->Pinned; });
            // Turns the reverse iterator into a forward index. With new, pinned, unpinned, pinned
            // and a limit of 3, the search from the back stops at the unpinned entry: rend -
            // victim is 3, so at is 2. If the search finds none, the last entry goes.
            const std::size_t at = victim == std::prev(m_files.rend()) ? m_files.size() - 1
                                                                       : std::size_t(m_files.rend() - victim - 1);
            // Must happen before the erase, which frees the entry the row points at.
            if (TRCUEntryPanel *row = rowOf(m_files[at].get()))
                row->m_entry = nullptr;
            m_files.erase(m_files.begin() + std::ptrdiff_t(at));
        }
    }
    changed();
    return added;
}

TRCUFileEntry *TRCUFileList::AddFile(const QString &fileName)
{
    return add(fileName, ftFile);
}

TRCUFileEntry *TRCUFileList::AddDirectory(const QString &fileName)
{
    return add(fileName, ftDirectory);
}

// Null has two meanings here: no such file exists, or the file was already listed and has merely
// moved to the top.
TRCUFileEntry *TRCUFileList::AddExistingFile(const QString &fileName)
{
    return QFileInfo(fileName).isFile() ? AddFile(fileName) : nullptr;
}

TRCUFileEntry *TRCUFileList::AddExistingDirectory(const QString &folder)
{
    return QFileInfo(folder).isDir() ? AddDirectory(folder) : nullptr;
}

// Does not call OnFilesChange; ClearAll does that after it has also dealt with the widgets.
void TRCUFileList::Clear()
{
    if (QWidget *box = content()) {
        // The rows would point at freed entries.
        for (TRCUEntryPanel *row : rcufiles::rows(box))
            row->m_entry = nullptr;
    }
    m_files.clear();
}

int TRCUFileList::GetFileIcon(const QString &fileName)
{
    return FormSharedComponents().GetFileIcon(fileName);
}

// Looks the box up through the scroll area each time instead of storing it. The result is null
// when no scroll area is set, when it has been destroyed, or when it holds some other widget.
QWidget *TRCUFileList::content() const
{
    if (!m_parent)
        return nullptr;
    QWidget *box = m_parent->widget();
    return box && box->objectName() == QLatin1String(rcufiles::contentName) ? box : nullptr;
}

TRCUEntryPanel *TRCUFileList::rowOf(const TRCUFileEntry *entry) const
{
    QWidget *box = content();
    // The null test matters because detached rows hold a null entry, so a search for null would
    // return one of them.
    if (!box || !entry)
        return nullptr;
    for (TRCUEntryPanel *row : rcufiles::rows(box)) {
        if (row->m_entry == entry)
            return row;
    }
    return nullptr;
}

QWidget *TRCUFileList::EntryRow(const TRCUFileEntry *entry) const
{
    return rowOf(entry);
}

QWidget *TRCUFileList::Separator() const
{
    return m_separator;
}

// One menu serves all rows: the handlers read m_popupEntry when triggered, so PreparePopup must
// have set it before the menu opens. m_parent must be set before this runs.
void TRCUFileList::createPopup()
{
    if (m_popup)
        return;
    m_popup = new TPopupMenuX(m_parent);
    m_popup->setImages(&FormSharedComponents().ilApplicationGlyphs());
    const auto makeAction = [this](const QString &caption, auto handler) {
        auto *action = new QAction(caption, this);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    m_pinAction = makeAction(QStringLiteral("&Pin item"), [this] {
        if (m_popupEntry && !m_popupEntry->Pinned)
            PinEntry(m_popupEntry, true);
    });
    m_unpinAction = makeAction(QStringLiteral("&Unpin item"), [this] {
        if (m_popupEntry && m_popupEntry->Pinned)
            PinEntry(m_popupEntry, false);
    });
    m_removeAction = makeAction(QStringLiteral("&Remove item from list"), [this] {
        if (m_popupEntry)
            RemoveEntry(m_popupEntry);
    });
    m_browseAction = makeAction(QStringLiteral("&Browse file location"), [this] {
        if (m_popupEntry)
            BrowseLocation(m_popupEntry);
    });
    m_clearAction = makeAction(QStringLiteral("&Clear all recent items"), [this] { ClearAll(); });
    m_popup->AddItem(m_pinAction);
    m_popup->AddItem(m_unpinAction);
    m_popup->AddItem(m_removeAction);
    m_popup->AddItem(nullptr);
    m_popup->AddItem(m_browseAction);
    m_popup->AddItem(nullptr);
    m_popup->AddItem(m_clearAction);
}

TRCUFileEntry *TRCUFileList::PreparePopup(QWidget *at)
{
    TRCUFileEntry *entry = nullptr;
    // Climbs from the clicked widget to its row, so a click on either button finds the entry too.
    // From the empty box no row is met and entry stays null.
    for (QWidget *widget = at; widget; widget = widget->parentWidget()) {
        if (auto *row = dynamic_cast<TRCUEntryPanel *>(widget)) {
            entry = row->m_entry;
            break;
        }
    }
    if (IndexOf(entry) < 0)
        entry = nullptr;
    m_popupEntry = entry;
    // The actions are created together with the menu, so they are touched only when it exists.
    if (m_popup) {
        m_pinAction->setEnabled(entry && !entry->Pinned);
        m_unpinAction->setEnabled(entry && entry->Pinned);
        m_removeAction->setEnabled(entry != nullptr);
        m_browseAction->setEnabled(entry != nullptr);
        m_clearAction->setEnabled(true);
    }
    return entry;
}

void TRCUFileList::popupAt(QWidget *widget, const QPoint &pos)
{
    PreparePopup(widget);
    const QPoint global = widget->mapToGlobal(pos);
    m_popup->Popup(global.x(), global.y());
}

// Builds the row as a child of the box but does not place it; restack adds it to the layout in the
// right order.
TRCUEntryPanel *TRCUFileList::createRow(TRCUFileEntry *entry, QWidget *box)
{
    const TImageList &icons = FormSharedComponents().ilFileIcons();
    auto *row = new TRCUEntryPanel(entry, box);
    row->setFixedHeight(60);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 5, 0);
    layout->setSpacing(0);

    const auto setUp = [&](TVistaButton *button) {
        button->setFlat(true);
        button->setImages(&icons);
        button->setGlyphPos(gpLeft);
        button->setTextAlign(taLeft);
        button->setTabStop(true);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint &pos) { popupAt(button, pos); });
    };

    const QString name = rcufiles::withoutTrailingSeparator(entry->FileName);
    row->m_button = new TVistaButton(row);
    setUp(row->m_button);
    row->m_button->setCaption(name);
    // QFileInfo::fileName is empty for a path ending in "/", hence the stripped name:
    // "/data/forms/" gets the title "forms".
    row->m_button->setCaptionTitle(QFileInfo(name).fileName());
    row->m_button->setImageIndex(entry->FileType == ftDirectory ? 5 : GetFileIcon(entry->FileName));
    connect(row->m_button, &TPaintedButton::OnClick, this, [this, row] {
        if (row->m_entry && OnFileClick)
            OnFileClick(this, row->m_entry);
    });

    row->m_pinButton = new TVistaButton(row);
    setUp(row->m_pinButton);
    row->m_pinButton->setFixedWidth(32);
    // Replaces the file icons that setUp has just assigned, so it must come after that call.
    row->m_pinButton->setImages(&FormSharedComponents().ilApplicationGlyphs());
    row->m_pinButton->setImageOffset(0);
    row->m_pinButton->setImageIndex(rcufiles::pinGlyph(entry->Pinned));
    connect(row->m_pinButton, &TPaintedButton::OnClick, this, [this, row] {
        if (row->m_entry)
            PinEntry(row->m_entry, !row->m_entry->Pinned);
    });

    layout->addWidget(row->m_button, 1);
    layout->addWidget(row->m_pinButton);
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint &pos) { popupAt(row, pos); });
    return row;
}

void TRCUFileList::ShowEntries(QScrollArea *parent)
{
    if (m_parent != parent) {
        // Runs while m_parent still names the previous scroll area, because content() searches
        // there. Deleting the menu clears its QPointer, which makes createPopup build a new one
        // for the new parent.
        delete content();
        delete m_popup;
    }
    m_parent = parent;
    if (!m_parent)
        return;
    createPopup();
    m_parent->setUpdatesEnabled(false);

    // Every row goes; a new box takes them.
    delete content();
    auto *box = new QWidget;
    box->setObjectName(QLatin1String(rcufiles::contentName));
    box->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint &pos) { popupAt(box, pos); });
    for (const auto &entry : m_files)
        createRow(entry.get(), box);
    m_separator = new TRCUSeparator(box);
    m_parent->setWidgetResizable(true);
    m_parent->setWidget(box);
    // Needs the box to be in the scroll area already, since restack finds it through content().
    restack();

    m_parent->setUpdatesEnabled(true);
    m_parent->update();
}

void TRCUFileList::restack()
{
    QWidget *box = content();
    if (!box)
        return;
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    // Deleting a layout item leaves its widget alive, so the rows can be added again below. This
    // also removes the stretch of the previous run.
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    if (!m_separator)
        m_separator = new TRCUSeparator(box);

    bool anyPinned = false;
    // The first pass places pinned rows, the second the rest, each in list order. For A, B
    // (pinned), C the result is B, separator, A, C. The separator is added between the passes,
    // when anyPinned is final.
    for (const bool pinnedPass : {true, false}) {
        if (!pinnedPass) {
            layout->addWidget(m_separator);
            m_separator->setVisible(anyPinned);
        }
        for (const auto &entry : m_files) {
            if (entry->Pinned != pinnedPass)
                continue;
            TRCUEntryPanel *row = rowOf(entry.get());
            if (!row)
                continue;
            anyPinned = anyPinned || pinnedPass;
            row->m_pinButton->setImageIndex(rcufiles::pinGlyph(entry->Pinned));
            layout->addWidget(row);
            row->show();
        }
    }
    // Takes up the spare height so that a short list stays at the top of the box.
    layout->addStretch(1);
}

void TRCUFileList::ReShowEntries()
{
    restack();
}

// Unpinning also refreshes the time and moves the entry to the top, so it becomes the first of the
// unpinned rows. The move must precede ReShowEntries, which reads the list's order.
void TRCUFileList::PinEntry(TRCUFileEntry *entry, bool pinned)
{
    if (IndexOf(entry) < 0)
        return;
    entry->Pinned = pinned;
    entry->LastUsed = QDateTime::currentDateTime();
    moveToTop(entry);
    ReShowEntries();
    changed();
}

void TRCUFileList::RemoveEntry(TRCUFileEntry *entry)
{
    const int index = IndexOf(entry);
    if (index < 0)
        return;
    if (TRCUEntryPanel *row = rowOf(entry)) {
        // The row may be the one whose menu or button is still handling the click.
        row->m_entry = nullptr;
        row->hide();
        row->deleteLater();
    }
    if (m_popupEntry == entry)
        m_popupEntry = nullptr;
    // Frees the entry, so it comes after the row and the popup have let go of it. The other rows
    // need no restack, as a hidden widget takes no space in the layout.
    m_files.erase(m_files.begin() + index);
    changed();
}

void TRCUFileList::BrowseLocation(const TRCUFileEntry *entry) const
{
    if (!entry)
        return;
    const QFileInfo info(QDir::cleanPath(entry->FileName));
    // What is on disk decides, not the entry's FileType. For the file "/data/orders.fmb" the
    // opener gets "/data" and the full path; a path that no longer exists takes this branch as
    // well.
    if (info.isDir())
        LocationOpener()(info.absoluteFilePath(), QString());
    else
        LocationOpener()(info.absolutePath(), info.absoluteFilePath());
}

void TRCUFileList::ClearAll()
{
    if (m_parent)
        m_parent->setUpdatesEnabled(false);
    if (QWidget *box = content()) {
        const auto children = box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            child->hide();
            // Deletion is deferred because one of these rows may still be handling the click that
            // opened the menu. The box and its layout stay for later use.
            child->deleteLater();
        }
    }
    // The old separator lives until the event loop deletes it, so its QPointer is not null yet.
    // Resetting it makes restack create a new one instead of reusing a widget about to go.
    m_separator = nullptr;
    Clear();
    m_popupEntry = nullptr;
    if (m_parent) {
        m_parent->setUpdatesEnabled(true);
        m_parent->update();
    }
    changed();
}
