#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

// How a text is searched.
struct TSynSearchOptions
{
    bool MatchCase = false;
    bool WholeWord = false;
    bool RegularExpression = false;
    bool Backwards = false;

    bool operator==(const TSynSearchOptions &) const = default;
};

// A found text: its start (in UTF-16 units) and length.
struct TSynFoundText
{
    qsizetype Start = 0;
    qsizetype Length = 0;

    bool operator==(const TSynFoundText &) const = default;
};

// The text search of the editors: a literal text or a regular expression, with or
// without case, whole words only, forwards or backwards, and replacing.
class TSynFindEngine
{
public:
    // Sets what to search; an invalid regular expression raises QuelvarException.
    void SetPattern(const QString &pattern, const TSynSearchOptions &options);
    const QString &Pattern() const { return m_pattern; }
    const TSynSearchOptions &Options() const { return m_options; }

    // Every match in text, from the start, not overlapping.
    QList<TSynFoundText> FindAll(const QString &text) const;
    // The first match starting at or after from, or (backwards) the last match that
    // ends at or before from.
    std::optional<TSynFoundText> FindNext(const QString &text, qsizetype from) const;
    // The text that replaces a match: replace as it stands, or for a regular
    // expression with \0..\9 and $0..$9 taken from the match.
    QString Replacement(const QString &text, const TSynFoundText &found, const QString &replace) const;
    // text with every match replaced; count receives the number of matches.
    QString ReplaceAll(const QString &text, const QString &replace, int *count = nullptr) const;

private:
    QString m_pattern;
    TSynSearchOptions m_options;
    QRegularExpression m_expression;
};
