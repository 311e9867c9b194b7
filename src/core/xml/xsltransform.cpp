/*
 * Turns a tree of XML nodes into text by running a stylesheet over it: the first template drives
 * the output, and further ones run when called by name. output() is the centre of the recursion:
 * plain elements go to outputElement() and "xsl" instructions to instruction(), and both return to
 * output() for nested nodes. All text is appended to one string, m_out, while m_depth gives the
 * indentation and m_nesting limits the recursion. The lookup of "xel:var" variables at the end
 * stands apart from this.
 */
#include "core/xml/xmlparser.h"
#include "core/xml/xmltext.h"
#include "core/xml/xpathexpression.h"

#include <algorithm>

namespace xsl {

// Written before each start tag, before the end tag of an element with children, and after each
// node handled by xsl:for-each or xsl:call-template.
const QLatin1String kLineBreak("\r\n");

// Elements and template calls may nest this deep; a deeper stylesheet (for
// example a template that calls itself) stops the transformation with an
// error instead of exhausting the stack.
const int kMaxNesting = 500;

// One xsl:sort child of a template call. sortNodes() fills it by position, so the order of the
// fields matters.
struct SortKey
{
    QString pattern;
    bool SortAscending = true;
    bool SortNumeric = false;
};

// Runs one transformation. Patterns are compiled through the stylesheet's
// pattern cache, so equal texts are compiled once.
class Transformer
{
public:
    // The stylesheet is held by reference and must outlive the run; it is not const because
    // compiling a pattern goes through its cache.
    explicit Transformer(TXMLParser &stylesheet) : m_sheet(stylesheet) {}

    // Gives an empty text when the root is no xsl:stylesheet, or when the first template is absent
    // or lacks a match or children. The other templates are reached only through callTemplate().
    QString run(TXMLNode *source)
    {
        if (m_sheet.name() != QLatin1String("xsl:stylesheet"))
            return {};
        m_sheet.selectNodes(m_sheet, m_templates, QStringLiteral("name='xsl:template'"));
        if (m_templates.isEmpty())
            return {};
        const TXMLNode *main = m_templates.first();
        const QString match = main->getAttribute(QStringLiteral("match"));
        if (match.isEmpty() || main->nodes().isEmpty())
            return {};
        // The whole body runs for one node before the next: 3 matching nodes and 2 children in the
        // template make 6 calls of output().
        for (TXMLNode *node : select(match, source))
            for (const TXMLNode *child : main->nodes())
                output(child, node);
        return m_out;
    }

private:
    // "." stands for the context node alone; any other pattern selects the
    // nodes of the context's subtree (the context included) for which it holds.
    TXMLNodeRefList select(const QString &pattern, TXMLNode *context)
    {
        TXMLNodeRefList nodes;
        if (pattern == QLatin1String("."))
            nodes.append(context);
        else
            m_sheet.getXPathParser(pattern)->selectNodes(context, nodes, false);
        return nodes;
    }

    bool test(const QString &pattern, TXMLNode *context) { return m_sheet.getXPathParser(pattern)->testNode(context); }

    XPathValue evaluate(const QString &pattern, TXMLNode *context)
    {
        TXPathExpression &expression = m_sheet.getXPathParser(pattern)->XPath();
        // The expression is shared by all uses of the same pattern text and may still hold the
        // node of an earlier evaluation, so the node is set before each Evaluate().
        expression.CurrentNode = context;
        return expression.Evaluate();
    }

    void outputChildren(const TXMLNode *parent, TXMLNode *context)
    {
        for (const TXMLNode *child : parent->nodes())
            output(child, context);
    }

    void output(const TXMLNode *node, TXMLNode *context)
    {
        // Level 500 still runs and level 501 throws. Instructions count as well as elements: a
        // value-of in an xsl:if in an element is at level 3. The throw skips the decrement below,
        // but no method here catches it, so the run ends.
        if (++m_nesting > kMaxNesting)
            throw EXMLError(QStringLiteral("The stylesheet nests elements or template calls more than %1 levels deep")
                                .arg(kMaxNesting));
        const QString &name = node->name();
        // This test must come before the namespace test: instruction() has no branch for
        // xsl:element and would write nothing.
        if (name == QLatin1String("xsl:element")) {
            const QString elementName = node->getAttribute(QStringLiteral("name"));
            // A name in braces is a pattern: "{kind}" has 6 characters, mid(1, 4) gives "kind",
            // and its value for the context becomes the tag name. A null value leaves out the
            // element and its content.
            if (elementName.startsWith(QLatin1Char('{'))) {
                if (elementName.size() >= 2 && elementName.endsWith(QLatin1Char('}'))) {
                    const XPathValue value = evaluate(elementName.mid(1, elementName.size() - 2), context);
                    if (!value.isNull())
                        outputElement(node, value.toText(), false, context);
                }
            } else if (!elementName.isEmpty()) {
                outputElement(node, elementName, false, context);
            }
        } else if (node->nameSpace() == QLatin1String("xsl")) {
            instruction(node, context);
        } else {
            outputElement(node, name, true, context);
        }
        --m_nesting;
    }

    // Without children the element stays on one line, "<a/>" or "<a>text</a>"; with children the
    // end tag gets a line of its own. copyAttributes is false for xsl:element, whose attributes
    // belong to the instruction and not to the result.
    void outputElement(const TXMLNode *node, const QString &name, bool copyAttributes, TXMLNode *context)
    {
        m_out += kLineBreak;
        xmltext::appendIndent(m_out, m_depth);
        m_out += QLatin1Char('<') + name;
        if (copyAttributes)
            for (const TXMLAttribute *attribute : node->attributes())
                m_out += QLatin1Char(' ') + attribute->name + QLatin1String("=\"") + xmltext::escape(attribute->value)
                         + QLatin1Char('"');
        // The ">" and the element's own text are kept together, so that they can be held back
        // until the attributes are written. CDATA text goes out unescaped.
        const QString opening = node->CDATA()
                                    ? QLatin1String("><![CDATA[") + node->text() + QLatin1String("]]>")
                                    : QLatin1Char('>') + xmltext::escape(node->text());
        if (node->nodes().isEmpty()) {
            if (node->text().isEmpty())
                m_out += QLatin1String("/>");
            else
                m_out += opening + QLatin1String("</") + name + QLatin1Char('>');
            return;
        }
        // Attribute instructions placed first still add to the open tag.
        const int depth = m_depth++;
        // True while the start tag lacks its ">". With the children xsl:attribute and b, the
        // attribute is written first, then b triggers the opening and follows it.
        bool pending = true;
        for (const TXMLNode *child : node->nodes()) {
            if (pending && child->name() != QLatin1String("xsl:attribute")) {
                m_out += opening;
                pending = false;
            }
            output(child, context);
        }
        // Reached with the tag still open when all children were xsl:attribute.
        if (pending)
            m_out += opening;
        m_depth = depth;
        m_out += kLineBreak;
        xmltext::appendIndent(m_out, depth);
        m_out += QLatin1String("</") + name + QLatin1Char('>');
    }

    // Handles one "xsl" element; a name without a branch here writes nothing.
    void instruction(const TXMLNode *node, TXMLNode *context)
    {
        const QString &name = node->name();
        const bool hasChildren = !node->nodes().isEmpty();
        if (name == QLatin1String("xsl:value-of")) {
            const QString pattern = node->getAttribute(QStringLiteral("select"));
            // "." means the context's own text and is answered without the pattern evaluator.
            if (pattern == QLatin1String(".")) {
                m_out += context->text();
            } else {
                const XPathValue value = evaluate(pattern, context);
                if (!value.isNull())
                    m_out += value.toText();
            }
        } else if (name == QLatin1String("xsl:if")) {
            const QString pattern = node->getAttribute(QStringLiteral("test"));
            if (!pattern.isEmpty() && hasChildren && test(pattern, context))
                outputChildren(node, context);
        } else if (name == QLatin1String("xsl:choose")) {
            // The first branch that applies wins. An xsl:otherwise ends the search where it
            // stands, so an xsl:when after it is not looked at; an xsl:when without a test or
            // children is passed over.
            for (const TXMLNode *branch : node->nodes()) {
                if (branch->name() == QLatin1String("xsl:otherwise")) {
                    outputChildren(branch, context);
                    break;
                }
                if (branch->name() == QLatin1String("xsl:when")) {
                    const QString pattern = branch->getAttribute(QStringLiteral("test"));
                    if (!pattern.isEmpty() && !branch->nodes().isEmpty() && test(pattern, context)) {
                        outputChildren(branch, context);
                        break;
                    }
                }
            }
        } else if (name == QLatin1String("xsl:for-each")) {
            const QString pattern = node->getAttribute(QStringLiteral("select"));
            if (pattern.isEmpty() || !hasChildren)
                return;
            for (TXMLNode *selected : select(pattern, context)) {
                outputChildren(node, selected);
                m_out += kLineBreak;
            }
        } else if (name == QLatin1String("xsl:call-template")) {
            callTemplate(node, context);
        } else if (name == QLatin1String("xsl:attribute")) {
            // The value is the escaped text or, with children, the result of a leading
            // xsl:value-of; any other first child leaves it empty.
            QString value;
            if (!hasChildren) {
                value = xmltext::escape(node->text());
            } else if (node->FirstChild()->name() == QLatin1String("xsl:value-of")) {
                // output() can only append to m_out, so the text so far is set aside. With "<a"
                // written and a value of 5, m_out starts empty, becomes "5", and is swapped back
                // to "<a" before the attribute is added.
                const QString outer = std::exchange(m_out, QString());
                output(node->FirstChild(), context);
                value = std::exchange(m_out, outer);
            }
            m_out += QLatin1Char(' ') + node->getAttribute(QStringLiteral("name")) + QLatin1String("=\"") + value
                     + QLatin1Char('"');
        } else if (name == QLatin1String("xsl:comment")) {
            m_out += QLatin1String("<!--") + node->text() + QLatin1String("-->");
        }
    }

    // The called template's own match selects the nodes, starting from the caller's context, and
    // the body runs once for each. Of several templates with the same name the first is taken.
    void callTemplate(const TXMLNode *call, TXMLNode *context)
    {
        const QString templateName = call->getAttribute(QStringLiteral("name"));
        const TXMLNode *calledTemplate = nullptr;
        for (const TXMLNode *candidate : std::as_const(m_templates))
            if (candidate->getAttribute(QStringLiteral("name")) == templateName) {
                calledTemplate = candidate;
                break;
            }
        if (!calledTemplate || calledTemplate->nodes().isEmpty())
            return;
        const QString match = calledTemplate->getAttribute(QStringLiteral("match"));
        if (match.isEmpty())
            return;
        TXMLNodeRefList nodes = select(match, context);
        if (nodes.isEmpty())
            return;
        sortNodes(call, nodes);
        for (TXMLNode *selected : std::as_const(nodes)) {
            outputChildren(calledTemplate, selected);
            m_out += kLineBreak;
        }
    }

    // Reorders the nodes by the xsl:sort children of the call, the first being the main key;
    // without any, the selection order stays.
    void sortNodes(const TXMLNode *call, TXMLNodeRefList &nodes)
    {
        std::vector<SortKey> keys;
        // Only the exact words "descending" and "number" change the defaults, which are ascending
        // and text.
        for (const TXMLNode *child : call->nodes())
            if (child->name() == QLatin1String("xsl:sort"))
                keys.push_back({child->getAttribute(QStringLiteral("select")),
                                child->getAttribute(QStringLiteral("order")) != QLatin1String("descending"),
                                child->getAttribute(QStringLiteral("data-type")) == QLatin1String("number")});
        if (keys.empty())
            return;

        // Every key is evaluated once per node.
        struct Entry
        {
            // texts and numbers hold one item per key, so index k means the same key in both; text
            // keys put 0.0 into numbers to keep them aligned.
            TXMLNode *node;
            QStringList texts;
            std::vector<double> numbers;
        };
        std::vector<Entry> entries;
        for (TXMLNode *node : std::as_const(nodes)) {
            Entry entry{node, {}, {}};
            for (const SortKey &key : keys) {
                const XPathValue value = evaluate(key.pattern, node);
                // A node whose key is null sorts by its name. Under a numeric key, text that is no
                // number counts as 0.
                const QString text = value.isNull() ? node->name() : value.toText();
                entry.texts << text;
                entry.numbers.push_back(key.SortNumeric ? xpathvalue::parseNumber(text).value_or(0.0) : 0.0);
            }
            entries.push_back(std::move(entry));
        }
        // Nodes equal in every key keep their selection order. For the numbers 9 and 10 order is
        // -1, which puts 9 first when ascending and 10 first when descending.
        std::stable_sort(entries.begin(), entries.end(), [&keys](const Entry &a, const Entry &b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                int order = 0;
                if (keys[k].SortNumeric)
                    order = a.numbers[k] < b.numbers[k] ? -1 : (a.numbers[k] > b.numbers[k] ? 1 : 0);
                else
                    order = QString::localeAwareCompare(a.texts[static_cast<int>(k)], b.texts[static_cast<int>(k)]);
                if (order != 0)
                    return keys[k].SortAscending ? order < 0 : order > 0;
            }
            // Equal entries must compare as false both ways, as std::stable_sort requires.
            return false;
        });
        nodes.clear();
        for (const Entry &entry : entries)
            nodes.append(entry.node);
    }

    TXMLParser &m_sheet;
    TXMLNodeRefList m_templates;
    // The result so far; swapped out for a moment while an attribute value is built.
    QString m_out;
    // The number of open elements around the current position; instructions do not add to it.
    int m_depth = 0;
    int m_nesting = 0;
};

} // namespace xsl

// Each call gets a fresh Transformer, since run() does not clear the output.
QString TXMLNode::transformNode(TXMLParser &stylesheet)
{
    return xsl::Transformer(stylesheet).run(this);
}

TXMLNode *TXMLNode::getXELVariable(const QString &aname) const
{
    // A variable is a direct "xel:var" child, told by its "id", of an
    // enclosing function (nearest first) or of the nearest program.
    auto variableIn = [&aname](const TXMLNode *scope) -> TXMLNode * {
        // A child with this id but another element name counts as no variable, and the search goes
        // on outwards.
        TXMLNode *child = scope->getChildByID(aname);
        return child && child->name() == QLatin1String("xel:var") ? child : nullptr;
    };
    const QString function = QStringLiteral("xel:function");
    // A variable of an inner function hides one of the same id further out. The loop ends because
    // each step starts from the function just searched and moves up.
    for (const TXMLNode *scope = getParentByName(function); scope; scope = scope->getParentByName(function))
        if (TXMLNode *variable = variableIn(scope))
            return variable;
    if (const TXMLNode *program = getParentByName(QStringLiteral("xel:program")))
        return variableIn(program);
    return nullptr;
}
