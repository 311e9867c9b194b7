#pragma once

#include <QString>
#include <QtGlobal>

class TOracleModuleBase;

// Kind of a module file.
enum TOracleModuleType { mtOracleForms, mtOracleReports, mtSQL, mtText, mtCode, mtUnknown };

// Forms object kinds: the enumerator is "oot" + the vendor constant, the second column
// the image in the shared object-type image list (-1: none).
#define QUELVAR_FORMS_OBJECT_TYPES(X) \
    X(D2FFO_FORM_MODULE, 0) X(D2FFO_LIBRARY_MODULE, 21) X(D2FFO_MENU_MODULE, 20) X(D2FFO_OBJ_LIB, 22) \
    X(D2FFO_ALERT, 2) X(D2FFO_ATT_LIB, 3) X(D2FFO_BLOCK, 4) X(D2FFO_EVENT, 84) X(D2FFO_CANVAS, 7) \
    X(D2FFO_COLUMN_VALUE, -1) X(D2FFO_COORD, -1) X(D2FFO_DAT_SRC_ARG, -1) X(D2FFO_DAT_SRC_COL, -1) \
    X(D2FFO_EDITOR, 19) X(D2FFO_FONT, -1) X(D2FFO_FORM_PARAM, 10) X(D2FFO_GRAPHIC, -1) X(D2FFO_ITEM, 5) \
    X(D2FFO_LIB_PROG_UNIT, 13) X(D2FFO_LOV, 8) X(D2FFO_LV_COLMAP, -1) X(D2FFO_MENU, 11) \
    X(D2FFO_MENU_ITEM, 12) X(D2FFO_MENU_PARAM, 10) X(D2FFO_OBJ_GROUP, 9) X(D2FFO_OBG_CHILD, -1) \
    X(D2FFO_OBJ_LIB_TAB, 23) X(D2FFO_PROG_UNIT, 13) X(D2FFO_PROP_CLASS, 14) X(D2FFO_RADIO_BUTTON, 24) \
    X(D2FFO_REC_GROUP, 15) X(D2FFO_RELATION, 6) X(D2FFO_REPORT, 16) X(D2FFO_RG_COLSPEC, -1) \
    X(D2FFO_TAB_PAGE, 83) X(D2FFO_TRIGGER, 1) X(D2FFO_VIS_ATTR, 17) X(D2FFO_VIS_STATE, -1) \
    X(D2FFO_WINDOW, 18) X(D2FFO_TRIG_STEP, 1) X(D2FFO_POINT, -1) X(D2FFO_CMPTXT, 52) X(D2FFO_TEXT_SEG, 52)

// Kinds the model adds; they have no vendor number and no image.
#define QUELVAR_EXTRA_OBJECT_TYPES(X) \
    X(D2FFOEX_RG_COLVAL, "Values") X(D2FFOEX_ITEM_LISTVAL, "List Elements") X(D2FFOEX_MNU_ROLE, "Roles") \
    X(D2FFOEX_OBJ_LIB_TAB_OBJ, "Objects") X(D2FFOEX_OBG_CHILD_REALOBJ, "Real Object")

#define QUELVAR_REPORTS_OBJECT_TYPES(X) \
    X(D2RRO_COMMENT, -1) X(D2RRO_BOILERPLATE, 42) X(D2RRO_FIELD, 41) X(D2RRO_FRAME, 43) X(D2RRO_LAYOUT, 44) \
    X(D2RRO_BODY, 48) X(D2RRO_MARGIN, 49) X(D2RRO_LAYOUT_HEADER, 45) X(D2RRO_LAYOUT_MAIN, 46) \
    X(D2RRO_LAYOUT_TRAILER, 47) X(D2RRO_REPORT_TRIGGER, 27) X(D2RRO_ATT_LIB, 39) X(D2RRO_DATA_LINK, 38) \
    X(D2RRO_REPORT_MODULE, 26) X(D2RRO_ANCHOR, 50) X(D2RRO_COLOR, 51) X(D2RRO_TEXT_SECTION, 52) \
    X(D2RRO_DISPLAY_TAG, -1) X(D2RRO_PARAM_FORM, 40) X(D2RRO_PARAM_FIELD, 41) \
    X(D2RRO_PARAM_BOILERPLATE, 42) X(D2RRO_LOV_ELEMENT, 52) X(D2RRO_USER_PARAM, 31) \
    X(D2RRO_SYS_PARAM, 30) X(D2RRO_QUERY, 33) X(D2RRO_GROUP, 34) X(D2RRO_FORMAT_EXCEPTION, 25) \
    X(D2RRO_HYPERLINK, 74) X(D2RRO_BUTTON, 56) X(D2RRO_CHART, 57) X(D2RRO_GROUP_COLUMN, 32) \
    X(D2RRO_FORMULA_COLUMN, 36) X(D2RRO_SUMMARY_COLUMN, 37) X(D2RRO_PLACEHOLDER_COLUMN, 35) \
    X(D2RRO_DATA_MODEL, 29) X(D2RRO_CHART_COLUMN, 58) X(D2RRO_PROG_UNIT, 28) X(D2RRO_DISTRIBUTION, 59)

// The model's object kinds, the same whatever Forms or Reports version is active. The
// ordinals (from 0, in this order) are part of unique object names: never reorder.
enum TOracleObjectType {
#define QUELVAR_OBJECT_TYPE_ENUM(name, second) oot##name,
    QUELVAR_FORMS_OBJECT_TYPES(QUELVAR_OBJECT_TYPE_ENUM)
    QUELVAR_EXTRA_OBJECT_TYPES(QUELVAR_OBJECT_TYPE_ENUM)
    QUELVAR_REPORTS_OBJECT_TYPES(QUELVAR_OBJECT_TYPE_ENUM)
#undef QUELVAR_OBJECT_TYPE_ENUM
    ootUNKNOWN
};

inline constexpr int OracleObjectTypeCount = int(ootUNKNOWN) + 1;

inline bool IsFormsObjectType(TOracleObjectType ot) { return ot <= ootD2FFO_TEXT_SEG; }
inline bool IsExtraObjectType(TOracleObjectType ot) { return ot >= ootD2FFOEX_RG_COLVAL && ot <= ootD2FFOEX_OBG_CHILD_REALOBJ; }
inline bool IsReportsObjectType(TOracleObjectType ot) { return ot >= ootD2RRO_COMMENT && ot <= ootD2RRO_DISTRIBUTION; }

// Module kind of a file name: Forms modules, Reports modules, database scripts, text
// files, code files, else unknown.
TOracleModuleType GetModuleTypeByFilename(const QString &fn);
bool IsTextFile(const QString &fn);
bool IsCodeFile(const QString &fn);

// Vendor type numbers of the active installation to object kinds and back.
TOracleObjectType D2FFOToObjectType(qint32 d2ffo);
TOracleObjectType D2RROToObjectType(qint32 d2rro);
// -1 for the extra kinds, ootUNKNOWN and kinds the active version lacks.
qint32 ObjectTypeToD2XXO(TOracleObjectType ot);

// The vendor constant name of a kind; "[]" for the extra and unknown kinds. Lists of
// data-source arguments and columns (a node with a property number) answer the
// constant of that property.
QString GetObjectTypeConstName(const TOracleModuleBase *item, TOracleObjectType ot);
// The display name of a child list of the kind.
QString GetNodeTypeName(const TOracleModuleBase *node, TOracleObjectType ot);

int GetObjectTypeImageIndex(TOracleObjectType ot);
int GetFileImageIndex(const QString &fn);
// The image of an item whose item type (D2FP_ITM_TYP) is itemType under the Forms
// version code; -1 when the version code or the item type is not covered.
int GetItemTypeImageIndex(int versionCode, int itemType);

// Sort class of a child list of the kind in a module of the module kind.
int GetObjectTypeSortOrder(TOracleModuleType mt, TOracleObjectType ot);
// Whether objects of the kind sort by name in a module of the module kind.
bool GetObjectTypeSortByName(TOracleModuleType mt, TOracleObjectType ot);
