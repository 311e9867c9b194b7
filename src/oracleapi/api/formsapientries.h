/*
 * Lists the library's exports once, as rows of a macro, and turns those rows into the FormsEntry
 * identifiers with which the program picks an export. QUELVAR_FORMS_ENTRY_POINTS produces nothing
 * by itself: whoever expands it passes a macro of five parameters, and each row becomes one call
 * of that macro. The enum below is such an expansion and keeps just the slot, so its values follow
 * the row order. Callers hand a value to EntryAs together with a function type, and nothing in
 * this table checks that the type fits the export.
 */
#pragma once

// The entry points of the Forms API library in binding order:
// X(slot, exported names, group word, optional, first version code).
// Exported names may list ","-separated alternatives, the first found wins. The
// slots ending in 9 hold the same exports as their plain twins and are called
// with the argument lists of Forms 9i and later.
#define QUELVAR_FORMS_ENTRY_POINTS(X) \
    X(d2fctxcr_Create, "d2fctxcr_Create", "context", false, 0) \
    X(d2fctxde_Destroy, "d2fctxde_Destroy", "context", false, 0) \
    X(d2fctxcn_Connect, "d2fctxcn_Connect", "context", false, 0) \
    X(d2fctxdc_Disconnect, "d2fctxdc_Disconnect", "context", false, 0) \
    X(d2fctxbv_BuilderVersion, "d2fctxbv_BuilderVersion", "context", false, 0) \
    X(d2fctxcf_ConvertFile, "d2fctxcf_ConvertFile", "context", false, 0) \
    X(d2fctxbi_BuiltIns, "d2fctxbi_BuiltIns", "context", true, 0) \
    X(d2ffmdcr_Create, "d2ffmdcr_Create", "forms", false, 0) \
    X(d2ffmdde_Destroy, "d2ffmdde_Destroy", "forms", false, 0) \
    X(d2ffmddl_Delete, "d2ffmddl_Delete", "forms", false, 0) \
    X(d2ffmddu_Duplicate, "d2ffmddu_Duplicate", "forms", false, 0) \
    X(d2ffmdcf_CompileFile, "d2ffmdcf_CompileFile", "forms", false, 0) \
    X(d2ffmdld_Load, "d2ffmdld_Load", "forms", false, 0) \
    X(d2ffmdsv_Save, "d2ffmdsv_Save", "forms", false, 0) \
    X(d2ffmdfv_FileVersion, "d2ffmdfv_FileVersion", "forms", false, 0) \
    X(d2ffmdld_Load9, "d2ffmdld_Load", "forms", false, 4) \
    X(d2ffmdsv_Save9, "d2ffmdsv_Save", "forms", false, 4) \
    X(d2ffmdfv_FileVersion9, "d2ffmdfv_FileVersion", "forms", false, 4) \
    X(d2fobcr_Create, "d2fobcr_Create", "generic", true, 0) \
    X(d2fobde_Destroy, "d2fobde_Destroy", "generic", false, 0) \
    X(d2fobfo_FindObj, "d2fobfo_FindObj", "generic", false, 0) \
    X(d2fobdu_Duplicate, "d2fobdu_Duplicate", "generic", true, 0) \
    X(d2fobmv_Move, "d2fobmv_Move", "generic", false, 0) \
    X(d2fobgb_GetBoolProp, "d2fobgb_GetBoolProp", "generic", false, 0) \
    X(d2fobgn_GetNumProp, "d2fobgn_GetNumProp", "generic", false, 0) \
    X(d2fobgt_GetTextProp, "d2fobgt_GetTextProp", "generic", false, 0) \
    X(d2fobgo_GetObjProp, "d2fobgo_GetObjProp", "generic", false, 0) \
    X(d2fobgp_GetBlobProp, "d2fobgp_GetBlobProp", "generic", false, 0) \
    X(d2fobsb_SetBoolProp, "d2fobsb_SetBoolProp", "generic", false, 0) \
    X(d2fobsn_SetNumProp, "d2fobsn_SetNumProp", "generic", false, 0) \
    X(d2fobst_SetTextProp, "d2fobst_SetTextProp", "generic", false, 0) \
    X(d2fobso_SetObjProp, "d2fobso_SetObjProp", "generic", false, 0) \
    X(d2fobsp_SetBlobProp, "d2fobsp_SetBlobProp", "generic", false, 0) \
    X(d2fobhp_HasProp, "d2fobhp_HasProp", "generic", false, 0) \
    X(d2fobip_InheritProp, "d2fobip_InheritProp", "generic", false, 0) \
    X(d2fobii_IspropInherited, "d2fobii_IspropInherited", "generic", false, 0) \
    X(d2fobis_IsSubclassed, "d2fobis_IsSubclassed", "generic", false, 0) \
    X(d2fobqt_QueryType, "d2fobqt_QueryType", "generic", false, 0) \
    X(d2fobid_IspropDefault, "d2fobid_IspropDefault", "generic", false, 0) \
    X(d2fobgcv_GetConstValue, "d2fobgcv_GetConstValue", "generic", false, 0) \
    X(d2fobgcn_GetConstName, "d2fobgcn_GetConstName", "generic", false, 0) \
    X(d2fobre_Replicate, "d2fobre_Replicate", "generic", false, 0) \
    X(d2fobra_Reattach, "d2fobra_Reattach", "generic", false, 0) \
    X(d2fobsc_SubClass, "d2fobsc_SubClass", "generic", true, 0) \
    X(d2fobus_UnSubClass, "d2fobus_UnSubClass", "generic", false, 7) \
    X(d2fgraim_importImage, "d2fgraim_importImage", "graphic item", true, 0) \
    X(d2fgraex_exportImage, "d2fgraex_exportImage", "graphic item", true, 0) \
    X(d2fitmile_InsertListElem, "d2fitmile_InsertListElem", "listitem", false, 0) \
    X(d2fitmdle_DeleteListElem, "d2fitmdle_DeleteListElem", "listitem", false, 0) \
    X(d2fitmgle_GetListElem, "d2fitmgle_GetListElem", "listitem", false, 0) \
    X(d2fdsacr_Create, "d2fdsacr_Create", "datasource", false, 0) \
    X(d2fdsccr_Create, "d2fdsccr_Create", "datasource", false, 0) \
    X(d2fprgn_GetName, "d2fprgn_GetName", "property", false, 0) \
    X(d2fprgt_GetType, "d2fprgt_GetType", "property", false, 0) \
    X(d2fprgcv_GetConstValue, "d2fprgcv_GetConstValue", "property", false, 0) \
    X(d2fprgcn_GetConstName, "d2fprgcn_GetConstName", "property", false, 0) \
    X(d2fprgvn_GetValueName, "d2fprgvn_GetValueName", "property", true, 0) \
    X(d2fmmdld_Load, "d2fmmdld_Load", "menu", false, 0) \
    X(d2fmmdsv_Save, "d2fmmdsv_Save", "menu", false, 0) \
    X(d2fmmdde_Destroy, "d2fmmdde_Destroy", "menu", false, 0) \
    X(d2fmmddl_Delete, "d2fmmddl_Delete", "menu", false, 0) \
    X(d2fmmdcf_CompileFile, "d2fmmdcf_CompileFile", "menu", false, 0) \
    X(d2fmmdar_AddRole, "d2fmmdar_AddRole", "menu", false, 0) \
    X(d2fmmdrr_RemoveRole, "d2fmmdrr_RemoveRole", "menu", false, 0) \
    X(d2fmmdgr_GetRole, "d2fmmdgr_GetRole", "menu", false, 0) \
    X(d2fmmdfv_FileVersion, "d2fmmdfv_FileVersion", "menu", false, 0) \
    X(d2fmmdld_Load9, "d2fmmdld_Load", "menu", false, 4) \
    X(d2fmmdsv_Save9, "d2fmmdsv_Save", "menu", false, 4) \
    X(d2fmmdfv_FileVersion9, "d2fmmdfv_FileVersion", "menu", false, 4) \
    X(d2fmniar_AddRole, "d2fmniar_AddRole", "menurole", false, 0) \
    X(d2fmnirr_RemoveRole, "d2fmnirr_RemoveRole", "menurole", false, 0) \
    X(d2fmnigr_GetRole, "d2fmnigr_GetRole", "menurole", false, 0) \
    X(d2fmpmaam_AddAssocMenu, "d2fmpmaam_AddAssocMenu", "menurole", true, 0) \
    X(d2fmpmram_RemoveAssocMenu, "d2fmpmram_RemoveAssocMenu", "menurole", true, 0) \
    X(d2fmpmgam_GetAssocMenu, "d2fmpmgam_GetAssocMenu", "menurole", true, 0) \
    X(d2folbld_Load, "d2folbld_Load", "objectlibrary", false, 0) \
    X(d2folbsv_Save, "d2folbsv_Save", "objectlibrary", false, 0) \
    X(d2folbde_Destroy, "d2folbde_Destroy", "objectlibrary", false, 0) \
    X(d2folbdl_Delete, "d2folbdl_Delete", "objectlibrary", false, 0) \
    X(d2folbfv_FileVersion, "d2folbfv_FileVersion", "objectlibrary", false, 0) \
    X(d2folbf2_Findobjbypos, "d2folbf2_Findobjbypos", "objectlibrary", false, 0) \
    X(d2folbao_AddObj, "d2folbao_AddObj", "objectlibrary", false, 0) \
    X(d2folbro_RemoveObj, "d2folbro_RemoveObj", "objectlibrary", false, 0) \
    X(d2folbsd_SetDesc, "d2folbsd_SetDesc", "objectlibrary", false, 0) \
    X(d2folbgd_GetDesc, "d2folbgd_GetDesc", "objectlibrary", false, 0) \
    X(d2folbot_ObjTabname, "d2folbot_ObjTabname", "objectlibrary", false, 0) \
    X(d2folbss_SetSmartclass, "d2folbss_SetSmartclass", "objectlibrary", false, 0) \
    X(d2folbis_IsSmartclassed, "d2folbis_IsSmartclassed", "objectlibrary", false, 0) \
    X(d2foltf2_Findobjbypos, "d2foltf2_Findobjbypos", "objectlibrary", true, 0) \
    X(d2folbld_Load9, "d2folbld_Load", "objectlibrary", false, 4) \
    X(d2folbsv_Save9, "d2folbsv_Save", "objectlibrary", false, 4) \
    X(d2folbfv_FileVersion9, "d2folbfv_FileVersion", "objectlibrary", false, 4) \
    X(d2flibld_Load, "d2flibld_Load", "plsqllibrary", true, 0) \
    X(d2flibde_Destroy, "d2flibde_Destroy", "plsqllibrary", true, 0) \
    X(d2falbat_Attach, "d2falbat_Attach", "plsqllibrary", false, 0) \
    X(d2falbdt_Detach, "d2falbdt_Detach", "plsqllibrary", false, 0) \
    X(d2flibld_Load9, "d2flibld_Load", "plsqllibrary", false, 4) \
    X(d2falbat_Attach9, "d2falbat_Attach", "plsqllibrary", false, 4) \
    X(d2flibld_Load_pllDetails, "d2flibld_Load_pllDetails", "plsqllibrary", false, 6) \
    X(d2frelup_Update, "d2frelup_Update", "plsqllibrary", false, 0) \
    X(d2fppcrp_RemoveProp, "d2fppcrp_RemoveProp", "plsqllibrary", false, 0) \
    X(d2frcgs_qry_noparse, "d2frcgs_qry_noparse", "recordgroup", false, 0) \
    X(d2frcsir_InsertRow, "d2frcsir_InsertRow_Int,d2frcsir_InsertRow", "recordgroup", false, 0) \
    X(d2frcsdr_DeleteRow, "d2frcsdr_DeleteRow", "recordgroup", false, 0) \
    X(d2frcsgr_GetRow, "d2frcsgr_GetRow", "recordgroup", false, 0) \
    X(d2fcrdcr_Create, "d2fcrdcr_Create", "coordinate", false, 0) \
    X(d2fcrdex_Extract, "d2fcrdex_Extract", "coordinate", false, 0) \
    X(d2fcrdap_Apply, "d2fcrdap_Apply", "coordinate", false, 0) \
    X(d2ffntex_Extract, "d2ffntex_Extract", "font", false, 0) \
    X(d2ffntap_Apply, "d2ffntap_Apply", "font", false, 0) \
    X(d2ffntcr_Create, "d2ffntcr_Create", "font", false, 0) \
    X(d2fobss_StringSize, "d2fobss_StringSize", "font", false, 0) \
    X(d2fobcs_CharSize, "d2fobcs_CharSize", "font", false, 0) \
    X(d2ffmdco_CompileObj, "d2ffmdco_CompileObj", "compile", false, 0) \
    X(d2fblkco_CompileObj, "d2fblkco_CompileObj", "compile", false, 0) \
    X(d2fitmco_CompileObj, "d2fitmco_CompileObj", "compile", false, 0) \
    X(d2fmmdco_CompileObj, "d2fmmdco_CompileObj", "compile", false, 0) \
    X(d2fmnico_CompileObj, "d2fmnico_CompileObj", "compile", false, 0) \
    X(d2fpguco_CompileObj, "d2fpguco_CompileObj", "compile", false, 0) \
    X(d2ftrgco_CompileObj, "d2ftrgco_CompileObj", "compile", false, 0)

// The numbers start at 0 and rise by one per row: the context group takes 0 to 6, so
// d2ffmdcr_Create is 7, d2ffmdld_Load is 12 and d2ffmdld_Load9 is 15. Count comes after the last
// row and therefore equals the number of rows, which makes it usable as the size of an array
// indexed by slot; it is no entry itself. Inserting or moving a row renumbers the ones behind it,
// so refer to entries by name and keep the numbers out of stored data. Being a scoped enum, a
// value needs a cast before it can serve as an index.
enum class FormsEntry {
// Keeps the first of the five arguments and drops the rest. A slot must therefore be a valid
// identifier that occurs once, whereas the exported name beside it may repeat: that is how
// d2ffmdsv_Save and d2ffmdsv_Save9 can be two enumerators for one export. The comma belongs to the
// expansion, so the last row ends in one too and Count can follow directly. The helper is
// undefined right after the enum, while the list macro stays defined for further expansions with
// another X.
#define QUELVAR_FORMS_ENTRY_ID(slot, names, group, optional, from) slot,
    // The first row expands to "d2fctxcr_Create," and the others follow in order. The list is a
    // single logical line held together by the backslashes, so a row appended at the end needs a
    // backslash on the row before it, and a // comment between rows would swallow the rest of the
    // list. The code 4 on the rows ending in 9 matches the comparison of l_apiversion with 4 that
    // callers use to choose between a plain slot and its twin; changing one side without the other
    // would pair an export with the wrong argument list.
    QUELVAR_FORMS_ENTRY_POINTS(QUELVAR_FORMS_ENTRY_ID)
#undef QUELVAR_FORMS_ENTRY_ID
    Count
};
