// Report data from objects (their Q_PROPERTYs) and report data as XML.

#include "reporting/reportingerrors.h"
#include "reporting/templates/reportxmlstream.h"
#include "reporting/templates/templatemanager.h"

#include "core/text/stringcollection.h"

#include <QDate>
#include <QDateTime>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QSequentialIterable>
#include <QTime>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// "ttExplorer" becomes "Explorer", "mtOracleForms" becomes "OracleForms".
QString withoutLowerCasePrefix(const QString &name)
{
    // The first character that is not lower case ends the prefix, so a name in lower case
    // throughout comes back empty.
    qsizetype i = 0;
    while (i < name.size() && name.at(i).isLower())
        ++i;
    return name.mid(i);
}

bool isListType(const QMetaType &type)
{
    const QByteArray name(type.name() ? type.name() : "");
    return name.startsWith("QList<") || name.startsWith("QVector<") || type.id() == QMetaType::QStringList;
}

TJson variantText(const QVariant &v)
{
    return v.toString().toStdString();
}

TJson elementToJSON(const QVariant &item)
{
    if (item.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject *obj = item.value<QObject *>();
        // A null pointer becomes a JSON null so that the other elements keep their positions; as a
        // property it would leave out the pair.
        return obj ? TTemplateManager::ObjectToJSON(obj) : TJson();
    }
    if (item.metaType().id() == QMetaType::QString)
        return item.toString().toStdString();
    // Numbers and booleans in a list end up as text too: a list of the ints 1 and 2 gives "1" and
    // "2", while an int property gives a number.
    return variantText(item);
}

// Whether a property of this value writes a pair, and its JSON.
bool propertyToJSON(const QMetaProperty &prop, const QVariant &v, TJson &out)
{
    if (prop.isEnumType()) {
        const QMetaEnum e = prop.enumerator();
        if (e.isFlag()) {
            // Flags list their keys with the prefixes kept, "ttA|ttB" becoming "ttA,ttB"; a plain
            // enum value loses its prefix below.
            out = QString::fromLatin1(e.valueToKeys(v.toInt())).replace(QLatin1Char('|'), QLatin1Char(',')).toStdString();
        } else {
            const char *key = e.valueToKey(v.toInt());
            out = withoutLowerCasePrefix(QString::fromLatin1(key ? key : "")).toStdString();
        }
        return true;
    }
    const QMetaType type = prop.metaType();
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        out = v.toLongLong();
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        out = v.toULongLong();
        return true;
    case QMetaType::Bool:
        out = v.toBool();
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        out = v.toDouble();
        return true;
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray: {
        const QString s = v.toString();
        // An empty text writes no pair, so the key is absent rather than empty. Invalid dates and
        // times and null objects below do the same.
        if (s.isEmpty())
            return false;
        out = s.toStdString();
        return true;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return false;
        out = StringCollection->DateShortOracle(QDateTime(d, QTime(0, 0))).toStdString();
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return false;
        out = StringCollection->DateTimeShortOracle(dt).toStdString();
        return true;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            return false;
        out = StringCollection->TimeShortOracle(QDateTime(QDate(2000, 1, 1), t)).toStdString();
        return true;
    }
    case QMetaType::QVariant:
        // A property declared as QVariant becomes text whatever it holds, and an empty one still
        // writes its pair.
        out = variantText(v);
        return true;
    default:
        break;
    }
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject *obj = v.value<QObject *>();
        if (!obj)
            return false;
        out = TTemplateManager::ObjectToJSON(obj);
        return true;
    }
    // Lists are tested before the string conversion, because a QStringList also converts to
    // QString and would end up as a single text.
    if (isListType(type)) {
        out = TTemplateManager::ArrayToJSON(v);
        return true;
    }
    if (v.canConvert<QString>()) {
        out = variantText(v);
        return true;
    }
    return false;
}

// XML 1.0 allows tab, line feed, carriage return and the characters from the
// blank on, without surrogates standing alone and without U+FFFE and U+FFFF.
std::string xmlSafe(const std::string &utf8)
{
    const QString s = QString::fromStdString(utf8);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        // A valid pair, such as D83D DE00 for U+1F600, is copied whole, and the extra step of i
        // keeps its second half from being judged alone.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
        } else if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) {
            out += QChar(0xFFFD);
        } else {
            out += c;
        }
    }
    return out.toStdString();
}

// A JSON key as an element or attribute name: characters a name may not hold
// become "_", and a name may not start with a digit, "-" or ".".
std::string xmlName(const std::string &key)
{
    // "a b" becomes "a_b", "1st" becomes "_1st" and an empty key "_". Bytes from 0x80 on pass,
    // which keeps UTF-8 sequences whole.
    std::string name;
    for (const char c : key) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool ok = u >= 0x80 || std::isalnum(u) || c == '_' || c == '-' || c == '.';
        name += ok ? c : '_';
    }
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-' || name[0] == '.')
        name = "_" + name;
    return name;
}

// Whether xmlSafe hands the text back as it is: printable ASCII, tab, line feed, carriage return.
bool plainXmlAscii(std::string_view utf8)
{
    return std::all_of(utf8.begin(), utf8.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 0x20 && u < 0x80) || c == '\t' || c == '\n' || c == '\r';
    });
}

std::string scalarText(const TJson &v)
{
    // Callers sort out objects and arrays first; one that gets here throws. Booleans take a
    // capital letter, unlike JSON's own spelling, and null is an empty text.
    switch (v.type()) {
    case TJson::value_t::boolean:
        return v.get<bool>() ? "True" : "False";
    case TJson::value_t::null:
        return {};
    case TJson::value_t::string: {
        const std::string &text = v.get_ref<const std::string &>();
        return plainXmlAscii(text) ? text : xmlSafe(text);
    }
    case TJson::value_t::number_integer:
    case TJson::value_t::number_unsigned:
    case TJson::value_t::number_float:
        return v.dump();
    default:
        throw EReportError(QStringLiteral("Unknown/Unhandled JSON type encountered!"));
    }
}

void fillArray(pugi::xml_node node, const TJson &array);

void fillObject(pugi::xml_node node, const TJson &object)
{
    // Scalars become attributes and structured members child elements, so {"a":1,"b":{"c":"x"}}
    // gives the node a="1" and a child b with c="x". A null member stays as an empty attribute.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string name = xmlName(it.key());
        const TJson &v = it.value();
        if (v.is_object()) {
            fillObject(node.append_child(name.c_str()), v);
        } else if (v.is_array()) {
            fillArray(node.append_child(name.c_str()), v);
        } else {
            node.append_attribute(name.c_str()).set_value(scalarText(v).c_str());
        }
    }
}

void fillItem(pugi::xml_node item, const TJson &element)
{
    // A scalar in an array has no key to name an attribute, so it becomes the item's text; null
    // leaves the item empty.
    if (element.is_object())
        fillObject(item, element);
    else if (element.is_array())
        fillArray(item, element);
    else if (!element.is_null())
        item.text().set(scalarText(element).c_str());
}

void fillArray(pugi::xml_node node, const TJson &array)
{
    for (const TJson &element : array)
        fillItem(node.append_child("item"), element);
}

// The text of a scalar as the document writer escapes it: in an attribute
// value "&", "<", the quote and tab, line feed and carriage return (as
// "&#09;", "&#10;", "&#13;"); in element text "&", "<" and ">".
void appendEscaped(std::string &out, std::string_view text, bool attribute)
{
    // from marks the start of the run not yet written. For "a<b" the loop writes "a" and "&lt;" at
    // index 1 and sets from to 2; the last append adds "b".
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char *escape = nullptr;
        switch (c) {
        case '&': escape = "&amp;"; break;
        case '<': escape = "&lt;"; break;
        case '>': escape = attribute ? nullptr : "&gt;"; break;
        case '"': escape = attribute ? "&quot;" : nullptr; break;
        // An XML reader turns a raw tab or line break in an attribute into a blank, so these must
        // be written as character references to survive.
        case '\t': escape = attribute ? "&#09;" : nullptr; break;
        case '\n': escape = attribute ? "&#10;" : nullptr; break;
        case '\r': escape = attribute ? "&#13;" : nullptr; break;
        default: break;
        }
        if (!escape)
            continue;
        out.append(text.substr(from, i - from));
        out.append(escape);
        from = i + 1;
    }
    out.append(text.substr(from));
}

void appendIndent(std::string &out, unsigned depth)
{
    out.append(size_t(depth) * 2, ' ');
}

void appendScalarText(std::string &out, const TJson &v, bool attribute)
{
    if (v.is_string()) {
        const std::string &text = v.get_ref<const std::string &>();
        if (plainXmlAscii(text)) {
            appendEscaped(out, text, attribute);
            return;
        }
    }
    appendEscaped(out, scalarText(v), attribute);
}

void appendArrayItems(std::string &out, const TJson &array, unsigned depth);

// The start tag of an object's element and its child elements; closed when it has none.
// Returns whether the element is still open.
bool appendObjectOpening(std::string &out, std::string_view name, const TJson &object, unsigned depth, bool keepOpen)
{
    appendIndent(out, depth);
    out += '<';
    out.append(name);
    bool anyChild = false;
    // Attributes have to stand inside the start tag, so the scalar members are written in this
    // first pass and the structured ones wait for the second, even where they come first in the
    // object. {"a":{"x":1},"b":2} named r gives r with b="2", then a as its child.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().is_structured()) {
            anyChild = true;
            continue;
        }
        out += ' ';
        out.append(xmlName(it.key()));
        out.append("=\"");
        appendScalarText(out, it.value(), true);
        out += '"';
    }
    // With keepOpen the tag stays open even without children, because the caller adds the end tag
    // itself.
    if (!anyChild && !keepOpen) {
        out.append(" />\n");
        return false;
    }
    out.append(">\n");
    for (auto it = object.begin(); it != object.end(); ++it) {
        const TJson &v = it.value();
        if (v.is_structured())
            AppendJSONAsXMLElement(out, xmlName(it.key()), v, depth + 1);
    }
    return true;
}

void appendArrayItems(std::string &out, const TJson &array, unsigned depth)
{
    for (const TJson &element : array)
        AppendJSONAsXMLElement(out, "item", element, depth);
}

} // namespace

void AppendXMLEndTag(std::string &out, std::string_view name, unsigned depth)
{
    // name is written as given, without xmlName, so it must already be a valid XML name and equal
    // the one in the start tag.
    appendIndent(out, depth);
    out.append("</");
    out.append(name);
    out.append(">\n");
}

void AppendJSONAsXMLStartTag(std::string &out, std::string_view name, const TJson &object,
                                               unsigned depth)
{
    if (!object.is_object())
        throw EReportError(QStringLiteral("Unknown/Unhandled JSON type encountered!"));
    // Whatever the object holds, the element is left open; the caller may append more elements at
    // depth + 1 and must finish with AppendXMLEndTag.
    appendObjectOpening(out, name, object, depth, true);
}

void AppendJSONAsXMLElement(std::string &out, std::string_view name, const TJson &value,
                                              unsigned depth)
{
    if (value.is_object()) {
        // A false result means the tag closed itself, and an end tag would then break the
        // document.
        if (appendObjectOpening(out, name, value, depth, false))
            AppendXMLEndTag(out, name, depth);
        return;
    }
    appendIndent(out, depth);
    out += '<';
    out.append(name);
    if (value.is_array()) {
        if (value.empty()) {
            out.append(" />\n");
            return;
        }
        out.append(">\n");
        appendArrayItems(out, value, depth + 1);
        AppendXMLEndTag(out, name, depth);
        return;
    }
    // Only array items are elements of a scalar: a text, or nothing for null.
    if (value.is_null()) {
        out.append(" />\n");
        return;
    }
    out += '>';
    // No indent or line break goes around the text, since it would become part of the value.
    appendScalarText(out, value, false);
    out.append("</");
    out.append(name);
    out.append(">\n");
}

TJson TTemplateManager::ObjectToJSON(const QObject *obj)
{
    // A null pointer gives an empty object, not JSON null. The pairs follow the order of the
    // meta-object, base class properties first, as TJson keeps insertion order. Object properties
    // come back here through propertyToJSON, so the objects must not lead back to themselves
    // through their properties.
    TJson result = TJson::object();
    if (!obj)
        return result;
    const QMetaObject *meta = obj->metaObject();
    // From the first property after QObject's own "objectName".
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        if (qstrcmp(prop.name(), "Tag") == 0)
            continue;
        TJson value;
        if (propertyToJSON(prop, prop.read(obj), value))
            result[prop.name()] = std::move(value);
    }
    return result;
}

TJson TTemplateManager::ArrayToJSON(const QVariant &list)
{
    TJson result = TJson::array();
    // A QStringList takes this shorter way; other lists need the sequential view and go through
    // elementToJSON, which also handles objects.
    if (list.metaType().id() == QMetaType::QStringList) {
        for (const QString &s : list.toStringList())
            result.push_back(s.toStdString());
        return result;
    }
    if (!isListType(list.metaType()) || !list.canConvert<QSequentialIterable>())
        throw EReportError(QStringLiteral("invalid array-object, can not convert to json : ")
                           + QString::fromLatin1(list.metaType().name() ? list.metaType().name() : "unknown"));
    const QSequentialIterable items = list.value<QSequentialIterable>();
    for (const QVariant &item : items)
        result.push_back(elementToJSON(item));
    return result;
}

QByteArray TTemplateManager::JSONItemToXMLBytes(const TJson &element, unsigned depth)
{
    pugi::xml_document doc;
    pugi::xml_node item = doc.append_child("item");
    fillItem(item, element);
    std::ostringstream out;
    // depth shifts the lines right by two blanks a level, so the bytes fit among the children of a
    // larger document. No declaration is written.
    item.print(out, "  ", pugi::format_indent, pugi::encoding_utf8, depth);
    return QByteArray::fromStdString(out.str());
}

std::unique_ptr<pugi::xml_document> TTemplateManager::JSONToXML(const TJson &json)
{
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_node decl = doc->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc->append_child("Root");
    if (json.is_object())
        fillObject(root, json);
    else if (json.is_array())
        fillArray(root, json);
    else
        throw EReportError(QStringLiteral("Unknown/Unhandled JSON type encountered!"));
    return doc;
}

// Renders the frame once with a marker as its last element and cuts the text at that line, so the
// caller can write the missing part between the two halves. The frame must be an object or null,
// since another kind throws on the key access below.
TXMLFrame XMLFrameAroundLastElement(TJson frame)
{
    // An empty stand-in element marks the place: the frame's own keys never take its name.
    static const std::string standIn = "QuelvarReportPartGoesHere";
    frame[standIn] = TJson::object();
    const QByteArray document = TTemplateManager::XMLToBytes(*TTemplateManager::JSONToXML(frame));
    // This must match the writer's output byte for byte: two blanks for a child of the root, and
    // an empty object as a self-closed element.
    const QByteArray standInLine = QByteArray("  <") + QByteArray::fromStdString(standIn) + " />\n";
    const qsizetype at = document.lastIndexOf(standInLine);
    if (at < 0)
        throw EReportError(QStringLiteral("The report's frame lost the place of its last part"));
    return {document.first(at), document.sliced(at + standInLine.size())};
}
