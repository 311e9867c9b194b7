// Compiles arbitrary text as a node pattern and evaluates it on every node of
// a small document; also uses the text as a format specification.
#include "core/xml/xmlparser.h"
#include "core/xml/xpathexpression.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    static TXMLParser *doc = [] {
        auto *document = new TXMLParser;
        document->Setxml(QStringLiteral("<xel:program n='1'><xel:var id='v'>7</xel:var>"
                                        "<xel:function id='f'><xel:var id='w'>x</xel:var><p:item a='2024-03-01'>"
                                        "12.5</p:item></xel:function><e/></xel:program>"));
        return document;
    }();

    TXPathParser parser;
    parser.Setpattern(text);
    QStringList tokens;
    parser.XPath().getInFix(tokens);
    parser.XPath().getPostFix(tokens);

    TXMLNodeRefList nodes;
    nodes.append(doc);
    doc->listChildren(nodes);
    for (TXMLNode *node : nodes) {
        try {
            (void)parser.testNode(node);
        } catch (const EXPathConversionError &) {
            // A text result that is no boolean is reported to the caller.
        }
    }
    parser.XPath().CurrentNode = nullptr;
    (void)parser.XPath().Evaluate();

    (void)xpatheval::formatValue(XPathValue::fromReal(1234.5678), text);
    (void)xpatheval::formatValue(XPathValue::fromInt(-42), text);
    (void)xpatheval::formatValue(XPathValue::fromText(text), text);
    return 0;
}
