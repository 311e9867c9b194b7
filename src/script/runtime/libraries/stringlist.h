#pragma once

// The host object behind the script class "TStringList": text lines, each
// with a 64-bit tag, optionally kept sorted, with duplicate control,
// name=value access and the comma and delimited text forms. Any library may
// hand a new list to a script or read a list argument through the two
// functions at the end.

#include "core/text/stringcollection.h"
#include "core/text/textfileencoding.h"
#include "script/engine/hostbinding.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// How Add treats a line equal to one a sorted list already has.
enum TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TStringList : public script::HostObject
{
public:
    struct Item
    {
        QString text;
        qint64 object = 0;
    };

    TStringList() = default;
    explicit TStringList(const QStringList &lines);

    QString hostClassName() const override { return QStringLiteral("TStringList"); }

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }

    // Index checks raise "List index out of bounds (N)".
    QString Strings(int index) const;
    // Raises "Operation not allowed on sorted list" on a sorted list.
    void SetStrings(int index, const QString &s);
    qint64 Objects(int index) const;
    void SetObjects(int index, qint64 object);

    // On a sorted list the line goes to its place; an equal line is ignored
    // (the existing index returned), accepted or refused as Duplicates says.
    int Add(const QString &s);
    int AddObject(const QString &s, qint64 object);
    // Every line and tag of the other list, once, also when it is this list.
    void AddStrings(const TStringList &other);
    void AddLines(const QStringList &lines);
    void Clear() { m_items.clear(); }
    void Delete(int index);
    void Exchange(int index1, int index2);
    // Before position index (0 to Count); refused on a sorted list.
    void Insert(int index, const QString &s);
    void InsertObject(int index, const QString &s, qint64 object);
    void Move(int curIndex, int newIndex);

    int IndexOf(const QString &s) const;
    int IndexOfName(const QString &name) const;
    int IndexOfObject(qint64 object) const;
    void Remove(const QString &s);
    bool Contains(const QString &s) const { return IndexOf(s) >= 0; }
    // Binary search over the lines as they stand; without a match index is
    // where s would be inserted. With dupAccept a match is the first of its run.
    bool Find(const QString &s, int &index) const;
    void Sort();

    // Decoded by the byte-order mark (else the ANSI code page) and split as
    // SetText; a failure keeps the old lines. The list notes the file's
    // encoding and line break.
    void LoadFromFile(const QString &fileName);
    // Every line followed by the line break of the file last loaded (CR LF
    // before any); detected, the text goes in that file's encoding.
    void SaveToFile(const QString &fileName, TSaveEncodingMode mode = emAutodetect) const;

    // Every line followed by CR LF.
    QString Text() const;
    // Lines split at CR LF, CR or LF; a final break makes no empty last line.
    void SetText(const QString &text);
    // DelimitedText with "," and '"' whatever Delimiter and QuoteChar are.
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString &text);

    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar c) { m_delimiter = c; }
    QChar QuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(QChar c) { m_quoteChar = c; }
    // True: only the delimiter ends an item, and only lines holding the
    // delimiter or the quote character are quoted.
    bool StrictDelimiter() const { return m_strictDelimiter; }
    void SetStrictDelimiter(bool strict) { m_strictDelimiter = strict; }

    // The text before the first "=", empty when the line has none.
    QString Names(int index) const;
    // The text after the first "=" of the first line named name.
    QString Values(const QString &name) const;
    // A non-empty value replaces or appends "name=value", an empty one deletes the line.
    void SetValues(const QString &name, const QString &value);
    QString ValueFromIndex(int index) const;

    bool Sorted() const { return m_sorted; }
    // True sorts the list at once and keeps it sorted.
    void SetSorted(bool sorted);
    bool CaseSensitive() const { return m_caseSensitive; }
    // A sorted list is sorted again under the new comparison.
    void SetCaseSensitive(bool caseSensitive);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates duplicates) { m_duplicates = duplicates; }

    // The lines' order and equality: the user locale's collation, with or
    // without case as CaseSensitive says. Texts that collate alike but differ
    // keep a fixed order, so only equal texts compare 0.
    int CompareStrings(const QString &a, const QString &b) const;

    QStringList ToStringList() const;
    const QList<Item> &Items() const { return m_items; }

private:
    void checkIndex(int index, int count) const;
    int insertSorted(const QString &s, qint64 object);
    void replaceLines(const QStringList &lines);

    QList<Item> m_items;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    TDuplicates m_duplicates = dupIgnore;
    QChar m_delimiter = QLatin1Char(',');
    QChar m_quoteChar = QLatin1Char('"');
    bool m_strictDelimiter = false;
    // What LoadFromFile found, for SaveToFile.
    std::optional<TTextFileEncoding> m_fileEncoding;
    QString m_fileLineBreak = QStringLiteral("\r\n");
};

// Hands a new list to the script as the call's result; the script owns it and
// frees it with its last reference.
void SetStringListResult(script::HostCall &call, std::unique_ptr<TStringList> list);

// The host list of a TStringList argument; nil or an object of another class
// raises "Invalid class typecast".
TStringList &StringListArgument(const script::HostCall &call, const QString &param);
