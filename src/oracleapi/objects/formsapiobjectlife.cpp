// Creating, finding, destroying, moving, copying and subclassing objects.
#include "oracleapi/api/formsapi.h"

#include "oracleapi/api/loadedmodulelist.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/objects/formsapicall.h"

#include <QFileInfo>

using formsobjects::call;

namespace formsobjectlife {

// How a per-type create entry point of Forms 5.0 to 6.0 takes its arguments.
enum class CreateShape { Module, Free, Child, Attach };

// Ties the constant name of an object type to the library function that creates it and to the
// shape of that function's arguments. The type is kept as text because Generic_Create looks it up
// by the name that typeConstName returns, not by number.
struct CreateEntry
{
    const char *type;
    const char *entry;
    CreateShape shape;
};

// Searched by Generic_Create when l_apiversion is below 3. The shape decides which function type
// the entry point is cast to, so a row with the wrong shape would call the library with the wrong
// argument list, and the compiler could not notice. A type without a row cannot be created on
// those versions and raises.
constexpr CreateEntry CreateEntries[] = {
    {"D2FFO_FORM_MODULE", "d2ffmdcr_Create", CreateShape::Module},
    {"D2FFO_MENU_MODULE", "d2fmmdcr_Create", CreateShape::Module},
    {"D2FFO_OBJ_LIB", "d2folbcr_Create", CreateShape::Module},
    {"D2FFO_FONT", "d2ffntcr_Create", CreateShape::Free},
    {"D2FFO_OBG_CHILD", "d2fogccr_Create", CreateShape::Child},
    {"D2FFO_ALERT", "d2faltcr_Create", CreateShape::Child},
    {"D2FFO_BLOCK", "d2fblkcr_Create", CreateShape::Child},
    {"D2FFO_CANVAS", "d2fcnvcr_Create", CreateShape::Child},
    {"D2FFO_EDITOR", "d2fedtcr_Create", CreateShape::Child},
    {"D2FFO_FORM_PARAM", "d2ffpmcr_Create", CreateShape::Child},
    {"D2FFO_GRAPHIC", "d2fgracr_Create", CreateShape::Child},
    {"D2FFO_ITEM", "d2fitmcr_Create", CreateShape::Child},
    {"D2FFO_LOV", "d2flovcr_Create", CreateShape::Child},
    {"D2FFO_LV_COLMAP", "d2flcmcr_Create", CreateShape::Child},
    {"D2FFO_MENU", "d2fmnucr_Create", CreateShape::Child},
    {"D2FFO_MENU_ITEM", "d2fmnicr_Create", CreateShape::Child},
    {"D2FFO_MENU_PARAM", "d2fmpmcr_Create", CreateShape::Child},
    {"D2FFO_OBJ_GROUP", "d2fobgcr_Create", CreateShape::Child},
    {"D2FFO_PROG_UNIT", "d2fpgucr_Create", CreateShape::Child},
    {"D2FFO_PROP_CLASS", "d2fppccr_Create", CreateShape::Child},
    {"D2FFO_RADIO_BUTTON", "d2frdbcr_Create", CreateShape::Child},
    {"D2FFO_REC_GROUP", "d2frcgcr_Create", CreateShape::Child},
    {"D2FFO_RELATION", "d2frelcr_Create", CreateShape::Child},
    {"D2FFO_REPORT", "d2frptcr_Create", CreateShape::Child},
    {"D2FFO_RG_COLSPEC", "d2frcscr_Create", CreateShape::Child},
    {"D2FFO_TAB_PAGE", "d2ftbpcr_Create", CreateShape::Child},
    {"D2FFO_TRIGGER", "d2ftrgcr_Create", CreateShape::Child},
    {"D2FFO_VIS_ATTR", "d2fvatcr_Create", CreateShape::Child},
    {"D2FFO_WINDOW", "d2fwincr_Create", CreateShape::Child},
    {"D2FFO_ATT_LIB", "d2falbat_Attach", CreateShape::Attach},
};

// Per-type subclass entry points of Forms 5.0 to 6.0.
constexpr std::pair<const char *, const char *> SubclassEntries[] = {
    {"D2FFO_ALERT", "d2faltsc_SubClass"},       {"D2FFO_BLOCK", "d2fblksc_SubClass"},
    {"D2FFO_CANVAS", "d2fcnvsc_SubClass"},      {"D2FFO_EDITOR", "d2fedtsc_SubClass"},
    {"D2FFO_FORM_PARAM", "d2ffpmsc_SubClass"},  {"D2FFO_GRAPHIC", "d2fgrasc_SubClass"},
    {"D2FFO_ITEM", "d2fitmsc_SubClass"},        {"D2FFO_LOV", "d2flovsc_SubClass"},
    {"D2FFO_MENU", "d2fmnusc_SubClass"},        {"D2FFO_MENU_ITEM", "d2fmnisc_SubClass"},
    {"D2FFO_MENU_PARAM", "d2fmpmsc_SubClass"},  {"D2FFO_OBJ_GROUP", "d2fobgsc_SubClass"},
    {"D2FFO_PROG_UNIT", "d2fpgusc_SubClass"},   {"D2FFO_PROP_CLASS", "d2fppcsc_SubClass"},
    {"D2FFO_RADIO_BUTTON", "d2frdbsc_SubClass"}, {"D2FFO_REC_GROUP", "d2frcgsc_SubClass"},
    {"D2FFO_REPORT", "d2frptsc_SubClass"},      {"D2FFO_TAB_PAGE", "d2ftbpsc_SubClass"},
    {"D2FFO_TRIGGER", "d2ftrgsc_SubClass"},     {"D2FFO_VIS_ATTR", "d2fvatsc_SubClass"},
    {"D2FFO_WINDOW", "d2fwinsc_SubClass"},
};

// The type number is used directly as the row index, so the table must stay ordered by type
// number. A number outside the table gives an empty string, which matches no row of CreateEntries
// or SubclassEntries, so the callers end in their failure status instead of reading past the
// table.
QString typeConstName(int objtyp)
{
    if (objtyp < 0 || objtyp >= FormsObjectTypeRows)
        return QString();
    return FormsObjectTypeTable[size_t(objtyp)].constname;
}

} // namespace formsobjectlife

using namespace formsobjectlife;

// Returns the handle of the new object or raises; 0 is not used to report a failed library call.
// The lock is held from the version test to the end, so the choice of entry point and the call
// itself are one step for other threads that take it.
d2fob TFormsAPI::Generic_Create(d2fob genobj_parent, const QString &objname, int objtyp)
{
    FormsAPILocker lock(FormsAPILock());
    // Coordinates bypass both creation paths and the name is not used: with a parent the result
    // comes from api_GetCoord for that parent, without one from coord_create.
    if (objtyp == D2FFO_COORD)
        return genobj_parent != 0 ? api_GetCoord(genobj_parent) : coord_create();

    // The converted name is held in a local because the library gets a bare pointer into it, which
    // must stay valid until the call returns.
    const QByteArray name = W2A(objname);
    d2fob created = 0;
    // Starting from failure matters for the table search: when no row matches the type, nothing
    // assigns the status and the test at the end raises.
    d2fstatus status = D2FS_FAIL;
    // From version 3 on, one entry point creates the types by number. Before that the number is
    // turned into a name and the name into a function: a type named D2FFO_BLOCK reaches
    // d2fblkcr_Create with context, parent, result address and name.
    if (l_apiversion >= 3) {
        status = call<d2fobcr_Create_t>(*this, FormsEntry::d2fobcr_Create, genobj_parent, &created, name.constData(),
                                        objtyp);
    } else {
        const QString type = typeConstName(objtyp);
        for (const CreateEntry &row : CreateEntries) {
            if (type.compare(QLatin1String(row.type), Qt::CaseInsensitive) != 0)
                continue;
            // The shapes differ in what they pass on: Module drops the parent, Free drops both
            // parent and name, and Child passes both.
            switch (row.shape) {
            case CreateShape::Module:
                status = reinterpret_cast<d2fmodcr_Create_t>(GetRequiredEntryPoint(row.entry))(Context(), &created,
                                                                                                 name.constData());
                break;
            case CreateShape::Free:
                status = reinterpret_cast<d2fnocr_Create_t>(GetRequiredEntryPoint(row.entry))(Context(), &created);
                break;
            case CreateShape::Child:
                status = reinterpret_cast<d2fxxxcr_Create_t>(GetRequiredEntryPoint(row.entry))(
                    Context(), genobj_parent, &created, name.constData());
                break;
            case CreateShape::Attach:
                // This call goes through its FormsEntry number, so the entry text in the table row
                // is not read for this shape.
                status = call<d2falbat_Attach_pre9_t>(*this, FormsEntry::d2falbat_Attach, genobj_parent, &created,
                                                      qint32(0), name.constData());
                break;
            }
            break;
        }
    }
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to create object"), status);
    return created;
}

// Separates "not there" from "went wrong": D2FS_OBJNOTFOUND returns 0 for the caller to test,
// while other unsuccessful statuses raise.
d2fob TFormsAPI::Generic_FindObj(d2fob genobj_parent, const QString &text, int d2fotyp)
{
    const QByteArray name = W2A(text);
    d2fob found = 0;
    const d2fstatus status =
        call<d2fobfo_FindObj_t>(*this, FormsEntry::d2fobfo_FindObj, genobj_parent, name.constData(), d2fotyp, &found);
    if (status == D2FS_OBJNOTFOUND)
        return 0;
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to find object"), status);
    return found;
}

// The lookup by name and type serves to get into a chain of siblings; which sibling is returned is
// then decided by its d2fpprop value. The first one in chain order whose number equals d2fcvalue
// wins, and 0 means that the name was not found or no sibling matched.
d2fob TFormsAPI::Generic_FindObjByType(d2fob genobj_parent, const QString &text, int d2fotyp, int d2fpprop,
                                       int d2fcvalue)
{
    d2fob obj = Generic_FindObj(genobj_parent, text, d2fotyp);
    if (obj == 0)
        return 0;
    // The object found may stand in the middle of its chain, so go back to the head first. Without
    // this, siblings in front of it would be missed.
    while (Generic_HasProp(obj, d2fp_previous)) {
        const d2fob previous = Generic_GetObjProp(obj, d2fp_previous);
        if (previous == 0)
            break;
        obj = previous;
    }
    // Generic_GetObjProp and Generic_GetNumProp raise on a failing status, so Generic_HasProp is
    // asked first; a sibling that lacks the property is passed over, and a missing d2fp_next ends
    // the walk.
    for (; obj != 0; obj = Generic_HasProp(obj, d2fp_next) ? Generic_GetObjProp(obj, d2fp_next) : 0) {
        if (Generic_HasProp(obj, d2fpprop) && Generic_GetNumProp(obj, d2fpprop) == d2fcvalue)
            return obj;
    }
    return 0;
}

void TFormsAPI::Generic_Destroy(d2fob genobj)
{
    const d2fstatus status = call<d2fobde_Destroy_t>(*this, FormsEntry::d2fobde_Destroy, genobj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to destroy object"), status);
    // Runs after the library has confirmed the destruction. If that failed, the raise above leaves
    // the module list as it was, still matching the live object.
    ModuleList_delete(genobj, true);
}

void TFormsAPI::Generic_Move(d2fob genobj, d2fob nextobj)
{
    const d2fstatus status = call<d2fobmv_Move_t>(*this, FormsEntry::d2fobmv_Move, genobj, nextobj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to move object"), status);
}

d2fob TFormsAPI::Generic_Duplicate(d2fob genobj_newparent, d2fob genobj_src, const QString &newname)
{
    // Versions 0 and 1 are refused here, before the entry point is touched, with
    // D2FS_NOTIMPLEMENTED as the status that callers see.
    if (l_apiversion == 0 || l_apiversion == 1)
        RaiseFormsAPIError(QStringLiteral("failed to duplicate"), D2FS_NOTIMPLEMENTED);
    const QByteArray name = W2A(newname);
    d2fob copy = 0;
    const d2fstatus status = call<d2fobdu_Duplicate_t>(*this, FormsEntry::d2fobdu_Duplicate, genobj_newparent,
                                                       genobj_src, &copy, name.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to duplicate"), status);
    return copy;
}

d2fob TFormsAPI::Generic_Replicate(d2fob genobj_newparent, d2fob genobj_src, const QString &newname)
{
    if (Generic_QueryType(genobj_src) == D2FFO_OBJ_GROUP && Generic_IsSubclassed(genobj_src)) {
        // A subclassed object group is rebuilt from its source rather than copied.
        const d2fob group = Generic_Create(genobj_newparent, API_GetObjectName(genobj_src), D2FFO_OBJ_GROUP);
        // Subclassing from genobj_src makes Generic_SubClass record the module of genobj_src as
        // the source and clear the path. The three parent texts are therefore copied afterwards,
        // so that the new group names the same source as genobj_src does; in the opposite order
        // they would be overwritten. The reattach must follow the copy to work with the final
        // texts.
        Generic_SubClass(group, genobj_src, false);
        for (const qint32 pnum : {D2FP_PAR_FLNAM, D2FP_PAR_FLPATH, D2FP_PAR_MODULE})
            Generic_SetTextProp(group, pnum, Generic_GetTextProp(genobj_src, pnum));
        Generic_Reattach(group);
        return group;
    }
    const QByteArray name = W2A(newname);
    d2fob copy = 0;
    const d2fstatus status = call<d2fobre_Replicate_t>(*this, FormsEntry::d2fobre_Replicate, genobj_newparent,
                                                       genobj_src, &copy, name.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to replicate"), status);
    return copy;
}

void TFormsAPI::Generic_Reattach(d2fob genobj)
{
    const d2fstatus status = call<d2fobra_Reattach_t>(*this, FormsEntry::d2fobra_Reattach, genobj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to reattach"), status);
}

// Works in a fixed order: subclass in the library, record the source file, pass that record on to
// the reports of an object group, hand the file properties back to inheritance for a property
// class of the same module, and reattach last. A failure part way raises and does not undo the
// earlier steps.
void TFormsAPI::Generic_SubClass(d2fob genobj, d2fob parent, bool keeppath)
{
    {
        FormsAPILocker lock(FormsAPILock());
        // The library takes a 32-bit flag with -1 for true, the same form that Generic_SetBoolProp
        // passes.
        const qint32 keep = keeppath ? -1 : 0;
        d2fstatus status = D2FS_FAIL;
        if (l_apiversion >= 3) {
            status = call<d2fobsc_SubClass_t>(*this, FormsEntry::d2fobsc_SubClass, genobj, parent, keep);
        } else {
            // Before version 3 the entry point depends on the type of the object being subclassed,
            // not on that of the parent. A type without a row, such as D2FFO_RELATION, leaves the
            // status at failure and raises below. Type names occur once in the table, so at most
            // one entry is called.
            const QString type = typeConstName(Generic_QueryType(genobj));
            for (const auto &[typeName, entry] : SubclassEntries)
                if (type.compare(QLatin1String(typeName), Qt::CaseInsensitive) == 0)
                    status = reinterpret_cast<d2fobsc_SubClass_t>(GetRequiredEntryPoint(entry))(Context(), genobj,
                                                                                                parent, keep);
        }
        if (status != D2FS_SUCCESS)
            RaiseFormsAPIError(QStringLiteral("failed to subclass"), status);
    }

    // Record where the source module lives.
    QString fileName;
    QString folder;
    // The file is known when the parent has an owning module and that module is in the loaded list
    // as a form. Otherwise both texts stay empty and the file name is not written.
    if (const d2fob module = API_GetModule(parent)) {
        QString path;
        {
            // The lock covers the scan of the shared list; the file name is copied out so the
            // property calls below can do without the entry.
            FormsAPILocker lock(FormsAPILock());
            for (const auto &entry : LoadedModuleList())
                if (entry.basepointer == module && entry.isform)
                    path = entry.filename;
        }
        if (!path.isEmpty()) {
            // The folder keeps its closing slash: "/app/forms/base.fmb" gives "base.fmb" and
            // "/app/forms/". Without a slash lastIndexOf returns -1, so the whole text becomes the
            // file name and the folder is empty.
            const int slash = path.lastIndexOf(QLatin1Char('/'));
            fileName = path.mid(slash + 1);
            folder = path.left(slash + 1);
        }
    }
    if (keeppath) {
        if (!fileName.isEmpty())
            Generic_SetTextProp(genobj, D2FP_PAR_FLNAM, fileName);
        if (!folder.isEmpty())
            Generic_SetTextProp(genobj, D2FP_PAR_FLPATH, folder);
    } else {
        // Without keeppath the path is cleared even when the source file is unknown, so no folder
        // from an earlier state remains; the file name is still recorded if known.
        Generic_SetTextProp(genobj, D2FP_PAR_FLPATH, QString());
        if (!fileName.isEmpty())
            Generic_SetTextProp(genobj, D2FP_PAR_FLNAM, fileName);
    }

    // Reports of a subclassed object group belong to the group's source module too.
    if (Generic_QueryType(genobj) == D2FFO_OBJ_GROUP) {
        const d2fob owner = Generic_GetObjProp(genobj, D2FP_OWNER);
        // Children of a group are entries that refer to a real object, so the type is tested on
        // that object. The report to update is then looked up by the child's name under the owner
        // of the group; entries without such a report are skipped.
        for (d2fob child = Generic_GetObjProp(genobj, D2FP_OG_CHILD); child != 0;
             child = Generic_GetObjProp(child, d2fp_next)) {
            const d2fob real = Generic_GetObjProp(child, D2FP_OBJ_GRP_CHILD_REAL_OBJ);
            if (real == 0 || Generic_QueryType(real) != D2FFO_REPORT)
                continue;
            const d2fob report = Generic_FindObj(owner, API_GetObjectName(child), D2FFO_REPORT);
            if (report == 0)
                continue;
            Generic_SetTextProp(report, D2FP_PAR_FLNAM, Generic_GetTextProp(genobj, D2FP_PAR_FLNAM));
            const QString path = Generic_GetTextProp(genobj, D2FP_PAR_FLPATH);
            // An empty path is not copied, which leaves the report's own path untouched when the
            // group was subclassed without keeppath.
            if (!path.isEmpty())
                Generic_SetTextProp(report, D2FP_PAR_FLPATH, path);
            Generic_SetBoolProp(report, D2FP_SUBCL_OBJGRP, true);
        }
    }

    // A property class of the object's own module leaves the file properties inherited.
    if (Generic_QueryType(parent) == D2FFO_PROP_CLASS && Generic_QueryType(genobj) != D2FFO_PROP_CLASS
        && Generic_HasProp(parent, D2FP_MODULE) && Generic_HasProp(genobj, D2FP_MODULE)
        && Generic_GetObjProp(parent, D2FP_MODULE) == Generic_GetObjProp(genobj, D2FP_MODULE)) {
        // This has to come after the file name and path were written above, because it withdraws
        // those local values.
        Generic_InheritProp(genobj, D2FP_PAR_FLNAM);
        Generic_InheritProp(genobj, D2FP_PAR_FLPATH);
    }
    Generic_Reattach(genobj);
}

void TFormsAPI::Generic_UnSubClass(d2fob genobj)
{
    // The entry point is not called below version 7; the caller gets D2FS_NOTIMPLEMENTED instead.
    if (l_apiversion < 7)
        RaiseFormsAPIError(QStringLiteral("Not Implemented in versions before Forms11g"), D2FS_NOTIMPLEMENTED);
    const d2fstatus status = call<d2fobus_UnSubClass_t>(*this, FormsEntry::d2fobus_UnSubClass, genobj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to UnSubClass"), status);
}

// Climbs the owner chain and returns the first owner of a module type. For a trigger of an item in
// a block of a form, the steps are item, block, form, and the form is returned. The test starts
// with the owner, so a module passed in is not returned itself; without a module above it the
// result is 0.
d2fob TFormsAPI::API_GetModule(d2fob genobj)
{
    d2fob obj = genobj;
    // Object trees are shallow; the bound only guards against a looping library.
    for (int depth = 0; depth < 10000; ++depth) {
        d2fob owner = 0;
        // An owner that cannot be read counts as the end of the chain, so the caller gets 0 rather
        // than an exception. The type query below is outside this block and can still raise.
        try {
            owner = Generic_GetObjProp(obj, D2FP_OWNER);
        } catch (const FormsAPIException &) {
            owner = 0;
        }
        if (owner == 0)
            return 0;
        if (formsobjects::isModuleType(Generic_QueryType(owner)))
            return owner;
        obj = owner;
    }
    return 0;
}

// Data source arguments and columns keep their names in properties of their own. Types above
// D2FFO_MAX are named by their label if they have one; without a label they fall through to
// D2FP_NAME like the rest.
QString TFormsAPI::API_GetObjectName(d2fob obj)
{
    const int type = Generic_QueryType(obj);
    if (type == D2FFO_DAT_SRC_ARG)
        return Generic_GetTextProp(obj, D2FP_DSA_NAM);
    if (type == D2FFO_DAT_SRC_COL)
        return Generic_GetTextProp(obj, D2FP_DSC_NAM);
    if (type > D2FFO_MAX && Generic_HasProp(obj, D2FP_LABEL))
        return Generic_GetTextProp(obj, D2FP_LABEL);
    return Generic_GetTextProp(obj, D2FP_NAME);
}
