#pragma once

// The host object behind the script class "TRegExpr": a Perl-style regular
// expression walked over an input text match by match.
//
// Modifiers: i as the owner sets it (the script class switches it on), the
// dot matches line separators, repetition is greedy, "^" and "$" anchor at
// the text's ends and blanks in the expression count. "\w", "\d" and "\s"
// stand for ASCII characters only. Positions are 1-based UTF-16 positions.

#include "script/engine/hostbinding.h"

#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>

class TRegExpr : public script::HostObject
{
public:
    explicit TRegExpr(const QString &expression = QString());

    QString hostClassName() const override { return QStringLiteral("TRegExpr"); }

    QString Expression() const { return m_expression; }
    // The new text is compiled on the next execution.
    void SetExpression(const QString &expression);
    bool ModifierI() const { return m_modifierI; }
    void SetModifierI(bool on);

    // Makes input the text searched and searches it from position 1.
    bool Exec(const QString &input);
    // Searches the last input from the 1-based offset; below 1 raises
    // "TRegExpr(exec): Offset Must Be Greater Then 0".
    bool ExecPos(int offset);
    // Searches on after the last match (one further after an empty one);
    // without a last match raises "TRegExpr(exec): ExecNext Without Exec[Pos]".
    bool ExecNext();

    const QString &InputString() const { return m_input; }
    // The text the next ExecPos searches; forgets the last match.
    void SetInputString(const QString &input);
    // The last match's sub-expression (0: the whole match); empty, -1 and -1
    // when there is no match or the sub-expression did not take part.
    QString Match(int subExpression = 0) const;
    int MatchPos(int subExpression = 0) const;
    int MatchLen(int subExpression = 0) const;
    int SubExprMatchCount() const;

    // Compiles the expression now; compile errors raise
    // "TRegExpr(comp): <problem> (pos N)".
    void Compile();

private:
    bool search(qsizetype from);

    QString m_expression;
    bool m_modifierI = false;
    bool m_compiled = false;
    QRegularExpression m_regex;
    QString m_input;
    QRegularExpressionMatch m_match;
    bool m_hasMatch = false;
};
