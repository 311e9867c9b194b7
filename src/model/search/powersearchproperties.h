#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TOracleModuleObject;
class TOracleModuleProperty;
class TOraclePowerSearchProperties;

enum TPowerSearchPropertyRelation : int { psprSelf, psprParent, psprParentParent };

enum TPowerSearchPropertyCondition : int {
    pspcEqual,
    pspcUnequal,
    pspcGreater,
    pspcGreaterEqual,
    pspcLess,
    pspcLessEqual,
    pspcIn,
    pspcNotIn,
    pspcContains,
    pspcNotContains,
    pspcBetween,
};

// Whether a property label is known to Forms only, to Reports only, or to both (or
// neither, as for the pseudo-properties).
enum TPowerSearchPropertyType { psptForms, psptFormsReports, psptReports };

// One named value offered for a criterion.
struct TOraclePowerSearchEnum
{
    QString Caption;
    int ImageIndex = 0;
    TPowerSearchPropertyType PropertyType = psptFormsReports;
};

// One condition on a property of an object, of its parent or of its parent's parent.
// The property is named by its label in the metadata's label language, or by one of
// the pseudo-properties "*ObjectType", "*ObjectName", "*ColumnName", "*SourceCode".
class TOraclePowerSearchProperty
{
public:
    TOraclePowerSearchProperty();

    TPowerSearchPropertyCondition Condition() const { return m_condition; }
    void SetCondition(TPowerSearchPropertyCondition condition) { m_condition = condition; }
    TPowerSearchPropertyRelation Relation() const { return m_relation; }
    void SetRelation(TPowerSearchPropertyRelation relation) { m_relation = relation; }

    // "=", "<>", ">", ">=", "<", "<=", "in", "not in", "contains", "not contains",
    // "between"; another text raises "invalid condition text!".
    QString GetConditionText() const;
    void SetConditionText(const QString &text);
    // "Self", "Parent", "Parents Parent"; another text raises.
    QString GetRelationText() const;
    void SetRelationText(const QString &text);
    QString GetPropertyName() const { return m_propertyName; }
    void SetPropertyName(const QString &name) { m_propertyName = name; }

    // The values; initially one empty text.
    int GetValueCount() const { return int(m_values.size()); }
    QVariant GetValues(int idx) const { return m_values.value(idx); }
    void SetValues(int idx, const QVariant &value);
    int AddValue(const QVariant &val);
    void SetValue(const QVariant &val) { SetValues(0, val); }
    // The first value; for a Boolean property the metadata's label of true or false.
    QString GetValue() const;
    void GetEditValues(QVariantList &vals) const { vals = m_values; }
    void SetEditValues(const QVariantList &vals) { m_values = vals; }

    TOraclePowerSearchProperties *Owner() const { return m_owner; }
    // Copies condition, relation, values and name; not the owner.
    void Assign(const TOraclePowerSearchProperty &prop);

    // Type tests by the property name; a name that is neither a pseudo-property nor
    // a Forms nor a Reports label raises "unknown property!".
    bool IsFormsProperty() const;
    bool IsReportsProperty() const;
    TPowerSearchPropertyType PropertyType() const;
    bool IsBool() const;
    bool IsEnum() const;
    bool IsText() const;
    bool IsNumber() const;
    // Replaces vals with the named values the property may take.
    void GetEnums(std::vector<TOraclePowerSearchEnum> &vals) const;
    // The property number of the label; -1 when unknown.
    int GetFormsPropertyConst() const;
    int GetReportsPropertyConst() const;

    // Whether the criterion holds for the object; the tree properties that pass are
    // appended to props.
    bool Matches(TOracleModuleObject *obj, QList<TOracleModuleProperty *> &props) const;

private:
    friend class TOraclePowerSearchProperties;
    bool ignoreCase() const;
    bool isPseudo() const;
    bool testCondition(const QString &display, const QVariant &stored, bool isNumber) const;

    TPowerSearchPropertyCondition m_condition = pspcEqual;
    TPowerSearchPropertyRelation m_relation = psprSelf;
    QVariantList m_values{QVariant(QString())};
    QString m_propertyName;
    TOraclePowerSearchProperties *m_owner = nullptr;
};

// The criteria of a property search: all must hold for an object to be a hit. Kept
// in the settings as text and in ".psx" files (XML).
class TOraclePowerSearchProperties
{
public:
    TOraclePowerSearchProperties();
    ~TOraclePowerSearchProperties();
    TOraclePowerSearchProperties(const TOraclePowerSearchProperties &) = delete;
    TOraclePowerSearchProperties &operator=(const TOraclePowerSearchProperties &) = delete;

    int GetCount() const { return int(m_items.size()); }
    int Count() const { return GetCount(); }
    TOraclePowerSearchProperty *GetSearchProperty(int idx) const;
    TOraclePowerSearchProperty *SearchProperty(int idx) const { return GetSearchProperty(idx); }

    void Clear() { m_items.clear(); }
    // Takes the criterion over; returns its index.
    int Add(std::unique_ptr<TOraclePowerSearchProperty> prop);
    // Removes and frees the criterion.
    void Delete(TOraclePowerSearchProperty *prop);
    // Exchange with the neighbour, which oldprop receives; false at the edge.
    bool MoveUp(TOraclePowerSearchProperty *prop, TOraclePowerSearchProperty *&oldprop);
    bool MoveDown(TOraclePowerSearchProperty *prop, TOraclePowerSearchProperty *&oldprop);
    bool IsFirst(const TOraclePowerSearchProperty *prop) const;
    bool IsLast(const TOraclePowerSearchProperty *prop) const;
    void Assign(const TOraclePowerSearchProperties &props);

    // Every criterion holds (an empty list matches every object); on failure props
    // is emptied.
    bool Matches(TOracleModuleObject *obj, QList<TOracleModuleProperty *> &props) const;

    // The list as ".psx" text. Writing replaces the list only when the whole text
    // was read: a damaged text raises and leaves the criteria as they were.
    QString GetDataAsString() const;
    void SetDataAsString(const QString &data);
    QString Filename() const { return m_filename; }
    // Reads a ".psx" file (its byte-order mark decides the encoding); the criteria
    // and the file name change only when the file was read whole.
    void Load(const QString &fn);
    // Writes the file atomically, as ANSI when the text fits, else as UTF-8.
    void Save(const QString &fn);

    // Copied from the engine before every run; only IgnoreCase changes the matching.
    bool IgnoreCase = true;
    bool IgnoreWildcardSeparators = true;
    bool WholeWordsOnly = false;
    bool IgnoreComments = false;
    bool IgnoreStrings = false;

private:
    int indexOf(const TOraclePowerSearchProperty *prop) const;

    std::vector<std::unique_ptr<TOraclePowerSearchProperty>> m_items;
    QString m_filename;
};
