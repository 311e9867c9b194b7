/*
 * Opens a metadata XML file with pugixml and reads values out of its nodes, turning unreadable
 * files, missing elements and bad numbers into MetadataError. loadRoot fills a document that the
 * caller owns, and the node handles passed to the other helpers point into it, so the document has
 * to outlive them. Text leaves as QString copies, and elementPath supplies the location that error
 * messages quote.
 */
#include "oracleapi/metadata/metadataxml.h"

#include "core/xml/xmlfile.h"
#include "oracleapi/metadata/apiexceptions.h"

#include <QStringList>

#include <exception>

namespace metadataxml {

pugi::xml_node loadRoot(pugi::xml_document &document, const QString &fileName)
{
    // The text is decoded as any XML file of the program is (its declared encoding
    // or byte order mark) and handed to the parser as UTF-8.
    QByteArray utf8;
    // readText reports failures by exception; converting them here lets callers meet the same type
    // for unreadable and malformed files.
    try {
        utf8 = xmlfile::readText(fileName).toUtf8();
    } catch (const std::exception &e) {
        throw MetadataError(QString::fromUtf8(e.what()));
    }
    // Attribute whitespace conversion is left out, so line breaks inside values survive, and
    // parse_eol turns CR LF into a single LF. valueText relies on both: otherwise it would find no
    // breaks, or would write CR CR LF.
    constexpr unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;
    const pugi::xml_parse_result parsed =
        document.load_buffer(utf8.constData(), size_t(utf8.size()), options, pugi::encoding_utf8);
    if (!parsed)
        throw MetadataError(QStringLiteral("the file is not well formed: %1 at byte %2")
                                .arg(QString::fromUtf8(parsed.description()))
                                .arg(parsed.offset));
    const pugi::xml_node root = document.document_element();
    if (!root)
        throw MetadataError(QStringLiteral("the file is not well formed: it holds no element"));
    return root;
}

std::vector<pugi::xml_node> elementsOf(pugi::xml_node parent)
{
    std::vector<pugi::xml_node> elements;
    for (const pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element)
            elements.push_back(child);
    return elements;
}

QString nameOf(pugi::xml_node node)
{
    return QString::fromUtf8(node.name());
}

// An attribute's value as text. A value written over several lines keeps its
// line breaks as CR LF, the program's own line breaks.
QString valueText(const char *value)
{
    QString text = QString::fromUtf8(value);
    if (text.contains(QLatin1Char('\n')))
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString attributeOf(pugi::xml_node node, const char *attribute)
{
    return valueText(node.attribute(attribute).value());
}

bool hasAttribute(pugi::xml_node node, const char *attribute)
{
    return bool(node.attribute(attribute));
}

QString elementPath(pugi::xml_node node)
{
    QStringList parts;
    // The climb stops below the root element, whose parent is the document and not an element. For
    // the root itself no part is collected, and the return line falls back to its name.
    for (pugi::xml_node n = node; n && n.parent().type() == pugi::node_element; n = n.parent())
        parts.prepend(nameOf(n));
    return parts.isEmpty() && node ? nameOf(node) : parts.join(QLatin1Char('/'));
}

pugi::xml_node requiredChild(pugi::xml_node parent, const char *name)
{
    const pugi::xml_node child = parent.child(name);
    if (!child) {
        const QString where = parent.parent().type() == pugi::node_element ? elementPath(parent) : QString();
        const QString element = QString::fromUtf8(name);
        throw MetadataError(where.isEmpty() ? QStringLiteral("element \"%1\" not found").arg(element)
                                            : QStringLiteral("element \"%1\" not found in %2").arg(element, where));
    }
    return child;
}

int intAttribute(pugi::xml_node node, const char *attribute)
{
    if (!hasAttribute(node, attribute))
        throw MetadataError(
            QStringLiteral("%1 has no attribute %2").arg(elementPath(node), QString::fromUtf8(attribute)));
    const QString text = attributeOf(node, attribute);
    bool ok = false;
    // Base 10 is fixed: "010" reads as 10, while "0x10", an empty text or a number beyond int
    // clears ok and throws.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw MetadataError(QStringLiteral("'%1' is not a valid integer value (%2 of %3)")
                                .arg(text, QString::fromUtf8(attribute), elementPath(node)));
    return value;
}

int intAttributeOr(pugi::xml_node node, const char *attribute, int fallback)
{
    // pugixml gives an empty string for a missing attribute, so one test covers absent and empty.
    // A value of blanks is not empty and goes on to intAttribute, which throws.
    if (!*node.attribute(attribute).value())
        return fallback;
    return intAttribute(node, attribute);
}

QString labelOf(pugi::xml_node node, const char *child, const QByteArray &language,
                const QByteArray &defaultLanguage)
{
    const pugi::xml_node labels = node.child(child);
    if (!labels)
        return {};
    // The test is for the attribute's presence, not its content: an empty label in the wanted
    // language is returned and the default language is not tried.
    if (!language.isEmpty())
        if (const pugi::xml_attribute label = labels.attribute(language.constData()))
            return valueText(label.value());
    if (!defaultLanguage.isEmpty())
        if (const pugi::xml_attribute label = labels.attribute(defaultLanguage.constData()))
            return valueText(label.value());
    return {};
}

} // namespace metadataxml
