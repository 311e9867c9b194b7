// The open reports of the process (one slot each), their load from a ".rdf"
// through the Reports converter and their save back into one.
#include "oracleapi/reports/reportsapi.h"

#include "core/cli/logger.h"
#include "core/process/childprocess.h"
#include "core/system/environment.h"
#include "core/system/fileopening.h"
#include "core/system/regularfile.h"
#include "core/text/stringcollection.h"
#include "oracleapi/api/charsetcodepage.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/convert/conversiontimeout.h"
#include "oracleapi/convert/toolrunfolder.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/reports/reportsconverter.h"

#include <QFile>
#include <QFileInfo>

int ReportsLoadTimeoutMs = 80000;

namespace reportsapi {

// The slot table: slot n holds the report whose handles carry n in their top
// four bits. Only slots 1 to 15 are handed out.
std::array<TReportsAPI *, 256> &slotTable()
{
    // The braces make every entry start as nullptr, which is what marks a slot as free. A slot
    // number taken from a handle is at most 15, so it stays inside the table.
    static std::array<TReportsAPI *, 256> table{};
    return table;
}

// The reports opened through OpenReportsModule, owned here until they are closed.
std::array<std::unique_ptr<TReportsAPI>, 256> &owned()
{
    static std::array<std::unique_ptr<TReportsAPI>, 256> table;
    return table;
}

int slotOf(TReportsHandle handle)
{
    // The handle is unsigned, so the shift brings in zeros: 0x30000007 gives slot 3, and the
    // remaining low bits are item id 7.
    return int(handle >> 28);
}

QString upperBaseName(const QString &filename)
{
    // Only the last extension is cut off: "dir/sales.v2.rdf" becomes "SALES.V2".
    return QFileInfo(filename).completeBaseName().toUpper();
}

} // namespace reportsapi

TReportsAPI::TReportsAPI(TFormsAPI *api)
    : m_api(api)
{
    // Held over both the search and the claim, so that two reports being opened at the same time
    // cannot pick the same slot.
    FormsAPILocker lock(FormsAPILock());
    auto &table = reportsapi::slotTable();
    for (int slot = 1; slot <= ReportsMaxSlot; ++slot) {
        if (!table[size_t(slot)]) {
            table[size_t(slot)] = this;
            // Every handle of this report is this base plus an item id; slot 3 gives 0x30000000.
            // Item id 0 makes the base itself the handle of the report module.
            m_indexBase = TReportsHandle(slot) << 28;
            return;
        }
    }
    // No slot has been claimed at this point. That matters because a destructor does not run for
    // an object whose constructor throws, so nothing would give the slot back.
    throw ReportsAPIException(
        QStringLiteral("REP-0005:Report objects overflow, close any unncessary Reports objects before opening more!"));
}

TReportsAPI::~TReportsAPI()
{
    FormsAPILocker lock(FormsAPILock());
    auto &table = reportsapi::slotTable();
    const int slot = reportsapi::slotOf(m_indexBase);
    // The entry is cleared only while it still points to this report, so an entry held by another
    // one is left alone.
    if (table[size_t(slot)] == this)
        table[size_t(slot)] = nullptr;
}

TReportsAPI *ReportFromHandle(TReportsHandle handle)
{
    const int slot = reportsapi::slotOf(handle);
    // Slot 0 is never handed out, so a handle of 0, the "no object" value of handleOf, is refused
    // here instead of reaching a report.
    TReportsAPI *report = slot == 0 ? nullptr : reportsapi::slotTable()[size_t(slot)];
    if (!report)
        throw ReportsAPIException(QStringLiteral("REP-0006:Can not locate Report for this object!"));
    return report;
}

TReportsHandle OpenReportsModule(TFormsAPI *api, const QString &filename)
{
    FormsAPILocker lock(FormsAPILock());
    // A failed load gives its slot back at once.
    auto report = std::make_unique<TReportsAPI>(api);
    const TReportsHandle handle = report->Load_RDF(filename);
    // Ownership moves into the table only after the load has succeeded. Until then the local
    // pointer holds the report, and an exception destroys it, which runs the destructor that
    // clears the slot.
    reportsapi::owned()[size_t(reportsapi::slotOf(handle))] = std::move(report);
    return handle;
}

void CloseReport(TReportsHandle handle)
{
    TReportsAPI *report = ReportFromHandle(handle);
    auto &owner = reportsapi::owned()[size_t(reportsapi::slotOf(handle))];
    // A report that was constructed directly has no entry in owned(), so it is not deleted here
    // and stays with whoever created it.
    if (owner.get() == report)
        owner.reset();
}

void FreeAllReports()
{
    FormsAPILocker lock(FormsAPILock());
    // Each reset runs the report's destructor, which also clears its entry in slotTable(), so the
    // two tables stay in step.
    for (auto &report : reportsapi::owned())
        report.reset();
}

void DetachReportsFromAPI(TFormsAPI *api)
{
    FormsAPILocker lock(FormsAPILock());
    for (TReportsAPI *report : reportsapi::slotTable())
        if (report && report->API() == api)
            report->DetachAPI();
}

QString TReportsAPI::Connection() const
{
    return m_api ? m_api->connection() : m_connection;
}

void TReportsAPI::DetachAPI()
{
    // A second call must stop here: the lines below read through m_api, and the values kept by the
    // first call have to survive.
    if (!m_api)
        return;
    m_connection = m_api->connection();
    // Both values have to be copied before the pointer is dropped. From then on Connection()
    // answers from the copy.
    m_codePageName = CodePageIcuName(m_api->CodePage());
    m_api = nullptr;
}

int OpenReportCount()
{
    int count = 0;
    for (TReportsAPI *report : reportsapi::slotTable())
        count += report ? 1 : 0;
    return count;
}

void DestroyReportsObject(TReportsHandle handle)
{
    TReportsAPI *report = ReportFromHandle(handle);
    // Item id 0 is the report module, so 0x30000000 closes the report in slot 3, while 0x30000007
    // deletes only its item 7.
    if ((handle & ReportsItemIdMask) == 0)
        CloseReport(handle);
    else
        report->DeleteObject(handle);
}

QString ReportsFileName(TReportsHandle handle)
{
    return ReportFromHandle(handle)->FileName();
}

void SaveReportsRex(TReportsHandle handle, const QString &filename)
{
    StringCollection->SaveStr(ReportFromHandle(handle)->Rexsource(), filename, emAutodetect);
}

bool IsReportsModuleFile(const QString &filename)
{
    return GetOracleFileType(filename) == oftReportsModule;
}

bool IsReportsXMLFile(const QString &filename)
{
    if (!NotRegularFileProblem(filename).isEmpty())
        return false;
    QFile file(filename);
    if (!TryOpenFileForReading(file))
        return false;
    const QByteArray head = file.read(200);
    // The size test means that a file shorter than 200 bytes is never taken for a report, even if
    // it contains both markers.
    return head.size() == 200 && head.contains("DTDVersion=") && head.contains("<report name=");
}

// ---- the object table

const TReportsAPI_Object *TReportsAPI::ObjectById(qint32 itemid) const
{
    // Tested first because GetVal2 throws for an unknown id. The returned pointer goes into a
    // vector, so it must not be kept across a RegisterItem or a new load, which can move or drop
    // the elements.
    if (!ll.Val2Exists(itemid))
        return nullptr;
    return &m_objects[size_t(ll.GetVal2(itemid))];
}

TReportsAPI_Object *TReportsAPI::findById(qint32 itemid)
{
    if (!ll.Val2Exists(itemid))
        return nullptr;
    return &m_objects[size_t(ll.GetVal2(itemid))];
}

TReportsAPI_Object &TReportsAPI::objectOf(TReportsHandle handle)
{
    // The slot bits are masked off without being compared, so the caller must already have chosen
    // the right report, for instance through ReportFromHandle.
    TReportsAPI_Object *object = findById(qint32(handle & ReportsItemIdMask));
    if (!object)
        throw ReportsAPIException(QStringLiteral("REP-0006:Can not locate Report for this object!"));
    return *object;
}

const TReportsAPI_Object &TReportsAPI::objectOf(TReportsHandle handle) const
{
    // Casting const away lets both overloads share one lookup; the function called only searches
    // and changes nothing.
    return const_cast<TReportsAPI *>(this)->objectOf(handle);
}

TReportsHandle TReportsAPI::handleOf(qint32 itemid) const
{
    const TReportsAPI_Object *object = ObjectById(itemid);
    // An id can be registered before a block defines it. Its object type is then still -1, and it
    // counts as absent here.
    if (!object || object->objecttype < 0)
        return 0;
    return m_indexBase + TReportsHandle(itemid);
}

qint32 TReportsAPI::RegisterItem(qint32 itemid)
{
    if (ll.Val2Exists(itemid))
        return ll.GetVal2(itemid);
    // The pair's val2 is the size before the append, which is exactly the place the new object
    // gets: with 3 objects present the index is 3. Adding to one side without the other would
    // break every lookup by id.
    const qint32 index = ll.Add(itemid, qint32(m_objects.size()));
    m_objects.emplace_back();
    return index;
}

qint32 TReportsAPI::NewItem()
{
    // A counter behind the ids in use (or below 0) must not hand out an id that an
    // object already has.
    qint32 id = qMax(m_repCnt, 0);
    do {
        // Tested before the increment, so the largest id handed out is 0x0FFFFFFF. One more would
        // spill into the slot bits of the handle. With the counter at 7 and id 8 in use, the loop
        // goes on to 9.
        if (id >= qint32(ReportsItemIdMask))
            throw ReportsAPIException(QStringLiteral("REP-0029:No item id left in this report!"));
        ++id;
    } while (ll.Val2Exists(id));
    m_repCnt = id;
    RegisterItem(id);
    return id;
}

qint32 TReportsAPI::ObjectType(TReportsHandle handle) const
{
    return objectOf(handle).objecttype;
}

// ---- load and save

TReportsHandle TReportsAPI::Load_RDF(const QString &filename)
{
    m_fileName = filename;
    if (!QFile::exists(filename))
        throw ReportsAPIException(QStringLiteral("REP-0018:Error loading %1 <file not found>!").arg(filename));
    RequireRegularFile(filename);
    // Declared outside the try block because the private folder object lives only inside it. The
    // text must be in memory by the time that block ends.
    QString rex;
    try {
        // The converter writes the text into a private folder, under a name
        // created there before the run.
        const ToolRunFolder work;
        const QString temp = work.createUniqueFile(QStringLiteral(".rex"));
        if (temp.isEmpty())
            throw ReportsAPIException(QStringLiteral("REP-0018:REX Conversion failed!"));
        DebugLog().Debug(QStringLiteral("loading reports module [%1], tempfile=[%2]").arg(filename, temp));
        // The path is made absolute because the converter runs with the private folder as its
        // working folder, where a relative name would point elsewhere.
        QStringList arguments{QStringLiteral("stype=rdffile"),
                              QStringLiteral("source=") + QFileInfo(filename).absoluteFilePath()};
        const QString connect = Connection();
        if (!connect.isEmpty())
            arguments << QStringLiteral("userid=") + connect;
        arguments << QStringLiteral("dtype=rexfile") << QStringLiteral("dest=") + temp << QStringLiteral("batch=yes")
                  << QStringLiteral("overwrite=yes");
        // The return value is not looked at; whether the run worked is judged by the size of the
        // file it was to fill.
        RunReportsConverter(QStringLiteral("converting reports module: "), arguments, ReportsLoadTimeoutMs, work);
        // The name was created empty: only a text written into it is a result.
        if (QFileInfo(temp).size() == 0) {
            DebugLog().Debug(QStringLiteral("tempfile=[%1] does not exist!").arg(temp));
            throw ReportsAPIException(QStringLiteral("REP-0018:REX Conversion failed!"));
        }
        DebugLog().Debug(QStringLiteral("loading tempfile=[%1]").arg(temp));
        rex = StringCollection->LoadStr(temp);
        DebugLog().Debug(QStringLiteral("deleting tempfile=[%1]").arg(temp));
    } catch (const OracleApiError &e) {
        // Errors raised inside the block, the REP-0018 ones included, reach the caller as REP-0003
        // with the file name and the first message appended.
        throw ReportsAPIException(QStringLiteral("REP-0003:Error loading %1\r\n%2").arg(filename, e.message()));
    } catch (const std::exception &e) {
        throw ReportsAPIException(QStringLiteral("REP-0003:Error loading %1\r\n%2").arg(filename, ReportsFailureText(e)));
    }
    return LoadRexText(rex, filename);
}

TReportsHandle TReportsAPI::LoadRexText(const QString &rex, const QString &filename)
{
    m_fileName = filename;
    frexsource = rex;
    // Everything derived from the previous text is reset along with it. The upper-case copy is
    // only marked as stale here, since it still belongs to the old text.
    m_ucValid = false;
    m_objects.clear();
    m_layout.clear();
    ll.Clear();
    m_repCnt = 0;
    try {
        const qint32 moduleType = D2RRO_REPORT_MODULE;
        const int pos = FindDefine(ReportsObjectTypeTable.at(size_t(moduleType)).ROS_name, 1);
        // Positions count from 1, so 0 is free to mean that the text has no report block at all.
        if (pos == 0)
            throw ReportsAPIException(QStringLiteral("REP-0003:Error parsing and loading reports module!"));
        // The id counter continues from the value stored in the report, and NewItem counts upwards
        // from it.
        m_repCnt = ReadNumber(GetReportsTypeProperty(moduleType, D2RP_NEXT_FREE_REX_ID).RexName, pos);
        // The module has to be registered first: that puts item id 0 at index 0, which the next
        // line and the end of Save rely on.
        RegisterItem(0);
        TReportsAPI_Object &module = m_objects[0];
        module.exists = true;
        module.objecttype = moduleType;
        module.position = pos;
        module.name = reportsapi::upperBaseName(filename);
    } catch (const std::exception &) {
        // The REP-0003 thrown above passes through here as well, so the caller sees the same
        // message whichever step failed.
        throw ReportsAPIException(QStringLiteral("REP-0003:Error parsing and loading reports module!"));
    }
    ScanObjects();
    CreateAutoObjects();
    // The report takes its name from the file, whatever name the text carried. This needs the
    // module's entry, so it comes after the registration above.
    SetTextProp(m_indexBase, D2RP_NAME, reportsapi::upperBaseName(filename));
    return m_indexBase;
}

void TReportsAPI::Save(const QString &filename)
{
    if (filename.isEmpty())
        throw ReportsAPIException(QStringLiteral("REP-0019:Error saving file <no file name given>!"));
    // A failed save leaves the report as it was: text, positions and file name.
    const QString oldText = frexsource;
    const std::vector<TReportsAPI_Object> oldObjects = m_objects;
    const QString oldFileName = m_fileName;
    auto restore = [&] {
        frexsource = oldText;
        // The upper-case copy may have been rebuilt from the changed text, so it has to be made
        // again from the restored one.
        m_ucValid = false;
        m_objects = oldObjects;
        m_fileName = oldFileName;
    };

    const QFileInfo target(filename);
    m_fileName = filename;
    try {
        // Done before the text is written out, so that the saved report carries the name of its
        // new file. It stands inside the try block so that a failure here is rolled back too.
        SetTextProp(m_indexBase, D2RP_NAME, target.completeBaseName().toUpper());
        if (IsReadOnlyFile(filename))
            throw ReportsAPIException(QStringLiteral("REP-0019:Existing reports file is read only!"));
        // The text and the converted report live in a private folder; the new
        // report replaces the target in one step, so the old one never leaves
        // its name and no backup beside it is needed.
        const ToolRunFolder work;
        const QString temp = work.createUniqueFile(QStringLiteral(".rex"));
        if (temp.isEmpty())
            throw ReportsAPIException(QStringLiteral("REP-0019:Error saving file <REX conversion failed>!"));
        StringCollection->SaveStr(frexsource, temp, emAutodetect);
        const QString output = work.filePath(target.fileName());
        QStringList arguments{QStringLiteral("stype=rexfile"), QStringLiteral("source=") + temp,
                              QStringLiteral("dest=") + output};
        const QString connect = Connection();
        if (!connect.isEmpty())
            arguments << QStringLiteral("userid=") + connect;
        arguments << QStringLiteral("dtype=rdffile") << QStringLiteral("batch=yes") << QStringLiteral("overwrite=yes");
        RunReportsConverter(QStringLiteral("saving reports module: "), arguments, ToolRunTimeoutMs, work);
        // This move decides whether the save worked, as the converter's return value is ignored.
        // Until it succeeds the target has not been touched.
        if (!MoveOutputOver(output, filename))
            throw ReportsAPIException(QStringLiteral("REP-0019:Error saving file <REX conversion failed>!"));
    } catch (...) {
        restore();
        // Rethrows the same exception object, so its type and message reach the caller unchanged
        // after the rollback.
        throw;
    }
    m_objects[0].name = target.completeBaseName().toUpper();
}
