#pragma once

// The batch engine: one operation (compile, convert, version check, property
// extraction, attached-library changes) applied to every file of a list. Each
// file is one item with a state, a result text, a grey detail text and lines;
// the run is a task list of weighted steps, on the calling thread (Run) or on
// the task list's worker (RunAsync). Listeners hear of the run and of every
// item change on the main thread.

#include "core/system/systemexception.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class TFormsAPI;
class TTaskList;
class TOracleBatchAdmin;
class TOracleBatchAdminItemBase;
class TOracleBatchAdminLineItem;
class TOracleBatchAdminListener;

enum TBatchAdminMode {
    baCompile = 0,
    baConvert = 1,
    baVersionChecker = 2,
    baUpgrade = 3,
    baExtractProperty = 4,
    baLibraryManager = 5,
    baDetectComments = 6,
    baBeautifier = 7,
    baAnalyzer = 8,
    baChangeColor = 9,
};

enum TBatchAdminConverterMode { bacBinaryToText = 0, bacTextToBinary = 1, bacBinaryToXML = 2, bacXMLToBinary = 3 };

enum TBatchAdminLibraryManagerOperation {
    balmAdd = 0,
    balmAddIfExists = 1,
    balmRemove = 2,
    balmRemoveIfExists = 3,
    balmReplace = 4,
};

enum TBatchAdminFilterMode { bafAll = 0, bafSuccess = 1, bafWarning = 2, bafWarningError = 3, bafError = 4 };

enum TBatchItemState { bisNone = 0, bisProcessing = 1, bisWarning = 2, bisSuccess = 3, bisError = 4 };

// The first three concern an item, the last three one of its lines.
enum TBatchItemSignalEventType {
    bieChanged = 0,
    bieAdded = 1,
    bieDeleted = 2,
    bieItemAdded = 3,
    bieItemDeleted = 4,
    bieItemChanged = 5,
};

// Failures of the engine and its items that are not the API layer's own.
class BatchAdminError : public SystemException
{
public:
    using SystemException::SystemException;
};

// The state images of the shared image list.
constexpr int BatchImageError = 89;
constexpr int BatchImageSuccess = 90;
constexpr int BatchImageNothingToDo = 91;
constexpr int BatchImageProcessing = 92;

// One message line of an item. Written by the item's step, read on the main
// thread: its fields are guarded.
class TOracleBatchAdminLineItem : public QObject
{
    Q_OBJECT
public:
    explicit TOracleBatchAdminLineItem(TOracleBatchAdminItemBase *owner);
    ~TOracleBatchAdminLineItem() override;

    TOracleBatchAdminItemBase *BatchAdminItem() const { return m_item; }
    QString Text() const;
    void setText(const QString &value);
    QString GrayText() const;
    void setGrayText(const QString &value);
    int ImageIndex() const;
    void setImageIndex(int value);
    QString ImageFilename() const;

private:
    friend class TOracleBatchAdminItemBase;
    TOracleBatchAdminItemBase *m_item;
    mutable QMutex m_mutex;
    QString m_text;
    QString m_grayText;
    int m_imageIndex = -1;
};

// One file of the batch. The kinds below override DoProcessItem; the base
// raises the internal error, which ProcessItem turns into the item's error.
class TOracleBatchAdminItemBase : public QObject
{
    Q_OBJECT
public:
    explicit TOracleBatchAdminItemBase(TOracleBatchAdmin *owner);
    ~TOracleBatchAdminItemBase() override;

    TOracleBatchAdmin *BatchAdmin() const { return m_engine; }
    QString Filename() const { return m_filename; }
    void setFilename(const QString &value) { m_filename = value; }

    // File facts, read once on first use.
    qint64 Filesize() const;
    QDateTime Filedate() const;
    bool ReadOnly() const;

    TBatchItemState ItemState() const;
    void setItemState(TBatchItemState value);
    QString DisplayText() const;
    void setDisplayText(const QString &value);
    QString DisplayGrayText() const;
    void setDisplayGrayText(const QString &value);
    qint64 Duration() const;

    // A snapshot of the lines.
    QList<TOracleBatchAdminLineItem *> Lines() const;
    int LineCount() const;
    TFormsAPI *API() const;

    int ImageIndex() const;
    QString ImageFilename() const;
    int StateImageIndex() const;
    QString StateImageFilename() const;

    virtual bool IsLoadingModules() const { return false; }

    // Runs the item: never raises; a failure becomes the item's error state.
    void ProcessItem();
    // Frees every line and sets bisNone with empty texts.
    void ResetItem();
    TOracleBatchAdminLineItem *AddLine(TOracleBatchAdminLineItem *itm);
    TOracleBatchAdminLineItem *AddLine(const QString &text, const QString &graytext, int img);
    void FreeLine(TOracleBatchAdminLineItem *itm);
    // The three at once, signalled once.
    void SetState(TBatchItemState stat, const QString &disp, const QString &dispgray);
    void SignalEvent(TBatchItemSignalEventType kind, TOracleBatchAdminLineItem *line);

protected:
    virtual void DoProcessItem();

private:
    friend class TOracleBatchAdmin;
    friend class TOracleBatchAdminLineItem;
    void readFileInfo() const;
    void lineDestroyed(TOracleBatchAdminLineItem *line);

    TOracleBatchAdmin *m_engine;
    QString m_filename;
    mutable QMutex m_mutex;
    mutable qint64 m_filesize = -1;
    mutable QDateTime m_filedate;
    mutable bool m_readOnly = false;
    TBatchItemState m_state = bisNone;
    QString m_displayText;
    QString m_displayGrayText;
    qint64 m_duration = 0;
    QList<TOracleBatchAdminLineItem *> m_lines;
};

using TOracleBatchAdminItemChangedEvent =
    std::function<void(TOracleBatchAdminListener *sender, TOracleBatchAdmin *btch, TBatchItemSignalEventType sigevnt,
                       TOracleBatchAdminItemBase *itm, TOracleBatchAdminLineItem *lin)>;
using TOracleBatchAdminNotifyEvent = std::function<void(TOracleBatchAdminListener *sender)>;
// e: the exception that stopped the run; null when it was stopped by the user.
using TOracleBatchAdminErrorEvent = std::function<void(TOracleBatchAdminListener *sender, const std::exception *e)>;

// Follows one engine; its events arrive on the main thread.
class TOracleBatchAdminListener : public QObject
{
    Q_OBJECT
public:
    TOracleBatchAdminListener(QObject *aowner, TOracleBatchAdmin *btch);
    ~TOracleBatchAdminListener() override;

    TOracleBatchAdmin *BatchAdmin() const { return m_engine; }

    TOracleBatchAdminItemChangedEvent OnItemChanged;
    TOracleBatchAdminNotifyEvent OnBatchStarted;
    TOracleBatchAdminNotifyEvent OnBatchEnded;
    TOracleBatchAdminErrorEvent OnBatchError;

private:
    friend class TOracleBatchAdmin;
    QPointer<TOracleBatchAdmin> m_engine;
};

class TOracleBatchAdmin : public QObject
{
    Q_OBJECT
public:
    explicit TOracleBatchAdmin(QObject *aowner = nullptr);
    ~TOracleBatchAdmin() override;

    const QList<TOracleBatchAdminItemBase *> &BatchItems() const { return m_items; }
    TTaskList *Tasklist() const { return m_tasklist; }
    QMap<QString, QString> &Parameters() { return m_parameters; }
    const QMap<QString, QString> &Parameters() const { return m_parameters; }
    QString DBConnection() const { return m_dbConnection; }
    void setDBConnection(const QString &value) { m_dbConnection = value; }
    TFormsAPI *API() const { return m_api; }
    // Hands in an object that the engine does not own.
    void setAPI(TFormsAPI *value);
    bool OwnsAPI() const { return m_ownsApi; }
    int BatchType() const { return m_batchType; }
    void setBatchType(int value) { m_batchType = value; }
    int ExecutionTime() const;

    // One item per line of files, sorted ignoring case; in a compile the PL/SQL
    // libraries come first.
    void SetFilesToProcess(const QString &files);
    void BuildTaskList();
    // The descriptions of the steps the last plan queued, in order.
    const QStringList &PlannedSteps() const { return m_plannedSteps; }
    void Run();
    void RunAsync();
    void AddListener(TOracleBatchAdminListener *listener);

    // Records an output an item is about to write. Refuses an output that is
    // the item's own input or that another item of the run wrote.
    void CheckOutput(const QString &output, const QString &source, bool mayBeInput = false) const;
    void RecordOutput(const QString &output, const QString &source);

    // A parameter's value, or defaultValue when the key is absent.
    QString Parameter(const QString &key, const QString &defaultValue = QString()) const;

private:
    friend class TOracleBatchAdminItemBase;
    friend class TOracleBatchAdminListener;

    void deliverItemEvent(TOracleBatchAdminItemBase *item, TBatchItemSignalEventType kind,
                          TOracleBatchAdminLineItem *line);
    void notifyItemEvent(TOracleBatchAdminItemBase *item, TBatchItemSignalEventType kind,
                         TOracleBatchAdminLineItem *line);
    void itemDestroyed(TOracleBatchAdminItemBase *item);
    void removeListener(TOracleBatchAdminListener *listener);
    QList<QPointer<TOracleBatchAdminListener>> listeners() const;

    void createAPIStep();
    void connectStep();
    void flushStep();

    QList<TOracleBatchAdminItemBase *> m_items;
    TTaskList *m_tasklist;
    QMap<QString, QString> m_parameters;
    QList<QPointer<TOracleBatchAdminListener>> m_listeners;
    QString m_dbConnection;
    TFormsAPI *m_api = nullptr;
    std::unique_ptr<TFormsAPI> m_ownedApi;
    bool m_ownsApi = false;
    int m_batchType = baCompile;
    QStringList m_plannedSteps;
    bool m_destroying = false;

    mutable QMutex m_outputsMutex;
    QHash<QString, QString> m_writtenOutputs; // output -> the source that wrote it
};

// The message of any exception, for item texts.
QString BatchExceptionMessage(const std::exception &e);
