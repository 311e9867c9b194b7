#pragma once

#include "core/xml/xmlnode.h"
#include "core/xml/xpathtokenizer.h"
#include "core/xml/xpathvalue.h"

#include <QStringList>

#include <functional>

class TXPathExpression;

// Supplies the value of an attribute token; sets `handled` when it did.
using TVariableEvent = std::function<void(TXPathExpression &sender, const QString &VariableName,
                                          XPathValue &VariableValue, bool &handled)>;

// One compiled expression of the node-pattern language: the tokens in
// written (infix) order and in evaluation (postfix) order, and the value
// stack of an evaluation.
class TXPathExpression
{
public:
    TXPathExpression();

    const QString &Expression() const { return m_expression; }
    // Compiles the text. A text that cannot be scanned or converted leaves the
    // lists as far as they got; nothing is raised.
    void SetExpression(const QString &text);

    // Evaluates on CurrentNode; null when nothing is compiled, a step fails
    // or nothing is left on the stack.
    XPathValue Evaluate();

    void getInFix(QStringList &list) const;
    void getPostFix(QStringList &list) const;
    // Compiles the tokens from..till (inclusive) of another list.
    void GetTokenList(const TTokenList &list, int from, int till);
    void Clear();

    TVariableEvent onGetAttribute;
    TXMLNode *CurrentNode = nullptr;

private:
    bool convertToPostfix();
    void evaluateToken(const TToken &token);
    XPathValue pop();
    void push(XPathValue value) { m_stack.push_back(std::move(value)); }

    QString m_expression;
    TTokenList m_infix;
    TTokenList m_postfix;
    std::vector<const TToken *> m_operators; // the conversion's operator stack
    std::vector<XPathValue> m_stack;         // grows as needed
    int m_index = 0;                         // postfix token being evaluated
};

// A compiled pattern as a document's pattern cache holds it.
class TXPathParser
{
public:
    const QString &pattern() const { return m_pattern; }
    // Decodes the five predefined entities and compiles the result.
    void Setpattern(const QString &pattern);

    TXPathExpression &XPath() { return m_xpath; }

    // Evaluates on the node and converts the result to a boolean; a text
    // result that is no boolean raises EXPathConversionError.
    bool testNode(TXMLNode *node);
    // Appends the nodes of the subtree (node first, pre-order) that pass
    // testNode; with `single` the descendants of a match are not visited.
    void selectNodes(TXMLNode *node, TXMLNodeRefList &nodelist, bool single);

    TXMLNode *CurrentNode = nullptr;

private:
    QString m_pattern;
    TXPathExpression m_xpath;
};

namespace xpatheval {

// Raised inside a step of an evaluation; ends it with the null result.
struct StepFailure
{
};

// Operators and functions of the language, applied to their arguments (first
// argument first). `current` is the node under evaluation, or null.
XPathValue applyOperator(TTokenOperator op, const std::vector<XPathValue> &args, TXMLNode *current);
// Number of arguments an operator token takes from the stack.
int operatorArity(TTokenOperator op);

// The helpers below are exposed for the XSL interpreter and the tests.
int soundexValue(const QString &text);
int weekNumber(const QDate &date);
QDate easterSunday(int year);
// Formats a value with a printf-like format text of our own parsing;
// nothing when the format does not fit the value.
std::optional<QString> formatValue(const XPathValue &value, const QString &format);

} // namespace xpatheval
