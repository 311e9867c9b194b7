// The row selection of trees with many rows: the same rows selected as with the
// stock selection model, whatever way the selection was made, and a whole tree
// selected in one pass.
#include "shell/controls/rowselection.h"

#include <QElapsedTimer>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QList>
#include <QModelIndex>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A tree of `parents` rows of three columns, each with `children` rows below it.
void fillTree(QStandardItemModel &model, int parents, int children)
{
    model.setColumnCount(3);
    for (int p = 0; p < parents; ++p) {
        QList<QStandardItem *> parent{new QStandardItem(QStringLiteral("p%1").arg(p)), new QStandardItem, new QStandardItem};
        for (int c = 0; c < children; ++c)
            parent.front()->appendRow({new QStandardItem(QStringLiteral("p%1.c%2").arg(p).arg(c)), new QStandardItem,
                new QStandardItem});
        model.appendRow(parent);
    }
}

// Each row's name, in the order given.
QStringList names(const QModelIndexList &rows)
{
    QStringList list;
    for (const QModelIndex &row : rows)
        list << row.siblingAtColumn(0).data().toString();
    return list;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The whole tree as a tree view selects it: one range per parent and run of rows.
QItemSelection wholeTree(const QAbstractItemModel &model, int column)
{
    QItemSelection selection;
    std::function<void(const QModelIndex &)> add = [&](const QModelIndex &parent) {
        const int rows = model.rowCount(parent);
        if (rows == 0)
            return;
        selection.append(QItemSelectionRange(model.index(0, 0, parent), model.index(rows - 1, column, parent)));
        for (int r = 0; r < rows; ++r)
            add(model.index(r, 0, parent));
    };
    add(QModelIndex());
    return selection;
}

// The rows whose every column is selected, sorted by name.
QStringList wholeRowsShown(const QItemSelectionModel &selection)
{
    const QAbstractItemModel &model = *selection.model();
    QStringList rows;
    std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &parent) {
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex row = model.index(r, 0, parent);
            bool whole = true;
            for (int column = 0; column < model.columnCount(parent); ++column)
                whole = whole && selection.isSelected(row.siblingAtColumn(column));
            if (whole)
                rows << row.data().toString();
            visit(row);
        }
    };
    visit(QModelIndex());
    return sorted(rows);
}

using Step = std::function<void(QItemSelectionModel &, const QAbstractItemModel &)>;

QItemSelection rowsOf(const QAbstractItemModel &model, int parent, int top, int bottom, int left = 0, int right = 0)
{
    const QModelIndex under = parent < 0 ? QModelIndex() : model.index(parent, 0);
    return QItemSelection(model.index(top, left, under), model.index(bottom, right, under));
}

TEST(RowSelection, SelectsTheRowsTheStockModelSelects)
{
    const struct
    {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"the whole tree", {[](QItemSelectionModel &s, const QAbstractItemModel &m) {
             s.select(wholeTree(m, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
         }}},
        {"overlapping ranges of one parent",
            {[](QItemSelectionModel &s, const QAbstractItemModel &m) {
                QItemSelection selection = rowsOf(m, 1, 1, 3);
                selection.append(rowsOf(m, 1, 2, 5, 1, 1).front());
                selection.append(rowsOf(m, 1, 0, 6, 2, 2).front());
                selection.append(rowsOf(m, -1, 0, 1).front());
                s.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }}},
        {"columns selected one by one",
            {[](QItemSelectionModel &s, const QAbstractItemModel &m) {
                 s.select(rowsOf(m, 2, 1, 1, 0, 0), QItemSelectionModel::Select);
                 s.select(rowsOf(m, 2, 1, 2, 1, 2), QItemSelectionModel::Select);
             }}},
        {"everything, then a row toggled off",
            {[](QItemSelectionModel &s, const QAbstractItemModel &m) {
                 s.select(wholeTree(m, 2), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
             },
                [](QItemSelectionModel &s, const QAbstractItemModel &m) {
                    s.select(m.index(3, 0, m.index(2, 0)), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
                }}},
        {"a range deselected",
            {[](QItemSelectionModel &s, const QAbstractItemModel &m) {
                 s.select(wholeTree(m, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
             },
                [](QItemSelectionModel &s, const QAbstractItemModel &m) {
                    s.select(rowsOf(m, 0, 2, 4), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
                }}},
        {"a selection grown and shrunk from its anchor",
            {[](QItemSelectionModel &s, const QAbstractItemModel &m) {
                 s.select(m.index(1, 0, m.index(0, 0)), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
             },
                [](QItemSelectionModel &s, const QAbstractItemModel &m) {
                    QItemSelection selection = rowsOf(m, 0, 1, 6);
                    selection.append(rowsOf(m, -1, 1, 2).front());
                    s.select(selection, QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
                },
                [](QItemSelectionModel &s, const QAbstractItemModel &m) {
                    s.select(rowsOf(m, 0, 1, 3), QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
                }}},
    };
    QStandardItemModel source;
    fillTree(source, 4, 7);
    QSortFilterProxyModel model;
    model.setSourceModel(&source);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QItemSelectionModel stock(&model);
        TRowSelectionModel rows(&model);
        for (const Step &step : c.steps) {
            step(stock, model);
            step(rows, model);
        }
        // What a view shows selected (the stock selectedRows() misses a row of
        // another parent with the same number as a toggled one).
        EXPECT_EQ(sorted(names(SelectedRows(rows))), wholeRowsShown(stock));
        EXPECT_EQ(sorted(names(SelectedRows(stock))), wholeRowsShown(stock));
        for (int p = 0; p < model.rowCount(); ++p) {
            const QModelIndex parent = model.index(p, 0);
            for (int column = 0; column < 3; ++column) {
                EXPECT_EQ(rows.isSelected(parent.siblingAtColumn(column)), stock.isSelected(parent.siblingAtColumn(column)));
                for (int r = 0; r < model.rowCount(parent); ++r)
                    EXPECT_EQ(rows.isSelected(model.index(r, column, parent)), stock.isSelected(model.index(r, column, parent)))
                        << p << '.' << r << ':' << column;
            }
        }
    }
}

// A tree of 40,000 rows under 20,000 parents selected whole as a tree view does
// it, and its rows read: each in one pass (the stock model takes minutes here).
TEST(RowSelection, AWholeTreeOfManyParentsIsSelectedAndReadAtOnce)
{
    QStandardItemModel source;
    fillTree(source, 20000, 1);
    QSortFilterProxyModel model;
    model.setSourceModel(&source);
    TRowSelectionModel rows(&model);
    const QItemSelection everything = wholeTree(model, 0);
    QElapsedTimer clock;
    clock.start();
    rows.select(everything, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QModelIndexList selected = SelectedRows(rows);
    const qint64 took = clock.elapsed();
    EXPECT_EQ(selected.size(), 40000);
    EXPECT_TRUE(rows.isRowSelected(0, model.index(19999, 0)));
    // Linear work takes well under a second even in a sanitizer build; the square
    // of 20,000 ranges takes minutes.
    EXPECT_LT(took, 5000);
}

} // namespace
