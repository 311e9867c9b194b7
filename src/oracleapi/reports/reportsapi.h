#pragma once

#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/reports/integerlinklist.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

class TFormsAPI;
class TPLSQLParser;

// Reports modules are never opened through the Forms library: the installation's
// Reports converter turns a report into its REX text, which is held in memory,
// read and changed as text, and converted back into a ".rdf" file on save.
//
// Handles are 32-bit values that callers treat as opaque: the top four bits hold
// the report's slot (1 to 15), the low 28 bits an item id (0 for the report module
// itself). So at most 15 reports are open at once in a process.
using TReportsHandle = quint32;

inline constexpr int ReportsMaxSlot = 15;
inline constexpr TReportsHandle ReportsItemIdMask = 0x0FFFFFFF;

// The converter's time limit when a report is loaded (80000 ms); tests shorten it.
extern int ReportsLoadTimeoutMs;

// Object lists: each entry's text (a path, a name or empty) and the object's handle.
using TReportsObjectList = QList<QPair<QString, qint64>>;

// One object of an open report, indexed by its place in the report's object table.
struct TReportsAPI_Object
{
    qint32 objecttype = -1;  // -1 for an id no block has defined yet
    bool exists = false;
    qint32 owner = 0;        // item id of the owner, 0 = the report module
    qint32 position = -1;    // 1-based position of the block in the text, -1 when none
    QString name = QStringLiteral(".");  // upper-case name once read, "." while unknown
    qint32 commentobj = -1;  // for a text section: its string id
    qint32 disptag = -1;     // for a text section: its segment tag
    qint32 hyperlink = -1;
    QString graphictext;     // a boilerplate's text (its text sections joined)
};

// One entry of the layout, indexed by display order.
struct TReportsAPI_LayoutObject
{
    qint32 index = -1;  // object table index; -1 while no object filled it
    qint32 parent = 0;
    qint32 objecttype = 0;
    quint32 flag = 0;
    qint32 section = 0;
    qint32 x = 0;
    qint32 y = 0;
    qint32 w = 0;
    qint32 h = 0;
};

struct tRAPI_ColorE
{
    qint32 itemid = 0;
};

// One open report.
class TReportsAPI
{
public:
    // Takes a free slot; none of 1..15 free raises REP-0005. api may be null (no
    // connect string; texts in the system ANSI code page).
    explicit TReportsAPI(TFormsAPI *api);
    ~TReportsAPI();
    TReportsAPI(const TReportsAPI &) = delete;
    TReportsAPI &operator=(const TReportsAPI &) = delete;

    // Converts the ".rdf" to REX in the temporary folder and reads it; returns
    // the report handle.
    TReportsHandle Load_RDF(const QString &filename);
    // Reads a REX text that is already at hand, as the load does after converting;
    // filename names the report. Returns the report handle.
    TReportsHandle LoadRexText(const QString &rex, const QString &filename);
    // Converts the REX text back into a ".rdf" file. A failure leaves the target,
    // the report's text and its file name as they were.
    void Save(const QString &filename);

    qint32 IdToIndex(qint32 itemid) const { return ll.GetVal2(itemid); }
    qint32 IndexToId(qint32 index) const { return ll.GetVal1(index); }

    // ---- objects and properties (handles of this report)
    QString GetTextProp(TReportsHandle handle, qint32 property);
    qint32 GetNumProp(TReportsHandle handle, qint32 property);
    bool GetBoolProp(TReportsHandle handle, qint32 property);
    QDateTime GetDateProp(TReportsHandle handle, qint32 property);
    TReportsHandle GetObjProp(TReportsHandle handle, qint32 property);
    void SetTextProp(TReportsHandle handle, qint32 property, const QString &value);
    void SetNumProp(TReportsHandle handle, qint32 property, qint32 value);
    void SetBoolProp(TReportsHandle handle, qint32 property, bool value);
    void SetObjProp(TReportsHandle handle, qint32 property, TReportsHandle value);
    qint32 ObjectType(TReportsHandle handle) const;
    TReportsHandle FindObject(TReportsHandle parent, const QString &name, qint32 type);
    TReportsHandle CreateObject(TReportsHandle parent, const QString &name, qint32 type);
    void DeleteObject(TReportsHandle handle);
    TReportsHandle AttachLibrary(TReportsHandle report, const QString &libraryFile);
    void CloneDisplayTag(TReportsHandle handle);
    bool PropertyIsReadOnly(TReportsHandle handle, qint32 property) const;
    // Whether the object's type lists the property and does not hide it.
    bool HasProperty(TReportsHandle handle, qint32 property) const;

    // ---- the REX text (pos: 1-based position of a block)
    const QString &Rexsource() const { return frexsource; }
    const QString &RexsourceUC();
    // Position of "DEFINE  <name>" at a line start at or after from; 0 when absent.
    int FindDefine(const QString &rosName, int from);
    // Position of the LF before the "END" line closing the block at pos (the
    // text's length plus 1 when the block is not closed).
    int BlockEnd(int pos);
    int FindPropertyLine(const QString &name, int pos);
    int LocatePropertyLine(const QString &name, int pos);
    qint32 ReadNumber(const QString &name, int pos);
    qint32 ReadOptionalNumber(const QString &name, int pos);
    bool ReadFlag(const QString &name, int pos) { return ReadNumber(name, pos) != 0; }
    QString ReadText(const QString &name, int pos);
    QDateTime ReadDate(const QString &name, int pos);
    std::vector<quint32> ReadCoords(const QString &name, int pos);
    void WriteNumber(const QString &name, int pos, const QString &rosDataType, qint32 value);
    void WriteText(const QString &name, int pos, const QString &rosDataType, const QString &text);
    void WriteCoords(const QString &name, int pos, const std::vector<quint32> &values, const QString &kind);

    // ---- the object table
    const std::vector<TReportsAPI_Object> &RepObjects() const { return m_objects; }
    const std::vector<TReportsAPI_LayoutObject> &RepLayoutObjects() const { return m_layout; }
    const std::array<tRAPI_ColorE, 256> &RepColors() const { return m_colors; }
    qint32 RepCnt() const { return m_repCnt; }
    TReportsHandle IndexBase() const { return m_indexBase; }
    const QString &FileName() const { return m_fileName; }
    TFormsAPI *API() const { return m_api; }
    // The connect string handed to the converter.
    QString Connection() const;
    // The TFormsAPI that opened the report goes while the report stays open: its
    // connect string and code page are kept, the object itself is no longer used.
    void DetachAPI();
    // The object of an item id; nullptr when the id is unknown.
    const TReportsAPI_Object *ObjectById(qint32 itemid) const;

private:
    TReportsAPI_Object &objectOf(TReportsHandle handle);
    const TReportsAPI_Object &objectOf(TReportsHandle handle) const;
    TReportsAPI_Object *findById(qint32 itemid);
    TReportsHandle handleOf(qint32 itemid) const;
    TReportsHandle linkedHandle(qint32 itemid, qint32 type) const;
    qint32 RegisterItem(qint32 itemid);
    qint32 NewItem();
    void ScanObjects();
    void CreateAutoObjects();
    // Replaces the 0-based range [from, to) of the text and moves the positions of
    // every object behind `after` (1-based) by the change in length.
    void replaceText(int from, int to, const QString &text, int after);
    QString valueText(int line);
    int valueStart(int line) const;
    int lineEnd(int from) const;
    QByteArray toBytes(const QString &text) const;
    QString fromBytes(const QByteArray &bytes) const;
    QString propertyConstant(qint32 property) const;
    QString typeConstant(qint32 type) const;
    qint32 setBits(TReportsAPI_Object &object, qint32 property, qint32 value);
    void adjustBoilerplate(TReportsAPI_Object &object, qint32 property, qint32 oldValue, qint32 value);
    TReportsHandle firstProgramUnit(qint32 ownerId, qint32 puType);

    QString frexsource;
    QString frexuc;
    bool m_ucValid = false;
    TFormsAPI *m_api = nullptr;
    QString m_connection;       // after DetachAPI
    QByteArray m_codePageName;  // after DetachAPI; empty: the ANSI code page
    std::vector<TReportsAPI_Object> m_objects;
    TIntegerLinkList ll;
    qint32 m_repCnt = 0;
    std::vector<TReportsAPI_LayoutObject> m_layout;
    std::array<tRAPI_ColorE, 256> m_colors{};
    TReportsHandle m_indexBase = 0;
    QString m_fileName;
};

// ---- the slot table and the module routines
// The report of a handle's slot; REP-0006 when the slot is 0 or not in use.
TReportsAPI *ReportFromHandle(TReportsHandle handle);
// Opens a report for api (under FormsAPILock) and keeps it until it is closed;
// returns its handle. A load that fails gives its slot back.
TReportsHandle OpenReportsModule(TFormsAPI *api, const QString &filename);
// Frees a report opened with OpenReportsModule (any handle of it).
void CloseReport(TReportsHandle handle);
// Frees every open report (when the Forms library is unloaded).
void FreeAllReports();
// Detaches the open reports of a TFormsAPI that is going away.
void DetachReportsFromAPI(TFormsAPI *api);
// The number of open reports.
int OpenReportCount();

bool IsReportsModuleFile(const QString &filename);
// Whether the first 200 bytes of the file hold "DTDVersion=" and "<report name=".
bool IsReportsXMLFile(const QString &filename);
// The converter of the active installation; REP-0001 for an unknown version.
QString GetReportsConverterPath();
// ".rdf" <-> ".rex", ".pll" <-> ".pld"; returns the result file.
QString ConvertReportsFile(const QString &filename, const QString &connect);
// ".rdf" <-> ".xml"; returns the result file.
QString ConvertReportsFileXML(const QString &filename, const QString &connect);
// Builds the runtime file (".rep" of a report, ".plx" of a library). text gets the
// converter's log, and the failure message when it fails.
bool RunReportsGeneration(const QString &filename, const QString &connect, QString &text);
bool GenerateReportsModule(const QString &filename, const QString &connect);
// Empty on success, else the log and the failure.
QString GenerateReportsModuleLog(const QString &filename, const QString &connect);
// A report handle frees the whole report; any other deletes that object.
void DestroyReportsObject(TReportsHandle handle);
QString ReportsFileName(TReportsHandle handle);
void SaveReportsRex(TReportsHandle handle, const QString &filename);

// ---- objects across reports
QString ReportsObjectName(TReportsHandle handle);
QString ReportsObjectPath(TReportsHandle handle, bool shortPath, bool raw);
TReportsHandle ReportsObjectByPath(TReportsHandle start, const QString &path);
TReportsObjectList ReportsAllObjects(TReportsHandle handle, bool withPaths);
TReportsObjectList ReportsSourceObjects(TReportsHandle handle, bool withPaths);
TReportsObjectList ReportsUserParameters(TReportsHandle handle, bool withPaths);
TReportsObjectList ReportsColumnObjects(TReportsHandle handle, bool withPaths);
TReportsObjectList ReportsBoilerplateObjects(TReportsHandle handle, bool withPaths);
TReportsHandle DuplicateReportsObject(TReportsHandle newParent, TReportsHandle source, const QString &newName);
bool ReportsHasProperty(TReportsHandle handle, qint32 property);
// By the property's data type: bool, int (or the value's label when translating),
// text, handle as integer, date.
QVariant ReportsGetValue(TReportsHandle handle, qint32 property, bool translate);
void ReportsSetValue(TReportsHandle handle, qint32 property, const QVariant &value);
