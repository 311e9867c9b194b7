#include "model/search/powersearchmodule.h"

#include "core/plsql/highlightmarkers.h"
#include "core/system/filelists.h"
#include "core/system/filewriting.h"
#include "core/system/regularfile.h"
#include "core/system/runinterruption.h"
#include "core/tasks/tasklist.h"
#include "core/text/stringcollection.h"
#include "core/text/unitscan.h"
#include "model/search/powersearch.h"
#include "model/search/powersearchbytescan.h"
#include "model/search/powersearchtextloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "shared_resources/formsharedcomponents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace powersearchitem {

// Objects of the tree in pre-order: an object, then the objects of each of its lists.
void collectObjects(TOracleModuleObject *object, std::vector<TOracleModuleObject *> &list)
{
    list.push_back(object);
    for (const auto &node : object->Nodes())
        for (const auto &child : node->Objects())
            collectObjects(child.get(), list);
}

// Whether the item shows again what the module holds elsewhere: it lies below the real
// object of an object-group child, or it is the child's reference to that object (whose
// value is the object's name). Its hits are shown but not counted again.
bool liesInObjectGroupCopy(const TOracleModuleBase *item)
{
    if (const auto *prop = dynamic_cast<const TOracleModuleProperty *>(item))
        if (prop->ModuleType() == mtOracleForms && D2FP_OBJ_GRP_CHILD_REAL_OBJ != -1
            && prop->d2xp() == D2FP_OBJ_GRP_CHILD_REAL_OBJ)
            return true;
    for (const TOracleModuleBase *up = item ? item->Parent() : nullptr; up; up = up->Parent())
        if (const auto *node = dynamic_cast<const TOracleModuleNode *>(up))
            if (node->ObjectType() == ootD2FFOEX_OBG_CHILD_REALOBJ)
                return true;
    return false;
}

// The property's flat path without the objects that have no name of their own (their
// display name is "<???>"), as a user names the property.
QString namedPathOf(const TOracleModuleProperty *prop)
{
    QString path = prop->GetFlatPath();
    path.remove(QStringLiteral("<?\?\?>."));
    return path;
}

// Characters a whole word may border on, besides the start and end of the text.
bool isWordBoundary(const QString &text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return true;
    static const QString boundaries = QStringLiteral("\t\n\r !%&'()*+,-./:;<=>?[]\"");
    return boundaries.contains(text[index]);
}

// The offsets at which the lines of a text split at "\n" start (the first is 0).
struct LineStarts
{
    std::vector<qsizetype> starts;
    bool complete = true; // false: lines after the last start were not scanned
};

// The line starts of text; after offset `until`, only those of the next `more` lines
// (all of them when more < 0). With resume, the same pass reads what it needs.
LineStarts lineStartsOf(QStringView text, qsizetype until = 0, int more = -1, TPLSQLLineResume *resume = nullptr)
{
    LineStarts lines{{0}};
    const auto visit = [&](qsizetype i) {
        if (i >= until && more >= 0 && more-- == 0) {
            lines.complete = false;
            return false;
        }
        lines.starts.push_back(i + 1);
        return true;
    };
    if (resume)
        resume->ScanLineBreaks(visit);
    else
        unitscan::forEachIndexOf(text, u'\n', visit);
    return lines;
}

QString stripCR(const QString &line)
{
    return line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
}

// The text with every hit between the hit markers.
QString markedText(const QString &text, const std::vector<TOraclePowerSearchSearchResult> &hits)
{
    QString marked;
    marked.reserve(text.size() + 2 * qsizetype(hits.size()));
    qsizetype copied = 0;
    for (const TOraclePowerSearchSearchResult &hit : hits) {
        marked += QStringView(text).mid(copied, hit.StartPos - 1 - copied);
        marked += QChar(HighlightMarker::HitStart);
        marked += QStringView(text).mid(hit.StartPos - 1, hit.EndPos - hit.StartPos);
        marked += QChar(HighlightMarker::HitEnd);
        copied = hit.EndPos - 1;
    }
    marked += QStringView(text).mid(copied);
    return marked;
}

// Where line `line` of text lies, without its line break and a CR before that.
TTextSpan lineSpan(const QString &text, const std::vector<qsizetype> &starts, int line)
{
    const qsizetype start = starts[size_t(line)];
    const qsizetype end = size_t(line) + 1 < starts.size() ? starts[size_t(line) + 1] - 1 : text.size();
    const bool cr = end > start && text[end - 1] == QLatin1Char('\r');
    return {0, start, end - start - (cr ? 1 : 0)};
}

// The length of the shown lines of text together.
qsizetype shownLength(const std::vector<qsizetype> &starts, qsizetype textSize, const std::vector<int> &shown)
{
    qsizetype length = 0;
    for (const int line : shown)
        length += (size_t(line) + 1 < starts.size() ? starts[size_t(line) + 1] : textSize) - starts[size_t(line)];
    return length;
}

// The shown lines of text (lines starting at starts), each without its line break and a
// CR before that: the text itself when it shows every line, else the lines copied one
// after another. spans receives the place of each line in the string returned.
QString copyLines(const QString &text, const std::vector<qsizetype> &starts, const std::vector<int> &shown,
                  std::vector<TTextSpan> &spans)
{
    const bool everyLine = shown.size() == starts.size()
                           || (shown.size() + 1 == starts.size() && starts.back() == text.size());
    if (everyLine) {
        for (const int line : shown)
            spans.push_back(lineSpan(text, starts, line));
        return text;
    }
    QString lines;
    lines.reserve(shownLength(starts, text.size(), shown));
    for (const int line : shown) {
        const TTextSpan span = lineSpan(text, starts, line);
        spans.push_back({0, lines.size(), span.Length});
        lines += QStringView(text).mid(span.Start, span.Length);
    }
    return lines;
}

// The 0-based lines shown for the hits, ascending: each hit's lines widened by the
// adjoining lines, without duplicates and within the value. A flat list: a dense
// text shows hundreds of thousands of lines.
std::vector<int> selectedLines(std::vector<std::pair<int, int>> hitLines, int adjoining, int lastLine)
{
    adjoining = std::max(adjoining, 0);
    // The hits of one expression come in order: sorted only when they do not.
    if (!std::is_sorted(hitLines.begin(), hitLines.end()))
        std::sort(hitLines.begin(), hitLines.end());
    std::vector<int> lines;
    for (const auto &[first, last] : hitLines) {
        const int from = std::max(0, first - adjoining);
        const int to = last > lastLine - adjoining ? lastLine : last + adjoining;
        for (int l = lines.empty() ? from : std::max(from, lines.back() + 1); l <= to; ++l)
            lines.push_back(l);
    }
    return lines;
}

QString messageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace powersearchitem

using namespace powersearchitem;

TOraclePowerSearchModule::TOraclePowerSearchModule(TOraclePowerSearch *aowner) : m_owner(aowner) {}

TPLSQLParser &TOraclePowerSearchModule::tokenizer()
{
    if (!m_tokenizerStore)
        m_tokenizerStore = std::make_unique<TPLSQLParser>(psPLSQL);
    return *m_tokenizerStore;
}

TOraclePowerSearchModule::~TOraclePowerSearchModule()
{
    if (m_loader)
        m_loader->SetOnModuleChanged(nullptr);
}

void TOraclePowerSearchModule::readFileFacts() const
{
    std::call_once(m_factsRead, [this] {
        const QFileInfo info(m_filename);
        m_exists = info.exists();
        m_filesize = m_exists ? info.size() : 0;
        m_filedate = m_exists ? info.lastModified() : QDateTime();
        // A file that cannot even be read is no "read only" file: its row says why
        // it could not be read.
        m_readOnly = m_exists && info.isReadable() && !info.isWritable();
    });
}

qint64 TOraclePowerSearchModule::Filesize() const
{
    readFileFacts();
    return m_filesize;
}

QDateTime TOraclePowerSearchModule::Filedate() const
{
    readFileFacts();
    return m_filedate;
}

bool TOraclePowerSearchModule::ReadOnly() const
{
    readFileFacts();
    return m_readOnly;
}

bool TOraclePowerSearchModule::FileExists() const
{
    readFileFacts();
    return m_exists;
}

void TOraclePowerSearchModule::FileMoved(const QString &to)
{
    if (!m_sourceFilename.isEmpty()) {
        m_targetFilename = to;
        m_targetMoved = true;
    }
    m_filename = to;
    if (m_loader)
        m_loader->FileMoved(to);
}

QString TOraclePowerSearchModule::replaceTarget() const
{
    if (!m_targetFilename.isEmpty())
        return m_targetFilename;
    if (StringCollection->TrimWhiteSpace(m_owner->TargetDirectory).isEmpty())
        return m_filename;
    return StringCollection->SlashAdd(m_owner->TargetDirectory) + QFileInfo(m_filename).fileName();
}

void TOraclePowerSearchModule::SetItemState(TPowerSearchItemState state)
{
    m_state = state;
    m_owner->Signal(pseChanged, this, nullptr);
}

QString TOraclePowerSearchModule::DisplayText() const
{
    std::lock_guard lock(m_textMutex);
    return m_displayText;
}

QString TOraclePowerSearchModule::DisplayGrayText() const
{
    std::lock_guard lock(m_textMutex);
    return m_displayGrayText;
}

void TOraclePowerSearchModule::SetDisplayText(const QString &text)
{
    {
        std::lock_guard lock(m_textMutex);
        m_displayText = text;
    }
    m_owner->Signal(pseChanged, this, nullptr);
}

void TOraclePowerSearchModule::SetDisplayGrayText(const QString &text)
{
    {
        std::lock_guard lock(m_textMutex);
        m_displayGrayText = text;
    }
    m_owner->Signal(pseChanged, this, nullptr);
}

void TOraclePowerSearchModule::SetState(TPowerSearchItemState stat, const QString &disp, const QString &dispgray)
{
    {
        std::lock_guard lock(m_textMutex);
        m_state = stat;
        m_displayText = disp;
        m_displayGrayText = dispgray;
    }
    m_owner->Signal(pseChanged, this, nullptr);
}

QString TOraclePowerSearchModule::GetDisplayGrayHits() const
{
    QString text;
    if (m_state != pisNone && m_state != pisError)
        text = m_findHits < 1    ? QStringLiteral("(no hits)")
               : m_findHits == 1 ? QStringLiteral("(1 hit)")
                                 : QStringLiteral("(%1 hits)").arg(m_findHits);
    if (m_state != pisNone && m_state != pisError && m_copyHits > 0)
        text += QStringLiteral("(%1 more in object-group copies, each counted once)").arg(m_copyHits);
    if (ReadOnly())
        text += QStringLiteral("(read only)");
    return text;
}

int TOraclePowerSearchModule::GetImageIndex() const
{
    return GetFileImageIndex(m_filename);
}

QString TOraclePowerSearchModule::GetImageFilename() const
{
    return FormSharedComponents().GetImageFilename(GetImageIndex());
}

int TOraclePowerSearchModule::GetStateImageIndex() const
{
    switch (m_state) {
    case pisNone:
    case pisSuccess: return -1;
    case pisProcessing: return 92;
    case pisWarning: return 91;
    case pisError: return 89;
    }
    throw PowerSearchException(QStringLiteral("unknown item state"));
}

QString TOraclePowerSearchModule::GetStateImageFilename() const
{
    return FormSharedComponents().GetImageFilename(GetStateImageIndex());
}

void TOraclePowerSearchModule::ResetItem()
{
    m_owner->Signal(pseReseted, this, nullptr);
    m_refreshRequested = false;
    m_processed = false;
    m_passedOver = false;
    if (m_loader)
        m_loader->SetOnModuleChanged(nullptr);
    m_retiredLoader = std::move(m_loader);
    m_stamp = FileStamp();
    m_copyStamp = FileStamp();
    // The next run searches the source again, not the copy this run saved.
    if (!m_sourceFilename.isEmpty())
        m_filename = std::exchange(m_sourceFilename, QString());
    m_findHits = 0;
    m_copyHits = 0;
    m_propertyHits.clear();
    m_readOnlySkipped.clear();
    m_objectsSearched = 0;
    m_propertiesSearched = 0;
    SetState(pisNone, QString(), QString());
}

void TOraclePowerSearchModule::ReleaseRetiredResult()
{
    m_retiredLoader.reset();
}

void TOraclePowerSearchModule::ReleaseResult()
{
    if (m_loader)
        m_loader->SetOnModuleChanged(nullptr);
    m_loader.reset();
    // Its keys are the released tree's properties.
    m_propertyHits.clear();
}

bool TOraclePowerSearchModule::BinarySearch(QByteArray *bytesRead) const
{
    return TPowerSearchByteScan(m_owner->QuickSearchWords(), m_owner->byteScanReadsModules())
        .mayHold(m_filename, bytesRead);
}

void TOraclePowerSearchModule::ProcessItem()
{
    QElapsedTimer timer;
    timer.start();
    m_searching = true;
    try {
        processSteps();
        m_duration = int(timer.elapsed());
        m_searching = false;
        m_owner->Signal(pseCompleted, this, nullptr);
    } catch (const TaskStepStoppedException &) {
        stoppedWhileSearching();
        throw;
    } catch (const RunInterruptedException &) {
        stoppedWhileSearching();
        throw;
    } catch (const std::exception &e) {
        m_searching = false;
        m_duration = int(timer.elapsed());
        forgetCounts();
        try {
            SetState(pisError, QStringLiteral("Error"), QLatin1Char('(') + messageOf(e) + QLatin1Char(')'));
        } catch (...) {
        }
    } catch (...) {
        m_searching = false;
        m_duration = int(timer.elapsed());
        forgetCounts();
        try {
            SetState(pisError, QStringLiteral("Error"), QStringLiteral("(unknown error)"));
        } catch (...) {
        }
    }
    // The tokenizer keeps the capacity of the longest text it read; a run holds many
    // processed items, so the next use makes a fresh one.
    m_tokenizerStore.reset();
    m_processed = true;
}

void TOraclePowerSearchModule::stoppedWhileSearching()
{
    // A stop is no fault of the file: it goes back to unsearched, with nothing of
    // the half-searched module kept (no page holds rows on it before it completes),
    // and the stop ends the run.
    m_searching = false;
    m_processed = false;
    forgetCounts();
    if (m_loader)
        m_loader->SetOnModuleChanged(nullptr);
    m_loader.reset();
    m_stamp = FileStamp();
    m_tokenizerStore.reset();
    m_prefetched.reset();
    SetState(pisNone, QString(), QString());
}

void TOraclePowerSearchModule::processSteps()
{
    SetState(pisProcessing, DisplayText(), DisplayGrayText());
    // A pipe, a socket or a device named as a file to search is never opened; a
    // folder the file list could not look into is named with the reason. A regular
    // file, the usual case, is looked at once.
    if (!NotRegularFileProblem(m_filename).isEmpty()) {
        m_prefetched.reset();
        m_processed = true;
        if (const QString problem = FolderListingProblem(m_filename); !problem.isEmpty())
            SetState(pisError, QStringLiteral("Error"),
                     QStringLiteral("(folder cannot be listed, its files not searched: %1)").arg(problem));
        else
            SetState(pisError, QStringLiteral("Error"), QStringLiteral("(not a regular file, not read)"));
        return;
    }
    QByteArray scanned;
    bool mayHold = true;
    if (m_prefetched) {
        mayHold = m_prefetched->mayHold;
        scanned = std::move(m_prefetched->bytes);
        m_prefetched.reset();
    } else if (!m_owner->QuickSearchWords().isEmpty() && m_owner->BinaryScanEnabled) {
        mayHold = BinarySearch(&scanned);
    }
    if (!mayHold) {
        m_processed = true;
        SetState(pisSuccess, QString(), QString());
        return;
    }
    if (!m_loader) {
        m_loader = m_owner->CreateLoader(m_filename);
        m_loader->SetOnModuleChanged(
            [this](TOracleChangeSender, TOracleModuleBase *item, TOracleModuleChangeType changetype) {
                moduleChanged(item, changetype);
            });
        // What the file was when read: a save or a refresh of the result asks
        // before it replaces a file changed since.
        m_stamp = scanned.isNull() ? FileStamp::of(m_filename) : FileStamp::of(m_filename, scanned);
        if (scanned.isNull())
            m_loader->Load(m_filename);
        else
            m_loader->LoadRead(m_filename, std::exchange(scanned, QByteArray()));
    }
    if (m_loader->ModuleObject()) {
        if (m_owner->SearchMode == psPropertySearch)
            searchProperties();
        else
            searchText();
        m_loader->FreeModule();
        if (!m_owner->keepsFileTexts())
            m_loader->ReleaseText();
    }
    m_processed = true;
    if (m_state == pisProcessing)
        applyLoadStatus();
    if (!m_readOnlySkipped.isEmpty() && (m_state == pisSuccess || m_state == pisWarning)) {
        const QString skipped = QStringLiteral("(%1 read-only %2 not replaced: %3)")
                                    .arg(m_readOnlySkipped.size())
                                    .arg(m_readOnlySkipped.size() == 1 ? QStringLiteral("property")
                                                                       : QStringLiteral("properties"),
                                         m_readOnlySkipped.join(QStringLiteral(", ")));
        SetState(pisWarning, QStringLiteral("Warning"),
                 m_state == pisWarning ? DisplayGrayText() + skipped : skipped);
    }
}

void TOraclePowerSearchModule::applyLoadStatus()
{
    using powersearch::LoadStatus;
    using powersearch::VersionCompatibility;
    const QString error = QStringLiteral("Error");
    const QString warning = QStringLiteral("Warning");
    switch (m_loader ? m_loader->GetLoadStatus() : LoadStatus::Unknown) {
    case LoadStatus::Unknown:
        SetState(pisError, error, QStringLiteral("(internal error, file not loaded!)"));
        break;
    case LoadStatus::Success:
        switch (m_loader->GetVersionCompatibility()) {
        case VersionCompatibility::Newer:
            SetState(pisWarning, warning,
                     QStringLiteral("(Module is saved in a newer version - ") + m_loader->FileVersion()
                         + QLatin1Char(')'));
            break;
        case VersionCompatibility::Older:
            SetState(pisWarning, warning,
                     QStringLiteral("(Module is saved in an older version - ") + m_loader->FileVersion()
                         + QLatin1Char(')'));
            break;
        default:
            SetState(pisSuccess, QString(), QString());
            break;
        }
        break;
    case LoadStatus::NotSearchable:
        m_passedOver = true;
        SetState(pisSuccess, QStringLiteral("Skipped"),
                 IsCompiledExecutableFile(m_filename) ? QStringLiteral("(compiled executable, not searched)")
                                                      : QStringLiteral("(binary file, not searched)"));
        break;
    case LoadStatus::Failed:
        SetState(pisError, error, QStringLiteral("(internal error, loading of module failed!)"));
        break;
    case LoadStatus::MissingRefModule:
        SetState(pisWarning, warning, QStringLiteral("(Module has references to missing subclassed objects)"));
        break;
    case LoadStatus::MissingLibAttachment:
        SetState(pisWarning, warning, QStringLiteral("(Module is missing attached libraries)"));
        break;
    case LoadStatus::SavedInNewerVersion:
        SetState(pisError, error, QStringLiteral("(Loading failed, module is saved in a newer version!)"));
        break;
    }
}

TOraclePowerSearchModule::Hits TOraclePowerSearchModule::findHits(TOracleModuleProperty *prop)
{
    Hits hits;
    const QString text = prop->DisplayValue();
    if (text.isEmpty())
        return hits;
    const QString &quick = m_owner->QuickSearchText();
    if (!quick.isEmpty()
        && !(m_owner->IgnoreCase ? StringCollection->ContainsIC(quick, text) : StringCollection->Contains(quick, text)))
        return hits;
    QString searched = text;
    if (prop->IsSourceCode() && (m_owner->IgnoreComments || m_owner->IgnoreStrings)) {
        // Blanked in place, so every position stays that of the value.
        tokenizer().SetText(text);
        if (m_owner->IgnoreComments)
            tokenizer().BlendoutComments();
        if (m_owner->IgnoreStrings)
            tokenizer().BlendoutStrings();
        searched = tokenizer().Text();
    }
    const QRegularExpression &expression = m_owner->SearchExpression();
    if (expression.pattern().isEmpty())
        return hits;
    // The expression library checks the whole subject for broken UTF-16 at every match
    // it looks for; a text without surrogates cannot be broken.
    const auto options = unitscan::hasSurrogates(searched) ? QRegularExpression::NoMatchOption
                                                           : QRegularExpression::DontCheckSubjectStringMatchOption;
    QRegularExpressionMatchIterator it =
        expression.globalMatch(searched, 0, QRegularExpression::NormalMatch, options);
    quint32 matches = 0;
    while (it.hasNext()) {
        // A text with millions of hits is a long step: a stop is heard within it.
        if ((++matches & 0xFFF) == 0)
            TTaskList::ThrowIfStepStopped();
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedStart();
        const qsizetype length = match.capturedLength();
        // An empty match marks nothing.
        if (length == 0)
            continue;
        if (m_owner->WholeWordsOnly
            && !(isWordBoundary(searched, start - 1) && isWordBoundary(searched, start + length)))
            continue;
        hits.emplace_back(int(start) + 1, int(start + length) + 1);
    }
    return hits;
}

void TOraclePowerSearchModule::replaceHits(TOracleModuleProperty *prop, Hits &hits)
{
    // Object references are found, but only texts are replaced.
    if (prop->DataType() != odtText)
        return;
    // A property the module keeps to itself is left as it is, and named in the
    // file's state; the rest of the file is replaced.
    if (prop->IsReadOnlyInModule()) {
        m_readOnlySkipped << namedPathOf(prop);
        return;
    }
    QString text = prop->DisplayValue();
    const QString &with = m_owner->ReplaceWith;
    for (size_t i = hits.size(); i-- > 0;) {
        TOraclePowerSearchSearchResult &hit = hits[i];
        const int length = hit.EndPos - hit.StartPos;
        text.replace(hit.StartPos - 1, length, with);
        const int dif = int(with.size()) - length;
        for (size_t j = i + 1; j < hits.size(); ++j)
            hits[j].IncPosAt(hit.StartPos, dif);
        hit.EndPos = hit.StartPos + int(with.size());
    }
    // Without notification: the item's own change handler must not search again.
    prop->SetValueNoChangeNotification(this, text);
}

void TOraclePowerSearchModule::buildHitLines(TOracleModuleProperty *prop, const Hits &hits)
{
    const QString text = prop->DisplayValue();
    // Program text is tokenized by the pieces shown; where a piece may start is read in
    // the pass that finds the line starts.
    const bool sourceCode = prop->IsSourceCode();
    TPLSQLLineResume resume(text);
    // Lines past those shown after the last hit are never needed: they are not scanned.
    const int more = std::clamp(m_owner->AdjoiningLines, 0, std::numeric_limits<int>::max() - 1) + 1;
    const LineStarts lines = lineStartsOf(text, hits.empty() ? 0 : hits.back().EndPos - 2, hits.empty() ? -1 : more,
                                          sourceCode ? &resume : nullptr);
    const std::vector<qsizetype> &starts = lines.starts;
    const bool multiline = starts.size() > 1;
    // A final line break ends the last line; it starts no further one.
    const int lastLine = lines.complete ? int(starts.size()) - (text.endsWith(QLatin1Char('\n')) ? 2 : 1)
                                        : std::numeric_limits<int>::max();
    // The 0-based first and last line of every hit.
    std::vector<std::pair<int, int>> hitLines;
    const auto lineAt = [&starts](qsizetype index) {
        return int(std::upper_bound(starts.begin(), starts.end(), index) - starts.begin()) - 1;
    };
    for (const TOraclePowerSearchSearchResult &hit : hits) {
        const int first = lineAt(hit.StartPos - 1);
        hitLines.emplace_back(first, std::max(first, lineAt(hit.EndPos - 2)));
    }
    const std::vector<int> shown = selectedLines(std::move(hitLines), m_owner->AdjoiningLines, lastLine);

    // The hit markers of hits [from, hitsEnd), at positions counted from 1 in the text
    // from offset pieceStart on.
    const auto hitMarkers = [&hits](size_t from, size_t hitsEnd, qsizetype pieceStart) {
        std::vector<TTextMarker> markers;
        markers.reserve(2 * (hitsEnd - from));
        for (size_t i = from; i < hitsEnd; ++i) {
            markers.push_back({hits[i].StartPos - int(pieceStart), HighlightMarker::HitStart, false});
            markers.push_back({hits[i].EndPos - int(pieceStart), HighlightMarker::HitEnd, true});
        }
        return markers;
    };
    if (!multiline) {
        if (sourceCode) {
            // Marks every hit in the tokenizer in one pass: dense hits cost no more than sparse ones.
            tokenizer().SetText(text);
            tokenizer().InsertMarkersNoParse(hitMarkers(0, hits.size(), 0));
            prop->SetDisplayValueHL(tokenizer().GetSyntaxHighlighted());
        } else {
            prop->SetDisplayValueHL(stripCR(markedText(text, hits)));
        }
        return;
    }

    // Every shown line is a range of one plain and one highlighted text that all of them
    // share: a dense result shows hundreds of thousands of lines.
    std::vector<QString> highlighted;
    std::vector<TTextSpan> highlightedSpans;
    highlightedSpans.reserve(shown.size());
    if (sourceCode) {
        // Each run of shown lines is tokenized apart, from the start of its first line,
        // when the tokenizer can start afresh there; otherwise together with the run
        // before it (the first from the start of the text). What follows a piece
        // cannot change how the lines in it are split.
        struct Piece
        {
            int firstLine;
            int lastLine;
        };
        std::vector<Piece> pieces;
        int previous = -2;
        for (const int line : shown) {
            if (line == previous + 1)
                pieces.back().lastLine = line;
            else if (resume.CanResumeAt(starts[size_t(line)]))
                pieces.push_back({line, line});
            else if (pieces.empty())
                pieces.push_back({0, line});
            else
                pieces.back().lastLine = line;
            previous = line;
        }
        size_t nextHit = 0;
        std::vector<int> pieceLines;
        for (const Piece &piece : pieces) {
            const qsizetype pieceStart = starts[size_t(piece.firstLine)];
            const qsizetype pieceEnd =
                size_t(piece.lastLine) + 1 < starts.size() ? starts[size_t(piece.lastLine) + 1] : text.size();
            const size_t firstHit = nextHit;
            while (nextHit < hits.size() && hits[nextHit].StartPos - 1 < pieceEnd)
                ++nextHit;
            pieceLines.clear();
            for (auto line = std::lower_bound(shown.begin(), shown.end(), piece.firstLine);
                 line != shown.end() && *line <= piece.lastLine;
                 ++line)
                pieceLines.push_back(*line - piece.firstLine);
            tokenizer().AppendLinesHighlighted(QStringView(text).mid(pieceStart, pieceEnd - pieceStart),
                                               hitMarkers(firstHit, nextHit, pieceStart), pieceLines, highlighted,
                                               highlightedSpans);
        }
    } else {
        const QString marked = markedText(text, hits);
        const std::vector<qsizetype> markedStarts = lineStartsOf(marked).starts;
        highlighted.push_back(copyLines(marked, markedStarts, shown, highlightedSpans));
    }

    std::vector<TTextSpan> plainSpans;
    plainSpans.reserve(shown.size());
    const QString plain = copyLines(text, starts, shown, plainSpans);
    for (size_t i = 0; i < shown.size(); ++i) {
        if ((i & 0xFFF) == 0xFFF)
            TTaskList::ThrowIfStepStopped();
        prop->AddLine(TTextSlice(plain, int(plainSpans[i].Start), int(plainSpans[i].Length)),
                      TTextSlice(highlighted[size_t(highlightedSpans[i].Text)], int(highlightedSpans[i].Start),
                                 int(highlightedSpans[i].Length)),
                      shown[i]);
    }
}

void TOraclePowerSearchModule::searchText()
{
    // The pruning below removes name properties; the result tree still shows every
    // object by its name, and an edit re-binds the reloaded module by those names.
    m_loader->PersistObjectNames();
    m_loader->RemovePointlessProperties();
    TOracleModuleFile *root = m_loader->ModuleObject();
    const bool replacing = m_owner->SearchMode == psSearchReplace;
    std::vector<TOracleModuleObject *> objects;
    collectObjects(root, objects);

    // A replace writes one file: refused (a read-only file, say) before any hit
    // is replaced, the file's row gives the reason and the result holds no edit.
    bool writable = false;

    m_objectsSearched = 0;
    m_propertiesSearched = 0;
    for (TOracleModuleObject *object : objects) {
        const auto &properties = object->Properties();
        for (size_t i = properties.size(); i-- > 0;) {
            TOracleModuleProperty *prop = properties[i].get();
            const TOracleModulePropertyDataType type = prop->DataType();
            bool drop = type != odtObject && type != odtText;
            if (!drop && m_owner->IgnoreSubclassed)
                drop = prop->ChangeType() == opctInherited || (prop->ChangeType() == opctDefault && !replacing);
            if (!drop && type == odtObject)
                drop = prop->Value().toLongLong() == 0;
            if (!drop && type == odtText)
                drop = prop->Value().toString().isEmpty();
            if (drop)
                prop->Free();
        }
        ++m_objectsSearched;
        m_propertiesSearched += int(properties.size());
    }

    for (size_t o = objects.size(); o-- > 0;) {
        const auto &properties = objects[o]->Properties();
        for (size_t i = properties.size(); i-- > 0;) {
            TTaskList::ThrowIfStepStopped();
            TOracleModuleProperty *prop = properties[i].get();
            Hits hits = findHits(prop);
            if (hits.empty()) {
                prop->Free();
                continue;
            }
            countHits(prop, int(hits.size()));
            if (replacing && !writable) {
                CheckFileWrite(replaceTarget());
                writable = true;
            }
            if (replacing)
                replaceHits(prop, hits);
            buildHitLines(prop, hits);
        }
    }
    pruneEmpty(root);

    if (replacing && m_findHits > 0) {
        const QString target = replaceTarget();
        if (target == m_filename) {
            // Without a target folder the replacements go into the searched file.
            m_loader->SaveAs(target);
        } else {
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                throw PowerSearchException(QStringLiteral("The folder of %1 cannot be created").arg(target));
            m_loader->SaveAs(target);
            if (m_sourceFilename.isEmpty())
                m_sourceFilename = m_filename;
            m_filename = target;
            m_copyStamp = FileStamp::of(target);
        }
        m_stamp = FileStamp::of(target);
    }
}

void TOraclePowerSearchModule::pruneEmpty(TOracleModuleObject *root)
{
    std::function<void(TOracleModuleObject *)> prune = [&](TOracleModuleObject *object) {
        const auto &nodes = object->Nodes();
        for (size_t n = nodes.size(); n-- > 0;) {
            TOracleModuleNode *node = nodes[n].get();
            const auto &children = node->Objects();
            for (size_t c = children.size(); c-- > 0;) {
                TOracleModuleObject *child = children[c].get();
                prune(child);
                if (child->Properties().empty() && child->Nodes().empty())
                    child->Free();
            }
            if (node->Objects().empty())
                node->Free();
        }
    };
    prune(root);
}

void TOraclePowerSearchModule::searchProperties()
{
    m_loader->PersistObjectNames();
    TOracleModuleFile *root = m_loader->ModuleObject();
    std::vector<TOracleModuleObject *> objects;
    collectObjects(root, objects);
    m_objectsSearched = int(objects.size());
    m_propertiesSearched = 0;
    for (TOracleModuleObject *object : objects)
        m_propertiesSearched += int(object->Properties().size());

    const TOraclePowerSearchProperties &criteria = m_owner->SearchProperties();
    std::set<const TOracleModuleBase *> kept;
    for (TOracleModuleObject *object : objects) {
        TTaskList::ThrowIfStepStopped();
        QList<TOracleModuleProperty *> props;
        if (!criteria.Matches(object, props))
            continue;
        ++m_findHits;
        kept.insert(object);
        if (props.isEmpty()) {
            if (TOracleModuleProperty *name = object->GetNameProperty())
                kept.insert(name);
        }
        for (TOracleModuleProperty *prop : props)
            kept.insert(prop);
    }

    for (TOracleModuleObject *object : objects) {
        const auto &properties = object->Properties();
        for (size_t i = properties.size(); i-- > 0;)
            if (!kept.count(properties[i].get()))
                properties[i]->Free();
    }
    // A hit stays even when it has no property to show.
    std::function<bool(TOracleModuleObject *)> prune = [&](TOracleModuleObject *object) {
        const auto &nodes = object->Nodes();
        for (size_t n = nodes.size(); n-- > 0;) {
            TOracleModuleNode *node = nodes[n].get();
            const auto &children = node->Objects();
            for (size_t c = children.size(); c-- > 0;) {
                TOracleModuleObject *child = children[c].get();
                if (!prune(child))
                    child->Free();
            }
            if (node->Objects().empty())
                node->Free();
        }
        return kept.count(object) || !object->Properties().empty() || !object->Nodes().empty();
    };
    prune(root);
}

void TOraclePowerSearchModule::moduleChanged(TOracleModuleBase *item, TOracleModuleChangeType changetype)
{
    if (m_searching)
        return;
    if (changetype == omctAdded) {
        m_owner->Signal(pseItemAdded, this, item);
        return;
    }
    if (changetype == omctDeleted) {
        forgetHits(item);
        m_owner->Signal(pseItemDeleted, this, item);
        return;
    }
    auto *prop = dynamic_cast<TOracleModuleProperty *>(item);
    if (!prop) {
        m_owner->Signal(pseItemChanged, this, item);
        return;
    }
    while (!prop->Lines().empty()) {
        TOracleModuleLine *line = prop->Lines().back().get();
        m_owner->Signal(pseItemDeleted, this, line);
        line->Free();
    }
    // Every edited value is searched again, so that the file's count of hits
    // follows it; a value of several lines also gets its hit lines again.
    if (m_owner->SearchMode != psPropertySearch) {
        const Hits hits = findHits(prop);
        countHits(prop, int(hits.size()));
        if (prop->IsMultiline() && !hits.empty())
            buildHitLines(prop, hits);
    }
    m_owner->Signal(pseItemReset, this, prop);
}

void TOraclePowerSearchModule::forgetCounts()
{
    // A file that failed part way has no count to trust: none of its hits is added
    // to the run's total.
    m_findHits = 0;
    m_copyHits = 0;
    m_propertyHits.clear();
}

void TOraclePowerSearchModule::countHits(const TOracleModuleProperty *prop, int hits)
{
    std::atomic<int> &counter = liesInObjectGroupCopy(prop) ? m_copyHits : m_findHits;
    counter += hits - m_propertyHits.value(prop);
    m_propertyHits.insert(prop, hits);
}

void TOraclePowerSearchModule::forgetHits(const TOracleModuleBase *item)
{
    if (m_propertyHits.isEmpty() || !item)
        return;
    (liesInObjectGroupCopy(item) ? m_copyHits : m_findHits) -= m_propertyHits.take(item);
    for (const TOracleModuleBase *child : item->GetAllChildObjects())
        forgetHits(child);
}
