#pragma once

// Pieces of the XML text that TTemplateManager::XMLToBytes writes for the
// document of TTemplateManager::JSONToXML, appended to out one element at a
// time: a report too large to stand in memory as one document is written
// item by item, and reads the same as the whole document's text.

#include "reporting/mustache/synmustache.h"

#include <QByteArray>

#include <string>
#include <string_view>

// The element of a value (name an XML name already), indented at depth, with its line break.
void AppendJSONAsXMLElement(std::string &out, std::string_view name, const TJson &value, unsigned depth);
// Only the opening of an object's element: its start tag with the object's
// scalars as attributes, then the elements of its objects and arrays. The
// element stays open for more child elements, at depth + 1, and its end tag.
void AppendJSONAsXMLStartTag(std::string &out, std::string_view name, const TJson &object, unsigned depth);
void AppendXMLEndTag(std::string &out, std::string_view name, unsigned depth);

// The whole document's text of frame with one more element as its root's last,
// cut where that element stands: what a report writes before and after the
// element it writes piece by piece in that place. Raises EReportError when the
// document has no such place.
struct TXMLFrame
{
    QByteArray head;
    QByteArray foot;
};
TXMLFrame XMLFrameAroundLastElement(TJson frame);
