/*
 * Compiles node patterns to postfix order and runs them against XML nodes. The tokenizer fills
 * m_infix, convertToPostfix() reorders that into m_postfix, and Evaluate() walks the result with a
 * value stack, reading the node that CurrentNode points to at that moment. TXPathParser wraps one
 * expression and applies it to node after node of a subtree. CurrentNode has to be set before
 * evaluating; with a null node the built-in node lookups give empty text, or 0 for the child
 * count.
 */
#include "core/xml/xpathexpression.h"

#include "core/xml/xmlparser.h"
#include "core/xml/xmltext.h"

// The handler reaches its node through sender and captures nothing, so it does not depend on the
// address of the object it was created in. Callers may replace it.
TXPathExpression::TXPathExpression()
{
    // The built-in handler answers every request: the current node's
    // attribute value, or the empty text.
    onGetAttribute = [](TXPathExpression &sender, const QString &name, XPathValue &value, bool &handled) {
        const TXMLNode *node = sender.CurrentNode;
        value = XPathValue::fromText(node ? node->getAttribute(name) : QString());
        handled = true;
    };
}

void TXPathExpression::Clear()
{
    m_infix.clear();
    m_postfix.clear();
    m_operators.clear();
    m_stack.clear();
}

void TXPathExpression::SetExpression(const QString &text)
{
    // The conversion appends to m_postfix without emptying it, so the lists of an earlier
    // expression have to go first.
    Clear();
    m_expression = text;
    TXPathTokenizer tokenizer;
    tokenizer.Tokenize(text, m_infix);
    convertToPostfix();
}

void TXPathExpression::GetTokenList(const TTokenList &list, int from, int till)
{
    // Runs before the copy, so the source list must not be this object's own m_infix. Out-of-range
    // bounds are cut to the list, and a from beyond till compiles nothing.
    Clear();
    m_expression.clear();
    for (int i = std::max(from, 0); i <= till && i < static_cast<int>(list.size()); ++i)
        m_infix.push_back(list[static_cast<size_t>(i)]->copy());
    convertToPostfix();
}

void TXPathExpression::getInFix(QStringList &list) const
{
    for (const auto &token : m_infix)
        list << token->name;
}

void TXPathExpression::getPostFix(QStringList &list) const
{
    for (const auto &token : m_postfix)
        list << token->name;
}

// Operator-stack conversion: an operator first moves every stacked operator
// of at least its own level (down to an open parenthesis) to the output.
// Function words are operators, so "left(name, 3)" becomes name 3 left.
bool TXPathExpression::convertToPostfix()
{
    m_operators.clear();
    auto moveTop = [this] {
        // The operator stack only borrows pointers into m_infix, which stays the owner; the output
        // therefore gets its own copy.
        m_postfix.push_back(m_operators.back()->copy());
        m_operators.pop_back();
    };
    for (const auto &token : m_infix) {
        switch (token->tokenkind) {
        case TTokenKind::tkOperand:
            m_postfix.push_back(token->copy());
            break;
        case TTokenKind::tkOperator:
            // Moving operators of equal level as well makes them group from the left: of two with
            // the same level, the first written is applied first.
            while (!m_operators.empty() && m_operators.back()->tokenkind != TTokenKind::tkOpen
                   && m_operators.back()->level >= token->level)
                moveTop();
            m_operators.push_back(token.get());
            break;
        case TTokenKind::tkOpen:
            m_operators.push_back(token.get());
            break;
        case TTokenKind::tkClose:
            // Empties the parenthesis back to its opening mark, which is then dropped. In
            // "left(name, 3)" the word left lies below that mark, so it stays stacked until the
            // end, after both of its arguments. A closing parenthesis without a partner stops the
            // conversion.
            while (!m_operators.empty() && m_operators.back()->tokenkind != TTokenKind::tkOpen)
                moveTop();
            if (m_operators.empty())
                return false;
            m_operators.pop_back();
            break;
        case TTokenKind::tkComma:
        case TTokenKind::tkHash:
        case TTokenKind::tkKeyword:
            break;
        }
    }
    while (!m_operators.empty()) {
        if (m_operators.back()->tokenkind == TTokenKind::tkOpen) {
            m_operators.clear();
            return false;
        }
        moveTop();
    }
    return true;
}

XPathValue TXPathExpression::pop()
{
    // An operator that finds too few operands gets null values for the missing ones instead of
    // reading past the stack.
    if (m_stack.empty())
        return {};
    XPathValue value = std::move(m_stack.back());
    m_stack.pop_back();
    return value;
}

XPathValue TXPathExpression::Evaluate()
{
    m_stack.clear();
    if (m_postfix.empty())
        return {};
    try {
        // StepFailure has no std::exception base, which is why it needs a handler of its own.
        // Either kind of failure drops the partial values and yields null.
        for (m_index = 0; m_index < static_cast<int>(m_postfix.size()); ++m_index)
            evaluateToken(*m_postfix[static_cast<size_t>(m_index)]);
    } catch (const xpatheval::StepFailure &) {
        m_stack.clear();
        return {};
    } catch (const std::exception &) {
        m_stack.clear();
        return {};
    }
    // Only the topmost value counts. Operands left over without an operator to join them are
    // discarded, so the last one pushed becomes the result.
    XPathValue result = pop();
    m_stack.clear();
    return result;
}

void TXPathExpression::evaluateToken(const TToken &token)
{
    const TXMLNode *node = CurrentNode;
    switch (token.operatorKind) {
    case TTokenOperator::toString:
    case TTokenOperator::toNumber:
        return push(token.value);
    case TTokenOperator::toAttribute: {
        XPathValue value;
        bool handled = false;
        if (onGetAttribute)
            onGetAttribute(*this, token.name, value, handled);
        // When no handler is set, or it declines the request, the attribute's name itself serves
        // as the text.
        return push(handled ? value : XPathValue::fromText(token.name));
    }
    case TTokenOperator::toName:
        return push(XPathValue::fromText(node ? node->name() : QString()));
    case TTokenOperator::toValue:
        return push(XPathValue::fromText(node ? node->text() : QString()));
    case TTokenOperator::toNameSpace:
        return push(XPathValue::fromText(node ? node->nameSpace() : QString()));
    case TTokenOperator::toBaseName: {
        const QString name = node ? node->name() : QString();
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        return push(XPathValue::fromText(colon < 0 ? name : name.mid(colon + 1)));
    }
    case TTokenOperator::toParentName:
        return push(XPathValue::fromText(node && node->parentNode() ? node->parentNode()->name() : QString()));
    case TTokenOperator::toNameSpaceURI:
        return push(XPathValue::fromText(node ? node->namespaceURI() : QString()));
    case TTokenOperator::toChildCount:
        return push(XPathValue::fromInt(node ? node->nodes().count() : 0));
    case TTokenOperator::toAxis: {
        // axis::name or axis::name@attribute
        const qsizetype separator = token.name.indexOf(QLatin1String("::"));
        // For "child::item@id" the separator is at 5, rest is "item@id" and at is 4, so the child
        // named "item" is looked up and its attribute "id" read. Without the "@" part the target's
        // text is taken; with no target the result is empty text.
        const QString axis = token.name.left(separator).toLower();
        const QString rest = token.name.mid(separator + 2);
        const qsizetype at = rest.indexOf(QLatin1Char('@'));
        const QString childName = at < 0 ? rest : rest.left(at);
        const TXMLNode *target = nullptr;
        if (node && axis == QLatin1String("child"))
            target = node->getChildByName(childName);
        else if (node && axis == QLatin1String("parent"))
            target = node->parentNode();
        QString text;
        if (target)
            text = at < 0 ? target->text() : target->getAttribute(rest.mid(at + 1));
        return push(XPathValue::fromText(text));
    }
    case TTokenOperator::toElement:
        // A bare word has no meaning of its own; it stands for the empty text
        // so that the operators around it still find their operands.
        return push(XPathValue::fromText(QString()));
    default:
        break;
    }
    if (token.tokenkind != TTokenKind::tkOperator)
        return;
    const int arity = xpatheval::operatorArity(token.operatorKind);
    std::vector<XPathValue> args(static_cast<size_t>(arity));
    // The last argument lies on top of the stack, so the slots are filled from the end: for name 3
    // left, args[1] gets 3 and args[0] the name.
    for (int i = arity - 1; i >= 0; --i)
        args[static_cast<size_t>(i)] = pop();
    push(xpatheval::applyOperator(token.operatorKind, args, CurrentNode));
}

void TXPathParser::Setpattern(const QString &pattern)
{
    m_pattern = pattern;
    // Entities are decoded before scanning, so a pattern stored with "&lt;" reaches the tokenizer
    // as "<". pattern() still returns the text as it was given.
    m_xpath.SetExpression(xmltext::decodeEntities(pattern));
}

bool TXPathParser::testNode(TXMLNode *node)
{
    CurrentNode = node;
    // Evaluation reads the expression's own CurrentNode, so it must be set for each node before
    // Evaluate(). The conversion to boolean happens outside the handlers in there, so its error
    // reaches the caller.
    m_xpath.CurrentNode = node;
    return m_xpath.Evaluate().toBoolean();
}

void TXPathParser::selectNodes(TXMLNode *node, TXMLNodeRefList &nodelist, bool single)
{
    if (!node)
        return;
    // An explicit stack keeps deep documents from using up the call stack.
    std::vector<TXMLNode *> pending{node};
    while (!pending.empty()) {
        TXMLNode *current = pending.back();
        pending.pop_back();
        if (testNode(current)) {
            nodelist.append(current);
            // Skips only the descendants of the match. Its siblings are still pending, so several
            // nodes can be appended even with single set.
            if (single)
                continue;
        }
        // Children go on in reverse so that the first is popped next: a, b, c are pushed as c, b,
        // a, and the whole subtree of a is visited before b.
        for (int i = current->nodes().count() - 1; i >= 0; --i)
            pending.push_back(current->nodes().at(i));
    }
}

void TXMLNode::selectNodes(TXMLNodeRefList &nodelist, const QString &pattern, bool single)
{
    // Compiles the pattern anew on each call; for repeated patterns the overload taking a
    // document's parser reuses its cached one.
    TXPathParser parser;
    parser.Setpattern(pattern);
    parser.selectNodes(this, nodelist, single);
}

void TXMLNode::selectNodes(TXMLParser &parser, TXMLNodeRefList &nodelist, const QString &pattern, bool single)
{
    parser.getXPathParser(pattern)->selectNodes(this, nodelist, single);
}
