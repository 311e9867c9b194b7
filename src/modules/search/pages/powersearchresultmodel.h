#pragma once

#include "model/search/powersearchtypes.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <QtGlobal>

#include <memory>
#include <vector>

class TOracleModuleBase;
class TOraclePowerSearchModule;
class TPowerSearchApplicationModule;

// One row of the search results: a searched file, or one item of its result tree
// below it. Neither is owned by the row. The id names the row for as long as it
// lives and is never given to another row.
struct TPowerSearchRow
{
    quint64 Id = 0;
    TOraclePowerSearchModule *File = nullptr;
    TOracleModuleBase *Item = nullptr;
    TPowerSearchRow *Parent = nullptr;
    std::vector<std::unique_ptr<TPowerSearchRow>> Children;
    // The row's place among its siblings, kept by the model: views ask for the
    // parent of every row they touch, which must not scan the siblings.
    int Number = 0;
};

// The rows of a search, indexed by file, by item and by id.
class TPowerSearchResultModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { colFilename, colValue, colCount };
    enum Role { GrayTextRole = Qt::UserRole + 1, HighlightRole, RowIdRole, ObjectRowRole };

    explicit TPowerSearchResultModel(QObject *parent = nullptr);
    ~TPowerSearchResultModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool Flat() const { return m_flat; }
    void setFlat(bool value) { m_flat = value; }

    TPowerSearchRow *rowAt(const QModelIndex &index) const;
    QModelIndex indexOf(const TPowerSearchRow *row, int column = 0) const;
    TPowerSearchRow *fileRow(const TOraclePowerSearchModule *file) const { return m_fileRows.value(file); }
    TPowerSearchRow *itemRow(const TOracleModuleBase *item) const { return m_itemRows.value(item); }
    TPowerSearchRow *rowById(quint64 id) const { return m_ids.value(id); }
    const std::vector<std::unique_ptr<TPowerSearchRow>> &roots() const { return m_roots; }

    TPowerSearchRow *addFileRow(TOraclePowerSearchModule *file);
    TPowerSearchRow *addItemRow(TPowerSearchRow *parent, TOracleModuleBase *item);
    // Appends a row for each item below the parent in one insertion: views and the
    // sorting proxy take the whole batch at once, not row by row.
    std::vector<TPowerSearchRow *> addItemRows(TPowerSearchRow *parent, const QList<TOracleModuleBase *> &items);
    // Removes the row and everything below it, unregistering each; the items and
    // files stay as they are.
    void removeRow(TPowerSearchRow *row);

    // A run of neighbouring rows below one parent (nullptr: file rows), first to
    // last row number.
    struct TRemovalRun
    {
        TPowerSearchRow *parent = nullptr;
        int first = 0;
        int last = 0;
    };
    // The rows without those below another of them: removing a row takes its
    // rows along.
    static std::vector<TPowerSearchRow *> withoutDescendants(const std::vector<TPowerSearchRow *> &rows);
    // The rows (none below another) as runs of neighbours, each parent's runs
    // last first, so that removing them in this order keeps the numbers of the
    // runs still to go.
    std::vector<TRemovalRun> removalRuns(const std::vector<TPowerSearchRow *> &rows) const;
    // Whether the runs take every file row, and with them every row.
    bool takesEveryRow(const std::vector<TRemovalRun> &runs) const;
    // Removes the runs with everything below them, unregistering each row: one
    // removal per run, or one reset of the whole model (which views take at once
    // however many runs there are).
    void removeRuns(const std::vector<TRemovalRun> &runs, bool reset);
    void removeChildren(TPowerSearchRow *row);
    void clear();
    // Repaints a row.
    void rowChanged(const TPowerSearchRow *row);

private:
    void unregister(TPowerSearchRow *row);
    // Drops the rows of a run from its parent's list and numbers the rows after it again.
    void dropRun(const TRemovalRun &run);
    std::vector<std::unique_ptr<TPowerSearchRow>> &siblingsOf(const TPowerSearchRow *row);
    int rowNumber(const TPowerSearchRow *row) const;

    std::vector<std::unique_ptr<TPowerSearchRow>> m_roots;
    QHash<const TOraclePowerSearchModule *, TPowerSearchRow *> m_fileRows;
    QHash<const TOracleModuleBase *, TPowerSearchRow *> m_itemRows;
    QHash<quint64, TPowerSearchRow *> m_ids;
    quint64 m_nextId = 1;
    bool m_flat = false;
};

// Shows the rows that pass the module's result filter, sorted as the page sorts.
class TPowerSearchResultFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    TPowerSearchResultFilter(TPowerSearchApplicationModule *module, QObject *parent);

    // Applies a changed filter to every row.
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    TPowerSearchApplicationModule *m_module;
};
