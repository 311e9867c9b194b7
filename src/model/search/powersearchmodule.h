#pragma once

#include "core/plsql/plsqlparser.h"
#include "core/system/filestamp.h"
#include "model/search/powersearchbytescan.h"
#include "model/search/powersearchloader.h"
#include "model/search/powersearchtypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TOracleModuleObject;
class TOracleModuleProperty;
class TOraclePowerSearch;

// One hit inside one property value: 1-based start, end just after the last character.
class TOraclePowerSearchSearchResult
{
public:
    TOraclePowerSearchSearchResult(int start, int end) : StartPos(start), EndPos(end) {}
    // Keeps the positions valid after text of length change dif at px.
    void IncPosAt(int px, int dif)
    {
        if (px < StartPos)
            StartPos += dif;
        if (px < EndPos)
            EndPos += dif;
    }
    int StartPos;
    int EndPos;
};

// One file of a power-search run: loads the file, searches every property value (or
// applies the criteria), prunes the tree down to what was found, marks the hits for
// display, replaces them and saves a copy in replace mode, and reports every change
// of its state or its result tree to the engine's listeners.
class TOraclePowerSearchModule
{
public:
    explicit TOraclePowerSearchModule(TOraclePowerSearch *aowner);
    ~TOraclePowerSearchModule();
    TOraclePowerSearchModule(const TOraclePowerSearchModule &) = delete;
    TOraclePowerSearchModule &operator=(const TOraclePowerSearchModule &) = delete;

    TOraclePowerSearch *Owner() const { return m_owner; }
    // In replace mode this becomes the path of the saved copy; a reset goes back to
    // the file that was searched.
    QString Filename() const { return m_filename; }
    void SetFilename(const QString &fn) { m_filename = fn; }
    // The file that was searched: the source of a saved copy, else Filename.
    QString SourceFilename() const { return m_sourceFilename.isEmpty() ? m_filename : m_sourceFilename; }
    // Where replace mode saves the copy; set by the engine before the run. Empty
    // with an empty target folder: the replacements go into the file itself.
    QString TargetFilename() const { return m_targetFilename; }
    void SetTargetFilename(const QString &fn) { m_targetFilename = fn; }
    // The file the row names was moved to `to`: the item and its loader name it
    // from now on. A replace copy stays the copy of its source, and a refresh
    // rebuilds it at its new place. Only while no run is going on.
    void FileMoved(const QString &to);

    // Whether the file the item holds (the file read, or the copy the run wrote)
    // changed on disk since then: another program or person wrote, replaced or
    // deleted it. False for a file never read.
    bool ChangedOnDisk() const { return m_stamp.changedOnDisk(m_filename); }
    // The page wrote the file: its content on disk is the item's again.
    void FileSaved() { m_stamp = FileStamp::of(m_filename); }
    // Whether the replace copy the item names is no longer the file the run
    // wrote (a refresh would build it again from the source, and lose what was
    // changed in it, by the page's own saves too). False for a file that is no copy.
    bool CopyChangedOnDisk() const { return m_copyStamp.changedOnDisk(m_filename); }

    // Read together on first access and kept (a missing file: size 0, no date).
    qint64 Filesize() const;
    QDateTime Filedate() const;
    bool ReadOnly() const;
    bool FileExists() const;

    // The counters, the state and its texts are written by the run's thread and may
    // be read meanwhile by the pages on the main thread.
    int FindHits() const { return m_findHits; }
    // Hits in the copies of objects that an object group shows again; FindHits counts
    // each of them once, where the object itself lies.
    int CopyHits() const { return m_copyHits; }
    void IncFindHit() { ++m_findHits; }
    int ObjectsSearched() const { return m_objectsSearched; }
    int PropertiesSearched() const { return m_propertiesSearched; }
    TPowerSearchItemState ItemState() const { return m_state; }
    void SetItemState(TPowerSearchItemState state);
    QString DisplayText() const;
    void SetDisplayText(const QString &text);
    QString DisplayGrayText() const;
    void SetDisplayGrayText(const QString &text);
    void SetState(TPowerSearchItemState stat, const QString &disp, const QString &dispgray);
    int Duration() const { return m_duration; }
    bool IsProcessed() const { return m_processed; }
    // Whether the file was passed over unread (an executable or another binary
    // file): it is listed, but not counted among the files searched.
    bool PassedOver() const { return m_passedOver; }
    TPowerSearchLoader *ModuleLoader() const { return m_loader.get(); }

    QString GetDisplayGrayHits() const;
    int GetImageIndex() const;
    QString GetImageFilename() const;
    int GetStateImageIndex() const;
    QString GetStateImageFilename() const;

    void ProcessItem();
    // Readies the file for another search. The earlier result tree is kept aside
    // (not freed) until ReleaseRetiredResult: a page may keep showing rows on it
    // and let go of many files' rows in one step instead of one file at a time.
    // The next reset frees a tree still kept aside.
    void ResetItem();
    // Frees the result tree the last reset kept aside.
    void ReleaseRetiredResult();
    // Lets go of the file's result tree once it is no longer needed (its report
    // was written): the state, the counts and the texts of the row stay.
    void ReleaseResult();
    // Asks the next run to search the file again. It keeps its state and results
    // until the run gets to it and resets it then, so a run stopped before that
    // leaves them as they were.
    void RequestRefresh() { m_refreshRequested = true; }
    bool RefreshRequested() const { return m_refreshRequested; }
    // Whether the next run searches the file: it was never searched, or a refresh
    // is asked for.
    bool AwaitsRun() const { return m_state == pisNone || m_refreshRequested; }
    // Whether the file may hold the engine's quick search text. bytesRead, when given,
    // receives the file's content when the scan read it whole.
    bool BinarySearch(QByteArray *bytesRead = nullptr) const;

private:
    friend class TOraclePowerSearch;
    using Hits = std::vector<TOraclePowerSearchSearchResult>;

    void processSteps();
    void stoppedWhileSearching();
    void searchText();
    void searchProperties();
    void applyLoadStatus();
    // The hits of the engine's expression in the property's display value.
    Hits findHits(TOracleModuleProperty *prop);
    void replaceHits(TOracleModuleProperty *prop, Hits &hits);
    void buildHitLines(TOracleModuleProperty *prop, const Hits &hits);
    void pruneEmpty(TOracleModuleObject *root);
    void moduleChanged(TOracleModuleBase *item, TOracleModuleChangeType changetype);
    // Takes the hits of the item's properties (the item's own, or those below it)
    // off the file's count.
    void forgetHits(const TOracleModuleBase *item);
    // Sets the property's hits in the file's count, or in the copies' count for a
    // property of an object-group copy.
    void countHits(const TOracleModuleProperty *prop, int hits);
    void forgetCounts();
    void readFileFacts() const;
    // The file a replace writes: the copy, or the file itself without a target folder.
    QString replaceTarget() const;

    TOraclePowerSearch *m_owner;
    QString m_filename;
    QString m_targetFilename;
    // The searched file while m_filename names its saved copy; empty otherwise.
    QString m_sourceFilename;
    // The copy was moved by the page: a refresh rebuilds it where it is now.
    bool m_targetMoved = false;
    // m_filename as the loader read it, the replace or the page's last save wrote it.
    FileStamp m_stamp;
    // The copy as the run wrote it; null when the item names no copy.
    FileStamp m_copyStamp;
    std::atomic<int> m_findHits{0};
    std::atomic<int> m_copyHits{0};
    // The flat paths of the properties a replace left alone because the module
    // refuses to write them.
    QStringList m_readOnlySkipped;
    // The hits counted for each property, so that an edited property's hits replace
    // its earlier ones in the count rather than add to them.
    QHash<const TOracleModuleBase *, int> m_propertyHits;
    std::atomic<int> m_objectsSearched{0};
    std::atomic<int> m_propertiesSearched{0};
    std::atomic<TPowerSearchItemState> m_state{pisNone};
    mutable std::mutex m_textMutex;
    QString m_displayText;
    QString m_displayGrayText;
    std::atomic<int> m_duration{0};
    std::atomic<bool> m_processed{false};
    std::atomic<bool> m_passedOver{false};
    std::atomic<bool> m_refreshRequested{false};
    // Edits this item makes while it searches are its own: no signals for them.
    bool m_searching = false;
    std::unique_ptr<TPowerSearchLoader> m_loader;
    // The result tree of the search before the last reset, until released.
    std::unique_ptr<TPowerSearchLoader> m_retiredLoader;
    // The byte scan of the file, when the engine's workers made it ahead of this item.
    std::optional<TPowerSearchScanResult> m_prefetched;
    // Made on first use: most files of a run never need it.
    std::unique_ptr<TPLSQLParser> m_tokenizerStore;
    TPLSQLParser &tokenizer();

    mutable std::once_flag m_factsRead;
    mutable qint64 m_filesize = -1;
    mutable QDateTime m_filedate;
    mutable bool m_readOnly = false;
    mutable bool m_exists = false;
};
