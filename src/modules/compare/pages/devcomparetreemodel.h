#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TOracleModuleComparerBase;
class TOracleModuleComparerFile;

// The columns of the compare result tree.
enum TDevCompareColumn {
    dccName = 0,
    dccChange = 1,
    dccValueOld = 2,
    dccValueBase = 3,
    dccValueNew = 4,
    dccChange2 = 5,
    dccColumnCount = 6
};

// The rows of the compare result tree: each row holds one compare node. The
// hierarchical display follows the compare tree (grouping objects without an
// object of their own are lifted away); the flat display puts every changed
// row of a compared file at one level below the file's row. The model keeps
// the index from compare node to row; a row also has an id that stays the same
// for its life, so that links can name it.
//
// The rows of a file of a directory compare are made when first needed (the
// view expands the file, or the page fetches it): the run may have let go of
// the file's content, and reading the nodes loads it again. Until then the
// file's row has no children and says it can fetch them.
//
// The files whose content is loaded stay within a byte budget, as in the run:
// when making a file's rows passes it, the least recently shown files let go of
// their rows and their content, and their rows say they can fetch them again.
// Files the run kept without rows count as the least recent of all.
class TDevCompareTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TDevCompareTreeModel(QObject *parent = nullptr);
    ~TDevCompareTreeModel() override;

    bool Flat() const { return m_flat; }
    // Empties the rows; the display takes effect at the next build.
    void setFlat(bool flat);

    // Empties the rows and the index.
    void clear();
    // Rows for the compare tree below root (root itself included) in the
    // current display.
    void build(TOracleModuleComparerBase *root);
    // Sorts every row's children by their compare nodes' module objects; rows
    // fetched afterwards are sorted as they come.
    void sortRows();
    // Makes the rows of every file at or below index that has none yet.
    void fetchAll(const QModelIndex &index);

    // How many bytes the files with loaded content may hold (see the directory
    // run's budget); negative: no limit, the default.
    qint64 keptByteBudget() const { return m_keptByteBudget; }
    void setKeptByteBudget(qint64 bytes);
    // What the files with loaded content hold now, as the run counts it.
    qint64 keptBytes() const;
    // The files with loaded content the model counts, least recently shown first.
    QList<const TOracleModuleComparerFile *> keptFiles() const;
    // A file the page must keep loaded now (it shows one of its nodes elsewhere);
    // such a file is passed over when files are let go of.
    void setFileHold(std::function<bool(const TOracleModuleComparerFile *)> hold) { m_hold = std::move(hold); }
    // The file of the row (the row itself or the file above it) was shown: it becomes
    // the most recent. Rows outside files do nothing.
    void fileShown(const QModelIndex &index);
    // The file row was collapsed: the file becomes the first to be let go of.
    void fileHidden(const QModelIndex &index);
    // Lets go of the least recently shown files until the rest fit in the budget; the
    // most recently shown file stays whatever it holds. Making a file's rows asks for
    // this after the current event (the view may be laying out its rows); a caller that
    // makes the rows of many files in one go calls it between them.
    void releaseBeyondBudget();
    // The compared file a node belongs to (a file is its own); nullptr outside files.
    static const TOracleModuleComparerFile *fileOf(const TOracleModuleComparerBase *node);

    // A file of a folder compare gets the pictures the run draws: those of the canvases
    // that can differ. The row of a canvas or tab page whose picture was left undrawn
    // (it shows the same on every side) says so here; its picture comes when the file's
    // every canvas is drawn, once a person shows the row.
    bool picturesToDraw(const QModelIndex &index) const;
    // Draws every canvas of the row's file: the file's rows go, the file is read again
    // with every picture drawn, and its rows are made again (closed). False when the
    // file keeps what it holds (it has unsaved edits) or has no rows yet.
    bool drawEveryCanvas(const QModelIndex &index);

    TOracleModuleComparerBase *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOfNode(const TOracleModuleComparerBase *node) const;
    bool hasRow(const TOracleModuleComparerBase *node) const { return m_index.contains(node); }
    int rowCountTotal() const { return int(m_index.size()); }
    // The stable id of a row, and the row of an id (invalid when it is gone).
    quint64 idOf(const QModelIndex &index) const;
    QModelIndex indexOfId(quint64 id) const;

    // Removes the row with its subtree; the compare nodes it held, deepest
    // first (children before their parent), are returned, not freed.
    QList<TOracleModuleComparerBase *> removeRowAndSubtree(const QModelIndex &index);
    // Adds rows for node and everything below it under parent, as the
    // hierarchical display does; the index of the new row.
    QModelIndex addSubtree(const QModelIndex &parent, TOracleModuleComparerBase *node);

    // Every row made so far in pre-order.
    QList<QModelIndex> allRows() const;
    // Tells the views that the row's cells changed (a rename, a new value).
    void rowChanged(const QModelIndex &index);

    // --- QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The text a cell shows (also what find searches).
    QString cellText(const TOracleModuleComparerBase *node, int column) const;

signals:
    // The rows of parent were made (they were inserted just before).
    void rowsFetched(const QModelIndex &parent);
    // The file row's rows were let go of with the file's content (they were removed
    // just before); the row can fetch them again.
    void fileReleased(const QModelIndex &fileRow);

private:
    struct Row;

    Row *rowOf(const QModelIndex &index) const;
    QModelIndex indexOfRow(const Row *row, int column = 0) const;
    Row *addRow(Row *parent, TOracleModuleComparerBase *node);
    void addHierarchical(Row *parent, TOracleModuleComparerBase *node);
    void addHierarchicalChildren(Row *row, TOracleModuleComparerBase *node);
    void addFlat(Row *parent, TOracleModuleComparerBase *node);
    void addFlatChildren(Row *row, TOracleModuleComparerBase *node);
    void forget(Row *row, QList<TOracleModuleComparerBase *> &nodes);
    void sortChildren(Row *row);
    // Gives the row's children their places again after they moved.
    static void renumber(Row *row);
    void collect(const Row *row, QList<QModelIndex> &out) const;
    // The files the run kept loaded, before any has rows: the least recent of all.
    void countKeptFiles(TOracleModuleComparerBase *node);
    // Counts the file as loaded and the most recent (again, with what it holds now).
    void keepFile(const TOracleModuleComparerFile *file);
    void forgetKept(const TOracleModuleComparerFile *file);
    // Whether the file may let go of its content now.
    bool canRelease(const TOracleModuleComparerFile *file) const;
    // Removes the file's rows and lets go of its content.
    void releaseFile(const TOracleModuleComparerFile *file);
    // Removes the rows below the file's row, which can fetch them again.
    void dropFileRows(Row *row);
    // A side of the file has edits that are not saved.
    static bool hasEdits(const TOracleModuleComparerFile *file);
    void askRelease();

    struct Kept
    {
        const TOracleModuleComparerFile *file = nullptr;
        qint64 bytes = 0;
    };

    std::unique_ptr<Row> m_root;
    QHash<const TOracleModuleComparerBase *, Row *> m_index;
    QHash<quint64, Row *> m_ids;
    quint64 m_nextId = 1;
    bool m_flat = false;
    bool m_sorted = false;
    QStringList m_captions;
    qint64 m_keptByteBudget = -1;
    // Least recently shown first.
    std::vector<Kept> m_kept;
    std::function<bool(const TOracleModuleComparerFile *)> m_hold;
    bool m_releaseAsked = false;
};
