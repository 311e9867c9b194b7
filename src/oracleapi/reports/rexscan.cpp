// Building a report's object table from its REX text at load: item ids, blocks
// and their kinds, owners, display tags, comments, the layout with its sections
// and frames, and the objects that exist only implicitly (data model, layout).
#include "oracleapi/reports/reportsapi.h"

#include "core/system/conversions.h"
#include "oracleapi/reports/reportsinternal.h"

namespace rexscan {

bool isOneOf(qint32 type, std::initializer_list<qint32> types)
{
    for (qint32 t : types)
        if (t == type)
            return true;
    return false;
}

} // namespace rexscan

void TReportsAPI::ScanObjects()
{
    using namespace reportsinternal;
    using rexscan::isOneOf;
    m_colors.fill(tRAPI_ColorE{});

    // Item ids get table indexes in the order of their first appearance.
    const QString itemKey = QStringLiteral("\n   ITEMID = ");
    for (int i = frexsource.indexOf(itemKey); i >= 0; i = frexsource.indexOf(itemKey, i + 1)) {
        const int start = i + int(itemKey.size());
        const QString value = frexsource.mid(start, lineEnd(start) - start).trimmed();
        if (value == u"0")
            continue;
        const qint32 id = StrToInt(value);
        if (validItemId(id))
            RegisterItem(id);
    }

    const QString defineKey = QStringLiteral("\nDEFINE  ");
    for (int i = frexsource.indexOf(defineKey); i >= 0; i = frexsource.indexOf(defineKey, i + 1)) {
        const int pos = i + 1;
        const int nameStart = i + int(defineKey.size());
        const QString blockName = frexsource.mid(nameStart, lineEnd(nameStart) - nameStart);

        qint32 type = -1;
        for (qint32 t = 2; t <= D2RRO_MAX && t < ReportsObjectTypeRows; ++t) {
            const tRAPID2RRO_Object &row = ReportsObjectTypeTable[size_t(t)];
            if (row.ROS_name.isEmpty() || row.ROS_name != blockName)
                continue;
            auto holds = [&](const QString &field, qint32 value) {
                return field.isEmpty() || (FindPropertyLine(field, pos) != 0 && ReadNumber(field, pos) == value);
            };
            if (holds(row.ROS_CondField, row.ROS_CondValue) && holds(row.ROS_Cond2Field, row.ROS_Cond2Value)) {
                type = t;
                break;
            }
        }
        if (type < 0)
            continue;
        if ((ReportsVersion == 0 || ReportsVersion == 1) && type == D2RRO_LAYOUT_HEADER)
            type = D2RRO_LAYOUT_MAIN;

        qint32 id = ReadOptionalNumber(QStringLiteral("ITEMID"), pos);
        if (!validItemId(id))
            id = 0;
        if ((id == 0
             && isOneOf(type, {D2RRO_ATT_LIB, D2RRO_LAYOUT_HEADER, D2RRO_LAYOUT_MAIN, D2RRO_LAYOUT_TRAILER,
                               D2RRO_LOV_ELEMENT, D2RRO_HYPERLINK, D2RRO_FORMAT_EXCEPTION}))
            || type == D2RRO_CHART_COLUMN)
            id = NewItem();
        if (type == D2RRO_COLOR) {
            if (id == 0)
                id = NewItem();
            // Every colour block fills its palette cell, so that colour names resolve.
            const qint32 cell = ReadOptionalNumber(QStringLiteral("CELLID"), pos);
            if (cell >= 0 && cell <= 255)
                m_colors[size_t(cell)].itemid = id;
        }

        if (type == D2RRO_TEXT_SECTION) {
            const qint32 sectionId = NewItem();
            TReportsAPI_Object &section = m_objects[size_t(IdToIndex(sectionId))];
            section.objecttype = type;
            section.position = pos;
            section.exists = true;
            section.owner = ReadNumber(QStringLiteral("groupid"), pos);
            section.commentobj = ReadNumber(QStringLiteral("stringid"), pos);
            const QString text = ReadText(QStringLiteral("str"), pos);
            if (TReportsAPI_Object *group = findById(m_objects[size_t(IdToIndex(sectionId))].owner))
                group->graphictext += text;
            continue;
        }
        if (type == D2RRO_HYPERLINK && FindPropertyLine(QStringLiteral("OBJECT_ID"), pos) != 0) {
            if (TReportsAPI_Object *target = findById(ReadNumber(QStringLiteral("OBJECT_ID"), pos)))
                target->hyperlink = id;
        }
        if (id == 0)
            continue;

        const size_t index = size_t(RegisterItem(id));
        m_objects[index].objecttype = type;
        m_objects[index].exists = true;
        m_objects[index].position = pos;
        if (const tRAPID2RRO_ObjectProps *ownerEntry = entryOf(type, D2RP_OWNER)) {
            try {
                const QString &rex = ownerEntry->RexName;
                if (rex.startsWith(QStringLiteral("D2RRO_"))) {
                    const qint32 kind = ReportsObjectTypeNumber(rex);
                    if (kind == D2RRO_REPORT_MODULE) {
                        m_objects[index].owner = 0;
                    } else {
                        for (size_t k = m_objects.size(); k-- > 0;) {
                            if (k != index && m_objects[k].objecttype == kind) {
                                m_objects[index].owner = IndexToId(qint32(k));
                                break;
                            }
                        }
                    }
                } else if (rex != u"*") {
                    m_objects[index].owner = ReadNumber(rex, pos);
                }
            } catch (const std::exception &) {
                // An owner that cannot be found stays as it was.
            }
        }
        if (isOneOf(type, {D2RRO_FIELD, D2RRO_BOILERPLATE, D2RRO_BUTTON, D2RRO_CHART, D2RRO_PARAM_FIELD,
                           D2RRO_PARAM_BOILERPLATE, D2RRO_FRAME, D2RRO_FORMAT_EXCEPTION}))
            m_objects[index].disptag = ReadNumber(QStringLiteral("TAG"), pos);
        else if (type == D2RRO_PARAM_FORM)
            m_objects[index].disptag = ReadNumber(QStringLiteral("UITAG"), pos);
        if (type == D2RRO_COMMENT) {
            if (TReportsAPI_Object *owner = findById(m_objects[index].owner))
                owner->commentobj = id;
        }
        if (ReportsObjectTypeTable[size_t(type)].ProcessAutoCreate) {
            for (const auto &entry : ReportsObjectTypeTable[size_t(type)].Properties) {
                if (entry.PropPNum == D2RP_OWNER || !entry.RexName.startsWith(QStringLiteral("D2RRO_")))
                    continue;
                qint32 kind = -1;
                if (!tryTypeNumber(entry.RexName, kind))
                    continue;
                if (!typeRow(kind) || !typeRow(kind)->AutoCreate)
                    continue;
                TReportsAPI_Object &child = m_objects[size_t(IdToIndex(NewItem()))];
                child.objecttype = kind;
                child.exists = true;
                child.position = -1;
                child.owner = id;
            }
        }
    }

    // Text segments give the text sections of a boilerplate their display tags.
    const QString segmentKey = QStringLiteral("\nDEFINE  SRW2_TEXT_SEGMENT");
    for (int i = frexsource.indexOf(segmentKey); i >= 0; i = frexsource.indexOf(segmentKey, i + 1)) {
        const int pos = i + 1;
        const qint32 itemid = ReadNumber(QStringLiteral("ITEMID"), pos);
        const qint32 order = ReadNumber(QStringLiteral("SEG_ORDER"), pos);
        const qint32 tag = ReadNumber(QStringLiteral("TAG"), pos);
        for (auto &object : m_objects) {
            if (object.objecttype == D2RRO_TEXT_SECTION && object.owner == itemid && object.commentobj == order) {
                object.disptag = tag;
                break;
            }
        }
    }

    // The layout, one entry per display order.
    const int entries = qMax(0, ll.Count() - 1);
    m_layout.assign(size_t(entries), TReportsAPI_LayoutObject{});
    for (size_t k = 0; k < m_objects.size(); ++k) {
        const TReportsAPI_Object object = m_objects[k];
        if (!object.exists || object.position < 1
            || !isOneOf(object.objecttype, {D2RRO_FRAME, D2RRO_BOILERPLATE, D2RRO_BUTTON, D2RRO_CHART, D2RRO_FIELD}))
            continue;
        const qint32 order = ReadNumber(QStringLiteral("DISP_ORDER"), object.position);
        if (order < 0 || order >= entries)
            continue;
        TReportsAPI_LayoutObject &entry = m_layout[size_t(order)];
        entry.index = qint32(k);
        entry.parent = 0;
        entry.objecttype = object.objecttype;
        entry.flag = quint32(ReadNumber(QStringLiteral("FORMATFLAG"), object.position));
        entry.section = qint32((((entry.flag >> 26) << 1) & 7) | ((entry.flag >> 15) & 1));
        entry.x = ReadNumber(QStringLiteral("X"), object.position);
        entry.y = ReadNumber(QStringLiteral("Y"), object.position);
        entry.w = ReadNumber(QStringLiteral("WD"), object.position);
        entry.h = ReadNumber(QStringLiteral("HT"), object.position);
    }

    // The data model owns the data objects that no object of their own owns.
    qint32 dataModel = 0;
    for (size_t k = 0; k < m_objects.size(); ++k) {
        if (m_objects[k].objecttype == D2RRO_DATA_MODEL) {
            dataModel = IndexToId(qint32(k));
            break;
        }
    }
    for (auto &object : m_objects) {
        if (object.owner < 100
            && isOneOf(object.objecttype, {D2RRO_USER_PARAM, D2RRO_SYS_PARAM, D2RRO_QUERY, D2RRO_GROUP,
                                           D2RRO_FORMULA_COLUMN, D2RRO_SUMMARY_COLUMN, D2RRO_PLACEHOLDER_COLUMN,
                                           D2RRO_DATA_LINK}))
            object.owner = dataModel;
    }

    // List values belong to the user parameter whose list they make up.
    for (size_t p = 0; p < m_objects.size(); ++p) {
        if (m_objects[p].objecttype != D2RRO_USER_PARAM || m_objects[p].position < 1)
            continue;
        const qint32 listId = ReadNumber(QStringLiteral("PLOV_SLISTID"), m_objects[p].position);
        const qint32 paramId = IndexToId(qint32(p));
        for (size_t k = 0; k < m_objects.size(); ++k) {
            if (m_objects[k].objecttype == D2RRO_LOV_ELEMENT && m_objects[k].position > 0
                && ReadNumber(QStringLiteral("LISTID"), m_objects[k].position) == listId)
                m_objects[k].owner = paramId;
        }
    }

    // Bodies and margins by the section they belong to: main, header, trailer.
    std::array<qint32, 8> sections{};
    for (size_t k = 0; k < m_objects.size(); ++k) {
        const TReportsAPI_Object &object = m_objects[k];
        if (object.objecttype != D2RRO_BODY && object.objecttype != D2RRO_MARGIN)
            continue;
        const TReportsAPI_Object *owner = ObjectById(object.owner);
        if (!owner)
            continue;
        int slot = -1;
        if (owner->objecttype == D2RRO_LAYOUT_MAIN)
            slot = 0;
        else if (owner->objecttype == D2RRO_LAYOUT_HEADER)
            slot = 2;
        else if (owner->objecttype == D2RRO_LAYOUT_TRAILER)
            slot = 4;
        if (slot < 0)
            continue;
        slot += object.objecttype == D2RRO_MARGIN ? 1 : 0;
        if (sections[size_t(slot)] == 0)
            sections[size_t(slot)] = IndexToId(qint32(k));
    }
    for (const auto &entry : m_layout)
        if (entry.index >= 0)
            m_objects[size_t(entry.index)].owner = sections[size_t(entry.section)];

    // An object inside a frame of its section belongs to the nearest such frame
    // before it in display order.
    for (size_t j = 0; j < m_layout.size(); ++j) {
        const TReportsAPI_LayoutObject &entry = m_layout[j];
        if (entry.index < 0)
            continue;
        for (size_t k = j; k-- > 0;) {
            const TReportsAPI_LayoutObject &frame = m_layout[k];
            if (frame.index < 0 || frame.objecttype != D2RRO_FRAME || frame.section != entry.section)
                continue;
            if (entry.x >= frame.x && entry.y >= frame.y && qint64(entry.x) + entry.w <= qint64(frame.x) + frame.w
                && qint64(entry.y) + entry.h <= qint64(frame.y) + frame.h) {
                m_objects[size_t(entry.index)].owner = IndexToId(frame.index);
                break;
            }
        }
    }
}

void TReportsAPI::CreateAutoObjects()
{
    using namespace reportsinternal;
    for (qint32 type = 0; type <= D2RRO_MAX && type < ReportsObjectTypeRows; ++type) {
        const tRAPID2RRO_Object &row = ReportsObjectTypeTable[size_t(type)];
        if (!row.AutoCreate)
            continue;
        const tRAPID2RRO_ObjectProps *ownerEntry = entryOf(type, D2RP_OWNER);
        const QString ownerKind = ownerEntry ? ownerEntry->RexName : QStringLiteral("D2RRO_REPORT_MODULE");
        qint32 ownerType = -1;
        try {
            ownerType = ReportsObjectTypeNumber(ownerKind);
        } catch (const std::exception &) {
            continue;
        }
        if (ownerType != D2RRO_REPORT_MODULE)
            continue;
        const qint32 id = NewItem();
        TReportsAPI_Object &object = m_objects[size_t(IdToIndex(id))];
        object.objecttype = type;
        object.exists = true;
        object.position = -1;
        object.owner = 0;
        // The new object takes over the objects of its child kinds that nothing
        // else owns (the owner entry itself names its parent, not a child).
        for (const auto &entry : row.Properties) {
            if (entry.PropPNum == D2RP_OWNER || entry.RexName == u"*"
                || storedDataType(entry.PropPNum) != D2RP_TYP_OBJECT || !entry.RexName.startsWith(QStringLiteral("D2RRO_")))
                continue;
            qint32 kind = -1;
            if (!tryTypeNumber(entry.RexName, kind))
                continue;
            for (auto &child : m_objects)
                if (child.objecttype == kind && child.owner < 10 && &child != &m_objects[size_t(IdToIndex(id))])
                    child.owner = id;
        }
    }
}
