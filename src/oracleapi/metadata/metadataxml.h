#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <vector>

// Reading helpers shared by the Forms and Reports metadata loaders. Every failure
// names the element it concerns by its path below the root.
namespace metadataxml {

// The root element of the metadata file, parsed into document (which owns what the
// element points into); MetadataError, without the file's name, when the file cannot
// be read or is not well formed. A damaged file is refused whole: what is missing
// could not be told from what the version lacks.
pugi::xml_node loadRoot(pugi::xml_document &document, const QString &fileName);

// The element children of a node in their order; text and comments left out.
std::vector<pugi::xml_node> elementsOf(pugi::xml_node parent);

QString nameOf(pugi::xml_node node);
// The attribute's value, empty when the node has none.
QString attributeOf(pugi::xml_node node, const char *attribute);
bool hasAttribute(pugi::xml_node node, const char *attribute);

// "Properties/D2FP_NAME": the node's path below the document root.
QString elementPath(pugi::xml_node node);

// The child of that name; MetadataError when there is none.
pugi::xml_node requiredChild(pugi::xml_node parent, const char *name);

// A decimal whole number (surrounding blanks allowed); MetadataError naming the
// element and attribute when it is absent or not a number.
int intAttribute(pugi::xml_node node, const char *attribute);
// The same, with a fallback for an absent or empty attribute.
int intAttributeOr(pugi::xml_node node, const char *attribute, int fallback);

// The label of an element's Labels-like child: the attribute named by language when
// the child has it, else the one named by defaultLanguage, else empty. A missing
// child gives the empty text. The languages are given as UTF-8.
QString labelOf(pugi::xml_node node, const char *child, const QByteArray &language,
                const QByteArray &defaultLanguage);

} // namespace metadataxml
