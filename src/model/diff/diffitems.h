#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// The kind of one change record, and of one item after an alignment.
enum TChangeKind : quint8 { ckNone, ckAdd, ckDelete, ckModify };

// One entry of an item alignment: the text that is compared, a display twin and whatever
// object the caller attaches (never owned by the item).
struct TDiffItem
{
    TDiffItem() = default;
    TDiffItem(const QString &text, void *obj) : ItemObject(obj), Text(text) {}

    // Equal texts ignoring the case of the letters A to Z; never the same as no item.
    bool isSame(const TDiffItem *compareto) const;

    void *ItemObject = nullptr;
    TChangeKind Change = ckNone;
    qint32 Line = -1;          // 1-based line in the source text
    QString Text;
    bool ChangePos = false;    // moved into this row by the move detection
    QString HTML;              // highlighted twin of Text, for display only
};

// A list of items that may hold empty entries (nullptr), the empty rows of an alignment.
// The list owns every item it creates itself (Add and the text constructor) and frees
// them with itself; items put in by pointer (Append, Insert) stay owned by their creator.
// Removing or moving an entry never frees an item.
class TDiffItemList
{
public:
    TDiffItemList() = default;
    // One item per line of txt (CR LF, CR or LF ends a line; a final break adds no empty
    // line), with the line of the same index of html as its HTML (the text's own lines
    // when html is empty). Throws DiffException when html has fewer lines than txt.
    explicit TDiffItemList(const QString &txt, const QString &html = QString());

    TDiffItemList(const TDiffItemList &) = delete;
    TDiffItemList &operator=(const TDiffItemList &) = delete;
    TDiffItemList(TDiffItemList &&) = default;
    TDiffItemList &operator=(TDiffItemList &&) = default;

    int Count() const { return int(m_entries.size()); }
    // The entry at index (nullptr for an empty row); throws DiffException out of range.
    TDiffItem *Items(int index) const;
    TDiffItem *operator[](int index) const { return Items(index); }

    TDiffItem *Add(const QString &text, void *obj);
    TDiffItem *Add(const QString &text, int line);
    TDiffItem *Add(const QString &text, const QString &html, int line);

    // Borrowed entries: the caller keeps ownership; nullptr adds an empty row.
    void Append(TDiffItem *item);
    void Insert(int index, TDiffItem *item);
    void Delete(int index);

    const std::vector<TDiffItem *> &Entries() const { return m_entries; }

private:
    friend class TDiff;

    TDiffItem *addOwned(std::unique_ptr<TDiffItem> item);

    std::vector<TDiffItem *> m_entries;
    std::vector<std::unique_ptr<TDiffItem>> m_owned;
};
