// Feeds arbitrary text to the XML reader, then writes, copies and re-reads
// what it built. The reader must never raise, and nothing may crash or hang.
#include "core/xml/xmlparser.h"

#include <cstddef>
#include <cstdint>

namespace fuzzxml {

// Names as people write them. The reader takes any name (even "/x" or "!x"),
// and such names cannot be read back as the same element.
bool plainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':');
        if (!letter && (i == 0 || !(c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.'))))
            return false;
    }
    return true;
}

bool plainNames(const TXMLNode &root)
{
    TXMLNodeRefList nodes;
    nodes.append(const_cast<TXMLNode *>(&root));
    root.listChildren(nodes);
    for (const TXMLNode *node : nodes) {
        if (!plainName(node->name()))
            return false;
        for (const TXMLAttribute *attribute : node->attributes())
            if (!plainName(attribute->name))
                return false;
    }
    return true;
}

} // namespace fuzzxml

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    TXMLParser doc;
    doc.Setxml(text);
    const QString written = doc.Getxml();
    std::unique_ptr<TXMLNode> copy = doc.cloneNode();
    if (doc.getNodeXML(copy.get()) != written)
        __builtin_trap();

    if (doc.parseError().isEmpty() && fuzzxml::plainNames(doc)) {
        // What the writer produced reads back to the same text.
        TXMLParser again;
        again.Setxml(written);
        if (again.parseError().isEmpty() && again.Getxml() != written)
            __builtin_trap();
    }

    // Partial parse of the same text into the first child (or the root).
    TXMLNode *target = doc.FirstChild() ? doc.FirstChild() : &doc;
    doc.setNodeXML(target, text);
    (void)doc.Getxml();

    // The text as a stylesheet over a small document.
    if (doc.parseError().isEmpty() && doc.name() == QLatin1String("xsl:stylesheet")) {
        TXMLParser source;
        source.Setxml(QStringLiteral("<a x='1'><b>t</b><c y='2'/></a>"));
        try {
            (void)source.transformNode(doc);
        } catch (const EXMLError &) {
            // Deep recursion and non-boolean tests are reported as errors.
        }
    }
    return 0;
}
