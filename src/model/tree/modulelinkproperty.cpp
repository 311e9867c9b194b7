/*
 * Offers the objects a link property may point to and builds the table that says which properties
 * are links. Each table row pairs an object property with a name property and a list type;
 * FindLinkProperty picks the row for a property number, and GetValidValues turns its list type
 * into a query to the host. Most lists are read from the module's root, while items and tab pages
 * depend on other properties or on the place of the property's owner. Property numbers come from
 * the metadata by name, with -1 for one that is not there.
 */
#include "model/tree/modulelinkproperty.h"

#include "model/tree/moduleerror.h"
#include "model/tree/modulehost.h"
#include "model/tree/moduleobject.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/metadatacache.h"

#include <optional>

namespace linkproperty {

// Climbs to the topmost item and takes its handle. The answer is 0 when that item is not a module
// object, for instance when it is a directory.
qint64 rootHandle(const TOracleModuleBase *item)
{
    while (item->Parent())
        item = item->Parent();
    const auto *root = dynamic_cast<const TOracleModuleObject *>(item);
    return root ? root->OracleObject() : 0;
}

// Reads a handle stored as a property value. A number of -1, a missing owner and a missing
// property all give 0, which callers take as "no object".
qint64 propertyHandle(const TOracleModuleObject *object, qint32 d2xp)
{
    const TOracleModuleProperty *property = object && d2xp != -1 ? object->GetProperty(d2xp) : nullptr;
    return property ? property->Value().toLongLong() : 0;
}

// The items of the object above the property's owner.
std::optional<TOracleObjectList> siblingItems(TOracleModuleHost &host, const TOracleModuleObject *owner)
{
    // From an item this leads to its block, whose items are then listed. No parent gives nullopt
    // rather than an empty list, because the two mean different things to GetValidValues.
    const TOracleModuleObject *parent = owner ? owner->ParentObject() : nullptr;
    if (!parent)
        return std::nullopt;
    return host.GetSubObjects(parent->OracleObject(), D2FP_ITEM);
}

} // namespace linkproperty

bool TOracleModuleLinkProperty::GetValidValues(const TOracleModuleProperty *prop, TOraclePropertyValueList &sl) const
{
    using namespace linkproperty;
    TOracleModuleHost *host = prop ? prop->ModuleLoader() : nullptr;
    if (!host)
        return true;
    const TOracleModuleObject *owner = prop->ParentObject();
    const qint64 root = rootHandle(prop);
    const qint32 d2xp = prop->d2xp();

    // Stays unset when the question has no answer, and then sl keeps what the caller had in it. A
    // list that is set but empty still replaces sl, leaving "no object" as its one entry.
    std::optional<TOracleObjectList> list;
    switch (m_valueListType) {
    case opvBlocks: list = host->GetSubObjects(root, D2FP_BLOCK); break;
    case opvCanvases: list = host->GetSubObjects(root, D2FP_CANVAS); break;
    case opvLOVs: list = host->GetSubObjects(root, D2FP_LOV); break;
    case opvRecordGroups: list = host->GetSubObjects(root, D2FP_REC_GRP); break;
    case opvMenues: list = host->GetSubObjects(root, D2FP_MENU); break;
    case opvEditors: list = host->GetSubObjects(root, D2FP_EDITOR); break;
    case opvWindows: list = host->GetSubObjects(root, D2FP_WINDOW); break;
    case opvBlockItems:
        // The items offered depend on the block named in D2FP_SUMM_BLK_NAM. With no name there,
        // the items beside the owner are offered; with a name that FindObj does not know, the list
        // stays unset.
        if (d2xp == D2FP_SUMM_ITM_NAM) {
            const TOracleModuleProperty *blockName = owner ? owner->GetProperty(D2FP_SUMM_BLK_NAM) : nullptr;
            const QString name = blockName ? blockName->Value().toString() : QString();
            if (name.isEmpty()) {
                list = siblingItems(*host, owner);
            } else if (const qint64 block = host->FindObj(root, name, D2FFO_BLOCK)) {
                list = host->GetSubObjects(block, D2FP_ITEM);
            }
        } else {
            list = siblingItems(*host, owner);
            // An item cannot be synchronized with itself.
            if (list && owner && (d2xp == D2FP_SYNC_ITM_NAM || d2xp == D2FP_SYNC_ITM_OBJ)) {
                const QString ownName = owner->DisplayName();
                list->removeIf([&](const QPair<QString, qint64> &entry) { return entry.first == ownName; });
            }
        }
        break;
    case opvTabPages: {
        // Tab pages are listed per canvas, so the canvas is looked up first on the same owner. The
        // two D2FP_SCRLBR_TBP properties go by D2FP_SCRLBR_CNV_OBJ, the others by D2FP_CNV_OBJ.
        // Without a canvas the list stays unset.
        const qint32 canvasProperty =
            (d2xp == D2FP_SCRLBR_TBP_OBJ || d2xp == D2FP_SCRLBR_TBP_NAM) ? D2FP_SCRLBR_CNV_OBJ : D2FP_CNV_OBJ;
        if (const qint64 canvas = propertyHandle(owner, canvasProperty))
            list = host->GetSubObjects(canvas, D2FP_TAB_PAGE);
        break;
    }
    case opvVisualAttributes: {
        qint32 wanted = D2FC_VATY_COMMON;
        // The test for -1 matters because a constant missing from the metadata is -1 too: without
        // it, a link without an object property would match the missing constant.
        if (m_objectProperty != -1 && m_objectProperty == D2FP_FRAME_TTL_VAT_OBJ)
            wanted = D2FC_VATY_TITLE;
        else if (m_objectProperty != -1 && m_objectProperty == D2FP_PRMPT_VAT_OBJ)
            wanted = D2FC_VATY_PROMPT;
        list = host->GetSubObjects(root, D2FP_VIS_ATTR);
        // The host lists visual attributes of every type together, so each one's type is read and
        // only the wanted type stays. This costs one host call per attribute.
        list->removeIf([&](const QPair<QString, qint64> &entry) {
            return host->GetNumProp(entry.second, D2FP_VAT_TYP) != wanted;
        });
        break;
    }
    default:
        // A new list type needs a case above. The throw comes before sl is touched, so the
        // caller's list is unchanged.
        throw OracleModuleException(QStringLiteral("unknown values list type"));
    }

    if (list) {
        sl.clear();
        // "No object" can always be chosen.
        sl.append({QString(), QVariant()});
        // The label is the object's name and the value its handle, also when prop is the name
        // property of the link.
        for (const auto &[name, handle] : *list)
            sl.append({name, QVariant(handle)});
    }
    return true;
}

namespace {

std::vector<TOracleModuleLinkProperty> makeLinkProperties()
{
    struct Row
    {
        const char *objectProperty;  // nullptr: none
        const char *nameProperty;
        TOraclePropertyValueListType list;
    };
    // Either name may be nullptr, for a link that has only a handle or only a name property. A
    // link the table lacks is not found by FindLinkProperty.
    static const Row rows[] = {
        {"d2fp_rec_vat_grp_obj", "D2FP_REC_VAT_GRP_NAM", opvVisualAttributes},
        {nullptr, "d2fp_console_win", opvWindows},
        {nullptr, "D2FP_SUMM_BLK_NAM", opvBlocks},
        {nullptr, "D2FP_SUMM_ITM_NAM", opvBlockItems},
        {"D2FP_TBP_OBJ", "D2FP_TBP_NAM", opvTabPages},
        {"D2FP_POPUP_MNU_OBJ", "D2FP_POPUP_MNU_NAM", opvMenues},
        {"D2FP_PRMPT_VAT_OBJ", "D2FP_PRMPT_VAT_NAM", opvVisualAttributes},
        {nullptr, "D2FP_LAYOUT_DATA_BLK_NAM", opvBlocks},
        {"D2FP_SCRLBR_TBP_OBJ", "D2FP_SCRLBR_TBP_NAM", opvTabPages},
        {"D2FP_NXT_NAVIGATION_BLK_OBJ", "D2FP_NXT_NAVIGATION_BLK_NAM", opvBlocks},
        {"D2FP_NXT_NAVIGATION_ITM_OBJ", "D2FP_NXT_NAVIGATION_ITM_NAM", opvBlockItems},
        {"D2FP_PREV_NAVIGATION_BLK_OBJ", "D2FP_PREV_NAVIGATION_BLK_NAM", opvBlocks},
        {"D2FP_PREV_NAVIGATION_ITM_OBJ", "D2FP_PREV_NAVIGATION_ITM_NAM", opvBlockItems},
        {"D2FP_REC_GRP_OBJ", "D2FP_REC_GRP_NAM", opvRecordGroups},
        {"D2FP_SCRLBR_CNV_OBJ", "D2FP_SCRLBR_CNV_NAM", opvCanvases},
        {"d2fp_vat_obj", "D2FP_VAT_NAM", opvVisualAttributes},
        {"D2FP_WND_OBJ", "D2FP_WND_NAM", opvWindows},
        {"D2FP_FRAME_TTL_VAT_OBJ", "D2FP_FRAME_TTL_VAT_NAM", opvVisualAttributes},
        {"D2FP_SUB_MNU_OBJ", "D2FP_SUB_MNU_NAM", opvMenues},
        {"D2FP_CNV_OBJ", "D2FP_CNV_NAM", opvCanvases},
        {"D2FP_SYNC_ITM_OBJ", "D2FP_SYNC_ITM_NAM", opvBlockItems},
        {"D2FP_EDT_OBJ", "D2FP_EDT_NAM", opvEditors},
        {"d2fp_frst_navigation_blk_obj", "D2FP_FRST_NAVIGATION_BLK_NAM", opvBlocks},
        {"D2FP_LOV_OBJ", "D2FP_LOV_NAM", opvLOVs},
        {"D2FP_POPUP_VA_OBJ", nullptr, opvVisualAttributes},
    };
    // A nullptr name becomes -1, the same number as a name the metadata lacks. Covers never
    // matches -1, so such a half of a row is simply inactive.
    const auto number = [](const char *name) { return name ? TryGetConstantValue(QLatin1String(name)) : -1; };
    std::vector<TOracleModuleLinkProperty> table;
    table.reserve(std::size(rows));
    for (const Row &row : rows)
        table.emplace_back(mtOracleForms, number(row.objectProperty), number(row.nameProperty), row.list);
    return table;
}

} // namespace

std::vector<TOracleModuleLinkProperty> CreateOracleModuleLinkProperties()
{
    // Every module loader makes the table: its numbers are looked up once per metadata load.
    static MetadataCache<std::vector<TOracleModuleLinkProperty>> table(makeLinkProperties);
    // Returned by value: a loader keeps its own copy, whose numbers do not change under it when
    // the metadata is loaded again.
    return table.value();
}

const TOracleModuleLinkProperty *FindLinkProperty(const std::vector<TOracleModuleLinkProperty> &table,
                                                  TOracleModuleType mt, qint32 d2xp)
{
    // The first match wins, so the row order would decide if two rows covered the same number.
    for (const TOracleModuleLinkProperty &link : table)
        if (link.Covers(mt, d2xp))
            return &link;
    return nullptr;
}
