#pragma once

#include "core/system/filestamp.h"
#include "core/tasks/digests.h"
#include "model/canvas/canvassource.h"
#include "model/tree/modulehost.h"
#include "model/tree/modulelinkproperty.h"
#include "model/tree/moduleobject.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCanvasPictureCache;
class TFormsAPI;
class TFormsPaletteCache;
class TOracleFormsColorAPI;
class TOracleModuleChangeList;
class TOracleModuleCanvas;
class TCanvasDrawingAhead;
class TOracleModuleInfo;
class TOracleModuleLoader;
class TOracleModuleLoaderListener;
class TTaskList;

enum TOracleModuleLoadingStatus {
    mlsUnknown,
    mlsSuccess,
    mlsFailed,
    mlsMissingRefModule,
    mlsMissingLibAttachment,
    mlsSavedInNewerVersion
};

enum TOracleModuleVersionCompatibility { mvcSame, mvcNewer, mvcOlder, mvcUnknown };

// Sender: the loader, or the listener that relays its events.
using TOnLoadFinished = std::function<void(QObject *Sender)>;
using TOnLoadStarting = std::function<void(QObject *Sender)>;
using TOnLoadFailed = std::function<void(QObject *Sender, const std::exception *E)>;
using TOnLoadProgressChange = std::function<void(QObject *Sender, int Percent, const QString &step)>;

// Holds one module file: loads it into a module tree as a run of weighted steps,
// reloads it and re-binds the tree, frees it in the API layer while keeping the
// tree, saves it, and answers the file's facts. Forms modules go through the API
// layer; SQL, text and code files are read and written whole as text.
//
// A synchronous load fires every event on the calling thread; an asynchronous one
// fires its start on the calling thread and its end on the main thread.
class TOracleModuleLoader : public QObject, public TOracleModuleHost, public TOracleCanvasSource
{
    Q_OBJECT
public:
    explicit TOracleModuleLoader(QObject *AOwner = nullptr);
    ~TOracleModuleLoader() override;

    // --- runs
    void Load(const QString &filenm);
    void LoadAsync(const QString &filenm);
    void LoadReadOnly(const QString &filenm);
    void LoadAsyncReadOnly(const QString &filenm);
    void ReLoad() override;
    void ReLoadAsync();
    void CancelLoad();
    // Frees the module in the API layer; the tree, its values and canvases stay. A
    // module with unsaved changes stays loaded, so that a save still writes them.
    void FreeModule();
    // Frees the module, an own API object and the tree, and resets the file facts.
    void Clear();
    // Failures are raised and leave the change flags set.
    void Save();
    bool SaveToOwnFile() override
    {
        Save();
        return true;
    }
    // A failed save keeps the module's file name; a save under another name
    // tells FilenameChanged.
    void SaveAs(const QString &fname);
    void ClearChanges();

    // --- the tree
    TOracleModuleFile *ModuleObject() const { return m_root.get(); }
    // Every object in pre-order: an object, then the objects of each of its nodes.
    QList<TOracleModuleObject *> GetAllObjects() const;
    QList<TOracleModuleProperty *> GetAllProperties() const;
    void PersistObjectNames();
    // Frees the properties that searches and compares ignore.
    void RemovePointlessProperties();

    // --- rendered canvases
    // A load renders the canvases of a form module when set.
    bool ExtractCanvases() const { return m_extractCanvases; }
    void SetExtractCanvases(bool extract) { m_extractCanvases = extract; }
    // One picture per ordinary canvas and one per tab page of a tab canvas, in the
    // order of the form's canvas list.
    const std::vector<std::unique_ptr<TOracleModuleCanvas>> &Canvases() const { return m_canvases; }
    // Renders the canvases of the loaded form module anew; a canvas that cannot be
    // rendered is left out.
    void ExtractAndGetCanvases();
    // Draws the rendered canvases again from the module as it stands, keeping each
    // picture's identity: after edits. A picture that cannot be drawn (the module is
    // freed, the API layer fails) keeps its last drawing, marked out of date.
    void RedrawCanvases();
    // Frees the rendered canvases now, saying CanvasesAboutToBeDropped first when
    // called on the loader's thread: before a load that runs on a worker.
    void DropCanvases() { forgetCanvases(); }
    // Renders a canvas object of the module that has no picture yet (one an edit
    // added, a merge say), with its tab pages, after the others, and says so with
    // CanvasesChanged. Nothing when it has its pictures, is no canvas of this module,
    // or the module is freed; a canvas that cannot be rendered is left out.
    void AddCanvas(TOracleModuleObject *canvas);
    // While on, an edit of the module asks for the canvases to be drawn again: the
    // edits of one turn of the event loop cause one drawing, queued after that turn.
    // Off at first: a compare draws its modules' canvases itself.
    bool RedrawsCanvasesAfterEdits() const { return m_redrawAfterEdits; }
    void SetRedrawCanvasesAfterEdits(bool redraw) { m_redrawAfterEdits = redraw; }
    // Whether the module was edited since its canvases were last drawn.
    bool CanvasesAwaitRedraw() const { return m_canvasesStale; }
    // Draws the canvases at once when edits wait for it: for whoever needs the
    // pictures of the module as it stands now (an export).
    void RedrawCanvasesIfEdited();
    // While on, the picture of each image graphic is exported once and then answered
    // from memory; off forgets them. A compare turns it on around reading a module's
    // drawing inputs and drawing its canvases, while nothing else uses the module.
    void SetKeepGraphicImages(bool keep);
    // The same for the canvases (with all their tab pages) the filter takes. With
    // pictures, a canvas for which keyOf gives a key (what it is drawn from, see
    // CanvasDrawingInputs) takes its pictures from there when they hold them, and
    // leaves those it draws there.
    void ExtractCanvasesWhere(const std::function<bool(const TOracleModuleObject &canvas)> &drawn,
                              TCanvasPictureCache *pictures = nullptr,
                              const std::function<QByteArray(const TOracleModuleObject &canvas)> &keyOf = {});

    // --- settings and state
    QString Filename() const override { return m_filename; }
    void SetFilename(const QString &filename);
    TOracleModuleType ModuleType() const override { return m_moduleType; }
    QString LoadError() const { return m_loadError; }
    TOracleModuleLoadingStatus LoadStatus() const { return m_loadStatus; }
    TOracleModuleVersionCompatibility VersionCompatibility() const { return m_versionCompatibility; }
    TFormsAPI *API() const { return m_api; }
    // Uses an API object the caller owns; an own one is freed.
    void SetAPI(TFormsAPI *api);
    QString DBConnection() const { return m_dbConnection; }
    void SetDBConnection(const QString &connection) { m_dbConnection = connection; }
    bool IsChanged() const { return m_isChanged; }
    void SetIsChanged(bool changed) override;
    TOracleModuleChangeList *ModuleChangeList() const { return m_changeList; }
    void SetModuleChangeList(TOracleModuleChangeList *list);
    bool IsFreed() const override { return m_isFreed; }
    bool KeepsDeferredValues() const override { return m_mayHaveDeferred && !m_isFreed; }
    bool IsReadOnly() const override { return m_readOnly; }
    bool IsRunning() const override;
    bool ExtractMultiLineProperties() const override { return m_extractMultiLineProperties; }
    void SetExtractMultiLineProperties(bool extract) { m_extractMultiLineProperties = extract; }
    // Which properties a load of a Forms module builds. A text search frees every
    // property it cannot search as soon as the load ends, and a compare the ones it
    // ignores; building only the others spares them that part of the load. Objects,
    // their lists and the properties that name them are built in every case.
    struct PropertySelection
    {
        // Only text that is not empty and references to an object, outside the
        // properties that searches and compares ignore.
        bool searchableOnly = false;
        bool skipInherited = false;
        bool skipDefault = false;
        // None of the properties that searches and compares ignore (links to the
        // owner and the neighbours, string ids; see RemovePointlessProperties).
        bool skipIgnored = false;
    };
    const PropertySelection &LoadedProperties() const { return m_loadedProperties; }
    void SetLoadedProperties(const PropertySelection &selection) { m_loadedProperties = selection; }
    // Whether a load with the selection builds a property of that number and data type
    // (a library constant), asked before its value is read.
    bool BuildsPropertyOfType(qint32 d2xp, qint32 datatype) const;
    // Whether it keeps a property with that value and change state.
    bool KeepsProperty(qint32 d2xp, const QVariant &value, TOraclePropertyChangeType status) const;
    // Whether a load leaves default values in the module until they are asked for
    // (see TOracleModuleObject::DeferProperty): a whole load of a Forms module, whose
    // properties are all kept.
    bool DefersDefaultProperties() const;
    TTaskList *TaskList() const { return m_taskList.get(); }
    // 0: the last run prepared was a load, 1: a reload.
    int TaskTag() const { return m_taskTag; }
    int ExecutionTime() const;
    int IconIndex() const;
    TOracleModuleInfo *ModuleInfo() const { return m_moduleInfo.get(); }

    // The palette of a form module, read on first request and kept (through the
    // palette cache: in this process, once per file content); an empty one when the
    // module's palette cannot be read. A new load reads it again.
    const TOracleFormsColorAPI &Colors();
    // The cache the palette is read through, shared by the loaders of one run; by
    // default the loader makes one of its own.
    void SetPaletteCache(std::shared_ptr<TFormsPaletteCache> cache) { m_paletteCache = std::move(cache); }
    // The file types a save dialog offers for the module: "Module Files(*.ext)" with
    // the mask "*.ext", and for a text module "Text Files(*.txt)" with "*.txt".
    QList<QPair<QString, QString>> GetFileDialogTypes() const;

    // --- file facts
    // The file as the last load read it or the last save wrote it. A reload of a
    // freed module (before an edit or a save) refuses a file changed since, with
    // FileChangedOnDiskException: the edit would go into content nobody saw.
    const FileStamp &DiskStamp() const { return m_diskStamp; }
    bool ChangedOnDisk() const { return m_diskStamp.changedOnDisk(m_filename); }
    QDateTime FileDate() const { return m_fileDate; }
    qint64 FileSize() const { return m_fileSize; }
    QString FileVersion() const { return m_fileVersion; }
    quint32 FileCRC32();
    QString FileMD5();
    // Digests of the file that the caller took as it read the file (a search's readers
    // ahead): the next load keeps them instead of reading the file once more for them.
    void SetDigestsOfNextLoad(const TFileDigests &digests) { m_nextLoadDigests = digests; }
    QString FileMajorFormsVersion() const { return MajorFormsVersionText(m_moduleType, m_fileVersion); }
    // "Forms" or "Reports" and the release a module version text names ("11.1.2.0.0"
    // gives "Forms11gR2"); "???" for other module kinds.
    static QString MajorFormsVersionText(TOracleModuleType type, const QString &version);

    // --- events
    TOnLoadFinished OnLoadFinished;
    TOnLoadFinished OnReloadFinished;
    TOnLoadStarting OnLoadStarting;
    TOnLoadStarting OnReloadStarting;
    TOnLoadFailed OnError;
    TOnLoadProgressChange OnProgressChange;
    TOnOracleModuleChanged OnModuleChanged;

Q_SIGNALS:
    // A save under another name took place: the module's file is now filename.
    void FilenameChanged(const QString &filename);
    // The canvases were drawn again, or one of them left the module (its picture is
    // detached): whoever shows the pictures shows them anew or lets them go.
    void CanvasesChanged();
    // The pictures are about to be freed (a new load, Clear): whoever shows one lets
    // go of it now. Said on the loader's own thread only; a load started there drops
    // the pictures before its steps run on a worker.
    void CanvasesAboutToBeDropped();

public:
    // --- the tree's host
    bool HasAPI() const override { return m_api != nullptr; }
    int FormsVersionCode() const override;
    TPLSQLParser &Tokenizer() override;
    const std::vector<TOracleModuleLinkProperty> &LinkProperties() const override { return m_linkProperties; }
    void DoModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                         TOracleModuleChangeType changetype) override;
    void NotifyModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                             TOracleModuleChangeType changetype) override;
    QString GetObjectName(qint64 obj) override;
    QVariant GetValue(qint64 obj, qint32 pnum) override;
    qint32 GetNumProp(qint64 obj, qint32 pnum) override;
    TOraclePropertyChangeType GetPropertyStatus(qint64 obj, qint32 pnum) override;
    bool GetFormsValueName(qint32 pnum, qint32 value, QString &label) override;
    TOracleObjectList GetSubObjects(qint64 obj, qint32 pnum) override;
    qint64 FindObj(qint64 parent, const QString &name, qint32 d2fotyp) override;
    void SetObjProp(qint64 obj, qint32 pnum, qint64 value) override;
    void SetBoolProp(qint64 obj, qint32 pnum, bool value) override;
    void SetNumProp(qint64 obj, qint32 pnum, qint32 value) override;
    void SetTextProp(qint64 obj, qint32 pnum, const QString &value) override;
    bool PropertyIsReadOnly(qint64 obj, qint32 pnum) override;
    void SetDateProp(qint64 obj, qint32 pnum, const QDateTime &value) override;
    void SetRecordGroupQueryNoParse(qint64 obj, const QString &query) override;
    void InheritProp(qint64 obj, qint32 pnum) override;
    void ExtractObject(TOracleModuleObject &object) override;
    qint64 ReplicateObject(qint64 parent, qint64 src, const QString &newname) override;
    void DestroyObject(qint64 obj) override;
    void MoveObject(qint64 obj, qint64 next) override;

    // --- what canvas rendering reads of the loaded module
    TOracleObjectList GetCanvasItems(qint64 cnv, qint64 tab) override;
    qint32 GetObjectType(qint64 obj) override;
    TOracleBlockItemType GetItemType(qint64 itm) override;
    QImage GetGraphicImage(qint64 graphic) override;
    quint32 TryGetColorByName(const QString &name, quint32 defColor) override;

private:
    friend class TOracleModuleLoaderListener;

    TFormsAPI &api();
    void prepareLoad(const QString &filenm);
    void prepareReload();
    void createApiStep();
    void connectStep();
    // given: the file's digests taken by whoever asked for a new load, if any.
    void loadStep(const std::optional<TFileDigests> &given);
    void extractStep();
    void syncStep();
    void loadFormsModule();
    void loadReportsModule();
    void loadTextModule();
    void setRootHandle(qint64 handle);
    // Destroys the loaded module in the API layer and clears the tree's handles.
    void releaseModule();
    // FreeModule; a tree that is kept reads its deferred properties first.
    void freeModule(bool keepTree);
    // Reads every deferred property of the tree and its canvases: before the module
    // is freed or written to, so that the tree shows the values of the load.
    void buildDeferredProperties();
    void freeOwnApi();
    // An edit arrived: the canvases are out of step with the module; with
    // m_redrawAfterEdits one drawing is queued.
    void canvasesEdited();
    // The pictures are gone (a new load, Clear): nothing waits to be drawn.
    void forgetCanvases();
    // Renders one canvas object (each tab page of a tab canvas) and appends the
    // pictures; a canvas or page that cannot be rendered is left out.
    void appendCanvasPictures(TOracleModuleObject *canvas, TCanvasPictureCache *pictures, const QByteArray &key);
    void hookTaskEvents();
    void listenerJoins(TOracleModuleLoaderListener *listener);
    void listenerLeaves(TOracleModuleLoaderListener *listener);
    std::vector<TOracleModuleLoaderListener *> listeners() const;
    bool isIgnored(qint32 d2xp) const;

    QString m_filename;
    QString m_loadError;
    std::unique_ptr<TPLSQLParser> m_tokenizer;
    std::vector<TOracleModuleLinkProperty> m_linkProperties;
    // Whether searches and compares skip a Forms property, by property number.
    std::vector<bool> m_ignored;
    std::unique_ptr<TOracleModuleFile> m_root;
    TFormsAPI *m_api = nullptr;
    bool m_ownsApi = false;
    QList<QPointer<TOracleModuleLoaderListener>> m_listeners;
    QString m_dbConnection;
    TOracleModuleType m_moduleType = mtUnknown;
    // The kind of the module the API layer holds for the tree's root, if any.
    TOracleModuleType m_loadedType = mtUnknown;
    TOracleModuleLoadingStatus m_loadStatus = mlsUnknown;
    std::unique_ptr<TTaskList> m_taskList;
    int m_taskTag = 0;
    bool m_isChanged = false;
    QPointer<TOracleModuleChangeList> m_changeList;
    TOracleModuleVersionCompatibility m_versionCompatibility = mvcSame;
    QDateTime m_fileDate;
    qint64 m_fileSize = 0;
    QString m_fileVersion;
    QString m_fileMD5;
    std::optional<TFileDigests> m_nextLoadDigests;
    quint32 m_fileCRC32 = 0;
    FileStamp m_diskStamp;
    bool m_readOnly = false;
    bool m_isFreed = false;
    // A Forms extraction since the last buildDeferredProperties may have deferred values.
    bool m_mayHaveDeferred = false;
    bool m_extractMultiLineProperties = false;
    PropertySelection m_loadedProperties;
    bool m_extractCanvases = false;
    // The canvas fonts and picture writers load beside the module when its canvases are to be drawn.
    std::unique_ptr<TCanvasDrawingAhead> m_drawingAhead;
    std::vector<std::unique_ptr<TOracleModuleCanvas>> m_canvases;
    bool m_redrawAfterEdits = false;
    // Edited since the canvases were last drawn.
    bool m_canvasesStale = false;
    // A drawing is queued for the end of this turn of the event loop.
    bool m_redrawQueued = false;
    // The pictures of image graphics by handle, while SetKeepGraphicImages is on.
    std::optional<QHash<qint64, QImage>> m_graphicImages;
    std::unique_ptr<TOracleModuleInfo> m_moduleInfo;
    std::shared_ptr<const TOracleFormsColorAPI> m_colors;
    std::shared_ptr<TFormsPaletteCache> m_paletteCache;
};

// Relays one loader's events to a further observer, with itself as Sender.
class TOracleModuleLoaderListener : public QObject
{
    Q_OBJECT
public:
    explicit TOracleModuleLoaderListener(QObject *AOwner = nullptr);
    ~TOracleModuleLoaderListener() override;

    TOracleModuleLoader *Loader() const { return m_loader; }
    // Leaves the old loader and joins the new one.
    void SetLoader(TOracleModuleLoader *loader);

    TOnLoadStarting OnLoadStarting;
    TOnLoadFinished OnLoadFinished;
    TOnLoadStarting OnReloadStarting;
    TOnLoadFinished OnReloadFinished;
    TOnOracleModuleChanged OnModuleChanged;
    TOnLoadFailed OnError;

private:
    friend class TOracleModuleLoader;
    QPointer<TOracleModuleLoader> m_loader;
};

// The shared list of loaders with unsaved changes, each listed once.
class TOracleModuleChangeList : public QObject
{
    Q_OBJECT
public:
    explicit TOracleModuleChangeList(QObject *AComponent = nullptr);
    // Detaches every listed loader, last to first.
    ~TOracleModuleChangeList() override;

    const QList<TOracleModuleLoader *> &ModuleList() const { return m_modules; }
    void Add(TOracleModuleLoader *loader);
    void Remove(TOracleModuleLoader *loader);

Q_SIGNALS:
    // A loader not listed before joined the list: its module has unsaved changes.
    void Added(TOracleModuleLoader *loader);

private:
    QList<TOracleModuleLoader *> m_modules;
};

// A loader's file facts as one object for reports, each read when asked. The
// reports read it through its properties, in the order declared here.
class TOracleModuleInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime FileDate READ FileDate)
    Q_PROPERTY(QString Filename READ Filename)
    Q_PROPERTY(QString FilenameShort READ FilenameShort)
    Q_PROPERTY(QString FilenamePath READ FilenamePath)
    Q_PROPERTY(QString FileMD5 READ FileMD5)
    Q_PROPERTY(QString FileCRC32 READ FileCRC32)
    Q_PROPERTY(qint64 FileSize READ FileSize)
    Q_PROPERTY(QString FileTypeAndVersion READ FileTypeAndVersion)
    Q_PROPERTY(QString FileModuleVersion READ FileModuleVersion)
    Q_PROPERTY(QString FileModuleMajorFormsVersion READ FileModuleMajorFormsVersion)

public:
    explicit TOracleModuleInfo(TOracleModuleLoader *owner) : m_loader(owner) {}

    QDateTime FileDate() const { return m_loader->FileDate(); }
    QString Filename() const { return m_loader->Filename(); }
    QString FilenameShort() const;
    // The folder with a trailing separator.
    QString FilenamePath() const;
    QString FileMD5() const { return m_loader->FileMD5(); }
    QString FileCRC32() const { return QString::number(m_loader->FileCRC32()); }
    qint64 FileSize() const { return m_loader->FileSize(); }
    QString FileTypeAndVersion() const;
    QString FileModuleVersion() const { return m_loader->FileVersion(); }
    QString FileModuleMajorFormsVersion() const { return m_loader->FileMajorFormsVersion(); }

private:
    TOracleModuleLoader *m_loader;
};
