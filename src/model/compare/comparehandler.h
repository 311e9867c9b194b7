#pragma once

#include "model/compare/comparecanvas.h"
#include "model/compare/compareloader.h"
#include "model/compare/comparenodes.h"
#include "model/loader/moduleloader.h"
#include "model/tree/objecttypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TFormsAPI;
class TCanvasPictureCache;
class TFormsPaletteCache;
class TOracleModuleComparerProgress;
class TTaskList;
template <typename Result>
class WorkAhead;

// Which canvases of a form compare are drawn, and what is kept of them. A canvas that
// every side draws from the same objects and properties with the same palette has a
// picture equal by construction: drawing it shows nothing a compare needs.
enum class TComparerCanvasDrawing {
    // Every canvas, its pictures kept: for a page that shows them.
    Every,
    // Only the canvases that can differ, their pictures kept; an equal canvas has no
    // compared picture, which is what its picture would have said.
    CanDiffer,
    // As CanDiffer, but only the change marks of the compared pictures are kept: for a
    // report, which lists the canvases that differ and shows no picture.
    MarksOnly,
};

using TOnComparerProgressChange =
    std::function<void(TOracleModuleComparerBaseHandler *Sender, int percent, const QString &steptext)>;
using TOnCompareFailed = std::function<void(TOracleModuleComparerBaseHandler *Sender, const std::exception &e)>;
using TOnCompareNotify = std::function<void(TOracleModuleComparerBaseHandler *Sender)>;

// A compare run: two or three module files or folder trees, loaded and matched into
// a compare tree on a task list. The handler owns the result tree, the loaders and
// the list; it relays the run's progress and end, and keeps the tree right while the
// user edits a compared module.
//
// Runs: Compare runs the steps on the calling thread and raises a failure again;
// CompareAsync runs them on a worker and reports on the main thread. The result is
// read only after the finish report.
class TOracleModuleComparerBaseHandler : public QObject
{
    Q_OBJECT
public:
    // Without services the loaders are module loaders.
    TOracleModuleComparerBaseHandler(QObject *AOwner, TOracleModuleComparerDirectory *ParDir,
                                     std::shared_ptr<TOracleModuleCompareServices> services = nullptr);
    ~TOracleModuleComparerBaseHandler() override;

    void Compare();
    void CompareAsync();
    void Reload();
    void ReloadAsync();
    // Ends a running asynchronous run after its current step (a running load is
    // cancelled); the run then reports the cancelled outcome.
    void CancelLoad();

    // One subscription per recipient: a later one replaces the earlier. A destroyed
    // recipient drops out.
    void Subscribe(QObject *Recipient, TOnOracleModuleComparerChanged callback);
    void UnSubscribe(QObject *Recipient);

    // Some file node of the tree carries a load error.
    bool HasLoadErrors() const;

    // --- results
    TOracleModuleComparerBase *ModuleObject() const { return m_root; }
    TOracleModuleComparerDirectory *ParentDirectory() const { return m_parentDirectory; }
    TOracleModuleType ModuleType() const { return m_moduleType; }
    const std::vector<std::unique_ptr<TOracleModuleCompareLoader>> &ModuleLoaders() const { return m_loaders; }
    TTaskList *TaskList() const { return m_taskList.get(); }
    int ExecutionTime() const;
    bool IsRunning() const;
    bool IsDirectoryCompare() const { return GetIsDirectoryCompare(); }
    // The last run was cancelled.
    bool WasCancelled() const { return m_cancelled; }
    // The node that holds the item on one of its sides; nullptr when none.
    TOracleModuleComparerBase *NodeOfItem(const TOracleModuleBase *item) const;
    // The compared canvases and tab pages of a form compare, in the form's order.
    const std::vector<std::unique_ptr<TOracleModuleComparerCanvas>> &Canvases() const { return m_canvases; }
    // The first compared canvas whose canvas or tab page is obj.
    bool TryGetCanvasForObject(const TOracleModuleComparerObject *obj, TOracleModuleComparerCanvas *&cnv) const;
    // The compared pictures that show obj: the canvas without its tab pages for a
    // canvas object, the page for a tab-page object; none for other nodes.
    QList<TOracleModuleComparerCanvas *> CanvasesShowing(const TOracleModuleComparerBase *obj) const;

    // --- options
    TFormsAPI *API() const { return m_api; }
    void SetAPI(TFormsAPI *api);
    const QString &ConnectionString() const { return m_connectionString; }
    void SetConnectionString(const QString &value) { m_connectionString = value; }
    bool IgnorePropertyInheritance() const { return m_ignorePropertyInheritance; }
    void SetIgnorePropertyInheritance(bool value) { m_ignorePropertyInheritance = value; }
    int AdjoiningLines() const { return m_adjoiningLines; }
    void SetAdjoiningLines(int value) { m_adjoiningLines = value; }
    bool CaseInsensitive() const { return m_caseInsensitive; }
    void SetCaseInsensitive(bool value) { m_caseInsensitive = value; }
    bool IgnoreWhitespace() const { return m_ignoreWhitespace; }
    void SetIgnoreWhitespace(bool value) { m_ignoreWhitespace = value; }
    bool IgnoreComments() const { return m_ignoreComments; }
    void SetIgnoreComments(bool value) { m_ignoreComments = value; }
    bool Is3WayCompare() const { return m_is3Way; }
    void SetIs3WayCompare(bool value) { m_is3Way = value; }
    // The loads render the forms' canvases, which the run then compares; off, only
    // loaders made to render do so.
    bool ShowCanvases() const { return m_showCanvases; }
    void SetShowCanvases(bool value) { m_showCanvases = value; }
    // With ShowCanvases on: which canvases are drawn and what is kept of them.
    TComparerCanvasDrawing CanvasDrawing() const { return m_canvasDrawing; }
    void SetCanvasDrawing(TComparerCanvasDrawing value) { m_canvasDrawing = value; }
    // The palettes the run's drawing read, once per file content; a nested compare
    // shares its directory run's.
    const std::shared_ptr<TFormsPaletteCache> &PaletteCache() const { return m_paletteCache; }
    // The pictures the run's drawing drew, by what each was drawn from; shared like
    // the palettes.
    const std::shared_ptr<TCanvasPictureCache> &PictureCache() const { return m_pictureCache; }
    // The loaders with unsaved edits; the handler's own list unless another is set.
    TOracleModuleChangeList *ModuleChangeList() const { return m_changeList; }
    void SetModuleChangeList(TOracleModuleChangeList *list);

    // --- events (the handler's own first, then the relays')
    TOnComparerProgressChange OnProgressChange;
    TOnCompareNotify OnCompareFinished;
    TOnCompareFailed OnCompareFailed;
    TOnCompareNotify OnCompareCancelled;

    // --- used by the nodes of the tree
    // The index of which node holds which item is made when first asked for (the answer
    // to an edit): a run builds hundreds of thousands of nodes that are never looked up.
    // Until then these keep nothing; afterwards they keep the index in step with the tree.
    void IndexItem(TOracleModuleBase *item, TOracleModuleComparerBase *node);
    // Drops the item from the index when it points to the node.
    void UnindexItem(const TOracleModuleBase *item, const TOracleModuleComparerBase *node);
    // Builds the node and everything below it.
    void BuildCompareTree(TOracleModuleComparerBase *node);
    // Tells every subscriber (and those of the directory run this compare belongs to).
    void NotifySubscribers(TOracleModuleComparerBase *cmp, TOracleModuleBase *obj,
                           TOracleModuleComparerChange changetype);
    // The answer to an edit of a compared module.
    void OnLoaderModuleChanged(TOracleModuleBase *item, TOracleModuleChangeType changetype);
    // Draws the canvases of the modules edited since the last call again and compares
    // the pictures anew; each compared picture that changed, and the canvas or tab page
    // it shows, is told to the subscribers as changed. An edit asks for this once, after
    // the current event, so that the many edits of one merge draw once.
    void RedrawEditedCanvases();

Q_SIGNALS:
    // The compared pictures are about to be freed (a new run, the result let go of):
    // whoever shows one lets go of it now. Said on the handler's own thread only; a
    // run started there frees them before its steps run on a worker.
    void CanvasesAboutToBeDropped();

protected:
    friend class TOracleModuleComparerProgress;
    friend class TOracleModuleComparerFile;

    virtual void DoCancelLoad() {}
    virtual void PrepareCompareTasks() = 0;
    virtual void ClearResults();
    virtual bool GetIsDirectoryCompare() const { return false; }

    // Queues the API steps when no API was given.
    void QueueAPITasks();
    TOracleModuleCompareLoader *AddLoader();
    // The loader whose tree holds the item; nullptr when none.
    TOracleModuleCompareLoader *LoaderOfItem(const TOracleModuleBase *item) const;
    void SetRoot(TOracleModuleComparerBase *root, bool owned);
    void FreeResultTree();
    void SetModuleType(TOracleModuleType type) { m_moduleType = type; }
    bool CancelRequested() const { return m_cancelRequested.load(); }
    const std::shared_ptr<TOracleModuleCompareServices> &Services() const { return m_services; }
    // The directory run whose nested compare this is, or nullptr.
    void SetParentHandler(TOracleModuleComparerBaseHandler *parent) { m_parentHandler = parent; }
    void CopyOptionsFrom(const TOracleModuleComparerBaseHandler &other);
    // Pairs the canvases the side loaders rendered along the canvas nodes of a built
    // form compare.
    void CollectCanvases(TOracleModuleComparerObject *root, const std::array<TOracleModuleCompareLoader *, 3> &loaders);

private:
    struct Subscription
    {
        QPointer<QObject> Recipient;
        TOnOracleModuleComparerChanged Callback;
        QMetaObject::Connection destroyed;
    };

    void startRun(bool async, bool clear);
    // Frees the compared pictures and the pictures the loaders drew, telling whoever
    // shows them first; the result tree stays.
    void dropCanvases();
    // Tells that the compared pictures go, lets go of them and empties the index.
    void forgetCanvasesAndIndex();
    void registerRelay(TOracleModuleComparerProgress *relay);
    void unregisterRelay(TOracleModuleComparerProgress *relay);
    void taskUpdate(int percent, const QString &text);
    void taskFinished();
    void taskFailed(const std::exception *e);
    void reportCancelled();

    // Build steps.
    void buildOneSide(TOracleModuleComparerBase *node, int s);
    void buildTwoSides(TOracleModuleComparerBase *node, int p1, int p2);
    void buildThreeSides(TOracleModuleComparerBase *node);
    void compareProperty2Way(TOracleModuleComparerProperty *node, TOracleModuleProperty *P1, int p1,
                             TOracleModuleProperty *P2, int p2);
    void compareProperty3Way(TOracleModuleComparerProperty *node);
    // Edit steps.
    void handleAdded(TOracleModuleBase *item);
    void handleDeleted(TOracleModuleBase *item);
    void handleChanged(TOracleModuleBase *item);
    void mergeAddedItem(TOracleModuleComparerBase *parent, int side, TOracleModuleBase *item);
    // Gives each compared picture the pictures of the sides whose edited modules gained
    // its canvas (or tab page), drawn by the side's loader when it has none yet.
    void pairCanvasesAddedByEdits(const std::vector<TOracleModuleCompareLoader *> &edited);

    std::shared_ptr<TOracleModuleCompareServices> m_services;
    TOracleModuleComparerBase *m_root = nullptr;
    bool m_ownsRoot = false;
    TOracleModuleComparerDirectory *m_parentDirectory;
    TOracleModuleComparerBaseHandler *m_parentHandler = nullptr;
    std::vector<Subscription> m_subscriptions;
    std::vector<std::unique_ptr<TOracleModuleCompareLoader>> m_loaders;
    std::vector<std::unique_ptr<TOracleModuleComparerCanvas>> m_canvases;
    // The loaders whose modules were edited since their canvases were last drawn.
    std::vector<TOracleModuleCompareLoader *> m_editedLoaders;
    bool m_redrawAsked = false;
    TOracleModuleChangeList *m_ownChangeList;
    QPointer<TOracleModuleChangeList> m_changeList;
    TFormsAPI *m_api = nullptr;
    std::unique_ptr<TFormsAPI> m_ownedAPI;
    QString m_connectionString;
    TOracleModuleType m_moduleType = mtUnknown;
    std::unique_ptr<TTaskList> m_taskList;
    QList<QPointer<TOracleModuleComparerProgress>> m_relays;
    // The index, made by itemIndex() from the nodes of this handler's tree.
    const QHash<const TOracleModuleBase *, TOracleModuleComparerBase *> &itemIndex() const;
    mutable QHash<const TOracleModuleBase *, TOracleModuleComparerBase *> m_index;
    mutable bool m_indexMade = false;
    bool m_ignorePropertyInheritance = false;
    int m_adjoiningLines = 0;
    bool m_caseInsensitive = false;
    bool m_ignoreWhitespace = false;
    bool m_ignoreComments = false;
    bool m_showCanvases = false;
    TComparerCanvasDrawing m_canvasDrawing = TComparerCanvasDrawing::Every;
    std::shared_ptr<TFormsPaletteCache> m_paletteCache;
    std::shared_ptr<TCanvasPictureCache> m_pictureCache;
    bool m_is3Way = false;
    std::atomic<bool> m_cancelRequested{false};
    bool m_cancelled = false;
};

// Compares two or three module files.
class TOracleModuleComparerFiles : public TOracleModuleComparerBaseHandler
{
    Q_OBJECT
public:
    TOracleModuleComparerFiles(QObject *AOwner, TOracleModuleComparerDirectory *ParDir,
                               std::shared_ptr<TOracleModuleCompareServices> services = nullptr);
    ~TOracleModuleComparerFiles() override;

    const QString &FilenameOld() const { return m_filenames[omotOld]; }
    const QString &FilenameNew() const { return m_filenames[omotNew]; }
    const QString &FilenameBase() const { return m_filenames[omotBase]; }
    void SetFilenameOld(const QString &value) { m_filenames[omotOld] = value; }
    void SetFilenameNew(const QString &value) { m_filenames[omotNew] = value; }
    void SetFilenameBase(const QString &value) { m_filenames[omotBase] = value; }
    void SetFilename(int position, const QString &value);
    TOracleModuleCompareLoader *ModuleLoaderOld() const { return m_sideLoaders[omotOld]; }
    TOracleModuleCompareLoader *ModuleLoaderNew() const { return m_sideLoaders[omotNew]; }
    TOracleModuleCompareLoader *ModuleLoaderBase() const { return m_sideLoaders[omotBase]; }

    // The file of the first loader (old, new, base) whose load failed; empty when none.
    QString GetFailedFilename() const;
    // The side of that loader; -1 when none failed.
    int GetFailedPosition() const;
    // The bytes of the pictures the compare keeps: the compared pictures and the sides'.
    qint64 PictureBytes() const;

protected:
    friend class TOracleModuleComparerFile;
    friend class TOracleModuleComparerDirectories;

    void DoCancelLoad() override;
    void PrepareCompareTasks() override;
    void ClearResults() override;
    // A nested compare of a directory run: the file node to fill.
    void SetNestedRoot(TOracleModuleComparerFile *file);
    // Lets go of the loaded modules' trees and the canvases of a nested compare; the
    // file node has let go of the nodes that point into them.
    void releaseLoaded();

private:
    void loadSide(int position);
    void compareLoaded();
    // Draws the canvases of a form compare that can differ between the sides.
    void drawCanvasesThatCanDiffer(const TOracleModuleComparerFile *file);
    // The palette of the side's file as part of a picture's key; empty when the run
    // has no palettes or pictures to keep.
    QByteArray paletteKey(const TOracleModuleCompareLoader &loader);
    bool samePalettes();

    std::array<QString, 3> m_filenames;
    std::array<TOracleModuleCompareLoader *, 3> m_sideLoaders{};
    TOracleModuleComparerFile *m_nestedRoot = nullptr;
};

// Compares two or three folder trees, one nested files compare per pair or triple of
// files that differ in their bytes.
class TOracleModuleComparerDirectories : public TOracleModuleComparerBaseHandler
{
    Q_OBJECT
public:
    TOracleModuleComparerDirectories(QObject *AOwner, TOracleModuleComparerDirectory *ParDir,
                                     std::shared_ptr<TOracleModuleCompareServices> services = nullptr);
    ~TOracleModuleComparerDirectories() override;

    const QString &DirectoryOld() const { return m_directories[omotOld]; }
    const QString &DirectoryNew() const { return m_directories[omotNew]; }
    const QString &DirectoryBase() const { return m_directories[omotBase]; }
    void SetDirectoryOld(const QString &value) { m_directories[omotOld] = value; }
    void SetDirectoryNew(const QString &value) { m_directories[omotNew] = value; }
    void SetDirectoryBase(const QString &value) { m_directories[omotBase] = value; }
    const std::vector<std::unique_ptr<TOracleModuleComparerFiles>> &FileCompares() const { return m_fileCompares; }
    // The scanned tree of a side; nullptr before scanning.
    TOracleModuleDirectory *ModuleDirectory(int position) const;
    // How many worker threads compare files' bytes ahead of the run's own thread: -1
    // (the default) one less than the cores, at most seven; 0 none, the run's thread does.
    int scanThreads() const { return m_scanThreads; }
    void setScanThreads(int threads) { m_scanThreads = threads; }
    // How many bytes the compared files may keep in all (their trees and compare nodes
    // on every side, and their pictures) before the run lets go of each further file's
    // content as soon as it is compared; such a file is loaded again when its content is
    // first read. Negative: no limit.
    qint64 keptByteBudget() const { return m_keptByteBudget; }
    void setKeptByteBudget(qint64 bytes) { m_keptByteBudget = bytes; }
    // What one kept property costs with its share of the trees and compare nodes, as
    // measured on changed forms (both sides, every property, and the compare nodes).
    static constexpr qint64 KeptBytesPerProperty = 150;
    // The default budget: a hundred megabytes, so that a run's peak stays within a few
    // times that of a small run, whatever the number of changed modules.
    static constexpr qint64 DefaultKeptByteBudget = 100'000'000;
    // What the kept files hold now, in bytes.
    qint64 keptBytes() const { return m_keptBytes; }
    // Called with a compared file whose content the run is about to let go of under the
    // byte budget, while its nodes and pictures are still there: a report to be written
    // from the run takes what it needs of them now rather than loading the file again.
    std::function<void(TOracleModuleComparerFile *file)> OnReleasingContent;

protected:
    friend class TOracleModuleComparerFile;

    void DoCancelLoad() override;
    void PrepareCompareTasks() override;
    void ClearResults() override;
    bool GetIsDirectoryCompare() const override { return true; }

private:
    void scan(int position);
    void checkFiles();
    void compareFile(TOracleModuleComparerFile *file, int index);
    // Whether the files of the run's file at index have equal bytes, from the workers
    // when there are any (started at the first call).
    bool sameBytes(TOracleModuleComparerFile *file, int index);
    // Runs the nested compare of a file node; the node keeps a failure.
    void runNestedCompare(TOracleModuleComparerFile *file);
    // Keeps the compared file's content while the budget allows, else lets go of it.
    void keepOrRelease(TOracleModuleComparerFile *file);
    // Frees the result tree, with the nested compares' nodes in it.
    void freeResultTrees();

    std::array<QString, 3> m_directories;
    std::array<std::unique_ptr<TOracleModuleDirectory>, 3> m_scanned;
    std::vector<std::unique_ptr<TOracleModuleComparerFiles>> m_fileCompares;
    // The nested compare now running, so that a cancel reaches its loads.
    std::mutex m_currentMutex;
    TOracleModuleComparerFiles *m_current = nullptr;
    int m_scanThreads = -1;
    qint64 m_keptByteBudget = DefaultKeptByteBudget;
    qint64 m_keptBytes = 0;
    // The side files of every file the run compares, in the order of its steps.
    std::vector<std::vector<QString>> m_fileSides;
    std::unique_ptr<WorkAhead<bool>> m_sameAhead;
};

// Relays a handler's progress, end and failure to a page that does not know the run.
class TOracleModuleComparerProgress : public QObject
{
    Q_OBJECT
public:
    explicit TOracleModuleComparerProgress(QObject *AOwner = nullptr);
    ~TOracleModuleComparerProgress() override;

    TOracleModuleComparerBaseHandler *Comparer() const { return m_comparer; }
    void SetComparer(TOracleModuleComparerBaseHandler *comparer);

    std::function<void(TOracleModuleComparerProgress *Sender, int percent, const QString &steptext)> OnProgressChange;
    std::function<void(TOracleModuleComparerProgress *Sender)> OnFinished;
    std::function<void(TOracleModuleComparerProgress *Sender, const std::exception &e)> OnError;
    std::function<void(TOracleModuleComparerProgress *Sender)> OnCancelled;

private:
    QPointer<TOracleModuleComparerBaseHandler> m_comparer;
};
