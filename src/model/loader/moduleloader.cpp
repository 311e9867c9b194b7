/*
 * Takes a module file through load, reload, save and release, and keeps the object tree in step
 * with the handles of the API layer. Load and ReLoad queue steps in a task list: an API context if
 * there is none, a database connection if one is set, the file itself, then either an extraction
 * into a new tree or a sync of the kept one. m_taskTag, 0 for a load and 1 for a reload, tells the
 * shared steps and the event handlers which run they serve. A freed module loses its handles while
 * its tree can stay, so values still left in the module are built first and a save reads the file
 * again. Edits come in through DoModuleChanged, which marks the loader changed, enters it in the
 * change list and tells the listeners.
 */
#include "model/loader/moduleloader.h"

#include "core/plsql/plsqlparser.h"
#include "core/system/environment.h"
#include "core/system/programend.h"
#include "core/system/regularfile.h"
#include "core/tasks/digests.h"
#include "core/tasks/tasklist.h"
#include "core/text/stringcollection.h"
#include "model/canvas/canvasdrawingahead.h"
#include "model/canvas/modulecanvas.h"
#include "model/loader/loaderformscalls.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/metadatacache.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/palette/oracleformscolorapi.h"
#include "oracleapi/palette/palettecache.h"
#include "shared_resources/formsharedcomponents.h"

#include <QFileInfo>

#include <optional>
#include <utility>
#include <vector>

namespace moduleloader {

// The Forms properties that searches and compares skip: the chain and owner links,
// the references to other objects and the string-resource identifiers.
const char *const IgnoredPropertyNames[] = {
    "D2FP_OWNER", "d2fp_next", "d2fp_previous", "D2FP_MODULE", "D2FP_CNV_OBJ", "D2FP_EDT_OBJ",
    "D2FP_FRAME_TTL_VAT_OBJ", "d2fp_frst_navigation_blk_obj", "D2FP_LOV_OBJ", "D2FP_NXT_NAVIGATION_BLK_OBJ",
    "D2FP_NXT_NAVIGATION_ITM_OBJ", "D2FP_POPUP_MNU_OBJ", "D2FP_PREV_NAVIGATION_BLK_OBJ",
    "D2FP_PREV_NAVIGATION_ITM_OBJ", "D2FP_PRMPT_VAT_OBJ", "D2FP_REC_GRP_OBJ", "d2fp_rec_vat_grp_obj",
    "D2FP_SCRLBR_CNV_OBJ", "D2FP_SCRLBR_TBP_OBJ", "D2FP_SUB_MNU_OBJ", "D2FP_SYNC_ITM_OBJ", "D2FP_TBP_OBJ",
    "d2fp_vat_obj", "D2FP_WND_OBJ", "D2FP_ACCESS_KEY_STRID", "D2FP_ALT_MSG_STRID", "D2FP_BTM_TTL_STRID",
    "D2FP_BTN_1_LBL_STRID", "D2FP_BTN_2_LBL_STRID", "D2FP_BTN_3_LBL_STRID", "D2FP_FAIL_MSG_STRID",
    "D2FP_FRAME_TTL_STRID", "D2FP_GRA_TEXT_STRID", "D2FP_HIGHEST_VAL_STRID", "D2FP_HINT_STRID",
    "D2FP_INIT_VAL_STRID", "D2FP_KBRD_ACC_STRID", "D2FP_KBRD_HLP_TXT_STRID", "D2FP_LABEL_STRID",
    "D2FP_LOWEST_VAL_STRID", "D2FP_MINIMIZE_TTL_STRID", "D2FP_PARAM_INIT_VAL_STRID", "D2FP_PRMPT_STRID",
    "D2FP_SUB_TTL_STRID", "D2FP_TEXT_STRID", "D2FP_TITLE_STRID", "D2FP_TOOLTIP_STRID"};

// Turns the names into a table indexed by property number. The table ends at the highest number
// found: if the names gave only 3 and 7, it would have 8 entries with true at 3 and 7. Readers
// must therefore check the size before they index, as isIgnored does.
std::vector<bool> makeIgnoredPropertyFlags()
{
    std::vector<bool> ignored;
    for (const char *name : IgnoredPropertyNames) {
        const qint32 number = TryGetConstantValue(QLatin1String(name));
        // A negative number means the active metadata has no such constant. Cast to size_t it
        // would become a huge index.
        if (number < 0)
            continue;
        if (size_t(number) >= ignored.size())
            ignored.resize(size_t(number) + 1);
        ignored[size_t(number)] = true;
    }
    return ignored;
}

// Indexed by property number: asked for every property of every object a compare or
// a search loads. Made once per metadata load.
std::vector<bool> ignoredPropertyFlags()
{
    // One cache serves all loaders. The flags are returned by value, so a loader keeps its own
    // copy even when the cache is made again for other metadata.
    static MetadataCache<std::vector<bool>> flags(makeIgnoredPropertyFlags);
    return flags.value();
}

bool isApiModule(TOracleModuleType type)
{
    return type == mtOracleForms || type == mtOracleReports;
}

// Lists an object before its descendants, depth first, so a parent stands ahead of its children.
// The pointers belong to the tree and end with it.
void collectObjects(TOracleModuleObject *object, QList<TOracleModuleObject *> &list)
{
    list.append(object);
    for (const auto &node : object->Nodes())
        for (const auto &child : node->Objects())
            collectObjects(child.get(), list);
}

// Whether item is ancestor or one of its descendants.
bool isWithin(const TOracleModuleBase *item, const TOracleModuleBase *ancestor)
{
    // The walk starts at the item itself, so an item is within itself. A null item, or a null
    // ancestor, gives false.
    for (; item; item = item->Parent())
        if (item == ancestor)
            return true;
    return false;
}

void clearChangeFlags(TOracleModuleBase *item)
{
    item->SetIsChanged(false);
    QList<TOracleModuleBase *> children;
    item->AddChildObjects(children);
    for (TOracleModuleBase *child : children)
        clearChangeFlags(child);
}

} // namespace moduleloader

using namespace moduleloader;

// ---------------------------------------------------------------- TOracleModuleLoader

TOracleModuleLoader::TOracleModuleLoader(QObject *AOwner)
    : QObject(AOwner),
      m_linkProperties(CreateOracleModuleLinkProperties()),
      // Built once with the numbers of the installation active now; the load step
      // builds it again, so that a loader made before an activation uses the
      // numbers of the module's version.
      m_ignored(ignoredPropertyFlags()),
      m_taskList(std::make_unique<TTaskList>()),
      m_moduleInfo(std::make_unique<TOracleModuleInfo>(this))
{
    // The handlers capture this, which is why the destructor stops and deletes the task list
    // before it touches anything else.
    hookTaskEvents();
}

// The order of the steps matters. The run goes first because its steps use the other members, the
// pictures go before the tree they show, and the module is freed while the API context it was
// loaded through still exists.
TOracleModuleLoader::~TOracleModuleLoader()
{
    if (m_taskList->Running())
        m_taskList->Stop();
    m_taskList.reset();
    m_moduleInfo.reset();
    // Whoever shows a picture lets go of it before it goes.
    forgetCanvases();
    if (m_changeList)
        m_changeList->Remove(this);
    // freeModule leaves a changed module loaded, so the flag must be down first; otherwise unsaved
    // edits would keep the module in the library's memory.
    m_isChanged = false;
    try {
        freeModule(false);
    } catch (const std::exception &) {
        // The library refused to free the module; the tree goes anyway.
    }
    // At the program's end the tree goes with the process.
    if (LeaveMemoryToSystem())
        (void)m_root.release();
    m_root.reset();
    m_colors.reset();
    freeOwnApi();
    // A listener may outlive the loader. Its destructor calls listenerLeaves through m_loader,
    // which would reach a destroyed object if the pointer stayed.
    for (const auto &listener : std::as_const(m_listeners))
        if (listener)
            listener->m_loader = nullptr;
}

// Start, finish and error events go to the loader's own callback first, then to the listeners. The
// callbacks are looked up when an event fires, so they can be set or replaced after construction.
void TOracleModuleLoader::hookTaskEvents()
{
    m_taskList->OnStart = [this](TTaskList *) {
        const TOnLoadStarting &own = m_taskTag == 1 ? OnReloadStarting : OnLoadStarting;
        if (own)
            own(this);
        for (TOracleModuleLoaderListener *listener : listeners()) {
            const TOnLoadStarting &relay = m_taskTag == 1 ? listener->OnReloadStarting : listener->OnLoadStarting;
            if (relay)
                relay(listener);
        }
    };
    // Progress reaches only the loader's own callback; listeners are not told of it.
    m_taskList->OnUpdate = [this](TTaskList *, int percent, const QString &step) {
        if (OnProgressChange)
            OnProgressChange(this, percent, step);
    };
    m_taskList->OnFinish = [this](TTaskList *) {
        const TOnLoadFinished &own = m_taskTag == 1 ? OnReloadFinished : OnLoadFinished;
        if (own)
            own(this);
        for (TOracleModuleLoaderListener *listener : listeners()) {
            const TOnLoadFinished &relay = m_taskTag == 1 ? listener->OnReloadFinished : listener->OnLoadFinished;
            if (relay)
                relay(listener);
        }
    };
    // E may be null: m_loadError then keeps its earlier text and the callbacks still run, so a
    // handler has to test the pointer.
    m_taskList->OnError = [this](TTaskList *, TTaskItem *, const std::exception *E) {
        if (E)
            m_loadError = QString::fromUtf8(E->what());
        if (OnError)
            OnError(this, E);
        for (TOracleModuleLoaderListener *listener : listeners())
            if (listener->OnError)
                listener->OnError(listener, E);
    };
}

// Returns a copy, so that a listener joining or leaving from inside a callback does not alter the
// list being walked. Null entries are left out.
std::vector<TOracleModuleLoaderListener *> TOracleModuleLoader::listeners() const
{
    std::vector<TOracleModuleLoaderListener *> list;
    for (const auto &listener : m_listeners)
        if (listener)
            list.push_back(listener.data());
    return list;
}

void TOracleModuleLoader::listenerJoins(TOracleModuleLoaderListener *listener)
{
    // A listener that joins twice stays listed once and gets each event once.
    if (!m_listeners.contains(listener))
        m_listeners.append(listener);
}

void TOracleModuleLoader::listenerLeaves(TOracleModuleLoaderListener *listener)
{
    m_listeners.removeAll(listener);
}

// --- runs

void TOracleModuleLoader::SetFilename(const QString &filename)
{
    // The type is derived again with every new name. loadStep may later turn an unknown type into
    // text; setting the name once more brings back what the name alone gives.
    m_filename = filename;
    m_moduleType = GetModuleTypeByFilename(filename);
}

// Only queues the work; the file is not read until the task list starts. The steps are added in
// the order they depend on each other: connecting and loading need the context, and extraction
// needs the root that loading makes.
void TOracleModuleLoader::prepareLoad(const QString &filenm)
{
    m_taskList->Clear();
    // The pictures of an earlier load go on the thread that asked for the new one,
    // where whoever shows them is told first.
    forgetCanvases();
    SetFilename(filenm);
    m_taskTag = 0;
    const bool apiModule = isApiModule(m_moduleType);
    // A context that is already there, whether owned or passed in through SetAPI, is used again.
    if (!m_api && apiModule)
        m_taskList->AddTask([this](TTaskItem *, const std::any &) { createApiStep(); },
                            QStringLiteral("Create API Context ... "), 50);
    if (!m_dbConnection.isEmpty() && apiModule)
        m_taskList->AddTask([this](TTaskItem *, const std::any &) { connectStep(); },
                            QStringLiteral("Connect to Database ... "), 200);
    // Digests given for the next load are this load's alone, whether it gets to them or not.
    m_taskList->AddTask([this, given = std::exchange(m_nextLoadDigests, std::nullopt)](
                            TTaskItem *, const std::any &) { loadStep(given); },
                        QStringLiteral("Loading ") + QFileInfo(m_filename).fileName(), 100);
    m_taskList->AddTask([this](TTaskItem *, const std::any &) { extractStep(); },
                        QStringLiteral("Extracting objects and properties ... "), 100);
    if (m_extractCanvases) {
        // Drawing needs the canvas fonts: they load while the module does.
        if (!m_drawingAhead)
            m_drawingAhead = std::make_unique<TCanvasDrawingAhead>();
        m_taskList->AddTask([this](TTaskItem *, const std::any &) { ExtractAndGetCanvases(); },
                            QStringLiteral("Extract canvases ... "), 200);
    }
}

// Differs from a load in its last step: the kept tree is synced with the module read again instead
// of being extracted anew. For text and other types without an API the queue stays empty, so a
// reload does nothing.
void TOracleModuleLoader::prepareReload()
{
    // A failed run leaves its steps queued; a reload starts from an empty queue.
    m_taskList->Clear();
    m_taskTag = 1;
    if (!isApiModule(m_moduleType))
        return;
    if (!m_api)
        m_taskList->AddTask([this](TTaskItem *, const std::any &) { createApiStep(); },
                            QStringLiteral("Create API Context ... "), 100);
    if (!m_dbConnection.isEmpty())
        m_taskList->AddTask([this](TTaskItem *, const std::any &) { connectStep(); },
                            QStringLiteral("Connect to Database ... "), 20);
    // Passing no digests makes loadStep compute the checksum from the file, and leaves digests
    // meant for the next load where they are.
    m_taskList->AddTask([this](TTaskItem *, const std::any &) { loadStep(std::nullopt); },
                        QStringLiteral("Reloading ") + QFileInfo(m_filename).fileName(), 100);
    m_taskList->AddTask([this](TTaskItem *, const std::any &) { syncStep(); }, QStringLiteral("Syncing objects ... "),
                        100);
}

void TOracleModuleLoader::Load(const QString &filenm)
{
    prepareLoad(filenm);
    try {
        m_taskList->Start();
    } catch (...) {
        // The remaining steps are dropped before the exception reaches the caller, so none of them
        // waits in the list for a later start.
        m_taskList->Clear();
        throw;
    }
}

void TOracleModuleLoader::LoadAsync(const QString &filenm)
{
    prepareLoad(filenm);
    // Nothing here clears the queue after a failed run; the next prepareLoad or prepareReload
    // does.
    m_taskList->StartAsync();
}

void TOracleModuleLoader::LoadReadOnly(const QString &filenm)
{
    // Raised before the run starts, so that the steps already see it.
    m_readOnly = true;
    Load(filenm);
}

void TOracleModuleLoader::LoadAsyncReadOnly(const QString &filenm)
{
    m_readOnly = true;
    LoadAsync(filenm);
}

void TOracleModuleLoader::ReLoad()
{
    prepareReload();
    try {
        m_taskList->Start();
    } catch (...) {
        m_taskList->Clear();
        throw;
    }
}

void TOracleModuleLoader::ReLoadAsync()
{
    prepareReload();
    m_taskList->StartAsync();
}

void TOracleModuleLoader::CancelLoad()
{
    m_taskList->Stop();
}

bool TOracleModuleLoader::IsRunning() const
{
    // The destructor resets m_taskList before it frees the rest, so a question asked during that
    // time gets false instead of going through a null pointer.
    return m_taskList && m_taskList->Running();
}

int TOracleModuleLoader::ExecutionTime() const
{
    return m_taskList->ExecutionTime();
}

int TOracleModuleLoader::IconIndex() const
{
    return FormSharedComponents().GetFileIcon(m_filename);
}

// --- steps

TFormsAPI &TOracleModuleLoader::api()
{
    // Code that cannot work without a context gets an exception naming the file. releaseModule
    // tests m_api itself, because for it a missing context only means there is nothing to free.
    if (!m_api)
        throw OracleModuleException(QStringLiteral("No Forms API context for ") + m_filename);
    return *m_api;
}

// The new context is made and set up before the old one goes, so a failure in either leaves the
// loader as it was. Ownership is claimed last, since SetAPI may run freeOwnApi, which clears the
// flag.
void TOracleModuleLoader::createApiStep()
{
    auto created = std::make_unique<TFormsAPI>();
    created->SetIgnoreMissingReferences(true);
    SetAPI(nullptr);
    m_api = created.release();
    m_ownsApi = true;
}

void TOracleModuleLoader::connectStep()
{
    api().API_Connect(m_dbConnection);
}

// In a reload the root still exists and only gets the new handle; the rest of the tree follows in
// syncStep. The load functions reset the root before a new load, so that a fresh one is made here.
void TOracleModuleLoader::setRootHandle(qint64 handle)
{
    if (m_root)
        m_root->SetOracleObject(handle);
    else
        m_root = std::make_unique<TOracleModuleFile>(this, handle);
}

// Shared by load and reload. Checking the stamp and reading deferred values both come before the
// old module is released: a file changed on disk then throws while the old module is still loaded,
// and the deferred values can still be read.
void TOracleModuleLoader::loadStep(const std::optional<TFileDigests> &given)
{
    // A freed module read again must be the file the tree shows; a new load
    // stamps what it reads.
    if (m_taskTag != 0 && m_diskStamp.changedOnDisk(m_filename))
        throw FileChangedOnDiskException(m_filename);
    // The module read before stays in the API layer's memory unless freed here. A
    // reload keeps the tree: what it has not read of that module is read now.
    if (m_taskTag != 0)
        buildDeferredProperties();
    releaseModule();
    // The pictures of an earlier load show a tree that a new load replaces; a reload
    // keeps the tree and with it the pictures.
    if (m_taskTag == 0) {
        forgetCanvases();
        m_colors.reset();
    }
    // Only a regular file is loaded as a module: a pipe would block the load.
    RequireRegularFile(m_filename);
    // Stamped before the file is read, so that a write during the load shows as a change at the
    // next reload. A reload keeps the stamp it was just checked against.
    if (m_taskTag == 0)
        m_diskStamp = FileStamp::ofFile(m_filename);
    GetFileSizeAndDate(m_filename, m_fileSize, m_fileDate);
    // Given digests save reading the file once more. Without them only the CRC is computed now;
    // the MD5 is emptied and FileMD5 works it out when first asked.
    if (given) {
        m_fileCRC32 = given->crc32;
        m_fileMD5 = given->md5;
    } else {
        m_fileCRC32 = ::FileCRC32(m_filename);
        m_fileMD5.clear();
    }
    try {
        switch (m_moduleType) {
        case mtOracleForms:
            loadFormsModule();
            break;
        case mtOracleReports:
            loadReportsModule();
            break;
        // An unknown type is recorded as text from here on, which adds the text filter in
        // GetFileDialogTypes. The other types without an API are read as text too but keep their
        // type.
        case mtUnknown:
            m_moduleType = mtText;
            loadTextModule();
            break;
        default:
            loadTextModule();
            break;
        }
    } catch (...) {
        m_loadStatus = mlsFailed;
        throw;
    }
}

void TOracleModuleLoader::loadFormsModule()
{
    TFormsAPI &forms = api();
    // Needed here too, because a context passed in through SetAPI never went through
    // createApiStep.
    forms.SetIgnoreMissingReferences(true);
    const d2fob handle = forms.API_LoadModule(m_filename, false, true);
    m_loadedType = mtOracleForms;
    m_isFreed = false;
    // Stays unknown when either query below throws or the status is none of the three tested,
    // since the mapping runs only after both have answered.
    m_versionCompatibility = mvcUnknown;
    try {
        const int status = forms.API_ModuleVersionCompatibility(m_filename, false);
        m_fileVersion = forms.API_ModuleVersionString(m_filename, false);
        if (status == D2FS_NEWVERSIONMOD)
            m_versionCompatibility = mvcNewer;
        else if (status == D2FS_OLDVERSIONMOD)
            m_versionCompatibility = mvcOlder;
        else if (status == D2FS_SUCCESS)
            m_versionCompatibility = mvcSame;
    } catch (const std::exception &) {
        // The version queries never fail a load.
    }
    // A load into a tree left from an earlier load would grow every list by a second
    // copy; a reload keeps the tree and re-binds it.
    if (m_taskTag == 0)
        m_root.reset();
    // Both tables must be current before extractStep, because the extraction asks them which
    // properties to leave out and which references are links.
    m_ignored = ignoredPropertyFlags();
    m_linkProperties = CreateOracleModuleLinkProperties();
    setRootHandle(handle);
    // No code throws here. A missing parent module or library still leaves a handle, and
    // extraction follows whatever the status, even mlsFailed, so callers have to look at the
    // status to learn that a tree may be incomplete.
    const int code = forms.LastErrorCode();
    if (code == D2FS_SUCCESS)
        m_loadStatus = mlsSuccess;
    else if (code == D2FS_MISSINGSUBCLMOD)
        m_loadStatus = mlsMissingRefModule;
    else if (code == D2FS_MISSINGLIBMOD)
        m_loadStatus = mlsMissingLibAttachment;
    else
        m_loadStatus = mlsFailed;
}

void TOracleModuleLoader::loadReportsModule()
{
    const d2fob handle = api().RepAPI_LoadModule(m_filename);
    m_loadedType = mtOracleReports;
    m_isFreed = false;
    if (m_taskTag == 0)
        m_root.reset();
    setRootHandle(handle);
    m_loadStatus = mlsSuccess;
}

// The whole text becomes property 0 of a root with handle 0, and Save writes that first property
// back. The zero handle makes ExtractObject return at once and keeps releaseModule from calling
// the library.
void TOracleModuleLoader::loadTextModule()
{
    const QString text = StringCollection->LoadStr(m_filename);
    // A load into an existing tree replaces its content rather than adding a second one.
    if (m_taskTag == 0)
        m_root.reset();
    setRootHandle(0);
    m_isFreed = false;
    TOracleModuleProperty *content = m_root->AddProperty(0, text);
    content->SetChangeType(opctChanged);
    m_loadStatus = mlsSuccess;
}

void TOracleModuleLoader::extractStep()
{
    if (!m_root)
        return;
    m_root->Extract(this);
    // A negative constant means that the active metadata has no location property, so there is
    // none to look up in the library module.
    if (m_root->ObjectType() == ootD2FFO_LIBRARY_MODULE && D2FP_LIB_LOC >= 0)
        if (TOracleModuleProperty *location = m_root->GetProperty(D2FP_LIB_LOC))
            location->Free();
}

void TOracleModuleLoader::syncStep()
{
    // loadStep has already given the root its new handle; the sync starts from it to re-bind the
    // kept tree.
    if (m_root)
        m_root->SyncOracleObject(m_root->OracleObject());
    m_isFreed = false;
}

void TOracleModuleLoader::FreeModule()
{
    freeModule(true);
}

void TOracleModuleLoader::freeModule(bool keepTree)
{
    // Unsaved edits live only in the API layer's copy of the module; a reload would
    // read the file again without them, so a changed module stays loaded.
    if (!m_root || m_isChanged)
        return;
    // Deferred values can come only from the loaded module, so a tree that stays must get them
    // now. When the tree goes as well, reading them would be wasted work.
    if (keepTree)
        buildDeferredProperties();
    // Save and SaveAs read the module again when they find this flag. It is set before the
    // release, so it also holds if the library refuses the destroy, as the handles are gone by
    // then.
    m_isFreed = true;
    releaseModule();
    // The tokenizer keeps the capacity of the longest text it read. Searches and
    // compares hold many freed loaders; the next use makes a fresh one.
    m_tokenizer.reset();
}

TPLSQLParser &TOracleModuleLoader::Tokenizer()
{
    // Made at first use. The reference returned holds only until the next freeModule, which drops
    // the tokenizer.
    if (!m_tokenizer)
        m_tokenizer = std::make_unique<TPLSQLParser>(psPLSQL);
    return *m_tokenizer;
}

void TOracleModuleLoader::releaseModule()
{
    if (!m_root)
        return;
    // Copied first, because unloading takes the handle away from the root and the destroy below
    // still needs it.
    const d2fob handle = d2fob(m_root->OracleObject());
    // Handles go first: a refused destroy leaves none that names a freed module.
    m_root->UnloadOracleObject();
    for (const auto &canvas : m_canvases)
        canvas->UnloadOracleObject();
    // The type the handle was loaded as decides how it is destroyed, not m_moduleType, which
    // already follows the new name. When a report is loaded after a form, m_moduleType says
    // Reports while the handle still belongs to the Forms call. Clearing the field at once makes a
    // second release do nothing.
    const TOracleModuleType loaded = m_loadedType;
    m_loadedType = mtUnknown;
    if (handle == 0 || !m_api)
        return;
    if (loaded == mtOracleForms)
        m_api->API_DestroyModule(handle);
    else if (loaded == mtOracleReports)
        m_api->RepAPI_DestroyModule(handle);
}

void TOracleModuleLoader::freeOwnApi()
{
    // The palette works through the API object.
    m_colors.reset();
    // A context passed in through SetAPI belongs to its caller, so only the pointer to it is
    // dropped.
    if (m_ownsApi)
        delete m_api;
    m_api = nullptr;
    m_ownsApi = false;
}

void TOracleModuleLoader::SetAPI(TFormsAPI *api)
{
    // Without this test, passing the loader's own context again would delete the object and then
    // store the dangling pointer. The loader does not take ownership of what it gets here.
    if (api == m_api)
        return;
    freeOwnApi();
    m_api = api;
}

// Brings the loader back to an empty state. The module is freed before the context it needs; the
// file name, its type and the connection string stay.
void TOracleModuleLoader::Clear()
{
    // freeModule returns early for a changed module, so the flag has to go down before the call.
    m_isChanged = false;
    freeModule(false);
    freeOwnApi();
    forgetCanvases();
    m_root.reset();
    m_fileCRC32 = 0;
    m_fileSize = 0;
    m_fileDate = QDateTime();
    m_fileMD5.clear();
    m_diskStamp = FileStamp();
    m_isChanged = false;
    m_isFreed = false;
    m_versionCompatibility = mvcSame;
    m_loadStatus = mlsUnknown;
}

// --- saving

void TOracleModuleLoader::Save()
{
    switch (m_moduleType) {
    case mtOracleForms:
        // A freed module has no handle to save from. ReLoad throws if the file has changed on disk
        // since it was read, and then nothing is written over it.
        if (m_isFreed)
            ReLoad();
        api().API_SaveModule(d2fob(m_root ? m_root->OracleObject() : 0), m_filename, false);
        break;
    case mtOracleReports:
        if (m_isFreed)
            ReLoad();
        api().RepAPI_SaveModule(d2fob(m_root ? m_root->OracleObject() : 0), m_filename);
        break;
    // Its place ahead of the text cases has no effect: only types without a case of their own
    // arrive here.
    default:
        throw OracleModuleException(QStringLiteral("Module can't be saved!"));
    case mtSQL:
    case mtText:
    case mtCode:
    case mtUnknown: {
        // The text is the root's first property, as loadTextModule made it. Without a root or a
        // property an empty text is saved.
        const TOracleModuleProperty *content =
            m_root && !m_root->Properties().empty() ? m_root->Properties().front().get() : nullptr;
        StringCollection->SaveStr(content ? content->Value().toString() : QString(), m_filename, emAutodetect);
        break;
    }
    }
    // What is on disk now is what the tree shows.
    m_diskStamp = FileStamp::ofFile(m_filename);
    // Reached only when the write has succeeded; after a failed save the edits stay marked as
    // unsaved.
    ClearChanges();
}

void TOracleModuleLoader::SaveAs(const QString &fname)
{
    const QString previous = m_filename;
    // A freed module comes back from its own file before it takes the new name.
    if (m_isFreed && (m_moduleType == mtOracleForms || m_moduleType == mtOracleReports))
        ReLoad();
    // Save writes to m_filename, so the new name goes in first. The type changes with it: a new
    // extension can lead to another branch of Save.
    SetFilename(fname);
    try {
        Save();
    } catch (...) {
        // Puts back the old name, and the type derived from it, so that the next Save does not go
        // to the target that failed.
        SetFilename(previous);
        throw;
    }
    // Saving under the same name needs neither a rename of the root nor the signal.
    if (fname == previous)
        return;
    if (m_root)
        m_root->SetFilename(fname);
    emit FilenameChanged(fname);
}

void TOracleModuleLoader::ClearChanges()
{
    // The loader's flag goes first, which also takes it out of the change list; the flags of the
    // single items follow.
    SetIsChanged(false);
    if (m_root)
        clearChangeFlags(m_root.get());
}

void TOracleModuleLoader::SetIsChanged(bool changed)
{
    // DoModuleChanged calls this for each edit. Acting only on a real switch gives the change list
    // one Add for the first of many edits and one Remove when they are cleared.
    if (changed == m_isChanged)
        return;
    m_isChanged = changed;
    if (m_changeList) {
        if (changed)
            m_changeList->Add(this);
        else
            m_changeList->Remove(this);
    }
}

void TOracleModuleLoader::SetModuleChangeList(TOracleModuleChangeList *list)
{
    // Only swaps the pointer: a loader that is already changed is not entered in the new list. The
    // change list's destructor calls this with null while it is emptying itself.
    m_changeList = list;
}

// --- the tree

QList<TOracleModuleObject *> TOracleModuleLoader::GetAllObjects() const
{
    QList<TOracleModuleObject *> list;
    if (m_root)
        collectObjects(m_root.get(), list);
    return list;
}

// Runs before writes, before a reload and before a release that keeps the tree, because afterwards
// the module may no longer give the values the tree still lacks.
void TOracleModuleLoader::buildDeferredProperties()
{
    // Writes come one property at a time: the tree is walked only while a load may
    // have left something.
    if (!m_mayHaveDeferred)
        return;
    // Lowered before the walk, so that a call coming back here while values are being built
    // returns at once.
    m_mayHaveDeferred = false;
    QList<TOracleModuleObject *> objects = GetAllObjects();
    // The pictures carry handles of the module as well, so they are walked beside the tree.
    for (const auto &canvas : m_canvases)
        collectObjects(canvas.get(), objects);
    for (const TOracleModuleObject *object : std::as_const(objects))
        object->BuildDeferredProperties();
}

QList<TOracleModuleProperty *> TOracleModuleLoader::GetAllProperties() const
{
    QList<TOracleModuleProperty *> list;
    for (TOracleModuleObject *object : GetAllObjects())
        for (const auto &property : object->Properties())
            list.append(property.get());
    return list;
}

void TOracleModuleLoader::PersistObjectNames()
{
    for (TOracleModuleObject *object : GetAllObjects())
        object->PersistObjectName();
}

bool TOracleModuleLoader::isIgnored(qint32 d2xp) const
{
    // The table ends at the highest ignored number, so a number beyond it is simply not ignored.
    return d2xp >= 0 && size_t(d2xp) < m_ignored.size() && m_ignored[size_t(d2xp)];
}

// Decides by number and type alone, before the value is read, so that a rejected property costs no
// call for its value. Skipping inherited or default values depends on the status and is left to
// KeepsProperty.
bool TOracleModuleLoader::BuildsPropertyOfType(qint32 d2xp, qint32 datatype) const
{
    const PropertySelection &selection = m_loadedProperties;
    if ((!selection.searchableOnly && !selection.skipIgnored) || TOracleModuleObject::IsNamingProperty(d2xp))
        return true;
    // A search selection leaves these out as well, even when skipIgnored is off.
    if (isIgnored(d2xp))
        return false;
    // With searchableOnly set, a text property passes here and a Boolean or number property does
    // not; naming properties have already passed above.
    return !selection.searchableOnly || datatype == D2FP_TYP_TEXT || datatype == D2FP_TYP_OBJECT;
}

bool TOracleModuleLoader::KeepsProperty(qint32 d2xp, const QVariant &value, TOraclePropertyChangeType status) const
{
    // Only a search drops empty values. Text is empty when it has no characters, so the text "0"
    // stays, while a number 0, a false or a null reference is dropped.
    const bool empty = m_loadedProperties.searchableOnly
                       && (value.typeId() == QMetaType::QString ? value.toString().isEmpty() : value.toLongLong() == 0);
    const bool dropped = empty || (status == opctInherited && m_loadedProperties.skipInherited)
                         || (status == opctDefault && m_loadedProperties.skipDefault);
    // The naming properties are asked last: a whole load drops nothing and asks no more.
    return !dropped || TOracleModuleObject::IsNamingProperty(d2xp);
}

// Deferring needs a selection that keeps everything: with any filter on, KeepsProperty has to
// judge the value or its status during the load. Reports modules never defer, as their extraction
// reads each value at once.
bool TOracleModuleLoader::DefersDefaultProperties() const
{
    const PropertySelection &selection = m_loadedProperties;
    return m_moduleType == mtOracleForms && !selection.searchableOnly && !selection.skipInherited
           && !selection.skipDefault && !selection.skipIgnored;
}

void TOracleModuleLoader::RemovePointlessProperties()
{
    if (m_moduleType != mtOracleForms && m_moduleType != mtOracleReports)
        return;
    const bool forms = m_moduleType == mtOracleForms;
    for (TOracleModuleObject *object : GetAllObjects()) {
        const auto &properties = object->Properties();
        // Goes from the back, because Free takes the property out of the list being walked. With
        // three properties i runs 2, 1, 0, and removing entry 2 does not move entries 1 and 0.
        for (size_t i = properties.size(); i-- > 0;) {
            const qint32 d2xp = properties[i]->d2xp();
            // m_ignored holds Forms numbers, which would hit unrelated properties in a report.
            // There only the owner and next links are removed.
            if (forms ? isIgnored(d2xp) : (d2xp == D2RP_OWNER || d2xp == D2RP_NEXT))
                properties[i]->Free();
        }
    }
}

const TOracleFormsColorAPI &TOracleModuleLoader::Colors()
{
    // The palette is fetched on first use and dropped with the context or at a new load, so the
    // reference should not be kept across either. A loader without a palette cache makes one and
    // keeps it when the palette goes.
    if (!m_colors) {
        if (!m_paletteCache)
            m_paletteCache = std::make_shared<TFormsPaletteCache>();
        m_colors = m_paletteCache->palette(api(), m_filename);
    }
    return *m_colors;
}

QList<QPair<QString, QString>> TOracleModuleLoader::GetFileDialogTypes() const
{
    // A file orders.FMB gives "Module Files(*.fmb)" with the pattern "*.fmb". Without a suffix the
    // pattern is a bare "*".
    const QString suffix = QFileInfo(m_filename).suffix().toLower();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QList<QPair<QString, QString>> types{
        {QStringLiteral("Module Files(*") + extension + QLatin1Char(')'), QLatin1Char('*') + extension}};
    if (m_moduleType == mtText)
        types.append({QStringLiteral("Text Files(*.txt)"), QStringLiteral("*.txt")});
    return types;
}

// --- file facts

quint32 TOracleModuleLoader::FileCRC32()
{
    // Zero stands for not computed yet; a file whose checksum really is zero is read again at each
    // call.
    if (m_fileCRC32 == 0)
        m_fileCRC32 = ::FileCRC32(m_filename);
    return m_fileCRC32;
}

QString TOracleModuleLoader::FileMD5()
{
    if (m_fileMD5.isEmpty())
        m_fileMD5 = ::FileMD5(m_filename);
    return m_fileMD5;
}

QString TOracleModuleLoader::MajorFormsVersionText(TOracleModuleType type, const QString &version)
{
    QString prefix;
    if (type == mtOracleForms)
        prefix = QStringLiteral("Forms");
    else if (type == mtOracleReports)
        prefix = QStringLiteral("Reports");
    else
        return QStringLiteral("???");
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt();
    // The third part of the version starts at the fifth character after a one-digit major and at
    // the sixth after a two-digit one. So "9.0.4" has 4 there and gives 10g, "9.0.2" gives 9i, and
    // "11.1.2" gives 11gR2. A version too short for the position yields a null character, which
    // sorts below the digits and picks the older name: "11.1" gives 11g.
    const QChar fifth = version.size() > 4 ? version.at(4) : QChar();
    const QChar sixth = version.size() > 5 ? version.at(5) : QChar();
    QString name;
    switch (major) {
    case 5: name = QStringLiteral("5.0"); break;
    case 6: name = fifth < QLatin1Char('8') ? QStringLiteral("6.0") : QStringLiteral("6i"); break;
    case 9: name = fifth < QLatin1Char('4') ? QStringLiteral("9i") : QStringLiteral("10g"); break;
    case 10: name = QStringLiteral("10gR2"); break;
    case 11: name = sixth < QLatin1Char('2') ? QStringLiteral("11g") : QStringLiteral("11gR2"); break;
    case 12: name = QStringLiteral("12c"); break;
    default: name = QStringLiteral("???"); break;
    }
    return prefix + name;
}

// --- change relay

void TOracleModuleLoader::DoModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                                          TOracleModuleChangeType changetype)
{
    // Comes first, so that a listener asking the loader already finds it changed and a freeModule
    // from a callback keeps the edited module.
    SetIsChanged(true);
    // A picture whose canvas or tab page goes keeps its last drawing.
    bool detached = false;
    // isWithin climbs from the picture's canvas or tab page up to the deleted item, so a deletion
    // has to be reported while the item and what lies below it still exist.
    if (changetype == omctDeleted && item)
        for (const auto &canvas : m_canvases)
            if (!canvas->IsDetached() && (isWithin(canvas->CanvasObject(), item)
                                          || isWithin(canvas->TabObject(), item))) {
                canvas->Detach();
                detached = true;
            }
    canvasesEdited();
    NotifyModuleChanged(Sender, item, changetype);
    // Sent once, after the listeners have heard of the change, however many pictures were
    // detached.
    if (detached)
        emit CanvasesChanged();
}

void TOracleModuleLoader::NotifyModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                                              TOracleModuleChangeType changetype)
{
    // Only passes the news on and does not mark the module changed. The loader's callback gets the
    // sender; a listener's callback gets the listener itself in its place.
    if (OnModuleChanged)
        OnModuleChanged(Sender, item, changetype);
    for (TOracleModuleLoaderListener *listener : listeners())
        if (listener->OnModuleChanged)
            listener->OnModuleChanged(listener, item, changetype);
}

// ---------------------------------------------------------------- TOracleModuleLoaderListener

TOracleModuleLoaderListener::TOracleModuleLoaderListener(QObject *AOwner) : QObject(AOwner) {}

TOracleModuleLoaderListener::~TOracleModuleLoaderListener()
{
    // Leaves the loader's list. If the loader went first, it has already set m_loader to null and
    // no call is made.
    SetLoader(nullptr);
}

void TOracleModuleLoaderListener::SetLoader(TOracleModuleLoader *loader)
{
    // Leaving comes before joining, so setting the same loader again still ends with a single
    // entry.
    if (m_loader)
        m_loader->listenerLeaves(this);
    m_loader = loader;
    if (m_loader)
        m_loader->listenerJoins(this);
}

// ---------------------------------------------------------------- TOracleModuleChangeList

TOracleModuleChangeList::TOracleModuleChangeList(QObject *AComponent) : QObject(AComponent) {}

TOracleModuleChangeList::~TOracleModuleChangeList()
{
    while (!m_modules.isEmpty())
        m_modules.takeLast()->SetModuleChangeList(nullptr);
}

void TOracleModuleChangeList::Add(TOracleModuleLoader *loader)
{
    // The test also limits each loader to one connection, besides sending Added only for a new
    // entry.
    if (!m_modules.contains(loader)) {
        m_modules.append(loader);
        // The signal comes from the QObject destructor, when the loader part is already gone, so
        // the pointer is only compared here and never followed.
        connect(loader, &QObject::destroyed, this, [this, loader] { m_modules.removeAll(loader); });
        emit Added(loader);
    }
}

void TOracleModuleChangeList::Remove(TOracleModuleLoader *loader)
{
    // For a loader that is not listed both calls find nothing to do. Unlike Add, a removal sends
    // no signal.
    m_modules.removeAll(loader);
    disconnect(loader, &QObject::destroyed, this, nullptr);
}

// ---------------------------------------------------------------- TOracleModuleInfo

QString TOracleModuleInfo::FilenameShort() const
{
    return QFileInfo(m_loader->Filename()).fileName();
}

QString TOracleModuleInfo::FilenamePath() const
{
    const QString path = QFileInfo(m_loader->Filename()).path();
    // The result ends in exactly one slash: "forms/a.fmb" gives "forms/", a bare file name gives
    // "./", and a file in the root directory gives "/".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString TOracleModuleInfo::FileTypeAndVersion() const
{
    return QStringLiteral("(") + FileModuleMajorFormsVersion() + QLatin1Char(' ') + FileModuleVersion() +
           QLatin1Char(')');
}
