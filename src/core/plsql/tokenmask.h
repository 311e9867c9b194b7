#pragma once

#include <QString>
#include <QStringView>

// A wildcard mask matched against a whole text: "*" stands for any run of
// characters (also none), "?" for exactly one; every other character stands for
// itself. Without case sensitivity only the ASCII letters fold.
class TokenMask
{
public:
    TokenMask(const QString &pattern, bool caseSensitive);
    bool matches(QStringView text) const;

private:
    QString m_pattern;
    bool m_caseSensitive;
};
