#include "model/compare/comparehandler.h"

#include "core/system/programend.h"
#include "core/tasks/tasklist.h"
#include "model/canvas/canvaspicturecache.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduledirectory.h"
#include "model/tree/moduleobject.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/palette/palettecache.h"

#include <QThread>

std::unique_ptr<TFormsAPI> TOracleModuleCompareServices::CreateAPI()
{
    auto api = std::make_unique<TFormsAPI>();
    api->SetIgnoreMissingReferences(true);
    return api;
}

void TOracleModuleCompareServices::ConnectAPI(TFormsAPI *api, const QString &connection)
{
    if (api)
        api->API_Connect(connection);
}

TOracleModuleComparerBaseHandler::TOracleModuleComparerBaseHandler(
    QObject *AOwner, TOracleModuleComparerDirectory *ParDir, std::shared_ptr<TOracleModuleCompareServices> services)
    : QObject(AOwner), m_services(services ? std::move(services) : std::make_shared<TOracleModuleCompareServices>()),
      m_parentDirectory(ParDir), m_ownChangeList(new TOracleModuleChangeList(this)), m_changeList(m_ownChangeList),
      m_taskList(std::make_unique<TTaskList>())
{
    m_taskList->OnUpdate = [this](TTaskList *, int percent, const QString &text) { taskUpdate(percent, text); };
    m_taskList->OnFinish = [this](TTaskList *) { taskFinished(); };
    m_taskList->OnError = [this](TTaskList *, TTaskItem *, const std::exception *e) { taskFailed(e); };
}

TOracleModuleComparerBaseHandler::~TOracleModuleComparerBaseHandler()
{
    // The relays follow the handler through QPointer and let it go by themselves.
    m_relays.clear();
    m_taskList->Stop();
    m_taskList.reset();
    for (Subscription &subscription : m_subscriptions)
        disconnect(subscription.destroyed);
    m_subscriptions.clear();
    FreeResultTree();
    m_index.clear();
    m_loaders.clear();
    m_ownedAPI.reset();
}

// --- runs

void TOracleModuleComparerBaseHandler::startRun(bool async, bool clear)
{
    if (clear)
        ClearResults();
    // Each run reads the palettes and draws the pictures anew; a nested compare uses
    // its directory run's.
    if (!m_parentHandler) {
        m_paletteCache = std::make_shared<TFormsPaletteCache>();
        m_pictureCache = std::make_shared<TCanvasPictureCache>();
    }
    // The worker frees what it replaces where no viewer hears of it: the pictures of
    // the run before go here, on the thread that shows them.
    if (async)
        dropCanvases();
    m_cancelRequested = false;
    m_cancelled = false;
    PrepareCompareTasks();
    if (async)
        m_taskList->StartAsync();
    else
        m_taskList->Start();
}

void TOracleModuleComparerBaseHandler::Compare()
{
    startRun(false, false);
}

void TOracleModuleComparerBaseHandler::CompareAsync()
{
    startRun(true, false);
}

void TOracleModuleComparerBaseHandler::Reload()
{
    startRun(false, true);
}

void TOracleModuleComparerBaseHandler::ReloadAsync()
{
    startRun(true, true);
}

void TOracleModuleComparerBaseHandler::CancelLoad()
{
    if (!m_taskList->Running())
        return;
    // The loads in flight end first, so that the stop does not wait for them.
    m_cancelRequested = true;
    DoCancelLoad();
    m_taskList->Stop();
}

int TOracleModuleComparerBaseHandler::ExecutionTime() const
{
    return m_taskList->ExecutionTime();
}

bool TOracleModuleComparerBaseHandler::IsRunning() const
{
    return m_taskList->Running();
}

void TOracleModuleComparerBaseHandler::ClearResults()
{
    if (m_changeList)
        while (!m_changeList->ModuleList().isEmpty())
            m_changeList->Remove(m_changeList->ModuleList().back());
    m_moduleType = mtUnknown;
}

void TOracleModuleComparerBaseHandler::SetModuleChangeList(TOracleModuleChangeList *list)
{
    m_changeList = list ? list : m_ownChangeList;
    for (const auto &loader : m_loaders)
        loader->SetModuleChangeList(m_changeList);
}

void TOracleModuleComparerBaseHandler::SetAPI(TFormsAPI *api)
{
    if (api == m_api)
        return;
    m_ownedAPI.reset();
    m_api = api;
}

void TOracleModuleComparerBaseHandler::QueueAPITasks()
{
    if (m_api)
        return;
    m_taskList->AddTask(
        [this](TTaskItem *, const std::any &) {
            m_ownedAPI = m_services->CreateAPI();
            m_api = m_ownedAPI.get();
        },
        QStringLiteral("Create API Context ... "), 100);
    if (!m_connectionString.isEmpty())
        m_taskList->AddTask([this](TTaskItem *, const std::any &) { m_services->ConnectAPI(m_api, m_connectionString); },
                            QStringLiteral("Connect to Database ... "), 20);
}

TOracleModuleCompareLoader *TOracleModuleComparerBaseHandler::AddLoader()
{
    m_loaders.push_back(m_services->CreateLoader());
    TOracleModuleCompareLoader *loader = m_loaders.back().get();
    loader->SetModuleChangeList(m_changeList);
    loader->SetOnModuleChanged([this](TOracleChangeSender, TOracleModuleBase *item, TOracleModuleChangeType type) {
        OnLoaderModuleChanged(item, type);
    });
    return loader;
}

TOracleModuleCompareLoader *TOracleModuleComparerBaseHandler::LoaderOfItem(const TOracleModuleBase *item) const
{
    if (!item)
        return nullptr;
    for (const auto &loader : m_loaders)
        if (loader->Host() && loader->Host() == item->ModuleLoader())
            return loader.get();
    return nullptr;
}

void TOracleModuleComparerBaseHandler::SetRoot(TOracleModuleComparerBase *root, bool owned)
{
    FreeResultTree();
    m_root = root;
    m_ownsRoot = owned;
}

void TOracleModuleComparerBaseHandler::FreeResultTree()
{
    TOracleModuleComparerBase *root = m_root;
    const bool owned = m_ownsRoot;
    m_root = nullptr;
    m_ownsRoot = false;
    // Emptied first: each node of the tree would otherwise take its items out of the
    // index one by one as it is destroyed. It is made again from the next tree.
    forgetCanvasesAndIndex();
    // At the program's end the tree goes with the process.
    if (owned && !LeaveMemoryToSystem())
        delete root;
}

void TOracleModuleComparerBaseHandler::forgetCanvasesAndIndex()
{
    // The canvas nodes point into the tree. Receivers on another thread could not let
    // go before the pictures are freed: a run started on this thread frees them first.
    if (!m_canvases.empty() && QThread::currentThread() == thread())
        emit CanvasesAboutToBeDropped();
    m_canvases.clear();
    m_editedLoaders.clear();
    m_index.clear();
    m_indexMade = false;
}

void TOracleModuleComparerBaseHandler::dropCanvases()
{
    // The compared pictures point to the loaders' pictures: they go first. The
    // index may list the nodes of a canvas of one side.
    forgetCanvasesAndIndex();
    for (const auto &loader : m_loaders)
        loader->DropCanvases();
}

void TOracleModuleComparerBaseHandler::CopyOptionsFrom(const TOracleModuleComparerBaseHandler &other)
{
    m_ignoreWhitespace = other.m_ignoreWhitespace;
    m_ignoreComments = other.m_ignoreComments;
    m_ignorePropertyInheritance = other.m_ignorePropertyInheritance;
    m_adjoiningLines = other.m_adjoiningLines;
    m_caseInsensitive = other.m_caseInsensitive;
    m_is3Way = other.m_is3Way;
    m_showCanvases = other.m_showCanvases;
    m_canvasDrawing = other.m_canvasDrawing;
    m_paletteCache = other.m_paletteCache;
    m_pictureCache = other.m_pictureCache;
    SetAPI(other.m_api);
}

bool TOracleModuleComparerBaseHandler::HasLoadErrors() const
{
    if (!m_root)
        return false;
    QList<TOracleModuleComparerBase *> pending{m_root};
    while (!pending.isEmpty()) {
        TOracleModuleComparerBase *node = pending.takeLast();
        if (auto *file = dynamic_cast<TOracleModuleComparerFile *>(node)) {
            if (file->HasLoadError())
                return true;
            continue; // a file's objects hold no files
        }
        node->AddChildObjects(pending);
    }
    return false;
}

// --- index

TOracleModuleComparerBase *TOracleModuleComparerBaseHandler::NodeOfItem(const TOracleModuleBase *item) const
{
    return itemIndex().value(item, nullptr);
}

const QHash<const TOracleModuleBase *, TOracleModuleComparerBase *> &TOracleModuleComparerBaseHandler::itemIndex() const
{
    if (m_indexMade)
        return m_index;
    m_indexMade = true;
    // The nodes this handler built below a start: down to nodes another handler built
    // (a directory run's file compare shares its root with the directory run). Line
    // nodes hold lines of their own, which no edit reports.
    const auto indexBelow = [this](TOracleModuleComparerBase *start) {
        QList<TOracleModuleComparerBase *> pending{start};
        while (!pending.isEmpty()) {
            TOracleModuleComparerBase *node = pending.takeLast();
            if (dynamic_cast<TOracleModuleComparerLine *>(node))
                continue;
            const bool own = node->Comparer() == this;
            if (own)
                for (int p = omotOld; p <= omotBase; ++p)
                    if (TOracleModuleBase *item = node->GetModuleObjectByPos(p))
                        m_index.insert(item, node);
            if (own || node == start)
                node->AddChildObjects(pending);
        }
    };
    if (m_root)
        indexBelow(m_root);
    // A canvas of one side only is built out like a tree node (its picture has nothing
    // to be compared with); the others hold their pictures alone.
    for (const auto &canvas : m_canvases)
        if (canvas->ModuleObjectCount() == 1)
            indexBelow(canvas.get());
    return m_index;
}

void TOracleModuleComparerBaseHandler::IndexItem(TOracleModuleBase *item, TOracleModuleComparerBase *node)
{
    if (item && m_indexMade)
        m_index.insert(item, node);
}

void TOracleModuleComparerBaseHandler::UnindexItem(const TOracleModuleBase *item,
                                                   const TOracleModuleComparerBase *node)
{
    if (!m_indexMade)
        return;
    const auto it = m_index.constFind(item);
    if (it != m_index.constEnd() && it.value() == node)
        m_index.erase(it);
}

// --- events

void TOracleModuleComparerBaseHandler::taskUpdate(int percent, const QString &text)
{
    if (OnProgressChange)
        OnProgressChange(this, percent, text);
    for (const QPointer<TOracleModuleComparerProgress> &relay : QList(m_relays))
        if (relay && relay->OnProgressChange)
            relay->OnProgressChange(relay, percent, text);
}

void TOracleModuleComparerBaseHandler::taskFinished()
{
    // A cancel that came when the last step was already running ends as a cancel too.
    if (m_cancelRequested) {
        reportCancelled();
        return;
    }
    if (OnCompareFinished)
        OnCompareFinished(this);
    for (const QPointer<TOracleModuleComparerProgress> &relay : QList(m_relays))
        if (relay && relay->OnFinished)
            relay->OnFinished(relay);
}

void TOracleModuleComparerBaseHandler::taskFailed(const std::exception *e)
{
    // No exception: the run was stopped.
    if (!e || m_cancelRequested) {
        reportCancelled();
        return;
    }
    if (OnCompareFailed)
        OnCompareFailed(this, *e);
    for (const QPointer<TOracleModuleComparerProgress> &relay : QList(m_relays))
        if (relay && relay->OnError)
            relay->OnError(relay, *e);
}

void TOracleModuleComparerBaseHandler::reportCancelled()
{
    m_cancelled = true;
    if (OnCompareCancelled)
        OnCompareCancelled(this);
    for (const QPointer<TOracleModuleComparerProgress> &relay : QList(m_relays))
        if (relay && relay->OnCancelled)
            relay->OnCancelled(relay);
}

void TOracleModuleComparerBaseHandler::registerRelay(TOracleModuleComparerProgress *relay)
{
    unregisterRelay(relay);
    m_relays.append(relay);
}

void TOracleModuleComparerBaseHandler::unregisterRelay(TOracleModuleComparerProgress *relay)
{
    m_relays.removeIf([relay](const QPointer<TOracleModuleComparerProgress> &p) { return !p || p == relay; });
}

// --- subscriptions

void TOracleModuleComparerBaseHandler::Subscribe(QObject *Recipient, TOnOracleModuleComparerChanged callback)
{
    UnSubscribe(Recipient);
    Subscription subscription{Recipient, std::move(callback), {}};
    if (Recipient)
        subscription.destroyed = connect(Recipient, &QObject::destroyed, this,
                                         [this, Recipient] { UnSubscribe(Recipient); }, Qt::DirectConnection);
    m_subscriptions.push_back(std::move(subscription));
}

void TOracleModuleComparerBaseHandler::UnSubscribe(QObject *Recipient)
{
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        if (it->Recipient == Recipient || it->Recipient.isNull()) {
            disconnect(it->destroyed);
            it = m_subscriptions.erase(it);
        } else {
            ++it;
        }
    }
}

void TOracleModuleComparerBaseHandler::NotifySubscribers(TOracleModuleComparerBase *cmp, TOracleModuleBase *obj,
                                                         TOracleModuleComparerChange changetype)
{
    // A callback may subscribe or unsubscribe: call the ones listed now.
    std::vector<TOnOracleModuleComparerChanged> callbacks;
    for (const Subscription &subscription : m_subscriptions)
        if (subscription.Callback)
            callbacks.push_back(subscription.Callback);
    for (const TOnOracleModuleComparerChanged &callback : callbacks)
        callback(this, cmp, obj, changetype);
    if (m_parentHandler)
        m_parentHandler->NotifySubscribers(cmp, obj, changetype);
}

// ---------------------------------------------------------------- TOracleModuleComparerProgress

TOracleModuleComparerProgress::TOracleModuleComparerProgress(QObject *AOwner) : QObject(AOwner) {}

TOracleModuleComparerProgress::~TOracleModuleComparerProgress()
{
    SetComparer(nullptr);
}

void TOracleModuleComparerProgress::SetComparer(TOracleModuleComparerBaseHandler *comparer)
{
    if (m_comparer)
        m_comparer->unregisterRelay(this);
    m_comparer = comparer;
    if (comparer)
        comparer->registerRelay(this);
}
