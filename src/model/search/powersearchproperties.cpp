/*
 * Tests objects of a Forms or Reports tree against a list of criteria, each made of a property
 * name, a condition, values and the object to look at (itself, its parent or its parent's parent).
 * A criterion finds that object, gathers the candidate properties its name stands for and passes
 * their values to testCondition; the list requires all criteria to hold and collects the matching
 * properties. Names resolve through the Forms and Reports metadata tables, apart from four pseudo
 * names handled in code. The list also writes itself to XML and reads itself back.
 */
#include "model/search/powersearchproperties.h"

#include "core/text/stringcollection.h"
#include "core/xml/xmlparser.h"
#include "model/search/powersearchtypes.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace powersearchcriteria {

const QString ObjectType = QStringLiteral("*ObjectType");
const QString ObjectName = QStringLiteral("*ObjectName");
const QString ColumnName = QStringLiteral("*ColumnName");
const QString SourceCode = QStringLiteral("*SourceCode");

struct ConditionName
{
    TPowerSearchPropertyCondition condition;
    const char *text;
};

// One table serves both directions: GetConditionText writes these texts to the saved XML and
// SetConditionText accepts only an exact match, so "IN" is refused where "in" is read. Changing a
// text makes criteria saved with it unreadable.
constexpr ConditionName ConditionNames[] = {
    {pspcEqual, "="},       {pspcUnequal, "<>"},     {pspcGreater, ">"},         {pspcGreaterEqual, ">="},
    {pspcLess, "<"},        {pspcLessEqual, "<="},   {pspcIn, "in"},             {pspcNotIn, "not in"},
    {pspcContains, "contains"}, {pspcNotContains, "not contains"}, {pspcBetween, "between"},
};

const TFORMSAPI_PROPNAMEEntry *formsRow(int pnum)
{
    return pnum >= 0 && pnum < FormsPropertyRows ? &FormsPropertyTable[size_t(pnum)] : nullptr;
}

const TReportsapi_PropNameEntry *reportsRow(int pnum)
{
    return pnum >= 0 && pnum < ReportsPropertyRows ? &ReportsPropertyTable[size_t(pnum)] : nullptr;
}

// Only the letters A to Z fold.
QString asciiLower(const QString &s)
{
    QString out = s;
    // 32 is the distance between the cases in ASCII: 'A' (65) becomes 'a' (97). A letter such as Ä
    // keeps its code.
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}

// Nearest whole number, halves to the even neighbour.
double roundHalfEven(double v)
{
    const double lower = std::floor(v);
    const double diff = v - lower;
    if (diff > 0.5)
        return lower + 1;
    if (diff < 0.5)
        return lower;
    // Exactly halfway: 2.5 stays at its even lower neighbour 2, 3.5 goes up to 4, and -2.5, whose
    // floor is -3, goes up to -2.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

double numberOf(const QVariant &v)
{
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok)
        d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    return ok ? roundHalfEven(d) : 0;
}

QString objectTypeLabel(const TOracleModuleObject *target)
{
    const qint32 d2xxo = target->D2XXO();
    if (target->ModuleType() == mtOracleForms && d2xxo >= 0 && d2xxo < FormsObjectTypeRows)
        return FormsObjectTypeTable[size_t(d2xxo)].labelname;
    if (target->ModuleType() == mtOracleReports && d2xxo >= 0 && d2xxo < ReportsObjectTypeRows)
        return ReportsObjectTypeTable[size_t(d2xxo)].labelname;
    return {};
}

// Skips a number of -1 and a property the object does not have, so callers can list what is worth
// trying without checking first.
void addCandidate(const TOracleModuleObject *target, qint32 d2xp, QList<TOracleModuleProperty *> &list)
{
    if (d2xp == -1)
        return;
    if (TOracleModuleProperty *property = target->GetProperty(d2xp))
        list.append(property);
}

} // namespace powersearchcriteria

using namespace powersearchcriteria;

// ---------------------------------------------------------------------------
// One criterion

TOraclePowerSearchProperty::TOraclePowerSearchProperty() = default;

QString TOraclePowerSearchProperty::GetConditionText() const
{
    for (const ConditionName &name : ConditionNames)
        if (name.condition == m_condition)
            return QLatin1String(name.text);
    return QStringLiteral("invalid condition type");
}

void TOraclePowerSearchProperty::SetConditionText(const QString &text)
{
    for (const ConditionName &name : ConditionNames)
        if (text == QLatin1String(name.text)) {
            m_condition = name.condition;
            return;
        }
    throw PowerSearchException(QStringLiteral("invalid condition text!"));
}

QString TOraclePowerSearchProperty::GetRelationText() const
{
    switch (m_relation) {
    case psprSelf: return QStringLiteral("Self");
    case psprParent: return QStringLiteral("Parent");
    case psprParentParent: return QStringLiteral("Parents Parent");
    }
    return QStringLiteral("invalid relation type");
}

// Accepts exactly the three texts GetRelationText gives for a valid relation, as the saved XML
// goes through both.
void TOraclePowerSearchProperty::SetRelationText(const QString &text)
{
    if (text == QLatin1String("Self"))
        m_relation = psprSelf;
    else if (text == QLatin1String("Parent"))
        m_relation = psprParent;
    else if (text == QLatin1String("Parents Parent"))
        m_relation = psprParentParent;
    else
        throw PowerSearchException(QStringLiteral("invalid relationtext : [") + text + QLatin1Char(']'));
}

void TOraclePowerSearchProperty::SetValues(int idx, const QVariant &value)
{
    if (idx < 0 || idx >= m_values.size())
        throw PowerSearchException(QStringLiteral("value index out of range (%1)").arg(idx));
    m_values[idx] = value;
}

int TOraclePowerSearchProperty::AddValue(const QVariant &val)
{
    m_values.append(val);
    return int(m_values.size()) - 1;
}

// For a Boolean property the first value becomes the label that equality compares with the display
// value, so a Boolean true and a text read as true both give BooleanTrueLabel. Text that is no
// Boolean counts as false. For other properties a missing value gives an empty string.
QString TOraclePowerSearchProperty::GetValue() const
{
    const QVariant first = m_values.value(0);
    // A label no table knows is no Boolean: its first value is taken as it stands.
    const bool known = isPseudo() || IsFormsProperty() || IsReportsProperty();
    if (known && IsBool()) {
        bool value = false;
        if (first.typeId() == QMetaType::Bool)
            value = first.toBool();
        else if (!TryStrToBoolText(first.toString(), value))
            value = false;
        return value ? BooleanTrueLabel : BooleanFalseLabel;
    }
    return first.toString();
}

// The owner is not taken over: the copy keeps following IgnoreCase of the list it belongs to
// itself.
void TOraclePowerSearchProperty::Assign(const TOraclePowerSearchProperty &prop)
{
    m_condition = prop.m_condition;
    m_relation = prop.m_relation;
    m_values = prop.m_values;
    m_propertyName = prop.m_propertyName;
}

bool TOraclePowerSearchProperty::isPseudo() const
{
    return m_propertyName == ObjectType || m_propertyName == ObjectName || m_propertyName == ColumnName
           || m_propertyName == SourceCode;
}

bool TOraclePowerSearchProperty::ignoreCase() const
{
    return m_owner ? m_owner->IgnoreCase : true;
}

int TOraclePowerSearchProperty::GetFormsPropertyConst() const
{
    return m_propertyName.isEmpty() ? -1 : TryGetFormsPropertyByTitle(m_propertyName);
}

int TOraclePowerSearchProperty::GetReportsPropertyConst() const
{
    return m_propertyName.isEmpty() ? -1 : TryGetReportsPropertyByTitle(m_propertyName);
}

bool TOraclePowerSearchProperty::IsFormsProperty() const
{
    return GetFormsPropertyConst() >= 0;
}

bool TOraclePowerSearchProperty::IsReportsProperty() const
{
    return GetReportsPropertyConst() >= 0;
}

// A label found in both tables gives psptFormsReports, and so does one found in neither, such as
// an empty name; the result alone does not prove that the label exists.
TPowerSearchPropertyType TOraclePowerSearchProperty::PropertyType() const
{
    const bool forms = IsFormsProperty();
    const bool reports = IsReportsProperty();
    if (forms && !reports)
        return psptForms;
    if (reports && !forms)
        return psptReports;
    return psptFormsReports;
}

namespace powersearchcriteria {

// The row of the label, the Forms table asked first; raises for an unknown name.
struct LabelRow
{
    const TFORMSAPI_PROPNAMEEntry *forms = nullptr;
    const TReportsapi_PropNameEntry *reports = nullptr;
};

// A label both tables know is judged by its Forms row alone, so IsBool, IsNumber, IsText and
// IsEnum follow the Forms entry for it. They deal with the pseudo names first, because a name
// without a row raises here.
LabelRow labelRow(const TOraclePowerSearchProperty &prop)
{
    LabelRow row;
    row.forms = formsRow(prop.GetFormsPropertyConst());
    if (!row.forms)
        row.reports = reportsRow(prop.GetReportsPropertyConst());
    if (!row.forms && !row.reports)
        throw PowerSearchException(QStringLiteral("unknown property!"));
    return row;
}

} // namespace powersearchcriteria

bool TOraclePowerSearchProperty::IsBool() const
{
    if (isPseudo())
        return false;
    const LabelRow row = labelRow(*this);
    if (row.forms)
        return row.forms->datatype == D2FP_TYP_BOOLEAN;
    return row.reports->datatype == D2RP_TYP_BOOLEAN || row.reports->datatype == D2RP_TYP_NBOOLEAN;
}

bool TOraclePowerSearchProperty::IsNumber() const
{
    if (isPseudo())
        return false;
    const LabelRow row = labelRow(*this);
    if (row.forms)
        return row.forms->datatype == D2FP_TYP_NUMBER;
    return row.reports->datatype == D2RP_TYP_NUMBER;
}

bool TOraclePowerSearchProperty::IsText() const
{
    if (isPseudo())
        return m_propertyName != ObjectType;
    const LabelRow row = labelRow(*this);
    if (row.forms)
        return row.forms->datatype == D2FP_TYP_TEXT || row.forms->datatype == D2FP_TYP_OBJECT;
    return row.reports->datatype == D2RP_TYP_TEXT || row.reports->datatype == D2RP_TYP_OBJECT
           || row.reports->datatype == D2RP_TYP_DATE;
}

bool TOraclePowerSearchProperty::IsEnum() const
{
    if (isPseudo())
        return m_propertyName == ObjectType;
    const LabelRow row = labelRow(*this);
    if (row.forms)
        return row.forms->enumeration >= 0;
    return row.reports->enumeration >= 0;
}

// Replaces the content of vals with the choices for the value. A property in a table answers from
// its row, Forms first, and leaves the list empty when it has no enumeration; the exception is for
// a name that is in neither table and is not *ObjectType.
void TOraclePowerSearchProperty::GetEnums(std::vector<TOraclePowerSearchEnum> &vals) const
{
    vals.clear();
    if (const TFORMSAPI_PROPNAMEEntry *row = formsRow(GetFormsPropertyConst())) {
        if (row->enumeration >= 0 && size_t(row->enumeration) < FormsPropertyValueGroups.size())
            for (const TQVARd2fc_PropValE &value : FormsPropertyValueGroups[size_t(row->enumeration)].values)
                vals.push_back({value.labelname, 0, psptForms});
        return;
    }
    if (const TReportsapi_PropNameEntry *row = reportsRow(GetReportsPropertyConst())) {
        if (row->enumeration >= 0 && size_t(row->enumeration) < ReportsPropertyValueGroups.size())
            for (const tRAPID2RC_ObjectPropValE &value : ReportsPropertyValueGroups[size_t(row->enumeration)].Values)
                vals.push_back({value.labelname, 0, psptReports});
        return;
    }
    if (m_propertyName != ObjectType)
        throw PowerSearchException(QStringLiteral("unknown enum for property [") + m_propertyName + QLatin1Char(']'));
    // Kinds that share a label (a form's and a library's program unit) are
    // one choice: the condition compares the label.
    for (const tQVARd2ffol &type : FormsObjectTypeTable) {
        const bool known = std::any_of(vals.begin(), vals.end(), [&](const TOraclePowerSearchEnum &earlier) {
            return earlier.Caption == type.labelname;
        });
        if (!type.labelname.isEmpty() && !known)
            vals.push_back({type.labelname, type.imageindex, psptForms});
    }
    for (const tRAPID2RRO_Object &type : ReportsObjectTypeTable) {
        if (type.labelname.isEmpty())
            continue;
        // A label the Forms loop already added stays one entry, keeps its Forms image index and is
        // marked as belonging to both kinds.
        bool shared = false;
        for (TOraclePowerSearchEnum &earlier : vals)
            if (earlier.Caption == type.labelname) {
                earlier.PropertyType = psptFormsReports;
                shared = true;
                break;
            }
        if (!shared)
            vals.push_back({type.labelname, type.ImageIndex, psptReports});
    }
}

// display is the text shown for the property, stored its raw value. Only the ordering conditions
// and between look at stored, and only for a number; equality, in and contains compare the display
// text. As numbers 10 is greater than 9, while as text "10" sorts before "9".
bool TOraclePowerSearchProperty::testCondition(const QString &display, const QVariant &stored, bool isNumber) const
{
    const bool ic = ignoreCase();
    const QString value = GetValue();
    const auto equal = [&](const QString &a, const QString &b) {
        return ic ? StringCollection->IsSameIC(a, b) : a == b;
    };
    // Ordering by character codes, the letters A to Z lower-cased with IgnoreCase.
    const auto compare = [&](const QString &a, const QString &b) {
        // Unfolded, 'Z' (90) sorts before 'a' (97); folded, it becomes 'z' (122) and sorts after
        // it.
        return ic ? asciiLower(a).compare(asciiLower(b)) : a.compare(b);
    };
    const auto greater = [&]() {
        if (isNumber)
            return numberOf(stored) > numberOf(value);
        return compare(display, m_values.value(0).toString()) > 0;
    };
    const auto less = [&]() {
        if (isNumber)
            return numberOf(stored) < numberOf(value);
        return compare(display, m_values.value(0).toString()) < 0;
    };
    const auto in = [&]() {
        for (const QVariant &v : m_values)
            if (equal(display, v.toString()))
                return true;
        return false;
    };
    const auto contains = [&]() {
        return ic ? StringCollection->ContainsIC(value, display) : StringCollection->Contains(value, display);
    };
    switch (m_condition) {
    case pspcEqual: return equal(display, value);
    case pspcUnequal: return !equal(display, value);
    case pspcGreater: return greater();
    // Written as the negation of less, so the two give opposite answers for the same input: with 5
    // against 5, less is false and >= holds.
    case pspcGreaterEqual: return !less();
    case pspcLess: return less();
    case pspcLessEqual: return !greater();
    case pspcIn: return in();
    case pspcNotIn: return !in();
    case pspcContains: return contains();
    case pspcNotContains: return !contains();
    // Both bounds belong to the range: 1 and 10 accept 1, 10 and what lies between. Bounds given
    // the wrong way round, 10 and 1, accept nothing.
    case pspcBetween:
        if (isNumber) {
            const double n = numberOf(stored);
            return numberOf(m_values.value(0)) <= n && n <= numberOf(m_values.value(1));
        }
        return compare(m_values.value(0).toString(), display) <= 0 && compare(display, m_values.value(1).toString()) <= 0;
    }
    throw PowerSearchException(QStringLiteral("Unknown search condition!"));
}

// Tests one object and appends the properties that satisfied the criterion to props, without
// clearing it first. With a parent relation these are properties of the parent, not of obj. An
// object without the parent asked for fails the criterion whatever the condition, negated ones
// included.
bool TOraclePowerSearchProperty::Matches(TOracleModuleObject *obj, QList<TOracleModuleProperty *> &props) const
{
    TOracleModuleObject *target = obj;
    if (target && m_relation != psprSelf)
        target = target->ParentObject();
    if (target && m_relation == psprParentParent)
        target = target->ParentObject();
    if (!target)
        return false;

    const TOracleModuleType moduleType = target->ModuleType();
    const bool forms = moduleType == mtOracleForms;
    const bool reports = moduleType == mtOracleReports;
    QList<TOracleModuleProperty *> candidates;
    bool typeLabelCandidate = false;
    if (m_propertyName == ObjectName) {
        if (TOracleModuleProperty *name = target->GetNameProperty())
            candidates.append(name);
    } else if (!forms && !reports) {
        // Script and text files have nothing but a name.
    } else if (m_propertyName == ObjectType) {
        // The type is tested by its label and not as a property, so a match on it adds nothing to
        // props.
        typeLabelCandidate = true;
    } else if (m_propertyName == ColumnName) {
        if (forms) {
            // An empty column name is left out, as it could otherwise satisfy conditions such as
            // <>. The other two names are tried even when a column name was found.
            if (target->ObjectType() == ootD2FFO_ITEM && D2FP_COL_NAM != -1)
                if (TOracleModuleProperty *column = target->GetProperty(D2FP_COL_NAM);
                    column && !column->DisplayValue().isEmpty())
                    candidates.append(column);
            addCandidate(target, D2FP_DSC_NAM, candidates);
            addCandidate(target, D2FP_NAME, candidates);
        } else {
            for (const qint32 d2xp : {D2RP_PARENT_COLUMN_NAM, D2RP_CHILD_COLUMN_NAM, D2RP_SUMMARY_SOURCE_COLUMN_NAM, D2RP_NAME})
                addCandidate(target, d2xp, candidates);
        }
    } else if (m_propertyName == SourceCode) {
        if (forms) {
            addCandidate(target, D2FP_PGU_TXT, candidates);
            if (target->ObjectType() == ootD2FFO_TRIGGER)
                addCandidate(target, D2FP_TRG_TXT, candidates);
            if (target->ObjectType() == ootD2FFO_MENU_ITEM)
                addCandidate(target, D2FP_MNU_ITM_CODE, candidates);
            if (target->ObjectType() == ootD2FFO_REC_GROUP)
                addCandidate(target, D2FP_REC_GRP_QRY, candidates);
            if (target->ObjectType() == ootD2FFO_MENU_MODULE)
                addCandidate(target, D2FP_STRTUP_CODE, candidates);
        } else {
            addCandidate(target, D2RP_PGU_TXT, candidates);
            addCandidate(target, D2RP_QRY_TXT, candidates);
        }
    } else {
        // An ordinary label is looked up for the module's own kind, so one known to both tables is
        // tested with its Forms number in a form and with its Reports number in a report.
        const TPowerSearchPropertyType type = PropertyType();
        if (forms && type != psptReports)
            addCandidate(target, GetFormsPropertyConst(), candidates);
        if (reports && type != psptForms)
            addCandidate(target, GetReportsPropertyConst(), candidates);
    }

    bool holds = false;
    if (typeLabelCandidate && testCondition(objectTypeLabel(target), QVariant(), false))
        holds = true;
    // One passing candidate is enough, yet the loop goes on so that props gets each of them. It
    // runs backwards: for a form item matching by both names, D2FP_NAME is appended before
    // D2FP_COL_NAM.
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        TOracleModuleProperty *candidate = candidates[i];
        if (testCondition(candidate->DisplayValue(), candidate->Value(), candidate->DataType() == odtNumber)) {
            holds = true;
            props.append(candidate);
        }
    }
    return holds;
}

// ---------------------------------------------------------------------------
// The criteria list

TOraclePowerSearchProperties::TOraclePowerSearchProperties() = default;
TOraclePowerSearchProperties::~TOraclePowerSearchProperties() = default;

TOraclePowerSearchProperty *TOraclePowerSearchProperties::GetSearchProperty(int idx) const
{
    if (idx < 0 || idx >= GetCount())
        throw PowerSearchException(QStringLiteral("criterion index out of range (%1)").arg(idx));
    return m_items[size_t(idx)].get();
}

int TOraclePowerSearchProperties::indexOf(const TOraclePowerSearchProperty *prop) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == prop)
            return int(i);
    return -1;
}

// Takes ownership and ties the criterion to this list, whose IgnoreCase it follows from now on.
// prop must not be null, as it is written to at once.
int TOraclePowerSearchProperties::Add(std::unique_ptr<TOraclePowerSearchProperty> prop)
{
    prop->m_owner = this;
    m_items.push_back(std::move(prop));
    return GetCount() - 1;
}

// Erasing the entry frees the criterion, so pointers to it are invalid afterwards. One that is not
// in the list is ignored.
void TOraclePowerSearchProperties::Delete(TOraclePowerSearchProperty *prop)
{
    const int idx = indexOf(prop);
    if (idx >= 0)
        m_items.erase(m_items.begin() + idx);
}

// Swaps the criterion with the one before it. oldprop receives the neighbour that gave way: moving
// index 2 up puts it at 1 and returns the former 1, now at 2. It is null when nothing moved, for
// the first criterion or one not in the list. Only the owning pointers are swapped, so addresses
// of criteria stay valid.
bool TOraclePowerSearchProperties::MoveUp(TOraclePowerSearchProperty *prop, TOraclePowerSearchProperty *&oldprop)
{
    oldprop = nullptr;
    const int idx = indexOf(prop);
    if (idx <= 0)
        return false;
    std::swap(m_items[size_t(idx)], m_items[size_t(idx - 1)]);
    oldprop = m_items[size_t(idx)].get();
    return true;
}

bool TOraclePowerSearchProperties::MoveDown(TOraclePowerSearchProperty *prop, TOraclePowerSearchProperty *&oldprop)
{
    oldprop = nullptr;
    const int idx = indexOf(prop);
    // The last criterion has no successor; the -1 of one not in the list is refused here too.
    if (idx < 0 || idx >= GetCount() - 1)
        return false;
    std::swap(m_items[size_t(idx)], m_items[size_t(idx + 1)]);
    oldprop = m_items[size_t(idx)].get();
    return true;
}

bool TOraclePowerSearchProperties::IsFirst(const TOraclePowerSearchProperty *prop) const
{
    return !m_items.empty() && m_items.front().get() == prop;
}

bool TOraclePowerSearchProperties::IsLast(const TOraclePowerSearchProperty *prop) const
{
    return !m_items.empty() && m_items.back().get() == prop;
}

void TOraclePowerSearchProperties::Assign(const TOraclePowerSearchProperties &props)
{
    // Clear would empty the source as well when a list is assigned to itself.
    if (&props == this)
        return;
    Clear();
    for (const auto &item : props.m_items) {
        auto copy = std::make_unique<TOraclePowerSearchProperty>();
        copy->Assign(*item);
        Add(std::move(copy));
    }
}

// Testing stops at the first criterion that fails. props is then emptied, dropping the hits of
// criteria that held before it, so a partial match leaves no entries. A property that satisfied
// two criteria is appended twice. An empty list matches every object and leaves props as it was.
bool TOraclePowerSearchProperties::Matches(TOracleModuleObject *obj, QList<TOracleModuleProperty *> &props) const
{
    for (const auto &item : m_items)
        if (!item->Matches(obj, props)) {
            props.clear();
            return false;
        }
    return true;
}

// Gives a PROPERTYSEARCH document with one ITEM per criterion below ITEMS, its values as VALUE
// nodes in their order. Values are written as text, so a Boolean comes back from SetDataAsString
// as a string, which GetValue interprets again.
QString TOraclePowerSearchProperties::GetDataAsString() const
{
    TXMLParser document;
    document.Setname(QStringLiteral("PROPERTYSEARCH"));
    TXMLNode *items = document.addChildByName(QStringLiteral("ITEMS"));
    for (const auto &prop : m_items) {
        TXMLNode *item = items->addChildByName(QStringLiteral("ITEM"));
        item->setAttribute(QStringLiteral("PROPERTY"), prop->GetPropertyName());
        item->setAttribute(QStringLiteral("CONDITION"), prop->GetConditionText());
        item->setAttribute(QStringLiteral("RELATION"), prop->GetRelationText());
        TXMLNode *values = item->addChildByName(QStringLiteral("VALUES"));
        for (const QVariant &value : prop->m_values)
            values->addChildByName(QStringLiteral("VALUE"))->setAttribute(QStringLiteral("VAL"), value.toString());
    }
    return document.Getxml();
}

void TOraclePowerSearchProperties::SetDataAsString(const QString &data)
{
    // The criteria are built here first and replace the current ones only after the whole text was
    // read: an exception on the way leaves the list as it was. Empty data, or a document without
    // ITEMS, ends with an empty list.
    std::vector<std::unique_ptr<TOraclePowerSearchProperty>> read;
    if (!data.isEmpty()) {
        TXMLParser document;
        document.Setxml(data);
        if (!document.parseError().isEmpty())
            throw PowerSearchException(QStringLiteral("The property search criteria cannot be read: ")
                                       + document.parseError().section(QLatin1Char('\r'), 0, 0));
        if (const TXMLNode *items = document.getChildByName(QStringLiteral("ITEMS"))) {
            for (const TXMLNode *node : items->nodes()) {
                if (node->name() != QLatin1String("ITEM"))
                    continue;
                auto prop = std::make_unique<TOraclePowerSearchProperty>();
                prop->SetPropertyName(node->getAttribute(QStringLiteral("PROPERTY")));
                prop->SetConditionText(node->getAttribute(QStringLiteral("CONDITION")));
                prop->SetRelationText(node->getAttribute(QStringLiteral("RELATION")));
                if (const TXMLNode *values = node->getChildByName(QStringLiteral("VALUES"))) {
                    int position = 0;
                    for (const TXMLNode *value : values->nodes()) {
                        // Counts skipped nodes too. The first node's text overwrites value 0 and
                        // later ones are appended: with nodes 10 and 20, 10 goes to index 0 and 20
                        // is added after it.
                        const int at = position++;
                        if (value->name() != QLatin1String("VALUE") || !value->hasAttribute(QStringLiteral("VAL")))
                            continue;
                        const QString text = value->getAttribute(QStringLiteral("VAL"));
                        if (at == 0)
                            prop->SetValues(0, text);
                        else
                            prop->AddValue(text);
                    }
                }
                read.push_back(std::move(prop));
            }
        }
    }
    Clear();
    for (auto &prop : read)
        Add(std::move(prop));
}

void TOraclePowerSearchProperties::Load(const QString &fn)
{
    // An exception while reading keeps the earlier file name, as m_filename is set only after the
    // criteria were taken over.
    SetDataAsString(StringCollection->LoadStr(fn));
    m_filename = fn;
}

void TOraclePowerSearchProperties::Save(const QString &fn)
{
    m_filename = fn;
    StringCollection->SaveStr(GetDataAsString(), fn, emAutodetect);
}
