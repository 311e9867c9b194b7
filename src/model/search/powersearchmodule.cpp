#include "model/search/powersearchmodule.h"

#include "core/plsql/highlightmarkers.h"
#include "core/system/filelists.h"
#include "core/system/filewriting.h"
#include "core/system/regularfile.h"
#include "core/system/runinterruption.h"
#include "core/tasks/digests.h"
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
#include <optional>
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

// Where a shown line of a text starts, and where the line after it starts (-1 when it
// is the text's last line).
struct ShownLine
{
    qsizetype start = 0;
    qsizetype next = -1;
};

// Where the line holding index `at` starts.
qsizetype lineStartAt(QStringView text, qsizetype at)
{
    return at <= 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
}

// A line whose number is known: its 0-based number and an offset within it.
struct KnownLine
{
    int line = 0;
    qsizetype at = 0;
};

// The shown lines of text (lines split at "\n"; shown: 0-based, ascending, each within
// the text). known: lines with an offset in each, ascending. A shown line is found from
// the line before it, else from the nearest known line at or before it, else walked back
// to from the known line after it when that is nearer; the line breaks between are
// counted a block at a time.
std::vector<ShownLine> shownLinesOf(QStringView text, const std::vector<int> &shown,
                                    const std::vector<KnownLine> &known = {})
{
    std::vector<ShownLine> lines;
    lines.reserve(shown.size());
    int line = 0; // the line that starts at `start`
    qsizetype start = 0;
    qsizetype next = -2; // where the line after `line` starts; -1: none, -2: not looked for
    auto ahead = known.begin(); // the first known line after `wanted`
    for (const int wanted : shown) {
        const auto atOrBefore = ahead;
        while (ahead != known.end() && ahead->line <= wanted)
            ++ahead;
        if (wanted == line + 1 && next >= 0) {
            start = next;
        } else if (wanted > line) {
            if (ahead != atOrBefore && (ahead - 1)->line > line) {
                line = (ahead - 1)->line;
                start = lineStartAt(text, (ahead - 1)->at);
            }
            if (wanted > line + 1 && ahead != known.end() && ahead->line - wanted < wanted - line) {
                // Nearer to the known line after it: walked back to from there.
                start = lineStartAt(text, ahead->at);
                for (int back = ahead->line; back > wanted; --back)
                    start = lineStartAt(text, start - 1);
            } else if (wanted > line) {
                const qsizetype lineBreak = unitscan::indexOfNth(text, start, wanted - line, u'\n');
                if (lineBreak < 0)
                    break;
                start = lineBreak + 1;
            }
        }
        line = wanted;
        const qsizetype lineBreak = unitscan::indexOfAny(text, start, u'\n');
        next = lineBreak < 0 ? -1 : lineBreak + 1;
        lines.push_back({start, next});
    }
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

// Where a line of text lies, without its line break and a CR before that.
TTextSpan lineSpan(const QString &text, const ShownLine &line)
{
    const qsizetype end = line.next >= 0 ? line.next - 1 : text.size();
    const bool cr = end > line.start && text[end - 1] == QLatin1Char('\r');
    return {0, line.start, end - line.start - (cr ? 1 : 0)};
}

// The shown lines of text (where each lies: lines), each without its line break and a
// CR before that: the text itself when it shows every line, else the lines copied one
// after another. spans receives the place of each line in the string returned.
QString copyLines(const QString &text, const std::vector<ShownLine> &lines, std::vector<TTextSpan> &spans)
{
    // Shown lines are ascending and distinct: they are every line when each starts where
    // the one before ends, from the first line to one that has no further line (a final
    // line break starts none).
    bool everyLine = !lines.empty() && lines.front().start == 0
                     && (lines.back().next < 0 || lines.back().next == text.size());
    for (size_t i = 1; everyLine && i < lines.size(); ++i)
        everyLine = lines[i].start == lines[i - 1].next;
    if (everyLine) {
        for (const ShownLine &line : lines)
            spans.push_back(lineSpan(text, line));
        return text;
    }
    qsizetype length = 0;
    for (const ShownLine &line : lines)
        length += (line.next >= 0 ? line.next : text.size()) - line.start;
    QString copied;
    copied.reserve(length);
    for (const ShownLine &line : lines) {
        const TTextSpan span = lineSpan(text, line);
        spans.push_back({0, copied.size(), span.Length});
        copied += QStringView(text).mid(span.Start, span.Length);
    }
    return copied;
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
    std::optional<TFileDigests> digests;
    bool mayHold = true;
    if (m_prefetched) {
        mayHold = m_prefetched->mayHold;
        scanned = std::move(m_prefetched->bytes);
        digests = std::move(m_prefetched->digests);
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
        if (digests)
            m_loader->ExpectDigests(*digests);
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
    const bool sourceCode = prop->IsSourceCode();
    const bool multiline = unitscan::indexOfAny(text, 0, u'\n') >= 0;
    // The 0-based first and last line of every hit: the line breaks before a hit counted
    // from the hit before it. Hits in order are counted in one pass that also reads where
    // the tokenizer may start afresh; hits out of order are counted from the start each.
    std::vector<std::pair<int, int>> hitLines;
    // Where each line with a hit start lies: its number and the hit's start.
    std::vector<KnownLine> known;
    TPLSQLLineResume resume(text);
    int lastLine = std::numeric_limits<int>::max();
    if (multiline) {
        hitLines.reserve(hits.size());
        known.reserve(hits.size());
        const bool inOrder = std::is_sorted(hits.begin(), hits.end(), [](const auto &a, const auto &b) {
            return a.StartPos < b.StartPos;
        });
        qsizetype counted = 0; // the line breaks before `counted` are in `breaks`
        int breaks = 0;
        bool withResume = inOrder && sourceCode; // the resume's pass has read up to `counted`
        const auto lineAt = [&](qsizetype index) {
            if (index < counted) {
                counted = 0;
                breaks = 0;
                withResume = false;
            }
            breaks += int(withResume ? resume.CountLineBreaks(index) : unitscan::countOf(text, counted, index, u'\n'));
            counted = index;
            return breaks;
        };
        qsizetype furthest = 0; // the last unit of the hit that ends furthest
        for (const TOraclePowerSearchSearchResult &hit : hits) {
            const qsizetype first = hit.StartPos - 1;
            const qsizetype lastUnit = std::max(first, qsizetype(hit.EndPos - 2));
            const int firstLine = lineAt(first);
            if (known.empty() || known.back().line != firstLine)
                known.push_back({firstLine, first});
            // The hit's own line breaks are counted apart: the pass goes on from its start.
            hitLines.emplace_back(firstLine, firstLine + int(unitscan::countOf(text, first, lastUnit, u'\n')));
            furthest = std::max(furthest, lastUnit);
        }
        if (!inOrder)
            std::sort(known.begin(), known.end(),
                      [](const KnownLine &a, const KnownLine &b) { return a.line < b.line; });
        // Lines past those shown after the last hit are never needed: the line breaks
        // after it are counted only when the text ends within the lines shown for it.
        const int more = std::clamp(m_owner->AdjoiningLines, 0, std::numeric_limits<int>::max() - 1) + 1;
        if (hits.empty() || unitscan::indexOfNth(text, furthest, qsizetype(more) + 1, u'\n') < 0) {
            const int total = lineAt(furthest) + int(unitscan::countOf(text, furthest, text.size(), u'\n'));
            // A final line break ends the last line; it starts no further one.
            lastLine = total - (text.endsWith(QLatin1Char('\n')) ? 1 : 0);
        }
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
    const std::vector<ShownLine> lines = shownLinesOf(text, shown, known);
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
            int firstLine; // the line of the text the piece starts with
            qsizetype start;
            size_t firstShown; // the piece's shown lines: [firstShown, lastShown]
            size_t lastShown;
        };
        std::vector<Piece> pieces;
        int previous = -2;
        for (size_t k = 0; k < lines.size(); ++k) {
            const int line = shown[k];
            if (line == previous + 1)
                pieces.back().lastShown = k;
            else if (resume.CanResumeAt(lines[k].start))
                pieces.push_back({line, lines[k].start, k, k});
            else if (pieces.empty())
                pieces.push_back({0, 0, 0, k});
            else
                pieces.back().lastShown = k;
            previous = line;
        }
        size_t nextHit = 0;
        std::vector<int> pieceLines;
        for (const Piece &piece : pieces) {
            const qsizetype pieceEnd =
                lines[piece.lastShown].next >= 0 ? lines[piece.lastShown].next : text.size();
            const size_t firstHit = nextHit;
            while (nextHit < hits.size() && hits[nextHit].StartPos - 1 < pieceEnd)
                ++nextHit;
            pieceLines.clear();
            for (size_t k = piece.firstShown; k <= piece.lastShown; ++k)
                pieceLines.push_back(shown[k] - piece.firstLine);
            tokenizer().AppendLinesHighlighted(QStringView(text).mid(piece.start, pieceEnd - piece.start),
                                               hitMarkers(firstHit, nextHit, piece.start), pieceLines, highlighted,
                                               highlightedSpans);
        }
    } else {
        // The markers hold no line break: the marked text has the same lines.
        const QString marked = markedText(text, hits);
        highlighted.push_back(copyLines(marked, shownLinesOf(marked, shown), highlightedSpans));
    }

    std::vector<TTextSpan> plainSpans;
    plainSpans.reserve(lines.size());
    const QString plain = copyLines(text, lines, plainSpans);
    for (size_t i = 0; i < lines.size(); ++i) {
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
