/*
 * Keeps the lines and their tags in one QList and edits, searches and converts it. Adding lines
 * ends in AddObject, which appends or, on a sorted list, goes through insertSorted to Find for the
 * place. CompareStrings decides order and equality for sorting, searching and name lookup, so a
 * sorted list must be sorted again when the case rule changes. Loading and the text setters split
 * their input first and then exchange the lines through replaceLines, which restores the old ones
 * on failure.
 */
#include "script/runtime/libraries/stringlist.h"

#include "script/engine/hostlimits.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace stringlisthost {

const QString ErrorClass = QStringLiteral("EStringListError");

[[noreturn]] void listError(const QString &message)
{
    throw script::HostError(message, ErrorClass);
}

// One collator per thread and case rule: building one is costly.
int collate(const QString &a, const QString &b, bool caseSensitive)
{
    thread_local std::optional<QCollator> collators[2];
    std::optional<QCollator> &collator = collators[caseSensitive ? 1 : 0];
    const QLocale locale;
    // Rebuilds when the default locale has changed since the last comparison on this thread. The
    // case rule belongs to the collator, so each new one needs it set again.
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    return collator->compare(a, b);
}

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= u' ';
}

// The lines as SetText splits them.
QStringList splitText(const QString &s)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(s.mid(start, i - start));
        // CR LF is one break, so its LF is stepped over. "a", CR LF, LF, "b" gives "a", "" and
        // "b"; without the step a second empty line would appear.
        if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < s.size())
        lines.append(s.mid(start));
    return lines;
}

QString quoted(const QString &s, QChar quote)
{
    QString r = quote;
    for (const QChar c : s) {
        r += c;
        if (c == quote)
            r += c;
    }
    return r + quote;
}

QString joinDelimited(const QList<TStringList::Item> &items, QChar delimiter, QChar quote, bool strict)
{
    // One empty line would otherwise give an empty text, which splitDelimited reads back as no
    // items. A pair of quotes keeps the two cases apart.
    if (items.size() == 1 && items.first().text.isEmpty())
        return QString(2, quote);
    QString r;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            r += delimiter;
        const QString &s = items.at(i).text;
        // Quotes a line that splitDelimited would cut or misread. Blanks matter only when not
        // strict: with a comma as delimiter, "a b" is quoted in the loose form and stays bare in
        // the strict one.
        const bool needsQuotes = std::any_of(s.cbegin(), s.cend(), [&](QChar c) {
            return c == quote || c == delimiter || (!strict && isBlankOrControl(c));
        });
        r += needsQuotes ? quoted(s, quote) : s;
    }
    return r;
}

// The reverse of joinDelimited. Outside quotes a blank or control character
// also ends an item unless strict; a final delimiter adds an empty item.
QStringList splitDelimited(const QString &s, QChar delimiter, QChar quote, bool strict)
{
    QStringList items;
    const qsizetype n = s.size();
    qsizetype p = 0;
    // Stops at the delimiter even when that is itself a blank, such as a tab; otherwise it would
    // be skipped and separate nothing.
    const auto skipBlanks = [&] {
        while (!strict && p < n && isBlankOrControl(s[p]) && s[p] != delimiter)
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (s[p] == quote) {
            ++p;
            while (p < n) {
                // A doubled quote stands for one inside the item, a single one closes it: "a""b",c
                // gives a"b and c. Without a closing quote the item runs to the end of the text.
                if (s[p] == quote) {
                    if (p + 1 < n && s[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += s[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && s[p] != delimiter && (strict || !isBlankOrControl(s[p])))
                ++p;
            item = s.mid(start, p - start);
        }
        items.append(item);
        skipBlanks();
        if (p < n && s[p] == delimiter) {
            ++p;
            // The loop stops at n, so the empty item after a final delimiter has to be added here:
            // "a," gives "a" and "".
            if (p >= n)
                items.append(QString());
            skipBlanks();
        }
    }
    return items;
}

} // namespace stringlisthost

TStringList::TStringList(const QStringList &lines)
{
    AddLines(lines);
}

void TStringList::checkIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        stringlisthost::listError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Returns exactly -1, 0 or 1. Collation alone is not enough: a tie between different texts would
// count as a duplicate, and dupIgnore would then drop the second one.
int TStringList::CompareStrings(const QString &a, const QString &b) const
{
    const int r = stringlisthost::collate(a, b, m_caseSensitive);
    if (r != 0)
        return r < 0 ? -1 : 1;
    if (m_caseSensitive ? a == b : a.compare(b, Qt::CaseInsensitive) == 0)
        return 0;
    // Texts that collate alike but differ keep a fixed order.
    int o = m_caseSensitive ? 0 : a.toUpper().compare(b.toUpper());
    // Upper case forms come before the raw texts so that lines equal without case, such as "a" and
    // "A", fall on the same side of any third line. The raw comparison settles what is still tied.
    if (o == 0)
        o = a.compare(b);
    return o < 0 ? -1 : 1;
}

QString TStringList::Strings(int index) const
{
    checkIndex(index, Count());
    return m_items.at(index).text;
}

void TStringList::SetStrings(int index, const QString &s)
{
    if (m_sorted)
        stringlisthost::listError(QStringLiteral("Operation not allowed on sorted list"));
    checkIndex(index, Count());
    m_items[index].text = s;
}

qint64 TStringList::Objects(int index) const
{
    checkIndex(index, Count());
    return m_items.at(index).object;
}

void TStringList::SetObjects(int index, qint64 object)
{
    checkIndex(index, Count());
    m_items[index].object = object;
}

// Find supplies both the match and the place. An ignored duplicate returns the index of the line
// already there, and the new tag is dropped; an accepted one goes in front of its equals, as Find
// then gives the first of the run.
int TStringList::insertSorted(const QString &s, qint64 object)
{
    int index = 0;
    if (Find(s, index)) {
        if (m_duplicates == dupIgnore)
            return index;
        if (m_duplicates == dupError)
            stringlisthost::listError(QStringLiteral("String list does not allow duplicates"));
    }
    m_items.insert(index, Item{s, object});
    return index;
}

int TStringList::Add(const QString &s)
{
    return AddObject(s, 0);
}

int TStringList::AddObject(const QString &s, qint64 object)
{
    script::RequireElementCount(QStringLiteral("TStringList.Add"), qint64(Count()) + 1);
    if (m_sorted)
        return insertSorted(s, object);
    m_items.append(Item{s, object});
    return Count() - 1;
}

void TStringList::AddStrings(const TStringList &other)
{
    script::RequireElementCount(QStringLiteral("TStringList.Add"), qint64(Count()) + other.Count());
    // A copy first: adding a list to itself appends its lines once.
    const QList<Item> items = other.m_items;
    if (!m_sorted) {
        // Appended whole: an unsorted list takes every line as it comes.
        m_items.append(items);
        return;
    }
    // The sorted result is built in a second list under the same rules, so a duplicate refused
    // halfway leaves m_items untouched. Only a complete result is moved in.
    TStringList result;
    result.m_items = m_items;
    result.m_sorted = m_sorted;
    result.m_caseSensitive = m_caseSensitive;
    result.m_duplicates = m_duplicates;
    for (const Item &item : items)
        result.AddObject(item.text, item.object);
    m_items = std::move(result.m_items);
}

void TStringList::AddLines(const QStringList &lines)
{
    for (const QString &line : lines)
        Add(line);
}

// Each line goes through Add, so a sorted list orders the new lines and applies its duplicate
// rule. The new lines carry the tag 0.
void TStringList::replaceLines(const QStringList &lines)
{
    // Built aside, so that a refused duplicate leaves the list as it was.
    const QList<Item> old = m_items;
    m_items.clear();
    try {
        AddLines(lines);
    } catch (...) {
        m_items = old;
        throw;
    }
}

void TStringList::Delete(int index)
{
    checkIndex(index, Count());
    m_items.removeAt(index);
}

void TStringList::Exchange(int index1, int index2)
{
    checkIndex(index1, Count());
    checkIndex(index2, Count());
    m_items.swapItemsAt(index1, index2);
}

void TStringList::Insert(int index, const QString &s)
{
    InsertObject(index, s, 0);
}

void TStringList::InsertObject(int index, const QString &s, qint64 object)
{
    if (m_sorted)
        stringlisthost::listError(QStringLiteral("Operation not allowed on sorted list"));
    // The extra one allows an index equal to the count, which appends: three lines accept 0 to 3.
    checkIndex(index, Count() + 1);
    script::RequireElementCount(QStringLiteral("TStringList.Insert"), qint64(Count()) + 1);
    m_items.insert(index, Item{s, object});
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    checkIndex(curIndex, Count());
    checkIndex(newIndex, Count());
    m_items.move(curIndex, newIndex);
}

int TStringList::IndexOf(const QString &s) const
{
    if (m_sorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (CompareStrings(m_items.at(i).text, s) == 0)
            return i;
    }
    return -1;
}

// Goes through the lines in turn even when sorted, because the order is that of whole lines, not
// of names. The first "=" ends the name, so a=b=c is named a; a line without one is passed over.
int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString &text = m_items.at(i).text;
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq >= 0 && CompareStrings(text.left(eq), name) == 0)
            return i;
    }
    return -1;
}

int TStringList::IndexOfObject(qint64 object) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items.at(i).object == object)
            return i;
    }
    return -1;
}

void TStringList::Remove(const QString &s)
{
    const int index = IndexOf(s);
    if (index >= 0)
        m_items.removeAt(index);
}

// Halves the range until low passes high. Lines before low are smaller than s, so low ends at the
// insertion place: searching b in a, c gives false and index 1.
bool TStringList::Find(const QString &s, int &index) const
{
    bool found = false;
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = CompareStrings(m_items.at(mid).text, s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // This puts low past high and ends the search at the match. With dupAccept it goes
                // on to the left instead: b in a, b, b, c is met at 1, then a at 0 sets low back
                // to 1.
                if (m_duplicates != dupAccept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

// Stable, so lines that compare equal keep their order, each with its tag. Equal lines are not
// removed, and m_sorted is left as it is.
void TStringList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [this](const Item &a, const Item &b) { return CompareStrings(a.text, b.text) < 0; });
}

void TStringList::LoadFromFile(const QString &fileName)
{
    TTextFileEncoding found = TTextFileEncoding::Ansi;
    const QString text = LoadTextFile(fileName, found);
    // Comes before the two notes below, so a refused duplicate also leaves the old encoding and
    // line break in place.
    replaceLines(stringlisthost::splitText(text));
    m_fileEncoding = found;
    m_fileLineBreak = TextLineBreak(text, QStringLiteral("\r\n"));
}

void TStringList::SaveToFile(const QString &fileName, TSaveEncodingMode mode) const
{
    QString text;
    // The last line gets a break too, so a file loaded without a final one has it after saving.
    for (const Item &item : m_items)
        text += item.text + m_fileLineBreak;
    if (mode == emAutodetect && m_fileEncoding)
        SaveTextFile(text, fileName, *m_fileEncoding);
    else
        StringCollection->SaveStr(text, fileName, mode);
}

QString TStringList::Text() const
{
    // The lines and their breaks are counted before the text is made.
    qint64 length = 0;
    for (const Item &item : m_items)
        length += item.text.size() + 2;
    script::RequireTextLength(QStringLiteral("TStringList.Text"), length);
    QString r;
    r.reserve(qsizetype(length));
    for (const Item &item : m_items)
        r += item.text + QStringLiteral("\r\n");
    return r;
}

void TStringList::SetText(const QString &text)
{
    replaceLines(stringlisthost::splitText(text));
}

QString TStringList::CommaText() const
{
    return stringlisthost::joinDelimited(m_items, QLatin1Char(','), QLatin1Char('"'), false);
}

void TStringList::SetCommaText(const QString &text)
{
    replaceLines(stringlisthost::splitDelimited(text, QLatin1Char(','), QLatin1Char('"'), false));
}

QString TStringList::DelimitedText() const
{
    return stringlisthost::joinDelimited(m_items, m_delimiter, m_quoteChar, m_strictDelimiter);
}

void TStringList::SetDelimitedText(const QString &text)
{
    replaceLines(stringlisthost::splitDelimited(text, m_delimiter, m_quoteChar, m_strictDelimiter));
}

QString TStringList::Names(int index) const
{
    const QString text = Strings(index);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : text.left(eq);
}

QString TStringList::Values(const QString &name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ValueFromIndex(index);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString text = Strings(index);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : text.mid(eq + 1);
}

void TStringList::SetValues(const QString &name, const QString &value)
{
    const int index = IndexOfName(name);
    if (value.isEmpty()) {
        if (index >= 0)
            m_items.removeAt(index);
        return;
    }
    const QString line = name + QLatin1Char('=') + value;
    if (index < 0) {
        Add(line);
        return;
    }
    // Only the text is written, so the line keeps its tag. The new value can change its place,
    // hence the sort on a sorted list.
    m_items[index].text = line;
    if (m_sorted)
        Sort();
}

// Sorting comes first because Find needs ordered lines; equal lines already present stay. Turning
// it off keeps the current order.
void TStringList::SetSorted(bool sorted)
{
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == m_caseSensitive)
        return;
    m_caseSensitive = caseSensitive;
    if (m_sorted)
        Sort();
}

QStringList TStringList::ToStringList() const
{
    QStringList lines;
    lines.reserve(m_items.size());
    for (const Item &item : m_items)
        lines.append(item.text);
    return lines;
}

void SetStringListResult(script::HostCall &call, std::unique_ptr<TStringList> list)
{
    call.setResultObject(call.wrapOwned(std::move(list)));
}

// Returns the script's own list, not a copy, so changes made through the reference are seen by the
// script. Only the wrong-class error carries an error class name.
TStringList &StringListArgument(const script::HostCall &call, const QString &param)
{
    script::HostObject *object = call.asHostObject(param);
    if (!object)
        throw script::HostError(QStringLiteral("Parameter '%1' must be a string list, not nil").arg(param));
    auto *list = dynamic_cast<TStringList *>(object);
    if (!list)
        throw script::HostError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    return *list;
}
