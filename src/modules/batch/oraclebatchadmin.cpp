/*
 * Plans and runs one batch operation over a list of files and reports its progress.
 * SetFilesToProcess makes the items, BuildTaskList turns those still in bisNone into steps, and
 * the task list runs them through ProcessItem, which records the outcome in the item. Changes
 * travel from line to item to engine to listeners; those raised on another thread are queued to
 * the engine's thread. Item and line fields sit behind their owner's mutex, which must be free
 * before an event is signalled or a line deleted, since both can lead back to code that locks it.
 * Batch type and files must be set before a run.
 */
#include "modules/batch/oraclebatchadmin.h"

#include "core/system/quelvarexception.h"
#include "core/tasks/tasklist.h"
#include "model/tree/objecttypes.h"
#include "modules/batch/batchadminitems.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "shared_resources/formsharedcomponents.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <any>
#include <utility>

// The project's own exceptions carry a QString, which is taken as it is; what() of the others is
// read as UTF-8.
QString BatchExceptionMessage(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const QuelvarException *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

namespace batchengine {

// Without an application object there is no main thread to queue to, so the caller counts as being
// on it and events are delivered directly.
bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// A field that the worker writes and the main thread reads, under its owner's mutex.
template <typename T>
T readGuarded(QMutex &mutex, const T &field)
{
    // The returned copy is made before the lock is released, so the caller holds a value that a
    // later write cannot change.
    QMutexLocker lock(&mutex);
    return field;
}

template <typename T>
void writeGuarded(QMutex &mutex, T &field, const T &value)
{
    QMutexLocker lock(&mutex);
    field = value;
}

// The same path however it was written, for telling outputs apart.
QString pathIdentity(const QString &path)
{
    // Relative paths are resolved against the current directory and "." and ".." are folded, so
    // "/w/x/../a" and "/w/a" agree. Links are not resolved and letter case is kept.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace batchengine


// ---------------------------------------------------------------- lines

TOracleBatchAdminLineItem::TOracleBatchAdminLineItem(TOracleBatchAdminItemBase *owner)
    : QObject(owner), m_item(owner)
{
}

// m_item is null when the item itself is deleting its lines; otherwise the item must drop its
// pointer here.
TOracleBatchAdminLineItem::~TOracleBatchAdminLineItem()
{
    if (m_item)
        m_item->lineDestroyed(this);
}

QString TOracleBatchAdminLineItem::Text() const
{
    return batchengine::readGuarded(m_mutex, m_text);
}

void TOracleBatchAdminLineItem::setText(const QString &value)
{
    batchengine::writeGuarded(m_mutex, m_text, value);
}

QString TOracleBatchAdminLineItem::GrayText() const
{
    return batchengine::readGuarded(m_mutex, m_grayText);
}

void TOracleBatchAdminLineItem::setGrayText(const QString &value)
{
    batchengine::writeGuarded(m_mutex, m_grayText, value);
}

int TOracleBatchAdminLineItem::ImageIndex() const
{
    return batchengine::readGuarded(m_mutex, m_imageIndex);
}

void TOracleBatchAdminLineItem::setImageIndex(int value)
{
    batchengine::writeGuarded(m_mutex, m_imageIndex, value);
}

QString TOracleBatchAdminLineItem::ImageFilename() const
{
    return FormSharedComponents().GetImageFilename(ImageIndex());
}

// ---------------------------------------------------------------- items

TOracleBatchAdminItemBase::TOracleBatchAdminItemBase(TOracleBatchAdmin *owner) : QObject(owner), m_engine(owner) {}

TOracleBatchAdminItemBase::~TOracleBatchAdminItemBase()
{
    // Lines go first, each unhooking itself, while the item is still whole.
    const QList<TOracleBatchAdminLineItem *> lines = m_lines;
    // With the list emptied and each back pointer cleared, lineDestroyed is not entered. Listeners
    // therefore get no bieItemDeleted per line, only the bieDeleted that the engine may send for
    // the item.
    m_lines.clear();
    for (TOracleBatchAdminLineItem *line : lines) {
        line->m_item = nullptr;
        delete line;
    }
    if (m_engine)
        m_engine->itemDestroyed(this);
}

// A size of -1 means not read yet. A missing file is stored as size 0, which also counts as read,
// so a file that appears later, or a changed file name, does not refresh the facts.
void TOracleBatchAdminItemBase::readFileInfo() const
{
    // Called with m_mutex held.
    if (m_filesize >= 0)
        return;
    const QFileInfo info(m_filename);
    if (info.exists() && info.isFile()) {
        m_filesize = info.size();
        m_filedate = info.lastModified();
        const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // Two tests are needed: a privileged user may be able to write a file that has no write
        // bit set, and such a file still counts as read only.
        m_readOnly = !info.isWritable() || !(info.permissions() & writeBits);
    } else {
        m_filesize = 0;
        m_filedate = QDateTime();
        m_readOnly = false;
    }
}

qint64 TOracleBatchAdminItemBase::Filesize() const
{
    QMutexLocker lock(&m_mutex);
    readFileInfo();
    return m_filesize;
}

QDateTime TOracleBatchAdminItemBase::Filedate() const
{
    QMutexLocker lock(&m_mutex);
    readFileInfo();
    return m_filedate;
}

bool TOracleBatchAdminItemBase::ReadOnly() const
{
    QMutexLocker lock(&m_mutex);
    readFileInfo();
    return m_readOnly;
}

TBatchItemState TOracleBatchAdminItemBase::ItemState() const
{
    return batchengine::readGuarded(m_mutex, m_state);
}

void TOracleBatchAdminItemBase::setItemState(TBatchItemState value)
{
    // The helper has released the mutex by the time the event goes out, so a listener called
    // directly can read the item's fields without a deadlock.
    batchengine::writeGuarded(m_mutex, m_state, value);
    SignalEvent(bieChanged, nullptr);
}

QString TOracleBatchAdminItemBase::DisplayText() const
{
    return batchengine::readGuarded(m_mutex, m_displayText);
}

void TOracleBatchAdminItemBase::setDisplayText(const QString &value)
{
    batchengine::writeGuarded(m_mutex, m_displayText, value);
    SignalEvent(bieChanged, nullptr);
}

QString TOracleBatchAdminItemBase::DisplayGrayText() const
{
    return batchengine::readGuarded(m_mutex, m_displayGrayText);
}

void TOracleBatchAdminItemBase::setDisplayGrayText(const QString &value)
{
    batchengine::writeGuarded(m_mutex, m_displayGrayText, value);
    SignalEvent(bieChanged, nullptr);
}

qint64 TOracleBatchAdminItemBase::Duration() const
{
    return batchengine::readGuarded(m_mutex, m_duration);
}

QList<TOracleBatchAdminLineItem *> TOracleBatchAdminItemBase::Lines() const
{
    // The list is a copy, but its pointers are not owned by the caller: a line freed later leaves
    // a dangling entry in it.
    return batchengine::readGuarded(m_mutex, m_lines);
}

int TOracleBatchAdminItemBase::LineCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_lines.size());
}

TFormsAPI *TOracleBatchAdminItemBase::API() const
{
    return m_engine ? m_engine->API() : nullptr;
}

int TOracleBatchAdminItemBase::ImageIndex() const
{
    return GetFileImageIndex(m_filename);
}

QString TOracleBatchAdminItemBase::ImageFilename() const
{
    return FormSharedComponents().GetImageFilename(ImageIndex());
}

// bisNone has no image and gives -1.
int TOracleBatchAdminItemBase::StateImageIndex() const
{
    switch (ItemState()) {
    case bisProcessing:
        return BatchImageProcessing;
    case bisWarning:
        return BatchImageNothingToDo;
    case bisSuccess:
        return BatchImageSuccess;
    case bisError:
        return BatchImageError;
    default:
        return -1;
    }
}

QString TOracleBatchAdminItemBase::StateImageFilename() const
{
    return FormSharedComponents().GetImageFilename(StateImageIndex());
}

void TOracleBatchAdminItemBase::DoProcessItem()
{
    throw BatchAdminError(QStringLiteral("Internal Error: override TOracleBatchAdminItemBase.ProcessItem"));
}

// Sets bisProcessing, runs the override and settles the final state. Every std::exception ends
// here as bisError, so one failing file does not stop the steps of the files after it.
void TOracleBatchAdminItemBase::ProcessItem()
{
    QElapsedTimer timer;
    timer.start();
    try {
        SetState(bisProcessing, DisplayText(), DisplayGrayText());
        DoProcessItem();
        // An override may have set its own result, such as bisWarning; success is assumed only if
        // the state is still bisProcessing.
        if (ItemState() == bisProcessing)
            setItemState(bisSuccess);
        // Locked only after setItemState, which takes the same non-recursive mutex and would
        // otherwise deadlock.
        QMutexLocker lock(&m_mutex);
        m_duration = timer.elapsed();
    } catch (const std::exception &e) {
        SetState(bisError, QStringLiteral("Error"),
                 QStringLiteral("(Exception: ") + BatchExceptionMessage(e) + QLatin1Char(')'));
    }
}

// Returns the item to bisNone, the one state BuildTaskList queues, so a finished item must pass
// through here to run again. With three lines, listeners get three bieItemDeleted and then one
// bieChanged.
void TOracleBatchAdminItemBase::ResetItem()
{
    for (;;) {
        TOracleBatchAdminLineItem *line = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            if (m_lines.isEmpty())
                break;
            line = m_lines.first();
        }
        // Freed outside the lock, because the line's destructor calls lineDestroyed, which locks
        // m_mutex again. The list is read anew each round, so lines removed meanwhile do no harm.
        FreeLine(line);
    }
    SetState(bisNone, QString(), QString());
}

// Passing a line that is already in the list does not add it twice but signals bieItemChanged, so
// a caller can edit a line and announce it this way.
TOracleBatchAdminLineItem *TOracleBatchAdminItemBase::AddLine(TOracleBatchAdminLineItem *itm)
{
    bool added = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_lines.contains(itm)) {
            m_lines.append(itm);
            added = true;
        }
    }
    SignalEvent(added ? bieItemAdded : bieItemChanged, itm);
    return itm;
}

TOracleBatchAdminLineItem *TOracleBatchAdminItemBase::AddLine(const QString &text, const QString &graytext, int img)
{
    // The line is filled before it joins the list, so listeners told of bieItemAdded find its
    // texts and image complete.
    auto *line = new TOracleBatchAdminLineItem(this);
    line->setText(text);
    line->setGrayText(graytext);
    line->setImageIndex(img);
    return AddLine(line);
}

void TOracleBatchAdminItemBase::FreeLine(TOracleBatchAdminLineItem *itm)
{
    {
        QMutexLocker lock(&m_mutex);
        // The pointer is only compared here, so one that is not in this item's list is ignored
        // without being dereferenced.
        if (!m_lines.contains(itm))
            return;
    }
    delete itm;
}

void TOracleBatchAdminItemBase::lineDestroyed(TOracleBatchAdminLineItem *line)
{
    {
        QMutexLocker lock(&m_mutex);
        // A line that was never added, or was already taken out, disappears without an event.
        if (!m_lines.removeOne(line))
            return;
    }
    SignalEvent(bieItemDeleted, line);
}

// All three fields change under one lock, so no separate setter call can land between them, and
// listeners hear one bieChanged instead of three.
void TOracleBatchAdminItemBase::SetState(TBatchItemState stat, const QString &disp, const QString &dispgray)
{
    {
        QMutexLocker lock(&m_mutex);
        m_displayText = disp;
        m_displayGrayText = dispgray;
        m_state = stat;
    }
    SignalEvent(bieChanged, nullptr);
}

void TOracleBatchAdminItemBase::SignalEvent(TBatchItemSignalEventType kind, TOracleBatchAdminLineItem *line)
{
    if (m_engine)
        m_engine->deliverItemEvent(this, kind, line);
}

// ---------------------------------------------------------------- listener

TOracleBatchAdminListener::TOracleBatchAdminListener(QObject *aowner, TOracleBatchAdmin *btch)
    : QObject(aowner), m_engine(btch)
{
    // Registering also sets the engine pointer in the listener, which its destructor uses to sign
    // off.
    if (btch)
        btch->AddListener(this);
}

TOracleBatchAdminListener::~TOracleBatchAdminListener()
{
    if (m_engine)
        m_engine->removeListener(this);
}

// ---------------------------------------------------------------- engine

TOracleBatchAdmin::TOracleBatchAdmin(QObject *aowner) : QObject(aowner), m_tasklist(new TTaskList(this))
{
    // The three callbacks walk a copy of the listener list, so a listener may be added or removed
    // during the call. The QPointer test skips one destroyed meanwhile.
    m_tasklist->OnStart = [this](TTaskList *) {
        for (const auto &listener : listeners())
            if (listener && listener->OnBatchStarted)
                listener->OnBatchStarted(listener);
    };
    m_tasklist->OnFinish = [this](TTaskList *) {
        for (const auto &listener : listeners())
            if (listener && listener->OnBatchEnded)
                listener->OnBatchEnded(listener);
    };
    m_tasklist->OnError = [this](TTaskList *, TTaskItem *, const std::exception *e) {
        for (const auto &listener : listeners())
            if (listener && listener->OnBatchError)
                listener->OnBatchError(listener, e);
    };
}

TOracleBatchAdmin::~TOracleBatchAdmin()
{
    // A running list ends after its current step; its end events must not
    // reach a half-destroyed engine.
    if (m_tasklist->Running())
        m_tasklist->Stop();
    m_tasklist->OnStart = nullptr;
    m_tasklist->OnFinish = nullptr;
    m_tasklist->OnError = nullptr;
    // Set before the items go, so that itemDestroyed and deliverItemEvent do nothing during the
    // teardown.
    m_destroying = true;
    m_items.clear();
    // Every item ever made is a child, also those of earlier lists.
    for (TOracleBatchAdminItemBase *item : findChildren<TOracleBatchAdminItemBase *>(Qt::FindDirectChildrenOnly)) {
        // Without its engine pointer the item cannot call back while it is deleted.
        item->m_engine = nullptr;
        delete item;
    }
    // Listeners may outlive the engine, so their link is cut.
    for (const auto &listener : std::as_const(m_listeners))
        if (listener)
            listener->m_engine = nullptr;
    m_listeners.clear();
    // The task list goes before the owned API object, as its steps work on that object.
    delete m_tasklist;
    m_tasklist = nullptr;
    m_ownedApi.reset();
}

void TOracleBatchAdmin::setAPI(TFormsAPI *value)
{
    // This test matters when the engine's own object is handed back: going on would free it and
    // then keep the dead pointer.
    if (value == m_api)
        return;
    // An object the engine made is freed before the new one is taken. After a null value the next
    // plan starts with a step that creates one.
    m_ownedApi.reset();
    m_ownsApi = false;
    m_api = value;
}

int TOracleBatchAdmin::ExecutionTime() const
{
    return m_tasklist->ExecutionTime();
}

QString TOracleBatchAdmin::Parameter(const QString &key, const QString &defaultValue) const
{
    // A key that is present with an empty value returns that empty value, not the default.
    const auto found = m_parameters.constFind(key);
    return found == m_parameters.constEnd() ? defaultValue : found.value();
}

void TOracleBatchAdmin::SetFilesToProcess(const QString &files)
{
    // Checked before anything is cleared, so a refused type leaves the present list as it was.
    if (m_batchType < baCompile || m_batchType > baChangeColor)
        throw BatchAdminError(QStringLiteral("unhandled BatchAdminType"));
    // Only the list is emptied: earlier items stay children of the engine and are deleted with it.
    m_items.clear();
    // A blank line names no file.
    QStringList lines;
    for (const QString &line : files.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!line.trimmed().isEmpty())
            lines << line;
    // Both orderings are stable, so the libraries moved to the front stay sorted among themselves:
    // form a with libraries c and b becomes b, c, a.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (m_batchType == baCompile)
        std::stable_partition(lines.begin(), lines.end(),
                              [](const QString &f) { return GetFileTypeOfFile(f) == TFileType::ftFormsPLSQLLibrary; });
    for (const QString &line : std::as_const(lines)) {
        TOracleBatchAdminItemBase *item = CreateBatchAdminItem(m_batchType, this);
        item->setFilename(line);
        m_items.append(item);
    }
}

// Builds the plan anew: API object if there is none, connection if one is named, then the waiting
// items with flushes between them. The record of written outputs is emptied too, so output
// conflicts are judged within one run.
void TOracleBatchAdmin::BuildTaskList()
{
    m_tasklist->Clear();
    m_plannedSteps.clear();
    {
        QMutexLocker lock(&m_outputsMutex);
        m_writtenOutputs.clear();
    }
    const auto add = [this](TTaskDataNotifyEvent step, const QString &description, std::any data = {}) {
        m_tasklist->AddTask(std::move(step), description, 100, std::move(data));
        m_plannedSteps.append(description);
    };
    // Remembered now because the creating step has not run yet, so m_ownsApi is still false while
    // the flushes are planned.
    const bool createsApi = m_api == nullptr;
    if (createsApi)
        add([this](TTaskItem *, const std::any &) { createAPIStep(); }, QStringLiteral("Create API context ..."));
    if (!m_dbConnection.isEmpty())
        add([this](TTaskItem *, const std::any &) { connectStep(); }, QStringLiteral("Connect to database ..."));
    int loading = 0;
    for (TOracleBatchAdminItemBase *item : std::as_const(m_items)) {
        if (item->ItemState() != bisNone)
            continue;
        if (item->IsLoadingModules()) {
            ++loading;
            // The flush is queued ahead of the 63rd loading item, then the 127th and so on. An API
            // object handed in from outside gets none, since the engine may not replace it.
            if (loading % 64 == 63 && (m_ownsApi || createsApi))
                add([this](TTaskItem *, const std::any &) { flushStep(); }, QStringLiteral("Flushing API context ..."));
        }
        // The step holds a QPointer, so an item deleted between planning and its turn is passed
        // over.
        add(
            [](TTaskItem *, const std::any &data) {
                if (const auto item = std::any_cast<QPointer<TOracleBatchAdminItemBase>>(data))
                    item->ProcessItem();
            },
            QStringLiteral("Processing ") + item->Filename(), QPointer<TOracleBatchAdminItemBase>(item));
    }
}

void TOracleBatchAdmin::Run()
{
    BuildTaskList();
    m_tasklist->Start();
}

void TOracleBatchAdmin::RunAsync()
{
    BuildTaskList();
    m_tasklist->StartAsync();
}

void TOracleBatchAdmin::createAPIStep()
{
    m_ownsApi = true;
    m_ownedApi = std::make_unique<TFormsAPI>();
    m_api = m_ownedApi.get();
    m_api->SetIgnoreMissingReferences(true);
}

void TOracleBatchAdmin::connectStep()
{
    m_api->API_Connect(m_dbConnection);
}

void TOracleBatchAdmin::flushStep()
{
    // Flushing replaces the API object, which is done only for an owned one and while it is the
    // only instance.
    if (!m_api || !m_ownsApi || FormsAPIInstanceCount.load() != 1)
        return;
    // Both settings are read first, since they vanish with the old object.
    const bool ignoreMissing = m_api->IgnoreMissingReferences();
    const QString connection = m_api->connection();
    m_api = nullptr;
    // Freed explicitly before the next is made; assigning the new object alone would have both
    // alive for a moment.
    m_ownedApi.reset();
    m_ownedApi = std::make_unique<TFormsAPI>();
    m_api = m_ownedApi.get();
    m_api->SetIgnoreMissingReferences(ignoreMissing);
    // A lost connection would fail every later item for another reason: the
    // run stops here as a failed connect step does.
    if (!connection.isEmpty())
        m_api->API_Connect(connection);
}

void TOracleBatchAdmin::AddListener(TOracleBatchAdminListener *listener)
{
    // A listener registered twice would hear each event twice.
    if (!listener || m_listeners.contains(listener))
        return;
    m_listeners.append(listener);
    listener->m_engine = this;
}

void TOracleBatchAdmin::removeListener(TOracleBatchAdminListener *listener)
{
    m_listeners.removeAll(listener);
}

QList<QPointer<TOracleBatchAdminListener>> TOracleBatchAdmin::listeners() const
{
    return m_listeners;
}

void TOracleBatchAdmin::itemDestroyed(TOracleBatchAdminItemBase *item)
{
    if (m_destroying)
        return;
    // Only an item of the current list is announced as deleted; one left from an earlier list goes
    // silently.
    if (m_items.removeOne(item))
        notifyItemEvent(item, bieDeleted, nullptr);
}

// Delivers directly on the main thread and queues from any other, so the worker does not wait for
// listeners. By the time a queued event arrives, the item may hold a newer state than the one that
// raised it.
void TOracleBatchAdmin::deliverItemEvent(TOracleBatchAdminItemBase *item, TBatchItemSignalEventType kind,
                                         TOracleBatchAdminLineItem *line)
{
    if (m_destroying)
        return;
    if (batchengine::onMainThread()) {
        notifyItemEvent(item, kind, line);
        return;
    }
    // Queued calls of one thread to one receiver arrive in the order sent.
    QMetaObject::invokeMethod(
        this,
        [this, item = QPointer<TOracleBatchAdminItemBase>(item), line = QPointer<TOracleBatchAdminLineItem>(line),
         hadLine = line != nullptr, kind] {
            if (!item || m_destroying)
                return;
            // A line freed meanwhile is reported without its object.
            notifyItemEvent(item, kind, hadLine ? line.data() : nullptr);
        },
        Qt::QueuedConnection);
}

void TOracleBatchAdmin::notifyItemEvent(TOracleBatchAdminItemBase *item, TBatchItemSignalEventType kind,
                                        TOracleBatchAdminLineItem *line)
{
    for (const auto &listener : listeners())
        if (listener && listener->OnItemChanged)
            listener->OnItemChanged(listener, this, kind, item, line);
}

void TOracleBatchAdmin::CheckOutput(const QString &output, const QString &source, bool mayBeInput) const
{
    const QString out = batchengine::pathIdentity(output);
    // Paths are compared by identity, so a differently written form of the input is caught as
    // well.
    if (!mayBeInput && out == batchengine::pathIdentity(source))
        throw BatchAdminError(QStringLiteral("the output \"%1\" would replace its own input \"%2\"").arg(output, source));
    QMutexLocker lock(&m_outputsMutex);
    const auto found = m_writtenOutputs.constFind(out);
    // The same source may write its output again; only a different source is refused. If a/f and
    // b/f both target out/f, the second one fails. This only looks the path up, so an item must
    // also call RecordOutput for later checks to see its file.
    if (found != m_writtenOutputs.constEnd() && found.value() != batchengine::pathIdentity(source))
        throw BatchAdminError(QStringLiteral("the output \"%1\" of \"%2\" was already written for \"%3\" in this run")
                                  .arg(output, source, found.value()));
}

void TOracleBatchAdmin::RecordOutput(const QString &output, const QString &source)
{
    QMutexLocker lock(&m_outputsMutex);
    m_writtenOutputs.insert(batchengine::pathIdentity(output), batchengine::pathIdentity(source));
}
