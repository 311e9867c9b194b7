#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// What the Reports side knows about Reports object kinds and properties, read from
// one XML file per version beside the programs ("reports11g.xml"). The first
// activation of an installation loads it; the tables are read without a lock
// afterwards.

// Data type codes of Reports properties.
extern qint32 D2RP_TYP_UNKNOWN;
extern qint32 D2RP_TYP_BOOLEAN;
extern qint32 D2RP_TYP_NUMBER;
extern qint32 D2RP_TYP_TEXT;
extern qint32 D2RP_TYP_OBJECT;
extern qint32 D2RP_TYP_DATE;
// A Boolean stored inverted; reported to callers as D2RP_TYP_BOOLEAN.
extern qint32 D2RP_TYP_NBOOLEAN;

extern qint32 D2RP_MIN;
extern qint32 D2RP_MAX;
extern qint32 D2RRO_MIN;
extern qint32 D2RRO_MAX;
extern qint32 D2RRO_UNDEFINED;

// Property constants the REX reader needs, looked up at the load.
#define QUELVAR_REPORTS_PROPERTY_CONSTANTS(X) \
    X(D2RP_OWNER) X(D2RP_NEXT) X(D2RP_NAME) X(D2RP_COMMENT) X(D2RP_TEXT) X(D2RP_PGU_TXT) \
    X(D2RP_QRY_TXT) X(D2RP_ANCHOR_PARENT_NAM) X(D2RP_ANCHOR_CHILD_NAM) X(D2RP_FONT_NAM) \
    X(D2RP_FONT_FORE_COLOR) X(D2RP_FONT_FORE_COLOR_IDX) X(D2RP_FONT_BACK_COLOR) \
    X(D2RP_FONT_BACK_COLOR_IDX) X(D2RP_LINE_FORE_COLOR) X(D2RP_LINE_FORE_COLOR_IDX) \
    X(D2RP_LINE_BACK_COLOR) X(D2RP_LINE_BACK_COLOR_IDX) X(D2RP_FILL_FORE_COLOR) \
    X(D2RP_FILL_FORE_COLOR_IDX) X(D2RP_FILL_BACK_COLOR) X(D2RP_FILL_BACK_COLOR_IDX) \
    X(D2RP_DATA_TYPE) X(D2RP_PGU_OWNER_OBJ) X(D2RP_PARAM_VALIDATION_TRIGGER_OBJ) \
    X(D2RP_QRY_PGU_OBJ) X(D2RP_FILTER_PGU_OBJ) X(D2RP_FORMULA_PGU_OBJ) \
    X(D2RP_PLACEHOLDER_PGU_OBJ) X(D2RP_SUMMARY_SOURCE_COLUMN_OBJ) X(D2RP_FORMAT_TRIGGER_OBJ) \
    X(D2RP_BUTTON_TRIGGER_OBJ) X(D2RP_PARENT_COLUMN_NAM) X(D2RP_PARENT_GROUP_NAM) \
    X(D2RP_CHILD_COLUMN_NAM) X(D2RP_SUMMARY_SOURCE_COLUMN_NAM) X(D2RP_CHILD_GROUP_NAM) \
    X(D2RP_SOURCE_OBJ) X(D2RP_GROUP_OBJ) X(D2RP_LOV_QRY) X(D2RP_NEXT_FREE_REX_ID) \
    X(D2RP_WIDTH) X(D2RP_HEIGHT) X(D2RP_X_POS) X(D2RP_Y_POS) X(D2RP_PGU_TYPE) X(D2RP_NONE) \
    X(D2RP_PROG_UNIT)

// Object kinds the REX reader needs, looked up at the load.
#define QUELVAR_REPORTS_OBJECT_CONSTANTS(X) \
    X(D2RRO_ANY) X(D2RRO_COMMENT) X(D2RRO_BOILERPLATE) X(D2RRO_FIELD) X(D2RRO_FRAME) \
    X(D2RRO_LAYOUT) X(D2RRO_BODY) X(D2RRO_MARGIN) X(D2RRO_LAYOUT_HEADER) X(D2RRO_LAYOUT_MAIN) \
    X(D2RRO_LAYOUT_TRAILER) X(D2RRO_REPORT_TRIGGER) X(D2RRO_ATT_LIB) X(D2RRO_DATA_LINK) \
    X(D2RRO_REPORT_MODULE) X(D2RRO_ANCHOR) X(D2RRO_COLOR) X(D2RRO_TEXT_SECTION) \
    X(D2RRO_DISPLAY_TAG) X(D2RRO_PARAM_FIELD) X(D2RRO_PARAM_BOILERPLATE) X(D2RRO_LOV_ELEMENT) \
    X(D2RRO_USER_PARAM) X(D2RRO_SYS_PARAM) X(D2RRO_QUERY) X(D2RRO_GROUP) X(D2RRO_PARAM_FORM) \
    X(D2RRO_FORMAT_EXCEPTION) X(D2RRO_HYPERLINK) X(D2RRO_BUTTON) X(D2RRO_CHART) \
    X(D2RRO_GROUP_COLUMN) X(D2RRO_FORMULA_COLUMN) X(D2RRO_SUMMARY_COLUMN) \
    X(D2RRO_PLACEHOLDER_COLUMN) X(D2RRO_DATA_MODEL) X(D2RRO_CHART_COLUMN) X(D2RRO_PROG_UNIT)

// The kinds in display order; each gets its 1-based position as SortOrder.
#define QUELVAR_REPORTS_DISPLAY_ORDER(X) \
    X(D2RRO_REPORT_MODULE) X(D2RRO_DATA_MODEL) X(D2RRO_SYS_PARAM) X(D2RRO_USER_PARAM) \
    X(D2RRO_QUERY) X(D2RRO_GROUP) X(D2RRO_FORMULA_COLUMN) X(D2RRO_SUMMARY_COLUMN) \
    X(D2RRO_PLACEHOLDER_COLUMN) X(D2RRO_DATA_LINK) X(D2RRO_LAYOUT) X(D2RRO_LAYOUT_HEADER) \
    X(D2RRO_LAYOUT_MAIN) X(D2RRO_LAYOUT_TRAILER) X(D2RRO_PARAM_FORM) X(D2RRO_PARAM_FIELD) \
    X(D2RRO_PARAM_BOILERPLATE) X(D2RRO_BOILERPLATE) X(D2RRO_REPORT_TRIGGER) X(D2RRO_PROG_UNIT) \
    X(D2RRO_ATT_LIB) X(D2RRO_FIELD) X(D2RRO_FRAME) X(D2RRO_BODY) X(D2RRO_MARGIN) \
    X(D2RRO_ANCHOR) X(D2RRO_COLOR) X(D2RRO_TEXT_SECTION) X(D2RRO_DISPLAY_TAG) \
    X(D2RRO_LOV_ELEMENT) X(D2RRO_FORMAT_EXCEPTION) X(D2RRO_HYPERLINK) X(D2RRO_BUTTON) \
    X(D2RRO_CHART) X(D2RRO_GROUP_COLUMN) X(D2RRO_CHART_COLUMN)

#define QUELVAR_DECLARE_REPORTS_CONSTANT(name) extern qint32 name;
QUELVAR_REPORTS_PROPERTY_CONSTANTS(QUELVAR_DECLARE_REPORTS_CONSTANT)
QUELVAR_REPORTS_OBJECT_CONSTANTS(QUELVAR_DECLARE_REPORTS_CONSTANT)
#undef QUELVAR_DECLARE_REPORTS_CONSTANT
// Optional: 0 when the version has no distributions.
extern qint32 D2RRO_DISTRIBUTION;

// One property, indexed by its number.
struct TReportsapi_PropNameEntry
{
    QString propname;       // upper case, "D2RP_NAME"
    qint32 val = 0;
    qint32 maxlength = 0;   // not filled
    QString labelname;
    qint32 datatype = 0;    // a D2RP_TYP_ code; NBOOLEAN kept as such here
    qint32 enumeration = -1;  // index into ReportsPropertyValueGroups, -1 when none
    bool multiobj = false;
};

// One property of an object kind.
struct tRAPID2RRO_ObjectProps
{
    qint32 PropPNum = 0;
    bool isHidden = false;
    QString RexName;        // block line, "*..." pseudo name or a D2RRO_ kind
    QString DefValue;
    qint32 bitlow = -1;     // bit range numbered from 1, -1 when none
    qint32 bithigh = -1;
    qint32 namefrom = -1;   // property whose value this one shows, -1 when none
    QString ros_datatype;   // empty: read-only
};

// One object kind, indexed by its number.
struct tRAPID2RRO_Object
{
    QString constname;
    QString labelname;
    QString labelnamePlural;
    qint32 ImageIndex = 0;
    QString ROS_name;          // the kind's block name in the REX text
    QString ROS_CondField;     // conditions that tell apart kinds sharing a block name
    qint32 ROS_CondValue = -1;
    QString ROS_Cond2Field;
    qint32 ROS_Cond2Value = -1;
    bool AutoCreate = false;
    bool Deletable = false;
    QString CreationString;    // REX text of a new object; empty: cannot be created
    bool ProcessAutoCreate = false;
    std::vector<tRAPID2RRO_ObjectProps> Properties;
    qint32 SortOrder = -1;
    bool SortByName = false;
};

struct tRAPID2RC_ObjectPropValE
{
    qint32 constval = 0;
    QString constname;
    QString labelname;
};

struct tRAPID2RC_ObjectPropVal
{
    QString groupname;
    std::vector<tRAPID2RC_ObjectPropValE> Values;
};

inline constexpr int ReportsPropertyRows = 1001;
inline constexpr int ReportsObjectTypeRows = 201;

extern std::array<TReportsapi_PropNameEntry, ReportsPropertyRows> ReportsPropertyTable;
extern std::array<tRAPID2RRO_Object, ReportsObjectTypeRows> ReportsObjectTypeTable;
extern std::vector<tRAPID2RC_ObjectPropVal> ReportsPropertyValueGroups;
extern QString ReportsLabelLanguage;
extern qint32 ReportsVersion;

// "reports50.xml" ... "reports12c.xml" for the version codes 0 to 8, "reports6i.xml"
// for any other code.
QString ReportsMetadataFileName(int versionCode);

// Stores the version code and loads the Reports metadata (the first time only).
void SetReportsVersion(int versionCode);
// Loads the file of ReportsVersion when no load was tried before in this process; a
// later activation of another version changes ReportsVersion only.
void LoadReportsMetadata();
// Loads a given file into the tables, replacing what they held.
void LoadReportsMetadataFile(const QString &fileName);

// Look-ups; failures raise ReportsAPIException with the "REP-" messages.
qint32 ReportsPropertyNumber(const QString &constName);
qint32 ReportsObjectTypeNumber(const QString &constName);
const tRAPID2RRO_ObjectProps &GetReportsTypeProperty(qint32 objectType, qint32 property);
QString ReportsPropertyName(qint32 property);
qint32 ReportsPropertyType(qint32 property);
QString ReportsValueLabel(qint32 property, qint32 value);
QString ReportsValueConstantName(qint32 property, qint32 value);
// property -1 searches every group, a match in a later group winning.
qint32 ReportsValueByLabel(const QString &label, qint32 property);
qint32 ReportsValueByName(const QString &constName);
// Title look-ups; the property-by-title failure is a FormsAPIException with ErrorCode 1.
qint32 ReportsPropertyByTitle(const QString &title);
qint32 TryGetReportsPropertyByTitle(const QString &title);

// Every Reports property, value and object-kind constant with its number, for the
// merged constant list of the Forms side.
void AppendReportsConstants(std::vector<std::pair<QString, qint32>> &list);
