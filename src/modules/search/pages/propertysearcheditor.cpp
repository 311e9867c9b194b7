/*
 * Builds one editable condition row of a property search and renders finished conditions as HTML.
 * The editor works directly on a bound TOraclePowerSearchProperty: relation, name and condition
 * are written to it as soon as they are picked, while values live in m_values and the controls
 * until ApplyEditValues writes them. Control runs from setSearchProperty through setPropertyName
 * to setCondition, which picks the one value panel to show and then measures the height. Values
 * must be set after the name, because changing the name rebuilds the controls that show them.
 */
#include "modules/search/pages/propertysearcheditor.h"

#include "core/cli/logger.h"
#include "core/text/stringcollection.h"
#include "model/search/powersearchtypes.h"
#include "modules/search/pages/propertysearchpages.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/imagelist.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace propertysearcheditor {

// Pixel positions of the fixed part of a row: the property box starts at 103 + 5 = 108, the
// condition box at 103 + 173 + 10 = 286, and ends at 382, left of the value area at 401. Widening
// one of them means moving ValueAreaLeft too.
constexpr int RelationWidth = 103;
constexpr int PropertyWidth = 173;
constexpr int ConditionWidth = 96;
constexpr int ValueAreaLeft = 401;
// Room kept for the delete button, which is 22 wide and sits 4 from the right edge, so 4 pixels
// stay free between it and the values.
constexpr int ValueAreaRightGap = 30;
// A longer list of named values scrolls instead of growing the row further.
constexpr int MultiEnumMaxHeight = 400;
// Indexes into ImageListFormsReports, the image list the constructor draws the property icons
// from.
constexpr int FormsOnlyImage = 93;
constexpr int ReportsOnlyImage = 97;
constexpr int BothProductsImage = 98;

// Listed ahead of the table properties, so the first one has index 0 in the property box and is
// what setPropertyName falls back to for a name it can't find.
const char *const PseudoProperties[] = {"*ObjectType", "*SourceCode", "*ObjectName", "*ColumnName"};

// The value kind a property is edited as; the tests run in this order, so a
// numbered property with named values is edited by its names.
enum class ValueKind { Enum, Number, Text, Bool };

// Throws when no kind fits. PropertySearchPropertyList uses that as its probe, so a table property
// without a kind never reaches the drop-down list.
ValueKind valueKindOf(const TOraclePowerSearchProperty &prop)
{
    if (prop.IsEnum())
        return ValueKind::Enum;
    if (prop.IsNumber())
        return ValueKind::Number;
    if (prop.IsText())
        return ValueKind::Text;
    if (prop.IsBool())
        return ValueKind::Bool;
    throw PowerSearchException(QStringLiteral("Unknown property type"));
}

// Takes the text from a scratch property, so the entries of the condition box are spelled as
// GetConditionText spells them. The exact lookups in SetConditionValues and setCondition depend on
// that.
QString conditionText(TPowerSearchPropertyCondition condition)
{
    TOraclePowerSearchProperty prop;
    prop.SetCondition(condition);
    return prop.GetConditionText();
}

// Compares the condition's text, not its enum value, so these two literals have to stay equal to
// what GetConditionText returns for pspcIn and pspcNotIn.
bool isMultiCondition(const QString &text)
{
    return text == QLatin1String("in") || text == QLatin1String("not in");
}

QString chipStyle()
{
    return QStringLiteral(
        "div {display:inline-block;margin-right:10px;margin-bottom:3px;background-color:#e0e0e0;"
        "border-radius:4px;line-height:1.5em;}\r\n"
        "a {text-decoration:none;font-weight:bold;display:inline-block;padding-right:8px;color:#000000;}\r\n\r\n");
}

QIcon deleteIcon()
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined content, so it is cleared before the cross is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xB0, 0x30, 0x30), 2));
    painter.drawLine(4, 4, 12, 12);
    painter.drawLine(12, 4, 4, 12);
    return QIcon(pixmap);
}

QSpinBox *numberEdit(QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    // QSpinBox defaults to 0 to 99 and would clamp other values without a word, so the range is
    // opened to all of int before a value is set.
    spin->setRange(INT_MIN, INT_MAX);
    spin->setValue(1);
    return spin;
}

QWidget *valuePanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    // Qt shows children together with their parent unless they were hidden explicitly. Without
    // this call, all the panels would appear at once when the editor is first shown.
    panel->hide();
    return panel;
}

QHBoxLayout *panelRow(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    // The one pixel above and below matches AutoHeight, which makes a one-line panel two pixels
    // higher than the property box.
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(4);
    return row;
}

} // namespace propertysearcheditor

using namespace propertysearcheditor;

// Decides which conditions the condition box offers. Ordering comparisons and pspcBetween exist
// only for numbers, the contains pair only for text, and a boolean can only be compared for
// equality. The order shown comes from PropertyConditionDisplayOrder, not from here.
TPropertyConditions PropertyConditionsOf(const TOraclePowerSearchProperty &prop)
{
    switch (valueKindOf(prop)) {
    case ValueKind::Enum: return {pspcEqual, pspcUnequal, pspcIn, pspcNotIn};
    case ValueKind::Number:
        return {pspcEqual, pspcUnequal, pspcGreater, pspcGreaterEqual, pspcLess, pspcLessEqual, pspcIn, pspcNotIn,
                pspcBetween};
    case ValueKind::Text: return {pspcEqual, pspcUnequal, pspcContains, pspcNotContains, pspcIn, pspcNotIn};
    case ValueKind::Bool: return {pspcEqual};
    }
    throw PowerSearchException(QStringLiteral("Unknown property type"));
}

// SetConditionValues walks this list and keeps what the property allows, so a condition absent
// here is never offered. pspcEqual comes first and is allowed for every kind, which makes index 0
// a valid fallback.
const QList<TPowerSearchPropertyCondition> &PropertyConditionDisplayOrder()
{
    static const QList<TPowerSearchPropertyCondition> order{pspcEqual, pspcUnequal, pspcGreater, pspcGreaterEqual,
        pspcLess, pspcLessEqual, pspcContains, pspcNotContains, pspcIn, pspcNotIn, pspcBetween};
    return order;
}

// Merges the Forms and Reports property tables by label. If Forms had "Name" and Reports "NAME",
// both would share the key "name" and give one entry, spelled "Name" because Forms is read first,
// with the image for both products. The pseudo properties come first, then the labels in the order
// of their lower-cased keys.
std::vector<TPropertyListEntry> PropertySearchPropertyList()
{
    struct Label
    {
        QString caption;
        bool forms = false;
        bool reports = false;
    };
    // Keyed by the lower-cased label: sorted and unique without regard to case.
    QMap<QString, Label> labels;
    for (const TFORMSAPI_PROPNAMEEntry &row : FormsPropertyTable) {
        if (row.labelname.isEmpty())
            continue;
        Label &label = labels[row.labelname.toLower()];
        if (label.caption.isEmpty())
            label.caption = row.labelname;
        label.forms = true;
    }
    for (const TReportsapi_PropNameEntry &row : ReportsPropertyTable) {
        if (row.labelname.isEmpty())
            continue;
        Label &label = labels[row.labelname.toLower()];
        if (label.caption.isEmpty())
            label.caption = row.labelname;
        label.reports = true;
    }
    std::vector<TPropertyListEntry> entries;
    for (const char *pseudo : PseudoProperties)
        entries.push_back({QLatin1String(pseudo), BothProductsImage});
    for (const Label &label : std::as_const(labels)) {
        // A property the editor has no value control for would fail later, in
        // the middle of a user's pick: it is not offered at all.
        TOraclePowerSearchProperty probe;
        probe.SetPropertyName(label.caption);
        try {
            valueKindOf(probe);
        } catch (const QuelvarException &) {
            DebugLog().Debug(QStringLiteral("Property search: property of unknown type left out: ") + label.caption);
            continue;
        }
        // Each label was created by at least one of the two loops, so one that is not in Forms
        // must come from Reports.
        const int image = label.forms && label.reports ? BothProductsImage
                          : label.forms                ? FormsOnlyImage
                                                       : ReportsOnlyImage;
        entries.push_back({label.caption, image});
    }
    return entries;
}

// Writes one block per condition. The relation is named only for parents and parents' parents; a
// condition on the object itself goes straight from "where" to the property name.
QString PropertySearchSummary(const TOraclePowerSearchProperties &props)
{
    const QString quote = QStringLiteral("\"");
    QString html;
    for (int i = 0; i < props.Count(); ++i) {
        const TOraclePowerSearchProperty *prop = props.SearchProperty(i);
        html += QStringLiteral("<div class=\"proprow\"><div class=\"propmain\"><span>where ");
        if (prop->Relation() == psprParent)
            html += QStringLiteral("parents ");
        else if (prop->Relation() == psprParentParent)
            html += QStringLiteral("parents parent ");
        html += QStringLiteral("<b class=\"red\">") + TextToHTML(prop->GetPropertyName()) + QStringLiteral("</b> ");

        QString valueText;
        // Several values are quoted one by one and joined with commas: A and B become "A","B".
        // Each value ends in a quote, so the loop that chops commas removes just the trailing
        // separator, never part of a value. A single value stays bare here because the comparisons
        // below add the quotes.
        if (prop->GetValueCount() > 1) {
            for (int v = 0; v < prop->GetValueCount(); ++v)
                valueText += quote + prop->GetValues(v).toString() + quote + QLatin1Char(',');
            while (valueText.endsWith(QLatin1Char(',')))
                valueText.chop(1);
        } else {
            valueText = prop->GetValue();
        }
        // Escaping comes after the joining, so the quotes placed around the values pass through it
        // too, hence the variant that keeps quotes.
        valueText = TextToHTMLKeepQuotes(valueText);
        const QString quoted = quote + valueText + quote;
        switch (prop->Condition()) {
        case pspcEqual: html += QStringLiteral(" = ") + quoted; break;
        case pspcUnequal: html += QStringLiteral(" &lt;&gt; ") + quoted; break;
        case pspcGreater: html += QStringLiteral(" &gt; ") + quoted; break;
        case pspcGreaterEqual: html += QStringLiteral(" &gt;= ") + quoted; break;
        case pspcLess: html += QStringLiteral(" &lt; ") + quoted; break;
        case pspcLessEqual: html += QStringLiteral(" &lt;= ") + quoted; break;
        case pspcIn: html += QStringLiteral(" in [") + valueText + QLatin1Char(']'); break;
        case pspcNotIn: html += QStringLiteral(" not in [") + valueText + QLatin1Char(']'); break;
        case pspcContains: html += QStringLiteral(" contains ") + quoted; break;
        case pspcNotContains: html += QStringLiteral(" not contains ") + quoted; break;
        // Builds its text from the first two values instead of the joined list, so it relies on a
        // lower and an upper bound being stored in that order, as ApplyEditValues writes them.
        case pspcBetween:
            html += QStringLiteral(" between ") + quote + TextToHTMLKeepQuotes(prop->GetValues(0).toString()) + quote
                    + QStringLiteral(" and ") + quote + TextToHTMLKeepQuotes(prop->GetValues(1).toString()) + quote;
            break;
        }
        html += QStringLiteral("</span></div></div>");
    }
    return html;
}

// Each value gets two links that carry its position: the third value has val2 to load it into the
// input and del2 to remove it. ValueLinkClicked reads the number back from the fourth character
// on, so both prefixes must stay three letters long. The positions hold only for this list, which
// is why SetEditValues renders the chips anew on every change.
QString PropertySearchValueChips(const QVariantList &values)
{
    // Values are escaped, so the only links are the editor's own.
    QString html;
    for (int i = 0; i < values.size(); ++i) {
        const QString n = QString::number(i);
        html += QStringLiteral("<div><a href=\"val") + n + QStringLiteral("\" class=\"val\">&nbsp;")
                + TextToHTML(values[i].toString()) + QStringLiteral("</a><em><a href=\"del") + n
                + QStringLiteral("\">x</a></em></div>\r\n");
    }
    return html;
}

// --- TFramePropertySearchEditor ---------------------------------------------------------

TFramePropertySearchEditor::TFramePropertySearchEditor(QWidget *parent) : QWidget(parent)
{
    // setRelation looks up these captions by exact text and passes the chosen one to
    // SetRelationText, so they have to match the texts the property uses. A text not found here
    // selects Self.
    m_relation = new QComboBox(this);
    m_relation->addItems({QStringLiteral("Self"), QStringLiteral("Parent"), QStringLiteral("Parents Parent")});
    m_property = new QComboBox(this);
    m_property->setMaxVisibleItems(12);
    const TImageList &images = FormSharedComponents().ImageListFormsReports();
    // The entries share three image indexes, so each icon is converted once and reused instead of
    // once per property.
    QHash<int, QIcon> icons;
    for (const TPropertyListEntry &entry : PropertySearchPropertyList()) {
        auto icon = icons.find(entry.ImageIndex);
        if (icon == icons.end())
            icon = icons.insert(entry.ImageIndex, QIcon(QPixmap::fromImage(images.Image(entry.ImageIndex))));
        m_property->addItem(*icon, entry.Caption);
    }
    m_property->setCurrentIndex(0);
    m_condition = new QComboBox(this);

    const int lineHeight = m_property->sizeHint().height();
    m_relation->setGeometry(0, 0, RelationWidth, lineHeight);
    m_property->setGeometry(RelationWidth + 5, 0, PropertyWidth, lineHeight);
    m_condition->setGeometry(RelationWidth + PropertyWidth + 10, 0, ConditionWidth, lineHeight);

    m_valueArea = new QWidget(this);
    m_valueArea->setGeometry(ValueAreaLeft, 0, 100, lineHeight);

    m_display = new QTextBrowser(m_valueArea);
    // The chip links are commands, not addresses. With link opening left on, a click would make
    // the browser try to load val0 as a document and replace the chips.
    m_display->setOpenLinks(false);
    m_display->setOpenExternalLinks(false);
    // Scroll bars are not needed, as AutoHeight makes the display as high as its wrapped text.
    m_display->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_display->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_display->setFrameShape(QFrame::NoFrame);
    // A default style sheet affects only HTML set afterwards, so it has to be in place before the
    // first setHtml.
    m_display->document()->setDefaultStyleSheet(chipStyle());
    m_display->document()->setDocumentMargin(2);
    m_display->hide();
    connect(m_display, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { ValueLinkClicked(url.toString()); });

    m_pnNumber = valuePanel(m_valueArea);
    m_seNumber = numberEdit(m_pnNumber);
    m_seNumber->setFixedWidth(120);
    panelRow(m_pnNumber)->addWidget(m_seNumber, 0, Qt::AlignLeft);

    m_pnText = valuePanel(m_valueArea);
    m_edText = new QLineEdit(m_pnText);
    panelRow(m_pnText)->addWidget(m_edText);

    m_pnBool = valuePanel(m_valueArea);
    m_cbBool = new QCheckBox(m_pnBool);
    panelRow(m_pnBool)->addWidget(m_cbBool);

    m_pnEnum = valuePanel(m_valueArea);
    m_cbEnum = new QComboBox(m_pnEnum);
    m_cbEnum->setMaxVisibleItems(12);
    panelRow(m_pnEnum)->addWidget(m_cbEnum);

    m_pnMultiEnum = valuePanel(m_valueArea);
    m_lvMultiEnum = new QListWidget(m_pnMultiEnum);
    m_lvMultiEnum->setViewMode(QListView::ListMode);
    m_lvMultiEnum->setFlow(QListView::LeftToRight);
    m_lvMultiEnum->setWrapping(true);
    m_lvMultiEnum->setResizeMode(QListView::Adjust);
    m_lvMultiEnum->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lvMultiEnum->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvMultiEnum->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette listPalette = m_lvMultiEnum->palette();
    listPalette.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    m_lvMultiEnum->setPalette(listPalette);
    auto *multiEnumRow = panelRow(m_pnMultiEnum);
    multiEnumRow->setContentsMargins(0, 0, 0, 0);
    multiEnumRow->addWidget(m_lvMultiEnum);

    m_pnBetween = valuePanel(m_valueArea);
    m_seFrom = numberEdit(m_pnBetween);
    // The label and the upper bound share a widget with its own layout, while the panel around it
    // has none: placeBetween positions both halves by hand.
    m_pnTo = new QWidget(m_pnBetween);
    m_lbAnd = new QLabel(QStringLiteral("and"), m_pnTo);
    m_seTo = numberEdit(m_pnTo);
    auto *toRow = new QHBoxLayout(m_pnTo);
    toRow->setContentsMargins(0, 0, 0, 0);
    toRow->setSpacing(5);
    toRow->addWidget(m_lbAnd);
    toRow->addWidget(m_seTo, 1);

    m_pnMultiNumber = valuePanel(m_valueArea);
    m_seMultiNumber = numberEdit(m_pnMultiNumber);
    m_seMultiNumber->setFixedWidth(120);
    m_addNumber = new QPushButton(QStringLiteral("Add"), m_pnMultiNumber);
    m_clearNumber = new QPushButton(QStringLiteral("Clear"), m_pnMultiNumber);
    auto *multiNumberRow = panelRow(m_pnMultiNumber);
    multiNumberRow->addWidget(m_seMultiNumber);
    multiNumberRow->addWidget(m_addNumber);
    multiNumberRow->addWidget(m_clearNumber);
    multiNumberRow->addStretch(1);

    m_pnMultiText = valuePanel(m_valueArea);
    m_edMultiText = new QLineEdit(m_pnMultiText);
    m_addText = new QPushButton(QStringLiteral("Add"), m_pnMultiText);
    m_clearText = new QPushButton(QStringLiteral("Clear"), m_pnMultiText);
    auto *multiTextRow = panelRow(m_pnMultiText);
    multiTextRow->addWidget(m_edMultiText, 1);
    multiTextRow->addWidget(m_addText);
    multiTextRow->addWidget(m_clearText);

    m_delete = new QToolButton(this);
    m_delete->setAutoRaise(true);
    m_delete->setIcon(deleteIcon());
    m_delete->setToolTip(QStringLiteral("Delete condition"));
    m_delete->setFixedSize(22, 22);

    // QComboBox emits activated only for a choice made by the user. The setters call
    // setCurrentIndex themselves, so connecting to currentIndexChanged would call them again from
    // within.
    connect(m_relation, &QComboBox::activated, this, [this] { setRelation(m_relation->currentText()); });
    connect(m_property, &QComboBox::activated, this, [this] { setPropertyName(m_property->currentText()); });
    connect(m_condition, &QComboBox::activated, this, [this] { setCondition(m_condition->currentText()); });
    connect(m_addText, &QPushButton::clicked, this, &TFramePropertySearchEditor::addMultiText);
    connect(m_addNumber, &QPushButton::clicked, this, &TFramePropertySearchEditor::addMultiNumber);
    connect(m_clearText, &QPushButton::clicked, this, [this] { clearMulti(false); });
    connect(m_clearNumber, &QPushButton::clicked, this, [this] { clearMulti(true); });
    // The editor does not delete itself while its own button is still emitting the click; it hands
    // the request to the application frame. Without a frame the click has no effect.
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (ApplicationFrame)
            ApplicationFrame->PostDeleteCondition(this);
    });

    resize(ValueAreaLeft + 300, lineHeight + 1);
    // Qt holds back the resize event of a widget that is not visible yet, so the first placement
    // is made directly.
    placeValueArea();
}

TFramePropertySearchEditor::~TFramePropertySearchEditor() = default;

// ShowPanel and AutoHeight go through this list. A panel missing from it would never be shown,
// hidden or positioned.
QList<QWidget *> TFramePropertySearchEditor::valuePanels() const
{
    return {m_pnEnum, m_pnText, m_pnNumber, m_pnBool, m_pnMultiNumber, m_pnMultiText, m_pnMultiEnum, m_pnBetween};
}

// Binds the editor to a property, which it edits in place and does not delete. With nullptr it
// only lets go of the old one and leaves the controls as they were.
void TFramePropertySearchEditor::setSearchProperty(TOraclePowerSearchProperty *prop)
{
    m_prop = prop;
    if (!m_prop)
        return;
    // The name comes first because it rebuilds the conditions and the list of named values, whose
    // new items start unticked. Setting the values earlier would lose the ticks. The final
    // AutoHeight measures the chips that the values have just produced.
    setPropertyName(m_prop->GetPropertyName());
    setRelation(m_prop->GetRelationText());
    QVariantList values;
    m_prop->GetEditValues(values);
    SetEditValues(values);
    AutoHeight();
}

QString TFramePropertySearchEditor::PropertyName() const
{
    return m_prop ? m_prop->GetPropertyName() : QString();
}

QString TFramePropertySearchEditor::Relation() const
{
    return m_prop ? m_prop->GetRelationText() : QString();
}

QString TFramePropertySearchEditor::Condition() const
{
    return m_prop ? m_prop->GetConditionText() : QString();
}

// The property receives the entry actually selected, not the argument, so an unknown name ends up
// as the first entry. Without a bound property only the box changes.
void TFramePropertySearchEditor::setPropertyName(const QString &name)
{
    m_property->setCurrentIndex(std::max(0, m_property->findText(name, Qt::MatchExactly)));
    if (!m_prop)
        return;
    m_prop->SetPropertyName(m_property->currentText());
    const ValueKind kind = valueKindOf(*m_prop);
    if (kind == ValueKind::Enum)
        fillNamedValues();
    // Values kept from the previous property may be words. Only the numeric ones survive the
    // change to a number: "abc" and "5" leave "5".
    if (kind == ValueKind::Number) {
        QVariantList numbers;
        for (const QVariant &value : std::as_const(m_values))
            if (StringCollection->IsNum(value.toString()))
                numbers.append(value);
        SetEditValues(numbers);
    }
    // Called even when the condition stays the same, since the new kind needs other conditions and
    // another panel. Changing from text with pspcContains to a number finds no such entry and
    // falls back to pspcEqual.
    setCondition(m_prop->GetConditionText());
}

void TFramePropertySearchEditor::fillNamedValues()
{
    std::vector<TOraclePowerSearchEnum> enums;
    m_prop->GetEnums(enums);
    // The drop-down list keeps the engine's order; the list view is sorted.
    m_cbEnum->clear();
    for (const TOraclePowerSearchEnum &value : enums)
        m_cbEnum->addItem(value.Caption);
    // Keeps the current value when the new property has a value of that name, otherwise selects
    // the first.
    m_cbEnum->setCurrentIndex(std::max(0, m_cbEnum->findText(GetEditValue().toString(), Qt::MatchExactly)));

    // The stable sort keeps captions that differ only in case in the engine's order.
    std::stable_sort(enums.begin(), enums.end(), [](const TOraclePowerSearchEnum &a, const TOraclePowerSearchEnum &b) {
        return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
    const TImageList &images = FormSharedComponents().ImageListFormsReports();
    m_lvMultiEnum->clear();
    for (const TOraclePowerSearchEnum &value : enums) {
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(images.Image(value.ImageIndex))), value.Caption,
                                         m_lvMultiEnum);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // A list item draws its check box only once it has a check state, so it is set even for
        // unticked items.
        item->setCheckState(Qt::Unchecked);
    }
}

void TFramePropertySearchEditor::setRelation(const QString &text)
{
    m_relation->setCurrentIndex(std::max(0, m_relation->findText(text, Qt::MatchExactly)));
    if (m_prop)
        m_prop->SetRelationText(m_relation->currentText());
}

// Refills the box only; the property keeps its condition. When that condition is not among the new
// entries, the first is selected, and setCondition is what writes the final choice.
void TFramePropertySearchEditor::SetConditionValues(const TPropertyConditions &vals)
{
    m_condition->clear();
    for (TPowerSearchPropertyCondition condition : PropertyConditionDisplayOrder())
        if (vals.contains(condition))
            m_condition->addItem(conditionText(condition));
    const QString current = m_prop ? m_prop->GetConditionText() : QString();
    m_condition->setCurrentIndex(std::max(0, m_condition->findText(current, Qt::MatchExactly)));
}

void TFramePropertySearchEditor::setCondition(const QString &text)
{
    if (!m_prop)
        return;
    const QString previous = m_prop->GetConditionText();
    const ValueKind kind = valueKindOf(*m_prop);
    SetConditionValues(PropertyConditionsOf(*m_prop));
    // A multi-value list does not start with the empty value of a new condition.
    if (isMultiCondition(text) && !isMultiCondition(previous) && GetEditValue().toString().isEmpty())
        SetEditValues({});
    // The text asked for may not be offered for this kind, so the box decides and its current text
    // is stored and used for choosing the panel.
    m_condition->setCurrentIndex(std::max(0, m_condition->findText(text, Qt::MatchExactly)));
    const QString chosen = m_condition->currentText();
    m_prop->SetConditionText(chosen);

    const bool multi = isMultiCondition(chosen);
    // Only lists of numbers and texts show the chips. Named values keep their choice in the ticks
    // of the list, so their panel needs no chip display.
    switch (kind) {
    case ValueKind::Enum: ShowPanel(multi ? m_pnMultiEnum : m_pnEnum, false); break;
    case ValueKind::Number:
        if (multi)
            ShowPanel(m_pnMultiNumber, true);
        else if (chosen == QLatin1String("between"))
            ShowPanel(m_pnBetween, false);
        else
            ShowPanel(m_pnNumber, false);
        break;
    case ValueKind::Text: ShowPanel(multi ? m_pnMultiText : m_pnText, multi); break;
    case ValueKind::Bool: ShowPanel(m_pnBool, false); break;
    }
    // The height depends on which panel is visible and so is measured after ShowPanel. The
    // surrounding row is told last, when the editor has its new size.
    AutoHeight();
    resizeRow();
}

// Leaves a single value panel showing. ApplyEditValues later tells from this which control holds
// the value.
void TFramePropertySearchEditor::ShowPanel(QWidget *pn, bool showmulti)
{
    for (QWidget *panel : valuePanels())
        panel->setVisible(panel == pn);
    m_showMulti = showmulti;
    m_display->setVisible(showmulti);
    m_cbBool->setText(BooleanTrueLabel);
}

// Returns the first value last set, not what is being typed in a control. An empty list gives an
// empty string.
QVariant TFramePropertySearchEditor::GetEditValue() const
{
    return m_values.isEmpty() ? QVariant(QString()) : m_values.first();
}

void TFramePropertySearchEditor::SetEditValue(const QVariant &val)
{
    m_values = {val};
}

// Fills the controls of every kind, visible or not, so that a change of condition finds the value
// already in the next panel. Text that does not suit a control gives its default: 1 for numbers,
// unticked for the check box, the first entry for named values.
void TFramePropertySearchEditor::SetEditValues(const QVariantList &vals)
{
    m_values = vals;
    // value() returns an invalid QVariant beyond the end, which becomes an empty string, so lists
    // with no or one entry need no special case.
    const QString first = vals.value(0).toString();
    const QString second = vals.value(1).toString();
    m_cbEnum->setCurrentIndex(std::max(0, m_cbEnum->findText(first, Qt::MatchExactly)));
    m_seNumber->setValue(StringCollection->IsInt(first) ? first.toInt() : 1);
    m_edText->setText(first);
    bool checked = false;
    m_cbBool->setChecked(TryStrToBoolText(first, checked) && checked);
    m_seFrom->setValue(m_seNumber->value());
    // Without a second integer the upper bound is the lower plus 10: a single 5 gives 5 to 15, an
    // empty list 1 to 11.
    m_seTo->setValue(StringCollection->IsInt(second) ? second.toInt() : m_seFrom->value() + 10);
    m_display->setHtml(PropertySearchValueChips(m_values));
    // Only sets ticks and clears none; the boxes start clear because fillNamedValues creates the
    // items anew.
    for (int i = 0; i < m_lvMultiEnum->count(); ++i) {
        QListWidgetItem *item = m_lvMultiEnum->item(i);
        for (const QVariant &value : vals)
            if (value.toString() == item->text())
                item->setCheckState(Qt::Checked);
    }
}

// Reads the values from the panel that is showing and stores them in the property. It tests
// isHidden, not isVisible: isVisible is also false while the editor or a parent is off screen, and
// the values would then be skipped. If no panel was ever chosen, the property stays untouched.
void TFramePropertySearchEditor::ApplyEditValues()
{
    if (!m_prop)
        return;
    QVariantList values;
    if (!m_pnEnum->isHidden()) {
        values = {m_cbEnum->currentText()};
    } else if (!m_pnText->isHidden()) {
        values = {m_edText->text()};
    } else if (!m_pnNumber->isHidden()) {
        values = {m_seNumber->value()};
    } else if (!m_pnBool->isHidden()) {
        values = {m_cbBool->isChecked() ? QStringLiteral("-1") : QStringLiteral("0")};
    } else if (!m_pnMultiNumber->isHidden() || !m_pnMultiText->isHidden()) {
        // The chips are the value here. Text or a number still in the input counts only after Add.
        values = m_values;
    } else if (!m_pnMultiEnum->isHidden()) {
        for (int i = 0; i < m_lvMultiEnum->count(); ++i)
            if (m_lvMultiEnum->item(i)->checkState() == Qt::Checked)
                values.append(m_lvMultiEnum->item(i)->text());
    } else if (!m_pnBetween->isHidden()) {
        values = {m_seFrom->value(), m_seTo->value()};
    } else {
        return;
    }
    m_prop->SetEditValues(values);
}

// With 7 values, a usable width of 300 and items 90 wide, 3 columns fit and (7 + 3 - 1) / 3 gives
// 3 rows. At 18 pixels each, plus a frame of 2 and 4 spare, the height is 60. It also sets the
// grid size, so the list wraps exactly as calculated.
int TFramePropertySearchEditor::multiEnumHeight() const
{
    const int minimum = m_property->height();
    const int count = m_lvMultiEnum->count();
    if (count == 0)
        return minimum;
    // Every value on a grid of the widest item; the list wraps into rows that
    // show every value without sideways scrolling.
    const int itemWidth = std::max(1, m_lvMultiEnum->sizeHintForColumn(0) + 8);
    const int itemHeight = std::max(1, m_lvMultiEnum->sizeHintForRow(0));
    m_lvMultiEnum->setGridSize(QSize(itemWidth, itemHeight));
    const int frame = 2 * m_lvMultiEnum->frameWidth();
    // The scroll bar's width is always taken off, so the number of columns still holds when a list
    // at the maximum height shows one.
    const int client = std::max(1, m_valueArea->width() - frame - m_lvMultiEnum->verticalScrollBar()->sizeHint().width());
    const int columns = std::max(1, client / itemWidth);
    const int rows = (count + columns - 1) / columns;
    const int height = rows * itemHeight + frame + 4;
    return std::clamp(height, minimum, MultiEnumMaxHeight);
}

// Stacks the chips and the visible panel in the value area and fits the editor around them. With a
// property box of 24 and chips of 40, the display takes 45 and the panel 26, so the area is 71 and
// the editor 72. The width is taken as given, so placeValueArea must have run first.
int TFramePropertySearchEditor::AutoHeight()
{
    const int width = m_valueArea->width();
    int area = 0;
    if (m_showMulti) {
        QTextDocument *doc = m_display->document();
        // The wrapping width must be set before the size is read, or the height would belong to
        // other line breaks.
        doc->setTextWidth(width);
        const int height = int(std::ceil(doc->size().height())) + 5;
        m_display->setGeometry(0, 0, width, height);
        area += height;
    }
    const int lineHeight = m_property->height() + 2;
    for (QWidget *panel : valuePanels()) {
        if (panel->isHidden())
            continue;
        const int height = panel == m_pnMultiEnum ? multiEnumHeight() : lineHeight;
        panel->setGeometry(0, area, width, height);
        area += height;
    }
    area = std::max(area, m_property->height());
    m_valueArea->resize(width, area);
    placeBetween();
    // Changes the height only, so the resize event it causes finds the same width and does not
    // come back here.
    resize(this->width(), area + 1);
    return area;
}

// At the initial width of 701 the value area gets 701 - 401 - 30 = 270 pixels and ends at 671, and
// the delete button starts at 675. The height is left to AutoHeight.
void TFramePropertySearchEditor::placeValueArea()
{
    m_valueArea->setGeometry(ValueAreaLeft, 0, std::max(0, width() - ValueAreaLeft - ValueAreaRightGap),
                             m_valueArea->height());
    m_delete->move(width() - m_delete->width() - 4, 0);
}

void TFramePropertySearchEditor::placeBetween()
{
    // The upper bound with its label takes the right half plus the label's room.
    const int width = m_pnBetween->width();
    // In a panel 300 wide with a label of 20, the right part takes 300 - 150 + 20 + 10 = 180 and
    // the lower bound 115, with 5 between them. In a very narrow panel the right part takes the
    // whole width and the lower bound shrinks to nothing.
    const int toWidth = std::min(width, width - width / 2 + m_lbAnd->sizeHint().width() + 10);
    const int height = m_pnBetween->height();
    m_pnTo->setGeometry(width - toWidth, 0, toWidth, height);
    m_seFrom->setGeometry(0, 0, std::max(0, width - toWidth - 5), height);
}

void TFramePropertySearchEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeValueArea();
    placeBetween();
    // Only chips and the list of named values wrap, so only they need a new height, and only when
    // the width changed.
    const bool widthChanged = event->oldSize().width() != event->size().width();
    if (widthChanged && (m_showMulti || !m_pnMultiEnum->isHidden())) {
        AutoHeight();
        resizeRow();
    }
}

// AutoHeight sizes just the editor, so whoever changes its height calls this afterwards to let the
// surrounding row follow. Under any other parent it does nothing.
void TFramePropertySearchEditor::resizeRow()
{
    if (auto *row = qobject_cast<TPropertyRowPanel *>(parentWidget()))
        row->AutoHeight();
}

void TFramePropertySearchEditor::ValueLinkClicked(const QString &target)
{
    const QString link = target.toLower();
    const int idx = link.mid(3).toInt();
    if (link.startsWith(QLatin1String("del"))) {
        // Removed after the click is handled; dropped when the editor is gone.
        QPointer<TFramePropertySearchEditor> self(this);
        // Deleting at once would replace the HTML of the browser that is still emitting
        // anchorClicked.
        QMetaObject::invokeMethod(this, [self, idx] {
            if (self)
                self->deleteValue(idx);
        }, Qt::QueuedConnection);
        return;
    }
    // A click on a value copies it into the input and leaves the list as it is; Add then appends
    // it as a further entry.
    if (idx < 0 || idx >= m_values.size())
        return;
    const QString value = m_values[idx].toString();
    if (m_prop && valueKindOf(*m_prop) == ValueKind::Text)
        m_edMultiText->setText(value);
    else
        m_seMultiNumber->setValue(int(std::lround(value.toDouble())));
}

// The index is checked again because the call was queued and the list may have become shorter
// since the click. Later values move up and get new link numbers: removing the second of A, B and
// C makes C val1.
void TFramePropertySearchEditor::deleteValue(int idx)
{
    if (idx < 0 || idx >= m_values.size())
        return;
    QVariantList values = m_values;
    values.removeAt(idx);
    SetEditValues(values);
    AutoHeight();
    resizeRow();
}

// Appends the text exactly as typed, so empty and repeated entries are kept as well. The input is
// cleared last, ready for the next value.
void TFramePropertySearchEditor::addMultiText()
{
    QVariantList values = m_values;
    values.append(m_edMultiText->text());
    SetEditValues(values);
    AutoHeight();
    resizeRow();
    m_edMultiText->clear();
}

void TFramePropertySearchEditor::addMultiNumber()
{
    QVariantList values = m_values;
    // Stored as a double, whose text for a whole number has no decimals: 5 shows as 5 in its chip.
    values.append(double(m_seMultiNumber->value()));
    SetEditValues(values);
    AutoHeight();
    resizeRow();
    m_seMultiNumber->setValue(1);
}

// Both kinds of list share m_values, so the flag only chooses which input is reset. Emptying the
// list also returns the hidden controls to their defaults.
void TFramePropertySearchEditor::clearMulti(bool number)
{
    SetEditValues({});
    if (number)
        m_seMultiNumber->setValue(1);
    else
        m_edMultiText->clear();
    AutoHeight();
    resizeRow();
}
