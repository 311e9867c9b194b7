#pragma once

#include <QString>

class TXMLNode;

// Reading helpers shared by the Forms and Reports metadata loaders. Every failure
// names the element it concerns by its path below the root.
namespace metadataxml {

// "Properties/D2FP_NAME": the node's path below the document root.
QString elementPath(const TXMLNode *node);

// The child of that name; MetadataError when there is none.
TXMLNode *requiredChild(const TXMLNode *parent, const QString &name);

// A decimal whole number (surrounding blanks allowed); MetadataError naming the
// element and attribute when it is absent or not a number.
int intAttribute(const TXMLNode *node, const QString &attribute);
// The same, with a fallback for an absent or empty attribute.
int intAttributeOr(const TXMLNode *node, const QString &attribute, int fallback);

// The label of an element's Labels-like child: the attribute named by language when
// the child has it, else the one named by defaultLanguage, else empty. A missing
// child gives the empty text.
QString labelOf(const TXMLNode *node, const QString &child, const QString &language,
                const QString &defaultLanguage);

} // namespace metadataxml
