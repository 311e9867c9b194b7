/*
 * Builds and edits the rows of an alignment. Rows are raw pointers in m_entries, while items the
 * list creates itself are also held in m_owned. Inserting or deleting a row touches m_entries
 * alone, so an owned item stays valid after its row is gone, until the list that owns it is
 * destroyed.
 */
#include "model/diff/diffitems.h"

#include "model/diff/diffexception.h"
#include "model/diff/difftext.h"

bool TDiffItem::isSame(const TDiffItem *compareto) const
{
    return compareto != nullptr && diffcore::sameIgnoringAsciiCase(Text, compareto->Text);
}

TDiffItemList::TDiffItemList(const QString &txt, const QString &html)
{
    if (txt.isEmpty())
        return;
    const std::vector<QStringView> lines = diffcore::splitLines(txt);
    const std::vector<QStringView> htmlLines =
        html.isEmpty() ? lines : diffcore::splitLines(html);
    if (htmlLines.size() < lines.size())
        throw DiffException(QStringLiteral("The HTML text has %1 lines, fewer than the %2 lines of the text")
                                .arg(htmlLines.size())
                                .arg(lines.size()));
    m_entries.reserve(lines.size());
    m_owned.reserve(lines.size());
    // The lines are views into txt and html, so each item takes its own copy through toString.
    for (size_t i = 0; i < lines.size(); ++i)
        Add(lines[i].toString(), htmlLines[i].toString(), int(i) + 1);
}

TDiffItem *TDiffItemList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw DiffException(QStringLiteral("Item index %1 out of range (count %2)").arg(index).arg(Count()));
    return m_entries[size_t(index)];
}

TDiffItem *TDiffItemList::addOwned(std::unique_ptr<TDiffItem> item)
{
    TDiffItem *raw = item.get();
    // Ownership is stored first, so the item is still freed with the list if growing m_entries
    // throws.
    m_owned.push_back(std::move(item));
    m_entries.push_back(raw);
    return raw;
}

TDiffItem *TDiffItemList::Add(const QString &text, void *obj)
{
    return addOwned(std::make_unique<TDiffItem>(text, obj));
}

TDiffItem *TDiffItemList::Add(const QString &text, int line)
{
    auto item = std::make_unique<TDiffItem>(text, nullptr);
    item->Line = line;
    return addOwned(std::move(item));
}

TDiffItem *TDiffItemList::Add(const QString &text, const QString &html, int line)
{
    auto item = std::make_unique<TDiffItem>(text, nullptr);
    item->HTML = html;
    item->Line = line;
    return addOwned(std::move(item));
}

void TDiffItemList::Append(TDiffItem *item)
{
    m_entries.push_back(item);
}

void TDiffItemList::Insert(int index, TDiffItem *item)
{
    // An index equal to Count is valid and puts the row at the end.
    if (index < 0 || index > Count())
        throw DiffException(QStringLiteral("Insert position %1 out of range (count %2)").arg(index).arg(Count()));
    m_entries.insert(m_entries.begin() + index, item);
}

void TDiffItemList::Delete(int index)
{
    Items(index); // range check
    m_entries.erase(m_entries.begin() + index);
}
