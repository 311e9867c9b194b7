#pragma once

#include "model/search/powersearchproperties.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTextBrowser;
class QToolButton;
class TFramePowerSearchParamPropertySearchEdit;

// The comparisons a property type allows.
using TPropertyConditions = QSet<TPowerSearchPropertyCondition>;

// The comparisons offered for the condition's property: named values, number,
// text, Boolean, tested in that order; raises "Unknown property type" for a
// property of none of them.
TPropertyConditions PropertyConditionsOf(const TOraclePowerSearchProperty &prop);
// The order in which the comparison list shows what it offers.
const QList<TPowerSearchPropertyCondition> &PropertyConditionDisplayOrder();

// One entry of the property list with its image in the shared Forms and Reports
// image list.
struct TPropertyListEntry
{
    QString Caption;
    int ImageIndex = 0;
};
// The pseudo-properties, then every label of the active metadata's Forms and
// Reports property tables, sorted and without duplicates (both ignoring case).
// A label whose type the search cannot handle is left out.
std::vector<TPropertyListEntry> PropertySearchPropertyList();

// The readable summary of the criteria: one block per condition.
QString PropertySearchSummary(const TOraclePowerSearchProperties &props);
// The values of a multi-value condition as chips, each with a link to take it
// into the input ("valN") and one to remove it ("delN").
QString PropertySearchValueChips(const QVariantList &values);

// Edits one condition of a property search: relation, property, comparison and
// the values. Relation, property and comparison go into the condition at once;
// the values only through ApplyEditValues.
class TFramePropertySearchEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePropertySearchEditor(QWidget *parent = nullptr);
    ~TFramePropertySearchEditor() override;

    TOraclePowerSearchProperty *SearchProperty() const { return m_prop; }
    // Takes the condition (owned by the criteria) and shows it.
    void setSearchProperty(TOraclePowerSearchProperty *prop);

    QString PropertyName() const;
    void setPropertyName(const QString &name);
    QString Relation() const;
    void setRelation(const QString &text);
    QString Condition() const;
    void setCondition(const QString &text);

    // The comparison list shows the set in display order and selects the
    // condition's comparison, or its first entry.
    void SetConditionValues(const TPropertyConditions &vals);
    // Shows one value panel (and with showmulti the chips above it).
    void ShowPanel(QWidget *pn, bool showmulti);

    void GetEditValues(QVariantList &vals) const { vals = m_values; }
    QVariant GetEditValue() const;
    void SetEditValue(const QVariant &val);
    // The edit values become vals and every value control is filled from them.
    void SetEditValues(const QVariantList &vals);
    // The shown value controls into the condition.
    void ApplyEditValues();
    // Sizes the value area and the editor to what is shown; the area's height.
    int AutoHeight();

    // A link of the chips: "delN" queues the removal of value N, "valN" copies
    // it into the multi-value input.
    void ValueLinkClicked(const QString &target);

    // The page told about a delete request.
    QPointer<TFramePowerSearchParamPropertySearchEdit> ApplicationFrame;

    QComboBox *cbRelation() const { return m_relation; }
    QComboBox *cbProperty() const { return m_property; }
    QComboBox *cbCondition() const { return m_condition; }
    QWidget *pnValues() const { return m_valueArea; }
    QWidget *pnNumber() const { return m_pnNumber; }
    QWidget *pnText() const { return m_pnText; }
    QWidget *pnBool() const { return m_pnBool; }
    QWidget *pnEnum() const { return m_pnEnum; }
    QWidget *pnMultiEnum2() const { return m_pnMultiEnum; }
    QWidget *pnBetween() const { return m_pnBetween; }
    QWidget *pnMultiNumber() const { return m_pnMultiNumber; }
    QWidget *pnMultiText() const { return m_pnMultiText; }
    QTextBrowser *pnValuesDisplay() const { return m_display; }
    QSpinBox *seNumber() const { return m_seNumber; }
    QLineEdit *edText() const { return m_edText; }
    QCheckBox *cbBool() const { return m_cbBool; }
    QComboBox *cbEnum() const { return m_cbEnum; }
    QListWidget *lvMultiEnum() const { return m_lvMultiEnum; }
    QSpinBox *seBetweenFrom() const { return m_seFrom; }
    QSpinBox *seBetweenTo() const { return m_seTo; }
    QLabel *lbBetweenAnd() const { return m_lbAnd; }
    QWidget *pnBetweenTo() const { return m_pnTo; }
    QSpinBox *seMultiNumber() const { return m_seMultiNumber; }
    QLineEdit *edMultiText() const { return m_edMultiText; }
    QPushButton *btnMultiNumberAdd() const { return m_addNumber; }
    QPushButton *btnMultiNumberClear() const { return m_clearNumber; }
    QPushButton *btnMultiTextAdd() const { return m_addText; }
    QPushButton *btnMultiTextClear() const { return m_clearText; }
    QToolButton *btnDelete() const { return m_delete; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillNamedValues();
    void deleteValue(int idx);
    void addMultiText();
    void addMultiNumber();
    void clearMulti(bool number);
    void resizeRow();
    void placeValueArea();
    void placeBetween();
    int multiEnumHeight() const;
    QList<QWidget *> valuePanels() const;

    TOraclePowerSearchProperty *m_prop = nullptr;
    QVariantList m_values;
    bool m_showMulti = false;

    QComboBox *m_relation = nullptr;
    QComboBox *m_property = nullptr;
    QComboBox *m_condition = nullptr;
    QWidget *m_valueArea = nullptr;
    QWidget *m_pnNumber = nullptr;
    QWidget *m_pnText = nullptr;
    QWidget *m_pnBool = nullptr;
    QWidget *m_pnEnum = nullptr;
    QWidget *m_pnMultiEnum = nullptr;
    QWidget *m_pnBetween = nullptr;
    QWidget *m_pnMultiNumber = nullptr;
    QWidget *m_pnMultiText = nullptr;
    QTextBrowser *m_display = nullptr;
    QSpinBox *m_seNumber = nullptr;
    QLineEdit *m_edText = nullptr;
    QCheckBox *m_cbBool = nullptr;
    QComboBox *m_cbEnum = nullptr;
    QListWidget *m_lvMultiEnum = nullptr;
    QSpinBox *m_seFrom = nullptr;
    QSpinBox *m_seTo = nullptr;
    QLabel *m_lbAnd = nullptr;
    QWidget *m_pnTo = nullptr;
    QSpinBox *m_seMultiNumber = nullptr;
    QLineEdit *m_edMultiText = nullptr;
    QPushButton *m_addNumber = nullptr;
    QPushButton *m_clearNumber = nullptr;
    QPushButton *m_addText = nullptr;
    QPushButton *m_clearText = nullptr;
    QToolButton *m_delete = nullptr;
};
