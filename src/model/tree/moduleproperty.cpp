/*
 * Models one property of an object in a module tree, together with the text lines it can be split
 * into. The static property tables give a property its data type, labels and named values, and the
 * module loader reads and writes the real value through a handle held by the owning object. An
 * edit goes from text to a typed value, is written to the module, read back and turned into
 * display text, and then listeners are told. In Forms modules the properties of subclassed objects
 * are reread after such a change. Values of other module kinds are treated as text and live only
 * in memory. Long text is split into child lines or highlighted on demand, using a tokenizer that
 * belongs to the loader and is shared.
 */
#include "model/tree/moduleproperty.h"

#include "core/plsql/plsqlparser.h"
#include "core/text/dateformat.h"
#include "core/text/stringcollection.h"
#include "core/text/textkit.h"
#include "model/tree/moduleerror.h"
#include "model/tree/modulehost.h"
#include "model/tree/modulelinkproperty.h"
#include "model/tree/moduleobject.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace propertyvalues {

// The property number is itself the index into the table, so the range check is the only lookup
// needed. Callers must handle null, which is the answer for a negative number or one at or past
// FormsPropertyRows.
const TFORMSAPI_PROPNAMEEntry *formsRow(qint32 d2xp)
{
    if (d2xp < 0 || d2xp >= FormsPropertyRows)
        return nullptr;
    return &FormsPropertyTable[size_t(d2xp)];
}

const TReportsapi_PropNameEntry *reportsRow(qint32 d2xp)
{
    if (d2xp < 0 || d2xp >= ReportsPropertyRows)
        return nullptr;
    return &ReportsPropertyTable[size_t(d2xp)];
}

const TQVARd2fc_PropVal *formsValueGroup(qint32 d2xp)
{
    const TFORMSAPI_PROPNAMEEntry *row = formsRow(d2xp);
    // The enumeration field is an index into the value groups. A negative or too large index means
    // the property has no list of named values, and callers then fall back to the plain number.
    if (!row || row->enumeration < 0 || size_t(row->enumeration) >= FormsPropertyValueGroups.size())
        return nullptr;
    return &FormsPropertyValueGroups[size_t(row->enumeration)];
}

const tRAPID2RC_ObjectPropVal *reportsValueGroup(qint32 d2xp)
{
    const TReportsapi_PropNameEntry *row = reportsRow(d2xp);
    if (!row || row->enumeration < 0 || size_t(row->enumeration) >= ReportsPropertyValueGroups.size())
        return nullptr;
    return &ReportsPropertyValueGroups[size_t(row->enumeration)];
}

// Program text and queries of Forms modules.
bool isFormsSourceCodeProperty(qint32 d2xp)
{
    const TFORMSAPI_PROPNAMEEntry *row = formsRow(d2xp);
    if (!row || row->propname.isEmpty())
        return false;
    // Asked for every text value a load reads: the names are compared in place.
    static constexpr std::array<QStringView, 11> names{
        u"D2FP_COM_TXT", u"D2FP_WHERE_CLAUSE", u"D2FP_FORMULA", u"D2FP_JOIN_COND", u"D2FP_ORDR_BY_CLAUSE",
        u"D2FP_REC_GRP_QRY", u"D2FP_STRTUP_CODE", u"D2FP_TRIG_STEP_TXT", u"D2FP_TRG_TXT", u"D2FP_PGU_TXT",
        u"D2FP_MNU_ITM_CODE"};
    return std::any_of(names.begin(), names.end(),
                       [&](QStringView name) { return textkit::sameTextAscii(row->propname, name); });
}

// Dates are shown as the short date and the long time (the time left out at
// midnight); that form and the locale's usual ones are read back.
QString dateText(const QDateTime &value)
{
    return FormatDateTime(QStringLiteral("c"), value);
}

// Tries the forms from most to least specific and stops at the first that parses. The locale is
// the application's default one. On failure the output argument has still been overwritten with an
// invalid date, so callers must look at the result before using it.
bool tryReadDate(const QString &text, QDateTime &value)
{
    const QLocale locale;
    const QString trimmed = text.trimmed();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    // The first form matches what dateText shows when there is a time part, so a displayed value
    // can be typed back unchanged. The others accept a time without seconds and the locale's own
    // combined forms.
    const QStringList formats = {shortDate + QLatin1Char(' ') + locale.timeFormat(QLocale::LongFormat),
                                 shortDate + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat),
                                 locale.dateTimeFormat(QLocale::ShortFormat),
                                 locale.dateTimeFormat(QLocale::LongFormat)};
    for (const QString &format : formats) {
        value = locale.toDateTime(trimmed, format);
        if (value.isValid())
            return true;
    }
    const QDate date = locale.toDate(trimmed, QLocale::ShortFormat);
    if (date.isValid()) {
        // A date without a time becomes the first valid moment of that day, which mirrors the
        // display leaving the time out at midnight. startOfDay also copes with time zones where a
        // clock change skips midnight.
        value = date.startOfDay();
        return true;
    }
    value = QDateTime::fromString(trimmed, Qt::ISODate);
    return value.isValid();
}

// Splits at line feeds and drops one carriage return per line, so Windows and Unix line ends give
// the same lines. The text "a\r\nb\r\n" first yields "a\r", "b\r" and an empty rest, and ends as
// "a" and "b".
QStringList textLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A final line feed ends the last line rather than starting a new one. Only one empty line is
    // dropped, so blank lines before it survive, and the size check keeps an empty text as one
    // empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The texts of the tokens left after stripping. Compared as a list, so that removing
// the blank between two words never makes them one word.
QStringList tokenTexts(const TPLSQLParser &parser)
{
    QStringList texts;
    texts.reserve(parser.Count());
    for (int i = 0; i < parser.Count(); ++i)
        texts.append(parser.GetToken(i));
    return texts;
}

// Only these two module types have handles and property tables behind them. The loader calls that
// take a handle are guarded by this test or by a check of the type itself.
bool isApiModule(TOracleModuleType type)
{
    return type == mtOracleForms || type == mtOracleReports;
}

} // namespace propertyvalues

// ---------------------------------------------------------------- TOracleModuleProperty

TOracleModuleProperty::TOracleModuleProperty(TOracleModuleObject *parent, qint32 d2xp, const QVariant &value)
    : TOracleModuleBase(parent ? parent->ModuleLoader() : nullptr, parent), m_d2xp(d2xp)
{
    // typedValue looks up the data type from the module type and the property number, so it can
    // only run once the base class and m_d2xp are initialised. That is why the value is set here
    // and not in the initialiser list.
    m_value = typedValue(value);
    updateDisplay();
}

// Used when the change type is already known. It skips updateChangeType, so the loader is not
// asked for the status and the given change type is kept.
TOracleModuleProperty::TOracleModuleProperty(TOracleModuleObject *parent, qint32 d2xp, const QVariant &value,
                                             TOraclePropertyChangeType changeType)
    : TOracleModuleBase(parent ? parent->ModuleLoader() : nullptr, parent), m_d2xp(d2xp), m_changeType(changeType)
{
    m_value = typedValue(value);
    updateDisplayText();
}

TOracleModuleProperty::~TOracleModuleProperty()
{
    if (m_text)
        FreeOwnedList(m_text->lines);
}

// Creates the holder for lines and highlighted text on first use, so a property that needs neither
// carries just an empty pointer. Code that only reads should test m_text or call Lines() instead,
// to avoid allocating it.
TOracleModuleProperty::TextParts &TOracleModuleProperty::textParts()
{
    if (!m_text)
        m_text = std::make_unique<TextParts>();
    return *m_text;
}

// Returns a shared empty list when there is no text holder, so callers always get a valid
// reference and reading never allocates.
const std::vector<std::unique_ptr<TOracleModuleLine>> &TOracleModuleProperty::Lines() const
{
    static const std::vector<std::unique_ptr<TOracleModuleLine>> none;
    return m_text ? m_text->lines : none;
}

void TOracleModuleProperty::SetDisplayValueHL(const QString &val)
{
    // An empty highlight with no holder needs no storage, because the getter falls back to the
    // display value anyway. Setting a text also cancels a pending highlight, which would otherwise
    // overwrite it on the next read.
    if (m_text || !val.isEmpty()) {
        textParts().displayValueHL = val;
        m_text->highlightPending = false;
    }
}

// Empties the value and the display text but leaves the lines and the change type alone.
// RestoreText is the counterpart that puts both strings back.
void TOracleModuleProperty::ReleaseText()
{
    m_value = QString();
    m_displayValue.clear();
}

// Sets both strings directly without going through updateDisplayText, so no lines are rebuilt, no
// highlight is scheduled and nobody is notified.
void TOracleModuleProperty::RestoreText(const QString &text)
{
    m_value = text;
    m_displayValue = text;
}

TOracleModuleObject *TOracleModuleProperty::ParentObject() const
{
    return dynamic_cast<TOracleModuleObject *>(Parent());
}

// A result of 0 means there is no object in the module to talk to, either because the parent is
// not a module object or because it has no handle at present.
qint64 TOracleModuleProperty::ownerHandle() const
{
    const TOracleModuleObject *owner = ParentObject();
    return owner ? owner->OracleObject() : 0;
}

// Translates the type code of the matching table into the common type that steers reading, showing
// and editing. A number outside the table gives odtUnknown, which cannot be edited. Module types
// without a table always count as text.
TOracleModulePropertyDataType TOracleModuleProperty::DataType() const
{
    switch (ModuleType()) {
    case mtOracleForms: {
        const TFORMSAPI_PROPNAMEEntry *row = propertyvalues::formsRow(m_d2xp);
        if (!row || row->datatype == D2FP_TYP_UNKNOWN)
            return odtUnknown;
        if (row->datatype == D2FP_TYP_OBJECT)
            return odtObject;
        if (row->datatype == D2FP_TYP_BOOLEAN)
            return odtBoolean;
        if (row->datatype == D2FP_TYP_NUMBER)
            return odtNumber;
        if (row->datatype == D2FP_TYP_TEXT)
            return odtText;
        return odtUnknown;
    }
    case mtOracleReports: {
        const TReportsapi_PropNameEntry *row = propertyvalues::reportsRow(m_d2xp);
        if (!row || row->datatype == D2RP_TYP_UNKNOWN)
            return odtUnknown;
        if (row->datatype == D2RP_TYP_OBJECT)
            return odtObject;
        // Both boolean kinds of Reports collapse into one type here. DataTypeConstName has to look
        // at the table row again to tell them apart.
        if (row->datatype == D2RP_TYP_BOOLEAN || row->datatype == D2RP_TYP_NBOOLEAN)
            return odtBoolean;
        if (row->datatype == D2RP_TYP_NUMBER)
            return odtNumber;
        if (row->datatype == D2RP_TYP_TEXT)
            return odtText;
        if (row->datatype == D2RP_TYP_DATE)
            return odtDate;
        return odtUnknown;
    }
    default:
        return odtText;
    }
}

QString TOracleModuleProperty::DataTypeConstName() const
{
    const TOracleModulePropertyDataType type = DataType();
    if (ModuleType() == mtOracleForms) {
        switch (type) {
        case odtObject: return QStringLiteral("D2FP_TYP_OBJECT");
        case odtBoolean: return QStringLiteral("D2FP_TYP_BOOLEAN");
        case odtNumber: return QStringLiteral("D2FP_TYP_NUMBER");
        case odtText: return QStringLiteral("D2FP_TYP_TEXT");
        default: return QStringLiteral("D2FP_TYP_UNKNOWN");
        }
    }
    if (ModuleType() == mtOracleReports) {
        const TReportsapi_PropNameEntry *row = propertyvalues::reportsRow(m_d2xp);
        if (type == odtBoolean && row && row->datatype == D2RP_TYP_NBOOLEAN)
            return QStringLiteral("D2RP_TYP_NBOOLEAN");
        switch (type) {
        case odtObject: return QStringLiteral("D2RP_TYP_OBJECT");
        case odtBoolean: return QStringLiteral("D2RP_TYP_BOOLEAN");
        case odtNumber: return QStringLiteral("D2RP_TYP_NUMBER");
        case odtText: return QStringLiteral("D2RP_TYP_TEXT");
        case odtDate: return QStringLiteral("D2RP_TYP_DATE");
        default: return QStringLiteral("D2RP_TYP_UNKNOWN");
        }
    }
    return {};
}

QString TOracleModuleProperty::D2XPConstName() const
{
    if (ModuleType() == mtOracleForms) {
        const TFORMSAPI_PROPNAMEEntry *row = propertyvalues::formsRow(m_d2xp);
        return row ? row->propname : QString();
    }
    if (ModuleType() == mtOracleReports) {
        const TReportsapi_PropNameEntry *row = propertyvalues::reportsRow(m_d2xp);
        return row ? row->propname : QString();
    }
    return {};
}

// Finds the constant name for the current value. In Forms a value missing from the group is
// returned as its number, while a property without a group gives an empty string. In Reports a
// failed lookup also gives an empty string.
QString TOracleModuleProperty::D2XCConstName() const
{
    const qint32 value = m_value.toInt();
    if (ModuleType() == mtOracleForms) {
        const TQVARd2fc_PropVal *group = propertyvalues::formsValueGroup(m_d2xp);
        if (!group || m_d2xp < 1 || m_d2xp > D2FP_MAX)
            return {};
        for (const TQVARd2fc_PropValE &entry : group->values)
            if (entry.value == value)
                return entry.constname;
        return QString::number(value);
    }
    if (ModuleType() == mtOracleReports && propertyvalues::reportsValueGroup(m_d2xp)) {
        try {
            return ReportsValueConstantName(m_d2xp, value);
        } catch (const std::exception &) {
            return {};
        }
    }
    return {};
}

// A link ties a name property to the property holding the object's handle. Null means that there
// is no loader or that no link is registered for this module type and property number.
const TOracleModuleLinkProperty *TOracleModuleProperty::LinkProperty() const
{
    TOracleModuleHost *loader = ModuleLoader();
    return loader ? FindLinkProperty(loader->LinkProperties(), ModuleType(), m_d2xp) : nullptr;
}

// Brings a value into the one variant type used for its data type. This matters for comparisons
// such as the one in rereadInheritingProperties, where both sides must have been converted the
// same way. Text and unknown types pass through unchanged.
QVariant TOracleModuleProperty::typedValue(const QVariant &value) const
{
    switch (DataType()) {
    case odtObject: return QVariant(value.toLongLong());
    case odtBoolean: return QVariant(value.toBool());
    case odtNumber: return QVariant(value.toInt());
    case odtDate: return QVariant(value.toDateTime());
    default: return value;
    }
}

// Returns -1 for modules that are not Forms or Reports, since a change type has no meaning there.
// The lines of a property ask for this same index.
int TOracleModuleProperty::GetImageIndexValue() const
{
    if (!propertyvalues::isApiModule(ModuleType()))
        return -1;
    switch (m_changeType) {
    case opctDefault: return 53;
    case opctChanged: return 54;
    case opctInherited: return 60;
    case opctChangeInherited: return 61;
    }
    return -1;
}

QString TOracleModuleProperty::GetImageValueText() const
{
    switch (m_changeType) {
    case opctDefault: return QStringLiteral("-");
    case opctChanged: return QStringLiteral("+");
    case opctInherited: return QStringLiteral("=");
    case opctChangeInherited: return QStringLiteral("x");
    }
    return {};
}

QString TOracleModuleProperty::GetDisplayName() const
{
    if (ModuleType() == mtOracleForms) {
        const TFORMSAPI_PROPNAMEEntry *row = propertyvalues::formsRow(m_d2xp);
        return row ? row->labelname : QString();
    }
    if (ModuleType() == mtOracleReports) {
        const TReportsapi_PropNameEntry *row = propertyvalues::reportsRow(m_d2xp);
        return row ? row->labelname : QString();
    }
    return QStringLiteral("Content");
}

QString TOracleModuleProperty::GetDisplayValueHL() const
{
    // Highlighting is put off until somebody asks for it, so loading a module does not pay for
    // text that is never shown. The flag is cleared before the work, so it is done once per value,
    // and also when there is no loader.
    if (m_text && m_text->highlightPending) {
        m_text->highlightPending = false;
        if (TOracleModuleHost *loader = ModuleLoader()) {
            TPLSQLParser &tokenizer = loader->Tokenizer();
            // This replaces the text held by the loader's shared tokenizer. Code that still needs
            // results for another text must fetch them before calling this getter.
            tokenizer.SetText(m_displayValue);
            m_text->displayValueHL = tokenizer.GetSyntaxHighlighted();
        }
    }
    return !m_text || m_text->displayValueHL.isEmpty() ? m_displayValue : m_text->displayValueHL;
}

void TOracleModuleProperty::AddChildObjects(QList<TOracleModuleBase *> &list) const
{
    for (const auto &line : Lines())
        list.append(line.get());
}

// For text the stored value is used, because the display value is emptied once the text has been
// split into lines. Other types use the shown form, such as a label or an object name, which is
// what SetEditValue accepts.
QString TOracleModuleProperty::EditValue() const
{
    return DataType() == odtText ? m_value.toString() : m_displayValue;
}

QString TOracleModuleProperty::compareText() const
{
    return EditValue();
}

bool TOracleModuleProperty::IsSourceCode() const
{
    switch (ModuleType()) {
    case mtOracleForms: return propertyvalues::isFormsSourceCodeProperty(m_d2xp);
    case mtOracleReports: return IsReportsSourceCodeProperty(m_d2xp);
    case mtSQL:
    case mtCode: return true;
    default: return false;
    }
}

TOracleModuleLine *TOracleModuleProperty::AddLine(const QString &txt, int linenr)
{
    return AddLine(txt, txt, linenr);
}

// The property owns the new line. The returned pointer is only borrowed and stays valid until the
// line is removed or taken out with TakeChild.
TOracleModuleLine *TOracleModuleProperty::AddLine(const QString &txt, const QString &txthl, int linenr)
{
    auto &lines = textParts().lines;
    lines.push_back(std::make_unique<TOracleModuleLine>(this, txt, txthl, linenr));
    return lines.back().get();
}

TOracleModuleLine *TOracleModuleProperty::AddLine(TTextSlice txt, TTextSlice txthl, int linenr)
{
    auto &lines = textParts().lines;
    lines.push_back(std::make_unique<TOracleModuleLine>(this, std::move(txt), std::move(txthl), linenr));
    return lines.back().get();
}

// Hands ownership of a line to the caller. Without a text holder there are no lines, so the result
// is null.
std::unique_ptr<TOracleModuleBase> TOracleModuleProperty::TakeChild(TOracleModuleBase *child)
{
    if (!m_text)
        return nullptr;
    return TakeFromOwnedList(m_text->lines, child);
}

// The constant name in brackets is used only when raw constants are asked for and the module has a
// property table. Otherwise the label is appended, which for modules without a table is "Content".
void TOracleModuleProperty::AppendPathElement(QString &path, bool, bool rawconstants) const
{
    if (rawconstants && propertyvalues::isApiModule(ModuleType()))
        path += QLatin1Char('[') + D2XPConstName() + QLatin1Char(']');
    else
        path += GetDisplayName();
}

void TOracleModuleProperty::removeLines()
{
    if (!m_text)
        return;
    auto &lines = m_text->lines;
    // Lines go from last to first, and each is out of the list before listeners hear of it, so
    // they never find a deleted line among the children. The local pointer keeps the line alive
    // until the notification has returned.
    while (!lines.empty()) {
        std::unique_ptr<TOracleModuleLine> line = std::move(lines.back());
        lines.pop_back();
        line->NotifyChange(nullptr, omctDeleted);
    }
}

void TOracleModuleProperty::splitLines(const QString &text)
{
    TOracleModuleHost *loader = ModuleLoader();
    const QStringList lines = propertyvalues::textLines(text);
    TPLSQLParser *tokenizer = nullptr;
    if (IsSourceCode()) {
        // The tokenizer gets the whole text and not one line at a time, so that something spanning
        // several lines, such as a block comment, can be recognised. Text that is not source code
        // is used as its own highlighted form.
        tokenizer = &loader->Tokenizer();
        tokenizer->SetText(text);
    }
    // While the loader is running, lines are added silently. Outside a load, listeners are told of
    // each line as soon as it is in the list.
    const bool announce = !loader->IsRunning();
    for (int i = 0; i < lines.size(); ++i) {
        const QString highlighted = tokenizer ? tokenizer->GetLineHighlighted(i + 1) : lines[i];
        TOracleModuleLine *line = AddLine(lines[i], highlighted, i);
        if (announce)
            line->NotifyChange(nullptr, omctAdded);
    }
}

void TOracleModuleProperty::updateDisplay()
{
    updateDisplayText();
    updateChangeType();
}

// Rebuilds everything derived from m_value and must be called after each change to it. It does not
// read from the module again, apart from looking up names, and leaves the change type alone.
void TOracleModuleProperty::updateDisplayText()
{
    TOracleModuleHost *loader = ModuleLoader();
    const TOracleModuleType moduleType = ModuleType();
    // The old highlight belongs to the previous value. If it were kept, GetDisplayValueHL would go
    // on returning the former text.
    if (m_text) {
        m_text->displayValueHL.clear();
        m_text->highlightPending = false;
    }
    switch (DataType()) {
    case odtUnknown:
        m_displayValue = m_value.toString();
        break;
    case odtObject: {
        m_displayValue.clear();
        const qint64 handle = m_value.toLongLong();
        // A handle of 0 means that no object is referenced, so the display stays empty and the
        // loader is not asked.
        if (handle != 0 && loader && propertyvalues::isApiModule(moduleType)) {
            try {
                m_displayValue = loader->GetObjectName(handle);
            } catch (const std::exception &) {
                // A name that cannot be read is shown empty.
            }
        }
        break;
    }
    case odtBoolean:
        m_displayValue = m_value.toBool() ? BooleanTrueLabel : BooleanFalseLabel;
        break;
    case odtNumber: {
        const qint32 number = m_value.toInt();
        QString label;
        // Forms labels come from the loader. If it knows no name for the value, the code below
        // shows the plain number.
        if (moduleType == mtOracleForms && loader && loader->GetFormsValueName(m_d2xp, number, label)) {
            m_displayValue = label;
            break;
        }
        // The number is set before the label lookup, so a lookup that throws leaves a usable
        // display value behind.
        m_displayValue = QString::number(number);
        if (moduleType == mtOracleReports && propertyvalues::reportsValueGroup(m_d2xp)) {
            try {
                m_displayValue = ReportsValueLabel(m_d2xp, number);
            } catch (const std::exception &) {
                // The number stands in for a value without a label.
            }
        }
        break;
    }
    case odtDate:
        m_displayValue = propertyvalues::dateText(m_value.toDateTime());
        break;
    case odtText: {
        const QString text = m_value.toString();
        m_displayValue = text;
        if (loader && loader->ExtractMultiLineProperties()) {
            // Old lines are removed even if the new text has a single line, or lines of the
            // previous value would remain as children.
            removeLines();
            if (text.contains(QLatin1Char('\n'))) {
                splitLines(text);
                // The lines now show the text, so the property's own display value is emptied.
                // This also stops the test below from scheduling a second highlight of the same
                // text.
                m_displayValue.clear();
            }
        }
        if (!m_displayValue.isEmpty() && loader && IsSourceCode())
            textParts().highlightPending = true;
        break;
    }
    }
}

void TOracleModuleProperty::updateChangeType()
{
    TOracleModuleHost *loader = ModuleLoader();
    // Objects the model adds itself (menu roles) have no handle to ask about.
    const qint64 handle = ownerHandle();
    // On this early return the change type keeps its earlier value, for instance the one given to
    // the constructor.
    if (!loader || !propertyvalues::isApiModule(ModuleType()) || handle == 0)
        return;
    m_changeType = loader->GetPropertyStatus(handle, m_d2xp);
}

TOraclePropertyCanEdit TOracleModuleProperty::CanEdit() const
{
    const TOracleModuleObject *owner = ParentObject();
    if (!owner)
        return opcNo;
    // An object property holds a handle that a user cannot type. Without a link there is no list
    // of names to choose from, so it cannot be edited.
    if (DataType() == odtObject && !LinkProperty())
        return opcNo;
    return owner->CanEditObjectProps();
}

bool TOracleModuleProperty::IsReadOnlyInModule() const
{
    TOracleModuleHost *loader = ModuleLoader();
    const qint64 handle = ownerHandle();
    return loader && propertyvalues::isApiModule(ModuleType()) && handle != 0
           && loader->PropertyIsReadOnly(handle, m_d2xp);
}

bool TOracleModuleProperty::CanInherit() const
{
    const TOracleModuleHost *loader = ModuleLoader();
    return loader && propertyvalues::isApiModule(loader->ModuleType()) && !loader->IsReadOnly();
}

// Fills the list with the permitted values and their labels. False means there is no fixed choice.
// The list is cleared first, so callers that ignore the result, as SetEditValue does, simply find
// nothing to match.
bool TOracleModuleProperty::GetValidValues(TOraclePropertyValueList &sl) const
{
    sl.clear();
    switch (DataType()) {
    case odtObject:
    case odtText:
        if (const TOracleModuleLinkProperty *link = LinkProperty())
            return link->GetValidValues(this, sl);
        return false;
    case odtBoolean:
        sl.append({BooleanTrueLabel, QVariant(true)});
        sl.append({BooleanFalseLabel, QVariant(false)});
        return true;
    case odtNumber:
        if (ModuleType() == mtOracleForms) {
            if (const TQVARd2fc_PropVal *group = propertyvalues::formsValueGroup(m_d2xp)) {
                for (const TQVARd2fc_PropValE &entry : group->values)
                    sl.append({entry.labelname, QVariant(entry.value)});
                return true;
            }
        } else if (ModuleType() == mtOracleReports) {
            if (const tRAPID2RC_ObjectPropVal *group = propertyvalues::reportsValueGroup(m_d2xp)) {
                for (const tRAPID2RC_ObjectPropValE &entry : group->Values)
                    sl.append({entry.labelname, QVariant(entry.constval)});
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

// Passes the value to the module in the call that fits its data type. It does not check
// permission, store the value (except when renaming) or notify about the property, so callers run
// ensureWritable first and refresh afterwards.
void TOracleModuleProperty::writeValue(TOracleChangeSender Sender, const QVariant &value)
{
    TOracleModuleHost *loader = ModuleLoader();
    const TOracleModuleType moduleType = ModuleType();
    const bool api = propertyvalues::isApiModule(moduleType) && loader;
    const qint64 handle = ownerHandle();
    switch (DataType()) {
    case odtUnknown:
        throw OracleModuleException(QStringLiteral("unknown property types can not be edited!"));
    case odtObject:
        if (api)
            loader->SetObjProp(handle, m_d2xp, value.toLongLong());
        break;
    case odtBoolean:
        if (api)
            loader->SetBoolProp(handle, m_d2xp, value.toBool());
        break;
    case odtNumber:
        if (api)
            loader->SetNumProp(handle, m_d2xp, value.toInt());
        break;
    case odtText: {
        const QString text = value.toString();
        if (api) {
            if (moduleType == mtOracleForms && m_d2xp == D2FP_REC_GRP_QRY && D2FP_REC_GRP_QRY != -1)
                loader->SetRecordGroupQueryNoParse(handle, text);
            else
                loader->SetTextProp(handle, m_d2xp, text);
        }
        TOracleModuleObject *owner = ParentObject();
        // Changing the name property also renames the owner. The new text is stored first so that
        // this property already holds it while RenameObject runs, and the comparison with the
        // current name avoids a rename that changes nothing.
        if (owner && owner->GetNameProperty() == this && owner->DisplayName() != text) {
            m_value = text;
            owner->RenameObject(Sender, text);
        }
        break;
    }
    case odtDate:
        if (moduleType == mtOracleForms)
            throw OracleModuleException(QStringLiteral("date properties not supported in forms ?!"));
        if (api)
            loader->SetDateProp(handle, m_d2xp, value.toDateTime());
        break;
    }
}

void TOracleModuleProperty::ensureWritable()
{
    if (CanEdit() == opcNo)
        throw OracleModuleException(QStringLiteral("Property is read only!"));
    // A freed module is read again first, which binds the object to a handle.
    if (propertyvalues::isApiModule(ModuleType()) && ownerHandle() == 0) {
        ModuleLoader()->ReLoad();
        // Permission is checked again because the reload may have changed what the owner allows.
        if (CanEdit() == opcNo)
            throw OracleModuleException(QStringLiteral("Property is read only!"));
    }
}

void TOracleModuleProperty::SetValueNoChangeNotification(TOracleChangeSender Sender, const QVariant &Value)
{
    setValueAndInheritors(Sender, Value);
}

// Carries out the steps shared by the silent and the notifying setter. The order matters: a
// refused or failed write throws before the stored value or the module's changed flag is touched.
// The result lists the inheriting properties that now differ, so that the caller can decide
// whether to notify them.
std::vector<TOracleModuleProperty *> TOracleModuleProperty::setValueAndInheritors(TOracleChangeSender Sender,
                                                                                  const QVariant &Value)
{
    ensureWritable();
    TOracleModuleHost *loader = ModuleLoader();
    writeValue(Sender, Value);
    // For modules without an API this is the only place the new value is kept. For Forms and
    // Reports the next call replaces it with what the module reports, which may differ from what
    // was passed in.
    m_value = typedValue(Value);
    RevertNoChangeNotification();
    if (loader)
        loader->SetIsChanged(true);
    return rereadInheritingProperties();
}

void TOracleModuleProperty::SetValue(TOracleChangeSender Sender, const QVariant &Value)
{
    // Everything is written and reread before the first notification, so listeners see this
    // property and its inheritors in their final state.
    const std::vector<TOracleModuleProperty *> inheritors = setValueAndInheritors(Sender, Value);
    DoChanged(Sender, omctChanged);
    notifyInheritors(Sender, inheritors);
}

// Finds the properties with the same number on subclassed objects whose value or change type is no
// longer what the module reports, and refreshes them. The whole tree is searched, since an
// inheriting object may sit anywhere in it. The returned pointers are borrowed from the tree.
std::vector<TOracleModuleProperty *> TOracleModuleProperty::rereadInheritingProperties()
{
    std::vector<TOracleModuleProperty *> reread;
    TOracleModuleHost *loader = ModuleLoader();
    const TOracleModuleObject *owner = ParentObject();
    // Only the Forms library lets objects inherit.
    if (!loader || ModuleType() != mtOracleForms || !loader->HasAPI() || !owner)
        return reread;
    const TOracleModuleBase *root = owner;
    while (root->Parent())
        root = root->Parent();
    std::vector<const TOracleModuleObject *> pending;
    if (const auto *top = dynamic_cast<const TOracleModuleObject *>(root))
        pending.push_back(top);
    while (!pending.empty()) {
        const TOracleModuleObject *object = pending.back();
        pending.pop_back();
        // Children are queued before the object itself is tested, so an object that is skipped
        // below still has its descendants searched.
        for (const auto &node : object->Nodes())
            for (const auto &child : node->Objects())
                pending.push_back(child.get());
        TOracleModuleProperty *prop = nullptr;
        if (object == owner || !object->IsSubclassed() || object->OracleObject() == 0
            || !object->TryGetProperty(m_d2xp, prop) || !prop)
            continue;
        try {
            const QVariant value = prop->typedValue(loader->GetValue(object->OracleObject(), m_d2xp));
            const TOraclePropertyChangeType status = loader->GetPropertyStatus(object->OracleObject(), m_d2xp);
            // Both value and change type are compared, as an object may keep the same value while
            // its status changes. Properties that match are left out and cause no needless
            // notification.
            if (value == prop->m_value && status == prop->m_changeType)
                continue;
            prop->RevertNoChangeNotification();
            reread.push_back(prop);
        } catch (const std::exception &) {
            // A value the module does not give is left as the load read it.
        }
    }
    return reread;
}

void TOracleModuleProperty::notifyInheritors(TOracleChangeSender Sender,
                                             const std::vector<TOracleModuleProperty *> &inheritors)
{
    // Their own values did not change: what the module gives them did.
    for (TOracleModuleProperty *prop : inheritors)
        prop->NotifyChange(Sender, omctChanged);
}

void TOracleModuleProperty::setLinkEntry(TOracleChangeSender Sender, const TOracleModuleLinkProperty &link,
                                         const TOraclePropertyValueEntry &entry)
{
    TOracleModuleObject *owner = ParentObject();
    const qint64 handle = entry.value.toLongLong();
    // Going through the object property gives the full treatment of an edit, including the
    // permission check, the reread and the notification. The other branch has to check permission
    // itself and only writes the handle.
    if (TOracleModuleProperty *objectProperty = owner ? owner->GetProperty(link.D2XP_ObjectProperty()) : nullptr) {
        objectProperty->SetValue(Sender, QVariant(handle));
    } else {
        // The object does not list the property: the handle goes to the module directly.
        ensureWritable();
        ModuleLoader()->SetObjProp(ownerHandle(), link.D2XP_ObjectProperty(), handle);
    }
}

// Turns text typed by a user into a typed value and sets it. Text that does not fit the data type
// raises an exception before anything is written. Labels are compared without regard to case.
void TOracleModuleProperty::SetEditValue(TOracleChangeSender Sender, const QString &val)
{
    switch (DataType()) {
    case odtUnknown:
        throw OracleModuleException(QStringLiteral("Unknown property datatype!"));
    case odtObject: {
        const TOracleModuleLinkProperty *link = LinkProperty();
        bool matched = false;
        if (link) {
            TOraclePropertyValueList values;
            GetValidValues(values);
            for (const TOraclePropertyValueEntry &entry : values) {
                if (entry.text.compare(val, Qt::CaseInsensitive) != 0)
                    continue;
                matched = true;
                SetValue(Sender, QVariant(entry.value.toLongLong()));
                if (link->D2XP_NameProperty() != -1)
                    if (TOracleModuleObject *owner = ParentObject())
                        if (TOracleModuleProperty *nameProperty = owner->GetProperty(link->D2XP_NameProperty()))
                            nameProperty->Revert(this);
            }
        }
        if (!matched)
            throw OracleModuleException(
                QStringLiteral("No valid value found for this object-property, can't be edided!"));
        break;
    }
    case odtBoolean: {
        bool value = false;
        if (!TryStrToBoolText(val, value))
            throw OracleModuleException(
                QStringLiteral("Invalid value for this property, value needs to be true or false!"));
        SetValue(Sender, QVariant(value));
        break;
    }
    case odtNumber: {
        bool isNumber = false;
        // Plain numbers are tried before labels. Text such as "12" is set as 12 directly, while
        // digits beyond the range of int fail the conversion and are then looked up as a label,
        // which normally ends in the exception below.
        const int number = StringCollection->IsNum(val) ? val.toInt(&isNumber) : 0;
        if (isNumber) {
            SetValue(Sender, QVariant(number));
            break;
        }
        TOraclePropertyValueList values;
        GetValidValues(values);
        bool matched = false;
        for (const TOraclePropertyValueEntry &entry : values)
            if (entry.text.compare(val, Qt::CaseInsensitive) == 0) {
                matched = true;
                SetValue(Sender, QVariant(entry.value.toInt()));
            }
        if (!matched)
            throw OracleModuleException(QStringLiteral("Invalid value for this property!"));
        break;
    }
    case odtText: {
        bool matched = false;
        if (const TOracleModuleLinkProperty *link = LinkProperty()) {
            TOraclePropertyValueList values;
            GetValidValues(values);
            // For a name linked to an object property, choosing a known name sets the object's
            // handle and not the text. A name that matches no entry is written as ordinary text
            // further down.
            if (link->D2XP_ObjectProperty() != -1)
                for (const TOraclePropertyValueEntry &entry : values)
                    if (entry.text.compare(val, Qt::CaseInsensitive) == 0) {
                        matched = true;
                        setLinkEntry(Sender, *link, entry);
                    }
            if (matched)
                Revert(this);
        }
        if (!matched)
            SetValue(Sender, QVariant(val));
        break;
    }
    case odtDate: {
        QDateTime value;
        if (!propertyvalues::tryReadDate(val, value))
            throw OracleModuleException(QStringLiteral("Invalid value for this property!"));
        SetValue(Sender, QVariant(value));
        break;
    }
    }
}

void TOracleModuleProperty::SetValue(TOracleChangeSender Sender, const TOracleModuleProperty *src)
{
    if (!src)
        return;
    // The full value: a multi-line text split into lines shows an empty display value.
    if (ModuleType() == mtOracleForms) {
        // A source value that was not set explicitly is taken over by inheriting first, which
        // avoids an explicit copy where inheriting already gives the same result.
        if (src->ChangeType() == opctDefault || src->ChangeType() == opctInherited)
            InheritProperty(Sender);
        // The last argument keeps the change type in the comparison, so equal text with a
        // different change type is still written.
        if (isDifferent(src, false, false, false, false))
            SetEditValue(Sender, src->EditValue());
    } else {
        SetEditValue(Sender, src->EditValue());
    }
}

// Discards the value in memory in favour of the module's own and rebuilds the display and change
// type. Without an API the stored value is kept and only the display is rebuilt.
void TOracleModuleProperty::RevertNoChangeNotification()
{
    TOracleModuleHost *loader = ModuleLoader();
    if (loader && propertyvalues::isApiModule(ModuleType()))
        m_value = typedValue(loader->GetValue(ownerHandle(), m_d2xp));
    updateDisplay();
}

void TOracleModuleProperty::Revert(TOracleChangeSender Sender)
{
    RevertNoChangeNotification();
    DoChanged(Sender, omctChanged);
}

void TOracleModuleProperty::InheritPropertyNoChangeNotification()
{
    inheritAndReadInheritors();
}

// Drops the object's own value in a Forms module, then rereads this property before those that
// inherit from it. Like setValueAndInheritors, it leaves notification to the caller.
std::vector<TOracleModuleProperty *> TOracleModuleProperty::inheritAndReadInheritors()
{
    TOracleModuleHost *loader = ModuleLoader();
    // The API offers no inheritance of Reports properties.
    if (ModuleType() == mtOracleReports)
        throw OracleModuleException(QStringLiteral("Reports properties can not be inherited!"));
    if (loader && ModuleType() == mtOracleForms)
        loader->InheritProp(ownerHandle(), m_d2xp);
    RevertNoChangeNotification();
    return rereadInheritingProperties();
}

void TOracleModuleProperty::InheritProperty(TOracleChangeSender Sender)
{
    const std::vector<TOracleModuleProperty *> inheritors = inheritAndReadInheritors();
    DoChanged(Sender, omctChanged);
    notifyInheritors(Sender, inheritors);
}

// Compares the edit texts, cheapest test first. Parsing happens only if the texts differ, the
// property is source code and whitespace or comments are to be ignored. A missing counterpart
// counts as different.
bool TOracleModuleProperty::isValueDifferent(const TOracleModuleProperty *ob, bool ignCase, bool ignWhitespace,
                                             bool ignComments) const
{
    if (!ob)
        return true;
    QString mine = compareText();
    QString theirs = ob->compareText();
    // Lowering the case affects the whole text, string literals included, so 'A' and 'a' in
    // program code count as equal when case is ignored.
    if (ignCase) {
        mine = mine.toLower();
        theirs = theirs.toLower();
    }
    if (mine == theirs)
        return false;
    if ((ignWhitespace || ignComments) && IsSourceCode()) {
        // Local parsers are used since two texts must be held at once, and the loader's shared
        // tokenizer keeps its state.
        TPLSQLParser first(psPLSQL);
        TPLSQLParser second(psPLSQL);
        first.SetText(mine);
        second.SetText(theirs);
        for (TPLSQLParser *parser : {&first, &second}) {
            if (ignWhitespace)
                parser->StripWhitespaces();
            if (ignComments)
                parser->StripComments();
        }
        return propertyvalues::tokenTexts(first) != propertyvalues::tokenTexts(second);
    }
    return true;
}

bool TOracleModuleProperty::isDifferent(const TOracleModuleProperty *ob, bool ignCase, bool ignWhitespace,
                                        bool ignComments, bool ignPropInh) const
{
    if (isValueDifferent(ob, ignCase, ignWhitespace, ignComments))
        return true;
    // With equal values, a differing change type alone makes the properties different unless the
    // caller asks to ignore it.
    return !ignPropInh && ob && m_changeType != ob->ChangeType();
}

// ---------------------------------------------------------------- TOracleModuleLine

TOracleModuleLine::TOracleModuleLine(TOracleModuleProperty *ParentProp, const QString &text, const QString &texthl,
                                     int line)
    : TOracleModuleBase(ParentProp ? ParentProp->ModuleLoader() : nullptr, ParentProp),
      m_text(text), m_textHL(texthl), m_line(line)
{
}

TOracleModuleLine::TOracleModuleLine(TOracleModuleProperty *ParentProp, TTextSlice text, TTextSlice texthl, int line)
    : TOracleModuleBase(ParentProp ? ParentProp->ModuleLoader() : nullptr, ParentProp),
      m_text(std::move(text)), m_textHL(std::move(texthl)), m_line(line)
{
}

TOracleModuleProperty *TOracleModuleLine::ParentProperty() const
{
    return dynamic_cast<TOracleModuleProperty *>(Parent());
}

// A line has no change type of its own, so it shows the icon of its property, or none without one.
int TOracleModuleLine::GetImageIndexValue() const
{
    const TOracleModuleProperty *property = ParentProperty();
    return property ? property->ImageIndexValue() : -1;
}

QString TOracleModuleLine::GetDisplayName() const
{
    // The stored number counts from 0, so the line stored as 0 is shown as "Line (1)".
    return QStringLiteral("Line (%1)").arg(m_line + 1);
}

void TOracleModuleLine::AppendFlatPathElement(QString &path) const
{
    // Counted from 1, as the line's own name in the tree counts.
    path += QStringLiteral("(%1)").arg(m_line + 1);
}
