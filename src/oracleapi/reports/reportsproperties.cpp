// Reading and writing the properties of a report's objects by Reports property
// number. The object's type says, per property, which line of the block holds
// the value (or which rule computes it), its bit range and its stored data type.
#include "oracleapi/reports/reportsapi.h"

#include "oracleapi/reports/reportsinternal.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace reportsproperties {

// These six colours have no text of their own in an object's block. GetTextProp answers them with
// the name of a colour object, reached through a cell number kept on the display tag.
bool isColourProperty(qint32 property)
{
    return property == D2RP_FONT_FORE_COLOR || property == D2RP_FONT_BACK_COLOR || property == D2RP_LINE_FORE_COLOR
           || property == D2RP_LINE_BACK_COLOR || property == D2RP_FILL_FORE_COLOR || property == D2RP_FILL_BACK_COLOR;
}

// Bits count from 1 and both ends belong to the range, so bits 3 to 5 give a width of 3 and the
// mask 7. The mask is not yet shifted into place; callers shift by bitlow - 1.
quint32 rangeMask(const tRAPID2RRO_ObjectProps &entry)
{
    const int width = entry.bithigh - entry.bitlow + 1;
    // Shifting a 32-bit number by 32 is undefined in C++, so a full-width range gets its mask
    // directly.
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

// Must hold before rangeMask is used or a shift by bitlow - 1 is made: it rules out negative
// shifts, shifts of 32 or more and empty ranges. An entry that fails the test uses the whole
// number of its line as the value.
bool hasBitRange(const tRAPID2RRO_ObjectProps &entry)
{
    return entry.bitlow >= 1 && entry.bithigh >= entry.bitlow && entry.bitlow <= 32;
}

} // namespace reportsproperties

// Besides filling error messages, the constant is a key: GetTextProp appends "_IDX" to it to find
// a colour's cell property, and GetObjProp compares it with the trigger names. A number without a
// name comes back as its digits, so an error message can still be built for it.
QString TReportsAPI::propertyConstant(qint32 property) const
{
    if (property < 0 || property >= ReportsPropertyRows || ReportsPropertyTable[size_t(property)].propname.isEmpty())
        return QString::number(property);
    return ReportsPropertyTable[size_t(property)].propname;
}

QString TReportsAPI::typeConstant(qint32 type) const
{
    const tRAPID2RRO_Object *row = reportsinternal::typeRow(type);
    return row && !row->constname.isEmpty() ? row->constname : QString::number(type);
}

namespace reportsproperties {

// Turns a missing entry into REP-0002, so callers can use the result without a null check. The
// reference points into the metadata table, not into the object, and therefore stays good while
// the report text is rewritten.
const tRAPID2RRO_ObjectProps &requireEntry(qint32 type, qint32 property)
{
    const tRAPID2RRO_ObjectProps *entry = reportsinternal::entryOf(type, property);
    if (!entry)
        throw ReportsAPIException(QStringLiteral("REP-0002:Error locating property constant %1_%2!").arg(type).arg(property));
    return *entry;
}

} // namespace reportsproperties

qint32 TReportsAPI::GetNumProp(TReportsHandle handle, qint32 property)
{
    using namespace reportsproperties;
    const TReportsAPI_Object object = objectOf(handle);
    const tRAPID2RRO_ObjectProps &entry = requireEntry(object.objecttype, property);
    // A leading asterisk marks a rule instead of the name of a line in the block. Numbers know
    // just the display tag rule; another rule raises REP-0010.
    if (entry.RexName.startsWith(u'*')) {
        if (entry.RexName != u"*{DISPTAG}")
            throw ReportsAPIException(QStringLiteral("REP-0010:Error getting number value for property %1 for object type %2!")
                                          .arg(propertyConstant(property), typeConstant(object.objecttype)));
        const TReportsHandle tag = linkedHandle(object.disptag, D2RRO_DISPLAY_TAG);
        // The tag answers for the same property through its own type's entry. An object without a
        // usable tag reads as 0, not as an error, whereas GetBoolProp raises one in that case.
        return tag == 0 ? 0 : GetNumProp(tag, property);
    }
    const qint32 value = ReadNumber(entry.RexName, object.position);
    if (!hasBitRange(entry))
        return value;
    // The shift works on the unsigned number, so a set top bit does not spread into the result.
    // With bits 3 to 5 and a stored 20 (binary 10100), 20 >> 2 is 5 and 5 & 7 gives 5.
    return qint32((quint32(value) >> (entry.bitlow - 1)) & rangeMask(entry));
}

bool TReportsAPI::GetBoolProp(TReportsHandle handle, qint32 property)
{
    using namespace reportsproperties;
    const TReportsAPI_Object object = objectOf(handle);
    const tRAPID2RRO_ObjectProps *entry = reportsinternal::entryOf(object.objecttype, property);
    // Shared by the failures below, so a property the type does not list raises REP-0010 here, not
    // the REP-0002 of requireEntry.
    auto failure = [&] {
        return ReportsAPIException(QStringLiteral("REP-0010:Error getting boolean value for property %1 for object type %2!")
                                       .arg(propertyConstant(property), typeConstant(object.objecttype)));
    };
    if (!entry)
        throw failure();
    if (entry->RexName.startsWith(u'*')) {
        // A rule other than the display tag's ends up as tag 0 too, so both cases raise the same
        // failure.
        const TReportsHandle tag = entry->RexName == u"*{DISPTAG}" ? linkedHandle(object.disptag, D2RRO_DISPLAY_TAG) : 0;
        if (tag == 0)
            throw failure();
        return GetBoolProp(tag, property);
    }
    quint32 value = quint32(ReadNumber(entry->RexName, object.position));
    if (hasBitRange(*entry))
        value = (value >> (entry->bitlow - 1)) & rangeMask(*entry);
    const bool result = value != 0;
    // An NBOOLEAN is stored inverted: a stored 1 reads as false and a 0 as true. SetBoolProp
    // inverts in the same way, and the two must stay in step.
    return reportsinternal::storedDataType(property) == D2RP_TYP_NBOOLEAN ? !result : result;
}

// Dates have no rules and no bit ranges: the entry's line name goes to ReadDate as it is.
QDateTime TReportsAPI::GetDateProp(TReportsHandle handle, qint32 property)
{
    const TReportsAPI_Object object = objectOf(handle);
    return ReadDate(reportsproperties::requireEntry(object.objecttype, property).RexName, object.position);
}

// Tries its sources in a fixed order: the remembered name, names built from other properties,
// colours, linked objects, and then the object's own line or the property that namefrom points to.
// A link that leads nowhere gives an empty text; a rule that nothing here knows raises REP-0010.
QString TReportsAPI::GetTextProp(TReportsHandle handle, qint32 property)
{
    using namespace reportsproperties;
    const TReportsAPI_Object object = objectOf(handle);
    // The name "." means that none has been worked out yet. SetTextProp and DeleteObject put it
    // back, and code that changes what a name is built from has to do the same or the old name
    // keeps being returned.
    if (property == D2RP_NAME && object.name != u".")
        return object.name;
    const tRAPID2RRO_ObjectProps &entry = requireEntry(object.objecttype, property);
    const qint32 type = object.objecttype;
    auto colourName = [&](TReportsHandle tag) {
        // Two steps lead to the colour: the tag's "_IDX" property gives a cell from 0 to 255, and
        // that cell of m_colors gives the item id of a colour object. A cell outside the range
        // becomes item id 0, which linkedHandle turns into no object and so into an empty name.
        const qint32 cell = GetNumProp(tag, ReportsPropertyNumber(propertyConstant(property) + QStringLiteral("_IDX")));
        const qint32 colour = cell >= 0 && cell <= 255 ? m_colors[size_t(cell)].itemid : 0;
        const TReportsHandle colourHandle = linkedHandle(colour, D2RRO_COLOR);
        return colourHandle == 0 ? QString() : GetTextProp(colourHandle, D2RP_NAME);
    };

    bool answered = false;
    QString result;
    const QString &rex = entry.RexName;
    if (rex.startsWith(u'*')) {
        if (property == D2RP_NAME) {
            answered = true;
            if (type == D2RRO_DATA_LINK) {
                // A link from column DEPTNO of group G_DEPT to the same column of G_EMP is named
                // "G_DEPT:DEPTNO=G_EMP:DEPTNO".
                result = GetTextProp(handle, D2RP_PARENT_GROUP_NAM) + u':' + GetTextProp(handle, D2RP_PARENT_COLUMN_NAM)
                         + u'=' + GetTextProp(handle, D2RP_CHILD_GROUP_NAM) + u':'
                         + GetTextProp(handle, D2RP_CHILD_COLUMN_NAM);
            } else if (type == D2RRO_ATT_LIB) {
                QString file = GetTextProp(handle, ReportsPropertyNumber(QStringLiteral("D2RP_ATT_LIB_FILENAME")));
                file.replace(u'\\', u'/');
                result = QFileInfo(file).completeBaseName();
            } else if (type == D2RRO_TEXT_SECTION) {
                // The stored section counts from 0, so section 0 is named SECTION_1.
                result = QStringLiteral("SECTION_") + QString::number(GetNumProp(handle, ReportsPropertyNumber(QStringLiteral("D2RP_SECTION"))) + 1);
            } else if (type == D2RRO_ANCHOR) {
                result = GetTextProp(handle, D2RP_ANCHOR_PARENT_NAM) + QStringLiteral("<>")
                         + GetTextProp(handle, D2RP_ANCHOR_CHILD_NAM);
            } else {
                // Other types may still get their name from one of the link rules below.
                answered = false;
            }
        }
        if (!answered && type == D2RRO_DISPLAY_TAG && isColourProperty(property)) {
            result = colourName(handle);
            answered = true;
        }
        if (!answered) {
            if (rex == u"*{HYPERLINK}") {
                const TReportsHandle link = linkedHandle(object.hyperlink, D2RRO_HYPERLINK);
                result = link == 0 ? QString() : GetTextProp(link, property);
                answered = true;
            } else if (rex == u"*{COMMENT}") {
                const TReportsHandle comment = linkedHandle(object.commentobj, D2RRO_COMMENT);
                // A comment object is asked for its comment text whichever property was requested,
                // while a hyperlink or display tag is asked for the same property.
                result = comment == 0 ? QString() : GetTextProp(comment, D2RP_COMMENT);
                answered = true;
            } else if (rex == u"*{DISPTAG}") {
                const TReportsHandle tag = linkedHandle(object.disptag, D2RRO_DISPLAY_TAG);
                result = tag == 0 ? QString() : isColourProperty(property) ? colourName(tag) : GetTextProp(tag, property);
                answered = true;
            } else if (rex == u"*{TEXT}") {
                result = object.graphictext;
                answered = true;
            }
        }
    } else if (entry.namefrom < 0) {
        result = ReadText(rex, object.position);
        answered = true;
    } else if (reportsinternal::storedDataType(entry.namefrom) == D2RP_TYP_OBJECT) {
        // When namefrom is an object property, the text is the name of the object it points to;
        // otherwise, as in the last branch, it is the text of that other property of the same
        // object.
        const TReportsHandle target = GetObjProp(handle, entry.namefrom);
        result = target == 0 ? QString() : GetTextProp(target, D2RP_NAME);
        answered = true;
    } else {
        result = GetTextProp(handle, entry.namefrom);
        answered = true;
    }
    if (!answered)
        throw ReportsAPIException(QStringLiteral("REP-0010:Error getting text value for property %1 for object type %2!")
                                      .arg(propertyConstant(property), typeConstant(type)));
    if (property == D2RP_NAME) {
        // FindObject compares with an upper-case name, so names are stored in upper case. The
        // local object is a copy, so the name is remembered through objectOf; a read that throws
        // before this point leaves "." in place.
        result = result.toUpper();
        objectOf(handle).name = result;
    }
    return result;
}

TReportsHandle TReportsAPI::linkedHandle(qint32 itemid, qint32 type) const
{
    // Only an object of the expected kind answers for another one, so that a
    // block naming itself (or an unrelated object) as its tag leads nowhere.
    const TReportsAPI_Object *object = itemid > 0 ? ObjectById(itemid) : nullptr;
    return object && object->exists && object->objecttype == type ? handleOf(itemid) : 0;
}

// Returns the first matching unit in table order, or 0. A negative ownerId or puType switches that
// test off. Units without a position are passed over, because both tests read numbers from the
// unit's block.
TReportsHandle TReportsAPI::firstProgramUnit(qint32 ownerId, qint32 puType)
{
    for (size_t k = 0; k < m_objects.size(); ++k) {
        const TReportsAPI_Object &unit = m_objects[k];
        if (!unit.exists || unit.objecttype != D2RRO_PROG_UNIT || unit.position < 1)
            continue;
        const TReportsHandle handle = m_indexBase + TReportsHandle(IndexToId(qint32(k)));
        if (ownerId >= 0 && GetNumProp(handle, D2RP_PGU_OWNER_OBJ) != ownerId)
            continue;
        if (puType >= 0 && GetNumProp(handle, D2RP_PGU_TYPE) != puType)
            continue;
        return handle;
    }
    return 0;
}

TReportsHandle TReportsAPI::GetObjProp(TReportsHandle handle, qint32 property)
{
    const qint32 id = qint32(handle & ReportsItemIdMask);
    const TReportsAPI_Object object = objectOf(handle);
    const qint32 type = object.objecttype;
    // Owner and next are answered from the object table before the type's entry is looked up, so
    // they also work for types that do not list them. Item id 0 and the report module have no
    // owner, which ends the upward walk in ReportsObjectPath.
    if (property == D2RP_OWNER)
        return id == 0 || type == D2RRO_REPORT_MODULE ? 0 : handleOf(object.owner);
    if (property == D2RP_NEXT) {
        // The next sibling is the next existing object of the same type and owner. The search
        // starts behind the object itself and never turns back, so a walk along the chain comes to
        // an end.
        for (size_t k = size_t(IdToIndex(id)) + 1; k < m_objects.size(); ++k) {
            const TReportsAPI_Object &next = m_objects[k];
            if (next.exists && next.objecttype == type && next.owner == object.owner)
                return handleOf(IndexToId(qint32(k)));
        }
        return 0;
    }
    const tRAPID2RRO_ObjectProps &entry = reportsproperties::requireEntry(type, property);
    QString rex = entry.RexName;
    if (rex == u"*")
        rex = u'*' + typeConstant(type) + propertyConstant(property);
    // An entry that names an object type asks for the first child of that kind; D2RP_NEXT then
    // leads to the rest. The test against the object's own id keeps one recorded as its own owner
    // from being returned as its own child.
    if (rex.startsWith(QStringLiteral("D2RRO_"))) {
        const qint32 kind = ReportsObjectTypeNumber(rex);
        for (size_t k = 0; k < m_objects.size(); ++k) {
            const TReportsAPI_Object &child = m_objects[k];
            const qint32 childId = IndexToId(qint32(k));
            if (child.exists && child.objecttype == kind && child.owner == id && childId != id)
                return handleOf(childId);
        }
        return 0;
    }
    if (type == D2RRO_REPORT_TRIGGER) {
        static const std::pair<const char *, qint32> triggers[] = {{"D2RP_REP_AREPORT_OBJ", 8}, {"D2RP_REP_BREPORT_OBJ", 7},
                                                                   {"D2RP_REP_BETPAGES_OBJ", 9}, {"D2RP_REP_APFORM_OBJ", 11},
                                                                   {"D2RP_REP_BPFORM_OBJ", 10}};
        // Report triggers are program units found by their type number alone, whoever owns them.
        for (const auto &[name, puType] : triggers)
            if (propertyConstant(property) == QLatin1String(name))
                return firstProgramUnit(-1, puType);
        return 0;
    }
    // A button can own units for two properties, so the unit type has to tell them apart. This
    // must come before the general case below, which also covers the format trigger but takes the
    // first owned unit of whatever type.
    if (type == D2RRO_BUTTON && (property == D2RP_FORMAT_TRIGGER_OBJ || property == D2RP_BUTTON_TRIGGER_OBJ))
        return firstProgramUnit(id, property == D2RP_FORMAT_TRIGGER_OBJ ? 5 : 13);
    if (property == D2RP_FORMULA_PGU_OBJ || property == D2RP_PLACEHOLDER_PGU_OBJ || property == D2RP_QRY_PGU_OBJ
        || property == D2RP_FILTER_PGU_OBJ || property == D2RP_PARAM_VALIDATION_TRIGGER_OBJ
        || property == D2RP_FORMAT_TRIGGER_OBJ)
        return firstProgramUnit(id, -1);
    qint32 target = 0;
    // These two properties are read from fixed lines, whatever the entry names. A chart column's
    // source is the exception and uses its entry's line; SetObjProp makes the same distinction for
    // sources.
    if ((property == D2RP_SOURCE_OBJ && type != D2RRO_CHART_COLUMN) || property == D2RP_GROUP_OBJ) {
        // Item ids below 20 are the converter's own and name no object.
        target = ReadNumber(property == D2RP_GROUP_OBJ ? QStringLiteral("GROUP_ID") : QStringLiteral("SOURCE_ID"),
                            object.position);
        if (target < 20)
            target = 0;
    } else {
        target = ReadNumber(rex, object.position);
    }
    // An id beyond 28 bits would run into the part of the handle that identifies the report, so it
    // counts as no object, like 0 or a negative number. Whether the target still exists is not
    // checked here.
    return reportsinternal::validItemId(target) ? handleOf(target) : 0;
}

namespace reportsproperties {

// The entry a write goes through: it must be writable and of the written kind.
const tRAPID2RRO_ObjectProps &writableEntry(qint32 type, qint32 property, std::initializer_list<qint32> dataTypes)
{
    const tRAPID2RRO_ObjectProps &entry = requireEntry(type, property);
    // An empty ros_datatype marks a property as read only. PropertyIsReadOnly makes the same test,
    // which lets DuplicateReportsObject skip such properties before it writes.
    if (entry.ros_datatype.isEmpty())
        throw ReportsAPIException(QStringLiteral("REP-0012:Property is read only!"));
    // The stored type keeps NBOOLEAN apart from BOOLEAN, so SetBoolProp has to pass both.
    const qint32 stored = reportsinternal::storedDataType(property);
    for (qint32 dataType : dataTypes)
        if (stored == dataType)
            return entry;
    throw ReportsAPIException(QStringLiteral("REP-0016:Property to write is not of this type!"));
}

} // namespace reportsproperties

void TReportsAPI::SetTextProp(TReportsHandle handle, qint32 property, const QString &value)
{
    const TReportsAPI_Object object = objectOf(handle);
    const tRAPID2RRO_ObjectProps &entry = reportsproperties::writableEntry(object.objecttype, property, {D2RP_TYP_TEXT});
    if (entry.RexName == u"*{DISPTAG}") {
        // The value lands in the tag's block, so other objects that name the same tag read it too;
        // CloneDisplayTag gives an object a tag of its own. Without a tag nothing is written and
        // no error is raised.
        if (const TReportsHandle tag = linkedHandle(object.disptag, D2RRO_DISPLAY_TAG))
            SetTextProp(tag, property, value);
        return;
    }
    WriteText(entry.RexName, object.position, entry.ros_datatype, value);
    // A new name is read from the text again.
    if (property == D2RP_NAME)
        objectOf(handle).name = QStringLiteral(".");
}

void TReportsAPI::SetNumProp(TReportsHandle handle, qint32 property, qint32 value)
{
    using namespace reportsproperties;
    const TReportsAPI_Object object = objectOf(handle);
    const tRAPID2RRO_ObjectProps &entry = writableEntry(object.objecttype, property, {D2RP_TYP_NUMBER});
    if (entry.RexName == u"*{DISPTAG}") {
        if (const TReportsHandle tag = linkedHandle(object.disptag, D2RRO_DISPLAY_TAG))
            SetNumProp(tag, property, value);
        return;
    }
    if (hasBitRange(entry)) {
        // Only the range's bits change; a value wider than the range is cut to it.
        const quint32 mask = rangeMask(entry) << (entry.bitlow - 1);
        const quint32 old = quint32(ReadNumber(entry.RexName, object.position));
        // With bits 3 to 5, an old number of 255 and a value of 2, the mask is 28, 255 without it
        // is 227, and adding 2 << 2 gives 235. A value of 9 would be cut to 1.
        WriteNumber(entry.RexName, object.position, entry.ros_datatype,
                    qint32((old & ~mask) | ((quint32(value) << (entry.bitlow - 1)) & mask)));
        return;
    }
    const bool geometry = object.objecttype == D2RRO_BOILERPLATE
                          && (property == D2RP_WIDTH || property == D2RP_HEIGHT || property == D2RP_X_POS
                              || property == D2RP_Y_POS);
    // The old size or position must be read before the write, since adjustBoilerplate works out
    // its factor or shift from it.
    const qint32 old = geometry ? GetNumProp(handle, property) : 0;
    WriteNumber(entry.RexName, object.position, entry.ros_datatype, value);
    if (geometry)
        adjustBoilerplate(objectOf(handle), property, old, value);
}

// Makes a boilerplate's drawn points follow a changed size or position. It runs after the new
// number has been written, so for a move X or Y already holds the new value, while a resize still
// finds the fixed corner there.
void TReportsAPI::adjustBoilerplate(TReportsAPI_Object &object, qint32 property, qint32 oldValue, qint32 value)
{
    const int pos = object.position;
    const qint32 x = ReadNumber(QStringLiteral("X"), pos);
    const qint32 y = ReadNumber(QStringLiteral("Y"), pos);
    const qint32 shape = ReadNumber(QStringLiteral("TYPE"), pos);
    // Points wrap at 32 bits like the converter's numbers; nothing overflows here.
    auto wrap = [](qint64 v) { return qint32(quint32(quint64(v))); };
    auto scaled = [&](qint64 v) {
        // From 100 to 150, a distance of 5 becomes 7.5 and is cut to 7, and -5 becomes -7. The
        // clamp comes before the conversion, because converting a double that does not fit the
        // integer type is undefined.
        const double result = std::trunc(double(v) / oldValue * value);
        return qint64(std::clamp(result, -2147483648.0, 2147483647.0));
    };
    const qint64 shift = qint64(value) - oldValue;
    const bool scaling = property == D2RP_WIDTH || property == D2RP_HEIGHT;
    // A zero size cannot be scaled: the points stay as they are.
    if (scaling && oldValue == 0)
        return;

    if (shape == ReportsValueByName(QStringLiteral("D2RC_BOTY_POLYLINE"))
        || shape == ReportsValueByName(QStringLiteral("D2RC_BOTY_LINE"))) {
        // Lines and polylines hold their points as x and y pairs in two lines of the block, each
        // with its own kind. Both are changed alike so that they keep describing the same drawing;
        // one without points is skipped.
        for (const auto &[name, kind] : {std::pair{QStringLiteral("POINTSLFID"), QStringLiteral("(BLONG)")},
                                         std::pair{QStringLiteral("POINTS"), QStringLiteral("(BINARY)")}}) {
            std::vector<quint32> points = ReadCoords(name, object.position);
            if (points.empty())
                continue;
            // The bound needs a full pair, so an odd number at the end stays as it is.
            for (size_t i = 0; i + 1 < points.size(); i += 2) {
                qint32 px = qint32(points[i]), py = qint32(points[i + 1]);
                if (property == D2RP_WIDTH)
                    px = wrap(x + scaled(qint64(px) - x));
                else if (property == D2RP_HEIGHT)
                    py = wrap(y + scaled(qint64(py) - y));
                else if (property == D2RP_X_POS)
                    px = wrap(px + shift);
                else
                    py = wrap(py + shift);
                points[i] = quint32(px);
                points[i + 1] = quint32(py);
            }
            WriteCoords(name, object.position, points, kind);
        }
        return;
    }
    std::vector<quint32> points = ReadCoords(QStringLiteral("POINTS"), object.position);
    if (points.empty())
        return;
    const bool arc = shape == ReportsValueByName(QStringLiteral("D2RC_BOTY_ARC"));
    // For the remaining shapes the list starts with x, y, width and height, and slot picks the one
    // that changed.
    const size_t slot = property == D2RP_X_POS ? 0 : property == D2RP_Y_POS ? 1 : property == D2RP_WIDTH ? 2 : 3;
    if (arc && scaling) {
        // Resizing an arc scales every fourth number from the slot on, so a width change touches
        // numbers 2, 6, 10 and so on, counted from 0. Moving an arc, like a change to another
        // shape, replaces just the one number in the slot.
        for (size_t i = slot; i < points.size(); i += 4)
            points[i] = quint32(wrap(scaled(qint32(points[i]))));
    } else if (slot < points.size()) {
        points[slot] = quint32(value);
    }
    WriteCoords(QStringLiteral("POINTS"), object.position, points, QStringLiteral("(BINARY)"));
}

void TReportsAPI::SetBoolProp(TReportsHandle handle, qint32 property, bool value)
{
    using namespace reportsproperties;
    const TReportsAPI_Object object = objectOf(handle);
    const tRAPID2RRO_ObjectProps &entry =
        writableEntry(object.objecttype, property, {D2RP_TYP_BOOLEAN, D2RP_TYP_NBOOLEAN});
    const quint32 bit = (reportsinternal::storedDataType(property) == D2RP_TYP_NBOOLEAN ? !value : value) ? 1 : 0;
    if (!hasBitRange(entry)) {
        WriteNumber(entry.RexName, object.position, entry.ros_datatype, qint32(bit));
        return;
    }
    const quint32 mask = rangeMask(entry) << (entry.bitlow - 1);
    const quint32 old = quint32(ReadNumber(entry.RexName, object.position));
    // In a range wider than one bit, true sets the lowest bit and clears the others, and false
    // clears them all. Bits outside the range keep their values.
    WriteNumber(entry.RexName, object.position, entry.ros_datatype, qint32((old & ~mask) | (bit << (entry.bitlow - 1))));
}

void TReportsAPI::SetObjProp(TReportsHandle handle, qint32 property, TReportsHandle value)
{
    const TReportsAPI_Object object = objectOf(handle);
    const tRAPID2RRO_ObjectProps &entry = reportsproperties::writableEntry(object.objecttype, property, {D2RP_TYP_OBJECT});
    // Just the item id is stored, without the report's part of the handle, so the value has to be
    // an object of the same report. A value of 0 writes 0, which GetObjProp reads back as no
    // object.
    const qint32 id = qint32(value & ReportsItemIdMask);
    const QString line = property == D2RP_SOURCE_OBJ && object.objecttype != D2RRO_CHART_COLUMN
                             ? QStringLiteral("SOURCE_ID")
                             : entry.RexName;
    WriteNumber(line, object.position, entry.ros_datatype, id);
}

bool TReportsAPI::PropertyIsReadOnly(TReportsHandle handle, qint32 property) const
{
    const tRAPID2RRO_ObjectProps *entry = reportsinternal::entryOf(objectOf(handle).objecttype, property);
    // A property the type does not list counts as read only instead of raising an error, so
    // callers can ask about arbitrary property numbers.
    return !entry || entry->ros_datatype.isEmpty();
}

bool TReportsAPI::HasProperty(TReportsHandle handle, qint32 property) const
{
    const tRAPID2RRO_ObjectProps *entry = reportsinternal::entryOf(objectOf(handle).objecttype, property);
    // A hidden property counts as absent here, although the getters still answer it;
    // DuplicateReportsObject therefore does not copy hidden ones.
    return entry && !entry->isHidden;
}
