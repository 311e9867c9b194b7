#pragma once

#include "core/xml/xpathvalue.h"

#include <QString>

#include <memory>
#include <vector>

enum class TTokenKind { tkKeyword, tkOperator, tkOperand, tkOpen, tkClose, tkComma, tkHash };

// What a token does when evaluated. The order is fixed (ordinals 0 to 65).
enum class TTokenOperator {
    toNone, toString, toNumber, toAttribute, toElement, toName, toValue, toParentName, toChildCount,
    toAxis, toNameSpace, toBaseName, toNameSpaceURI, toHasAttribute, toHasChild, toComma, toOpen,
    toClose, toHash, toEq, toNe, toGt, toGe, toLt, toLe, toAdd, toSubtract, toMultiply, toDivide,
    toAnd, toOr, toNot, toLike, toIn, toLOWER, toUPPER, toTRIM, toSoundex, toSin, toCos, toSqr,
    toSqrt, toAsNumber, toAsDate, toParseFloat, toLeft, toRight, toMid, tosubstr_after,
    tosubstr_before, toFormat, toDateAdd, toYear, toMonth, toDay, toEaster, toWeekNumber, toLen,
    toFix, toCeil, toFloor, toIsNumeric, toIsDate, toReplace, toAssign, toGet
};

// One token of a pattern.
class TToken
{
public:
    std::unique_ptr<TToken> copy() const { return std::make_unique<TToken>(*this); }

    QString name; // as scanned; an attribute token without its "@"
    TTokenKind tokenkind = TTokenKind::tkKeyword;
    TTokenOperator operatorKind = TTokenOperator::toNone;
    XPathValue value; // literal value of an operand
    int level = 0;    // binding level of an operator, higher binds tighter
};

using TTokenList = std::vector<std::unique_ptr<TToken>>;

// Splits a pattern into tokens. Scanning stops at the first character that
// cannot start a token; the tokens found up to there are kept.
class TXPathTokenizer
{
public:
    bool Tokenize(const QString &source, TTokenList &list);
    int TokenCount() const { return m_list ? static_cast<int>(m_list->size()) : 0; }

private:
    bool scanToken();
    void classifyWord();
    void addToken(TTokenKind kind, TTokenOperator op, int level = 0, XPathValue value = {});

    QString m_source;
    qsizetype m_pos = 0;
    QString m_text; // text of the token being scanned
    TTokenList *m_list = nullptr;
};
