#include "oracleapi/metadata/metadataxml.h"

#include "core/xml/xmlnode.h"
#include "oracleapi/metadata/apiexceptions.h"

#include <QStringList>

namespace metadataxml {

QString elementPath(const TXMLNode *node)
{
    QStringList parts;
    for (const TXMLNode *n = node; n && n->parentNode(); n = n->parentNode())
        parts.prepend(n->name());
    return parts.isEmpty() && node ? node->name() : parts.join(QLatin1Char('/'));
}

TXMLNode *requiredChild(const TXMLNode *parent, const QString &name)
{
    TXMLNode *child = parent->getChildByName(name);
    if (!child) {
        const QString where = parent->parentNode() ? elementPath(parent) : QString();
        throw MetadataError(where.isEmpty()
                                ? QStringLiteral("element \"%1\" not found").arg(name)
                                : QStringLiteral("element \"%1\" not found in %2").arg(name, where));
    }
    return child;
}

int intAttribute(const TXMLNode *node, const QString &attribute)
{
    if (!node->hasAttribute(attribute))
        throw MetadataError(QStringLiteral("%1 has no attribute %2").arg(elementPath(node), attribute));
    const QString text = node->getAttribute(attribute);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw MetadataError(QStringLiteral("'%1' is not a valid integer value (%2 of %3)")
                                .arg(text, attribute, elementPath(node)));
    return value;
}

int intAttributeOr(const TXMLNode *node, const QString &attribute, int fallback)
{
    if (node->getAttribute(attribute).isEmpty())
        return fallback;
    return intAttribute(node, attribute);
}

QString labelOf(const TXMLNode *node, const QString &child, const QString &language,
                const QString &defaultLanguage)
{
    const TXMLNode *labels = node->getChildByName(child);
    if (!labels)
        return {};
    if (!language.isEmpty() && labels->hasAttribute(language))
        return labels->getAttribute(language);
    if (!defaultLanguage.isEmpty() && labels->hasAttribute(defaultLanguage))
        return labels->getAttribute(defaultLanguage);
    return {};
}

} // namespace metadataxml
