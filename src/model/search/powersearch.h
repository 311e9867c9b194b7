#pragma once

#include "model/search/powersearchbytescan.h"
#include "model/search/powersearchloader.h"
#include "model/search/powersearchproperties.h"
#include "model/search/powersearchtypes.h"

#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TFormsAPI;
class TOracleModuleBase;
class TOracleModuleChangeList;
class TOraclePowerSearch;
class TOraclePowerSearchListener;
class TOraclePowerSearchModule;
template <typename Result>
class WorkAhead;
class TTaskList;

using TOraclePowerSearchModuleChanged =
    std::function<void(QObject *Sender, TOraclePowerSearch *btch, TPowerSearchSignalEventType sigevnt,
                       TOraclePowerSearchModule *modobj, TOracleModuleBase *itmobj)>;
using TOraclePowerSearchError = std::function<void(QObject *Sender, const std::exception *e)>;
using TOraclePowerSearchNotify = std::function<void(QObject *Sender)>;

// Searches many module and text files in one run: turns the search text into one
// regular expression, lets every file be loaded and searched by its item, replaces
// the hits and saves the changed modules into a target directory, or finds objects
// whose properties meet a list of criteria. A run is a task list of weighted steps,
// run on its worker (RunAsync) or on the calling thread (Run). Create the engine on
// the main thread: item notifications reach the listeners there.
class TOraclePowerSearch : public QObject
{
    Q_OBJECT
public:
    explicit TOraclePowerSearch(QObject *aowner = nullptr);
    // Stops a running task list (waiting for its current step), then frees the items,
    // the criteria and the API object when the engine created it.
    ~TOraclePowerSearch() override;

    // One item per line of files, in order; earlier items stay owned until the
    // engine is destroyed.
    void SetFilesToProcess(const QString &files);
    const QList<TOraclePowerSearchModule *> &Modules() const { return m_modules; }
    // Takes one file out of the list (its listeners learn pseDeleted) and frees it.
    // Only while no run is going on.
    void RemoveModule(TOraclePowerSearchModule *item);

    void Run();
    void RunAsync();

    // A literal search text as a regular expression (see the .cpp for the rules).
    static QString ConvertToRegSearchExpression(const QString &searchstr, bool smartwhite, bool wildsep,
                                                bool wildcards);
    // The expression of the mode for the search text; empty in property mode.
    // Raises "unknown search mode" for a mode outside the five.
    QString BuildSearchExpression() const;
    // The pre-filter word of the simple and replace modes; empty otherwise.
    QString BuildQuickSearchText() const;
    // The pre-filter words of any mode: a file that holds none of them (ignoring case)
    // cannot hit. Empty when the mode has no safe pre-filter. The simple and replace
    // modes give their quick search text, the multi-term mode one word per term (none
    // when a term has no word), the regular-expression mode the longest word that
    // every match must contain.
    QStringList BuildQuickSearchWords() const;
    // The longest run of word characters (at least three) that every match of the
    // expression (extended syntax: blanks are ignored) contains, read conservatively: empty for any construct whose matches
    // need not contain its letters (alternatives, optional parts, groups, escapes
    // other than the simple classes, comments).
    static QString RequiredExpressionWord(const QString &pattern);
    // The search text for captions, at most 20 characters.
    QString GetDisplaySearchText() const;

    TTaskList *Tasklist() const { return m_tasklist.get(); }
    TOraclePowerSearchProperties &SearchProperties() { return m_searchProperties; }
    const TOraclePowerSearchProperties &SearchProperties() const { return m_searchProperties; }

    // The API object of the run: given from outside (not owned) or created by the
    // run's first step. Setting one replaces an owned object.
    TFormsAPI *API() const { return m_api; }
    void SetAPI(TFormsAPI *api);
    bool OwnsAPI() const { return m_ownedApi != nullptr; }

    // Makes the loader of each searched file. The default holds Forms and Reports
    // modules in the module loader, with the engine's API object and change list,
    // and reads script, code and text files itself.
    void SetLoaderFactory(TPowerSearchLoaderFactory factory) { m_loaderFactory = std::move(factory); }
    std::unique_ptr<TPowerSearchLoader> CreateLoader(const QString &filename) const;
    // The modules of the run's items that hold unsaved edits.
    TOracleModuleChangeList *ModuleChangeList() const { return m_changeList.get(); }

    QString DBConnection;
    TPowerSearchMode SearchMode = psSimpleSearch;
    QString SearchText;
    QString ReplaceWith;
    QString TargetDirectory;
    int AdjoiningLines = 2;
    bool SmartWhitespace = true;
    bool IgnoreWildcardSeparators = true;
    bool IgnoreCase = true;
    bool WholeWordsOnly = false;
    bool IgnoreComments = false;
    bool IgnoreStrings = false;
    bool IgnoreSubclassed = true;
    bool BinaryScanEnabled = true;

    // Whether the byte scan may pass over module files too: not when inherited values
    // count or a replace also searches defaults, which the module's bytes do not hold.
    bool byteScanReadsModules() const { return IgnoreSubclassed && SearchMode != psSearchReplace; }
    // How many worker threads run the byte scan ahead of the run's own thread: -1 (the
    // default) one less than the cores, at most seven; 0 none, the run's thread scans.
    int scanThreads() const { return m_scanThreads; }
    void setScanThreads(int threads) { m_scanThreads = threads; }
    // Whether the result keeps the whole text of each text file with hits (the default:
    // a page finds in it). A run whose result is only reported keeps the hit lines alone.
    bool keepsFileTexts() const { return m_keepFileTexts; }
    void setKeepFileTexts(bool keep) { m_keepFileTexts = keep; }
    // Whether the readers ahead also take the MD5 digest of each module file they pass
    // on to be loaded (its CRC-32, which every load keeps, they always take): a run
    // whose report tells the digests then reads no file again for them.
    void setMD5sAhead(bool ahead) { m_md5sAhead = ahead; }
    // Called on the run's thread as soon as each file of a run is searched, in
    // the order of the list: a run that only writes a report writes the file's
    // part of it here and may then let go of the file's result (ReleaseResult).
    using FileSearched = std::function<void(TOraclePowerSearchModule *item)>;
    void setOnFileSearched(FileSearched handler) { m_onFileSearched = std::move(handler); }

    // Built at the start of each run.
    const QString &QuickSearchText() const { return m_quickSearchText; }
    const QStringList &QuickSearchWords() const { return m_quickSearchWords; }
    const QRegularExpression &SearchExpression() const { return m_expression; }

    int GetFindHits() const;
    int GetObjectsSearched() const;
    int GetPropertiesSearched() const;
    int GetExecutionTime() const;

    // Hands a notification of an item to the listeners: at once on the main thread,
    // otherwise queued to it without waiting, in the order raised.
    void Signal(TPowerSearchSignalEventType sigevnt, TOraclePowerSearchModule *modobj, TOracleModuleBase *itmobj);

private:
    friend class TOraclePowerSearchListener;
    friend class TOraclePowerSearchModule;

    void prepareSteps();
    void startRun();
    void checkReplaceTargets();
    void createAPI();
    void connectAPI();
    void recreateAPI();
    void forgetRefreshRequests();
    // The byte scan of the run's pending file at index, made by the workers (started
    // at the first call); nothing when the run's own thread scans.
    std::optional<TPowerSearchScanResult> prefetched(int index);
    void deliver(TPowerSearchSignalEventType sigevnt, TOraclePowerSearchModule *modobj, TOracleModuleBase *itmobj);
    std::vector<TOraclePowerSearchListener *> listenerSnapshot() const { return m_listeners; }

    std::unique_ptr<TTaskList> m_tasklist;
    TOraclePowerSearchProperties m_searchProperties;
    std::vector<std::unique_ptr<TOraclePowerSearchModule>> m_ownedModules;
    QList<TOraclePowerSearchModule *> m_modules;
    std::vector<TOraclePowerSearchListener *> m_listeners;
    TFormsAPI *m_api = nullptr;
    std::unique_ptr<TFormsAPI> m_ownedApi;
    TPowerSearchLoaderFactory m_loaderFactory;
    std::unique_ptr<TOracleModuleChangeList> m_changeList;
    QString m_quickSearchText;
    QStringList m_quickSearchWords;
    // The folder below which replace copies keep their paths: the deepest one
    // that holds every file of the list, fixed at the list's first replace run.
    QString m_replaceBase;
    QRegularExpression m_expression;
    int m_scanThreads = -1;
    bool m_keepFileTexts = true;
    bool m_md5sAhead = false;
    FileSearched m_onFileSearched;
    QStringList m_pendingFiles;
    std::unique_ptr<WorkAhead<TPowerSearchScanResult>> m_prefetch;
};

// Relays one engine's events to a page; several listeners may follow one engine.
class TOraclePowerSearchListener : public QObject
{
    Q_OBJECT
public:
    TOraclePowerSearchListener(QObject *aowner, TOraclePowerSearch *btch);
    ~TOraclePowerSearchListener() override;

    // Cleared when the engine is destroyed.
    TOraclePowerSearch *PowerSearch() const { return m_powerSearch; }

    TOraclePowerSearchModuleChanged OnModuleChanged;
    TOraclePowerSearchNotify OnSearchStarted;
    TOraclePowerSearchNotify OnSearchEnded;
    TOraclePowerSearchError OnSearchError;
    // The run was stopped: the files it searched keep their results. Without this
    // handler a stop comes as OnSearchError without an exception.
    TOraclePowerSearchNotify OnSearchStopped;

private:
    friend class TOraclePowerSearch;
    TOraclePowerSearch *m_powerSearch = nullptr;
};
