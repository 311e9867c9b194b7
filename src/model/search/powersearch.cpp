#include "model/search/powersearch.h"

#include "core/plsql/plsqlparser.h"
#include "core/system/mainthread.h"
#include "core/system/quelvarexception.h"
#include "core/tasks/digests.h"
#include "core/tasks/tasklist.h"
#include "core/tasks/workahead.h"
#include "core/text/stringcollection.h"
#include "model/search/powersearchmodule.h"
#include "model/search/powersearchmoduleloader.h"
#include "model/search/powersearchtextloader.h"
#include "model/tree/objecttypes.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/api/oraclefiletype.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace powersearchengine {

// The library is started afresh before the 127th Forms module and every 128 after it,
// once it has loaded at least this many modules.
constexpr int kModulesBeforeRenewal = 126;

// Private markers that keep wildcards and backslashes out of the escaping.
constexpr char16_t StarMarker = 0x16A0;
constexpr char16_t QuestionMarker = 0x16B6;
constexpr char16_t BackslashMarker = 0x16B2;

// Replaces every occurrence, case-sensitively; inserted text is not searched again.
void replaceAll(QString &s, const QString &from, const QString &to)
{
    s.replace(from, to, Qt::CaseSensitive);
}

void replaceAll(QString &s, const char *from, const char *to)
{
    replaceAll(s, QString::fromLatin1(from), QString::fromLatin1(to));
}

bool isModuleFile(const QString &fn)
{
    const TOracleModuleType kind = GetModuleTypeByFilename(fn);
    return kind == mtOracleForms || kind == mtOracleReports;
}

// The file as the file system names it, for comparing paths.
QString comparablePath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The deepest folder that holds every one of the files.
QString commonFolder(const QStringList &files)
{
    QStringList common;
    bool first = true;
    for (const QString &file : files) {
        const QStringList parts = QFileInfo(file).path().split(QLatin1Char('/'));
        if (first) {
            common = parts;
            first = false;
            continue;
        }
        qsizetype n = 0;
        while (n < common.size() && n < parts.size() && common[n] == parts[n])
            ++n;
        common = common.mid(0, n);
    }
    const QString joined = common.join(QLatin1Char('/'));
    return joined.isEmpty() ? QStringLiteral("/") : joined;
}

} // namespace powersearchengine

using namespace powersearchengine;

TOraclePowerSearch::TOraclePowerSearch(QObject *aowner)
    : QObject(aowner), m_tasklist(std::make_unique<TTaskList>()),
      m_changeList(std::make_unique<TOracleModuleChangeList>())
{
    m_tasklist->OnStart = [this](TTaskList *) { startRun(); };
    m_tasklist->OnFinish = [this](TTaskList *) {
        forgetRefreshRequests();
        for (TOraclePowerSearchListener *listener : listenerSnapshot())
            if (listener->OnSearchEnded)
                listener->OnSearchEnded(listener);
    };
    m_tasklist->OnError = [this](TTaskList *, TTaskItem *, const std::exception *e) {
        forgetRefreshRequests();
        for (TOraclePowerSearchListener *listener : listenerSnapshot())
            if (listener->OnSearchError)
                listener->OnSearchError(listener, e);
    };
    m_tasklist->OnStopped = [this](TTaskList *) {
        forgetRefreshRequests();
        for (TOraclePowerSearchListener *listener : listenerSnapshot()) {
            if (listener->OnSearchStopped)
                listener->OnSearchStopped(listener);
            else if (listener->OnSearchError)
                listener->OnSearchError(listener, nullptr);
        }
    };
}

TOraclePowerSearch::~TOraclePowerSearch()
{
    if (m_tasklist->Running())
        m_tasklist->Stop();
    m_tasklist.reset();
    m_prefetch.reset();
    for (TOraclePowerSearchModule *item : m_modules)
        deliver(pseDeleted, item, nullptr);
    m_modules.clear();
    m_ownedModules.clear();
    for (TOraclePowerSearchListener *listener : m_listeners)
        listener->m_powerSearch = nullptr;
    m_listeners.clear();
    m_api = nullptr;
    m_ownedApi.reset();
}

void TOraclePowerSearch::SetFilesToProcess(const QString &files)
{
    m_modules.clear();
    m_replaceBase.clear();
    for (const QString &line : StringCollection->AdjustLineBreaks(files).split(QStringLiteral("\r\n"))) {
        if (line.trimmed().isEmpty())
            continue;
        auto item = std::make_unique<TOraclePowerSearchModule>(this);
        item->SetFilename(line);
        m_modules.append(item.get());
        m_ownedModules.push_back(std::move(item));
    }
}

void TOraclePowerSearch::forgetRefreshRequests()
{
    // A refresh the run did not get to is over with the run: a later run searches
    // only what it is asked to.
    for (TOraclePowerSearchModule *item : m_modules)
        item->m_refreshRequested = false;
}

void TOraclePowerSearch::SetAPI(TFormsAPI *api)
{
    if (api == m_api)
        return;
    for (const auto &item : m_ownedModules)
        if (TPowerSearchLoader *loader = item->ModuleLoader())
            loader->ForgetAPI(m_api);
    m_api = api;
    m_ownedApi.reset();
}

namespace {

TOracleModuleLoader::PropertySelection loadedProperties(TPowerSearchMode mode, bool ignoreSubclassed)
{
    // A text search frees every property it does not search right after the load (see
    // TOraclePowerSearchModule::searchText): it need not build them. A property search
    // reads any property.
    TOracleModuleLoader::PropertySelection selection;
    if (mode == psPropertySearch)
        return selection;
    selection.searchableOnly = true;
    selection.skipInherited = ignoreSubclassed;
    selection.skipDefault = ignoreSubclassed && mode != psSearchReplace;
    return selection;
}

} // namespace

std::unique_ptr<TPowerSearchLoader> TOraclePowerSearch::CreateLoader(const QString &filename) const
{
    if (m_loaderFactory)
        return m_loaderFactory(filename, m_api);
    if (isModuleFile(filename))
        return std::make_unique<TPowerSearchModuleLoader>(m_api, m_changeList.get(),
                                                          loadedProperties(SearchMode, IgnoreSubclassed));
    return std::make_unique<TPowerSearchTextLoader>();
}

QString TOraclePowerSearch::ConvertToRegSearchExpression(const QString &searchstr, bool smartwhite, bool wildsep,
                                                         bool wildcards)
{
    QString s = searchstr;
    // 1. Line breaks and tabs are blanks.
    for (const char *c : {"\t", "\n", "\r"})
        replaceAll(s, c, " ");
    // 2. Wildcards and backslashes step aside.
    replaceAll(s, QStringLiteral("*"), QString(QChar(StarMarker)));
    replaceAll(s, QStringLiteral("?"), QString(QChar(QuestionMarker)));
    replaceAll(s, QStringLiteral("\\"), QString(QChar(BackslashMarker)));
    // 3. Every other character with a meaning in an expression is escaped.
    for (const char *c : {"^", "$", ".", "(", ")", "[", "]", "#", "|", "{", "}"})
        replaceAll(s, QString::fromLatin1(c), QLatin1Char('\\') + QString::fromLatin1(c));
    // 4. Blanks.
    if (smartwhite) {
        while (s.contains(QLatin1String("  ")))
            replaceAll(s, "  ", " ");
        static const char *const steps[][2] = {
            {"\\( ", "\\("}, {" \\(", "\\("}, {"\\(", "\\s*\\(\\s*"}, {" :", ":"}, {" ;", ";"}, {" !", "!"},
            {" =", "="}, {"= ", "="}, {" -", "-"}, {"- ", "-"}, {" +", "+"}, {"+ ", "+"}, {" \\|", "\\|"},
            {"| ", "|"}, {" ,", ","}, {", ", ","}, {"> ", ">"}, {" >", ">"}, {">", "\\s*>\\s*"}, {"< ", "<"},
            {" <", "<"}, {"<", "\\s*<\\s*"}, {":", "\\s*:"}, {",", "\\s*,\\s*"}, {"-", "\\s*-\\s*"},
            {";", "\\s*;"}, {"+", "\\s*\\+\\s*"}, {"!", "\\s*!"}, {"=", "\\s*=\\s*"}, {"\\|", "\\s*\\|\\s*"},
            {"\\s*\\|\\s*\\s*\\|\\s*", "\\s*\\|\\|\\s*"}, {" \\)", "\\)"}, {"\\) ", "\\)"},
            {"\\)", "\\s*\\)\\s*"}, {" ", "\\s+"}, {":\\s*=\\s*", ":=\\s*"}, {"!\\s*=\\s*", "!=\\s*"},
            {"\\s*=\\s*>", "\\s*=>"}, {"\\s*\\s*", "\\s*"},
        };
        for (const auto &step : steps)
            replaceAll(s, step[0], step[1]);
    } else {
        replaceAll(s, " ", "\\ ");
        replaceAll(s, "+", "\\+");
    }
    // 5. Wildcards.
    if (wildcards && wildsep) {
        replaceAll(s, QString(QChar(StarMarker)), QStringLiteral(R"([^;\s\(\)\\\.,\[\]\-+:=|><\*]*)"));
        replaceAll(s, QString(QChar(QuestionMarker)), QStringLiteral(R"([^;\s\(\)\\\.,\[\]\-+:=|><\*])"));
    } else if (wildcards) {
        replaceAll(s, QString(QChar(StarMarker)), QStringLiteral("[^;]*"));
        replaceAll(s, QString(QChar(QuestionMarker)), QStringLiteral("[^;]"));
    } else {
        replaceAll(s, QString(QChar(StarMarker)), smartwhite ? QStringLiteral(R"(\s*\*\s*)") : QStringLiteral(R"(\*)"));
        replaceAll(s, QString(QChar(QuestionMarker)), QStringLiteral(R"(\?)"));
    }
    // 6. Backslashes back, doubled blanks merged, no leading optional blank.
    replaceAll(s, QString(QChar(BackslashMarker)), QStringLiteral(R"(\\)"));
    replaceAll(s, "\\s*\\s*", "\\s*");
    if (s.startsWith(QLatin1String("\\s*")))
        s.remove(0, 3);
    return s;
}

QString TOraclePowerSearch::BuildSearchExpression() const
{
    switch (SearchMode) {
    case psSimpleSearch:
        return ConvertToRegSearchExpression(SearchText, SmartWhitespace, IgnoreWildcardSeparators, true);
    case psMultiSearch: {
        QStringList lines = StringCollection->AdjustLineBreaks(SearchText).split(QStringLiteral("\r\n"));
        std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QString expression;
        int parts = 0;
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (StringCollection->Trim(lines[i], QLatin1Char(' ')).isEmpty())
                continue;
            const QString part = ConvertToRegSearchExpression(lines[i], SmartWhitespace, IgnoreWildcardSeparators, true);
            ++parts;
            if (parts == 1)
                expression = part;
            else if (parts == 2)
                expression = QLatin1Char('(') + expression + QStringLiteral(")|(") + part + QLatin1Char(')');
            else
                expression += QStringLiteral("|(") + part + QLatin1Char(')');
        }
        return expression;
    }
    case psAdvancedSearch:
        return SearchText;
    case psSearchReplace:
        return ConvertToRegSearchExpression(SearchText, SmartWhitespace, false, false);
    case psPropertySearch:
        return {};
    }
    throw PowerSearchException(QStringLiteral("unknown search mode"));
}

QString TOraclePowerSearch::BuildQuickSearchText() const
{
    if (SearchMode != psSimpleSearch && SearchMode != psSearchReplace)
        return {};
    static const QString separators = QStringLiteral(".:={}/\\*?+-^&$!();[]<>,#\"");
    QString text = SearchText;
    for (QChar &c : text)
        if (separators.contains(c))
            c = QLatin1Char(' ');
    text = StringCollection->TrimWhiteSpace(text);
    QString longest;
    qsizetype start = 0;
    // Words up to the first empty one, that is up to two separators in a row.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !QStringLiteral("\t\n \r").contains(text[end]))
            ++end;
        const QString word = text.mid(start, end - start);
        if (word.isEmpty())
            break;
        if (word.size() > longest.size())
            longest = word;
        start = end + 1;
    }
    return longest.size() < 3 ? QString() : longest;
}

QStringList TOraclePowerSearch::BuildQuickSearchWords() const
{
    switch (SearchMode) {
    case psSimpleSearch:
    case psSearchReplace: {
        const QString word = BuildQuickSearchText();
        return word.isEmpty() ? QStringList() : QStringList{word};
    }
    case psMultiSearch: {
        // Any term may hit: a file is searched when it holds the word of any term.
        QStringList words;
        TOraclePowerSearch term;
        term.SearchMode = psSimpleSearch;
        for (const QString &line : StringCollection->AdjustLineBreaks(SearchText).split(QStringLiteral("\r\n"))) {
            if (StringCollection->Trim(line, QLatin1Char(' ')).isEmpty())
                continue;
            term.SearchText = line;
            const QString word = term.BuildQuickSearchText();
            if (word.isEmpty())
                return {};
            words << word;
        }
        return words;
    }
    case psAdvancedSearch: {
        const QString word = RequiredExpressionWord(SearchText);
        return word.isEmpty() ? QStringList() : QStringList{word};
    }
    case psPropertySearch:
        return {};
    }
    return {};
}

QString TOraclePowerSearch::RequiredExpressionWord(const QString &pattern)
{
    const auto isWordChar = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    };
    // Alternatives make every part optional; comments (extended syntax) hide text.
    if (pattern.contains(QLatin1Char('|')) || pattern.contains(QLatin1Char('#')))
        return {};
    QString longest;
    QString run;
    const auto endRun = [&] {
        if (run.size() > longest.size())
            longest = run;
        run.clear();
    };
    int depth = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Blanks are no part of an extended expression, not even between a letter
        // and its quantifier.
        if (c.isSpace())
            continue;
        if (isWordChar(c)) {
            if (depth == 0)
                run += c;
            continue;
        }
        // A quantifier makes the letter before it optional (?, *, {0,...}) or repeats
        // it (+, {n}): either way the run ends there, without the letter when it may
        // be left out.
        if (c == QLatin1Char('?') || c == QLatin1Char('*') || c == QLatin1Char('{')) {
            if (!run.isEmpty())
                run.chop(1);
            endRun();
            // The counts of a repetition are no letters of the text.
            if (c == QLatin1Char('{')) {
                i = pattern.indexOf(QLatin1Char('}'), i);
                if (i < 0)
                    return {};
            }
            continue;
        }
        endRun();
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= pattern.size())
                return {};
            const QChar next = pattern[i + 1];
            // Simple classes and escaped punctuation; any other escape may stand for
            // letters of its own (\x41, \p{..}, \Q..\E, back references).
            if (!QStringLiteral("wWdDsSbB").contains(next) && (isWordChar(next) || next.unicode() > 127))
                return {};
            ++i;
        } else if (c == QLatin1Char('[')) {
            // Skipped whole; a "]" right after the opening (or after "^") belongs to the class.
            qsizetype j = i + 1;
            if (j < pattern.size() && pattern[j] == QLatin1Char('^'))
                ++j;
            if (j < pattern.size() && pattern[j] == QLatin1Char(']'))
                ++j;
            for (; j < pattern.size() && pattern[j] != QLatin1Char(']'); ++j) {
                if (pattern[j] == QLatin1Char('\\'))
                    ++j;
                else if (pattern[j] == QLatin1Char('[') && j + 1 < pattern.size() && pattern[j + 1] == QLatin1Char(':'))
                    return {};
            }
            if (j >= pattern.size())
                return {};
            i = j;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return {};
        }
    }
    endRun();
    return longest.size() < 3 ? QString() : longest;
}

QString TOraclePowerSearch::GetDisplaySearchText() const
{
    QString text;
    switch (SearchMode) {
    case psMultiSearch:
        text = SearchText;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(","));
        text.replace(QLatin1Char('\n'), QLatin1Char(','));
        break;
    case psPropertySearch:
        text = QStringLiteral("***");
        break;
    default:
        text = SearchText;
        break;
    }
    if (text.size() > 20)
        text = text.left(17) + QStringLiteral("...");
    return text;
}

int TOraclePowerSearch::GetFindHits() const
{
    int sum = 0;
    for (const TOraclePowerSearchModule *item : m_modules)
        sum += item->FindHits();
    return sum;
}

int TOraclePowerSearch::GetObjectsSearched() const
{
    int sum = 0;
    for (const TOraclePowerSearchModule *item : m_modules)
        sum += item->ObjectsSearched();
    return sum;
}

int TOraclePowerSearch::GetPropertiesSearched() const
{
    int sum = 0;
    for (const TOraclePowerSearchModule *item : m_modules)
        sum += item->PropertiesSearched();
    return sum;
}

int TOraclePowerSearch::GetExecutionTime() const
{
    return m_tasklist->ExecutionTime();
}

void TOraclePowerSearch::Run()
{
    prepareSteps();
    m_tasklist->Start();
}

void TOraclePowerSearch::RemoveModule(TOraclePowerSearchModule *item)
{
    if (!m_modules.removeOne(item))
        return;
    deliver(pseDeleted, item, nullptr);
    const auto owned = std::find_if(m_ownedModules.begin(), m_ownedModules.end(),
                                    [item](const auto &m) { return m.get() == item; });
    if (owned != m_ownedModules.end())
        m_ownedModules.erase(owned);
}

void TOraclePowerSearch::RunAsync()
{
    prepareSteps();
    m_tasklist->StartAsync();
}

namespace {

// Window tests hold a run still going with QUELVAR_TEST_HOLD_SEARCH=N: the step of
// file N (counted from 0) waits there until the run is stopped, for at most a
// minute, so that a stop is pressed while files are left, however fast the build.
void holdForTestIfAsked(int index)
{
    static const int holdAt = qEnvironmentVariableIsSet("QUELVAR_TEST_HOLD_SEARCH")
                                  ? qEnvironmentVariableIntValue("QUELVAR_TEST_HOLD_SEARCH")
                                  : -1;
    if (index != holdAt)
        return;
    for (int waited = 0; waited < 6000; ++waited) {
        TTaskList::ThrowIfStepStopped();
        QThread::msleep(10);
    }
}

} // namespace

void TOraclePowerSearch::prepareSteps()
{
    m_tasklist->Clear();
    m_searchProperties.IgnoreCase = IgnoreCase;
    m_searchProperties.IgnoreWildcardSeparators = IgnoreWildcardSeparators;
    m_searchProperties.WholeWordsOnly = WholeWordsOnly;
    m_searchProperties.IgnoreComments = IgnoreComments;
    m_searchProperties.IgnoreStrings = IgnoreStrings;

    QList<TOraclePowerSearchModule *> pending;
    for (TOraclePowerSearchModule *item : m_modules)
        if (item->AwaitsRun())
            pending.append(item);

    // Script and text files need no installation: only module files or a database
    // connection call for an API context.
    const bool needsApi = !DBConnection.isEmpty()
                          || std::any_of(pending.begin(), pending.end(),
                                         [](const TOraclePowerSearchModule *item) { return isModuleFile(item->Filename()); });
    if (!m_api && needsApi)
        m_tasklist->AddTask([this](TTaskItem *, const std::any &) { createAPI(); },
                            QStringLiteral("Create API context ..."), 100);
    if (!DBConnection.isEmpty())
        m_tasklist->AddTask([this](TTaskItem *, const std::any &) { connectAPI(); },
                            QStringLiteral("Connect to database ..."), 100);
    // The workers of the last run stop here; this run starts its own at its first file.
    m_prefetch.reset();
    m_pendingFiles.clear();
    // A file to refresh is searched again from its source, not from the copy a
    // replace run saved.
    for (const TOraclePowerSearchModule *item : pending)
        m_pendingFiles << item->SourceFilename();
    int formsFiles = 0;
    int index = 0;
    for (TOraclePowerSearchModule *item : pending) {
        if (IsFormsModuleFile(item->Filename())) {
            // The library's memory grows with every module: start it afresh now and then.
            if (formsFiles >= kModulesBeforeRenewal && (formsFiles - kModulesBeforeRenewal) % 128 == 0)
                m_tasklist->AddTask([this](TTaskItem *, const std::any &) { recreateAPI(); },
                                    QStringLiteral("Drop/Recreate API context ..."), 100);
            ++formsFiles;
        }
        m_tasklist->AddTask(
            [this, item, index](TTaskItem *, const std::any &) {
                // A file to refresh drops its earlier results only now, in the same
                // step that searches it again, so a stop never leaves it empty. The
                // pages hold rows on its results: they let go of them on the main
                // thread before the results go.
                if (item->RefreshRequested())
                    RunInMainThread([item] { item->ResetItem(); });
                holdForTestIfAsked(index);
                item->m_prefetched = prefetched(index);
                item->ProcessItem();
                if (m_onFileSearched)
                    m_onFileSearched(item);
            },
            QStringLiteral("Processing ") + item->Filename(), 100);
        ++index;
    }
}

void TOraclePowerSearch::startRun()
{
    try {
        m_quickSearchText = BuildQuickSearchText();
        m_quickSearchWords = BuildQuickSearchWords();
        const QString pattern = BuildSearchExpression();
        QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
        if (SearchMode == psAdvancedSearch)
            options |= QRegularExpression::ExtendedPatternSyntaxOption;
        if (IgnoreCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        m_expression = QRegularExpression();
        if (!pattern.isEmpty()) {
            QRegularExpression expression(pattern, options);
            if (!expression.isValid())
                throw ERegularExpression(expression.errorString() + QStringLiteral(" at offset ")
                                         + QString::number(expression.patternErrorOffset()));
            expression.optimize();
            m_expression = expression;
        }
        checkReplaceTargets();
    } catch (const std::exception &e) {
        // The run never starts; the pages learn it as they learn any failure.
        for (TOraclePowerSearchListener *listener : listenerSnapshot())
            if (listener->OnSearchError)
                listener->OnSearchError(listener, &e);
        throw;
    }
    for (TOraclePowerSearchListener *listener : listenerSnapshot())
        if (listener->OnSearchStarted)
            listener->OnSearchStarted(listener);
}

void TOraclePowerSearch::checkReplaceTargets()
{
    if (SearchMode != psSearchReplace)
        return;
    if (StringCollection->TrimWhiteSpace(TargetDirectory).isEmpty()) {
        // No target folder: each file takes its own replacements, through the
        // write rule (a read-only file becomes an error row).
        for (TOraclePowerSearchModule *item : m_modules)
            if (item->AwaitsRun())
                item->SetTargetFilename(QString());
        return;
    }
    const QString target = comparablePath(TargetDirectory);

    // Every file of the list counts, also those a refresh does not run again:
    // their copies stay where the earlier run saved them.
    QStringList sources;
    QSet<QString> sourceFiles;
    QSet<QString> sourceFolders;
    for (const TOraclePowerSearchModule *item : m_modules) {
        const QString path = comparablePath(item->SourceFilename());
        sources.append(path);
        sourceFiles.insert(path);
        sourceFolders.insert(QFileInfo(path).path());
    }
    if (sourceFolders.contains(target))
        throw PowerSearchException(QStringLiteral("The target directory %1 holds searched files: choose another one")
                                       .arg(TargetDirectory));
    // Each copy keeps its path below the folder that holds all files of the
    // list, so same-named files of different folders stay apart; the folder is
    // fixed at the first replace run, so a refresh of some files writes their
    // copies where the first run did.
    if (m_replaceBase.isEmpty())
        m_replaceBase = commonFolder(sources);
    const QDir base(m_replaceBase);
    QSet<QString> targets;
    for (qsizetype index = 0; index < m_modules.size(); ++index) {
        // A copy the page moved stays where it is now.
        const TOraclePowerSearchModule *item = m_modules[index];
        const QString copy = item->m_targetMoved
                                 ? comparablePath(item->TargetFilename())
                                 : QDir::cleanPath(target + QLatin1Char('/') + base.relativeFilePath(sources[index]));
        if (targets.contains(copy))
            throw PowerSearchException(QStringLiteral("Two searched files would be saved as %1").arg(copy));
        if (sourceFiles.contains(copy))
            throw PowerSearchException(QStringLiteral("The copy %1 would overwrite a searched file").arg(copy));
        targets.insert(copy);
        if (item->AwaitsRun() && !item->m_targetMoved)
            m_modules[index]->SetTargetFilename(copy);
    }
}

void TOraclePowerSearch::createAPI()
{
    m_ownedApi = std::make_unique<TFormsAPI>();
    m_api = m_ownedApi.get();
    m_api->SetIgnoreMissingReferences(true);
}

void TOraclePowerSearch::connectAPI()
{
    if (!m_api)
        createAPI();
    m_api->API_Connect(DBConnection);
}

void TOraclePowerSearch::recreateAPI()
{
    // Only an object of our own, and only when no other one keeps the library busy.
    if (!m_ownedApi || FormsAPIInstanceCount.load() != 1)
        return;
    // The library grows with the modules it loaded, not with the files the byte scan
    // passed over: a context that has loaded fewer modules is kept (reopening the
    // library costs as much as several loads) and renewed at a later step.
    if (m_api->modulesLoaded() < kModulesBeforeRenewal)
        return;
    const bool ignoreMissing = m_api->IgnoreMissingReferences();
    const QString connection = m_api->connection();
    for (const auto &item : m_ownedModules)
        if (TPowerSearchLoader *loader = item->ModuleLoader())
            loader->ForgetAPI(m_api);
    m_api = nullptr;
    m_ownedApi.reset();
    createAPI();
    m_api->SetIgnoreMissingReferences(ignoreMissing);
    if (!connection.isEmpty())
        m_api->API_Connect(connection);
}

std::optional<TPowerSearchScanResult> TOraclePowerSearch::prefetched(int index)
{
    const int threads = workAheadThreads(m_scanThreads);
    if (threads == 0 || !BinaryScanEnabled || m_quickSearchWords.isEmpty())
        return std::nullopt;
    if (!m_prefetch) {
        auto scan = std::make_shared<const TPowerSearchByteScan>(m_quickSearchWords, byteScanReadsModules());
        m_prefetch = std::make_unique<WorkAhead<TPowerSearchScanResult>>(
            int(m_pendingFiles.size()), threads, [scan, files = m_pendingFiles, md5s = m_md5sAhead](int at) {
                TPowerSearchScanResult result;
                result.mayHold = scan->mayHold(files[at], &result.bytes);
                // The load of a module keeps the file's digests: they are taken here,
                // off the run's thread, right after the scan read the file.
                if (result.mayHold && isModuleFile(files[at])) {
                    try {
                        result.digests = FileDigests(files[at], md5s);
                    } catch (const QuelvarException &) {
                        // The load meets what is wrong with the file and reports it.
                    }
                }
                return result;
            });
    }
    return m_prefetch->take(index);
}

void TOraclePowerSearch::Signal(TPowerSearchSignalEventType sigevnt, TOraclePowerSearchModule *modobj,
                                TOracleModuleBase *itmobj)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        deliver(sigevnt, modobj, itmobj);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, sigevnt, modobj, itmobj] { deliver(sigevnt, modobj, itmobj); }, Qt::QueuedConnection);
}

void TOraclePowerSearch::deliver(TPowerSearchSignalEventType sigevnt, TOraclePowerSearchModule *modobj,
                                 TOracleModuleBase *itmobj)
{
    for (TOraclePowerSearchListener *listener : listenerSnapshot())
        if (listener->OnModuleChanged)
            listener->OnModuleChanged(listener, this, sigevnt, modobj, itmobj);
}

TOraclePowerSearchListener::TOraclePowerSearchListener(QObject *aowner, TOraclePowerSearch *btch)
    : QObject(aowner), m_powerSearch(btch)
{
    if (m_powerSearch)
        m_powerSearch->m_listeners.push_back(this);
}

TOraclePowerSearchListener::~TOraclePowerSearchListener()
{
    if (m_powerSearch) {
        auto &list = m_powerSearch->m_listeners;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}
