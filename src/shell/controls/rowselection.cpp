#include "shell/controls/rowselection.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QHash>
#include <QItemSelection>
#include <QItemSelectionRange>
#include <QModelIndex>
#include <QPair>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

void TRowSelectionModel::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    if (!(command & Rows) || (command & Columns) || !model()) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    QItemSelectionModel::select(wholeRows(selection), command & ~QItemSelectionModel::SelectionFlags(Rows));
}

QItemSelection TRowSelectionModel::wholeRows(const QItemSelection &selection) const
{
    const QAbstractItemModel *rows = model();
    QItemSelection widened;
    widened.reserve(selection.size());
    // The rows already taken below each parent: first row to last row, disjoint.
    QHash<QModelIndex, std::map<int, int>> taken;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid())
            continue;
        const QModelIndex parent = range.parent();
        const int lastColumn = rows->columnCount(parent) - 1;
        if (lastColumn < 0)
            continue;
        // The range less the rows taken: the first span that may overlap it is the
        // last one starting at or before its top.
        std::map<int, int> &spans = taken[parent];
        std::vector<std::pair<int, int>> pieces;
        int top = range.top();
        const int bottom = range.bottom();
        auto span = spans.upper_bound(top);
        if (span != spans.begin())
            --span;
        for (; span != spans.end() && span->first <= bottom && top <= bottom; ++span) {
            if (span->second < top)
                continue;
            if (span->first > top)
                pieces.emplace_back(top, span->first - 1);
            top = std::max(top, span->second + 1);
        }
        if (top <= bottom)
            pieces.emplace_back(top, bottom);
        for (const auto &[first, last] : pieces) {
            widened.append(QItemSelectionRange(rows->index(first, 0, parent), rows->index(last, lastColumn, parent)));
            spans.emplace(first, last);
        }
    }
    return widened;
}

void UseRowSelection(QAbstractItemView *view)
{
    QItemSelectionModel *previous = view->selectionModel();
    view->setSelectionModel(new TRowSelectionModel(view->model(), view));
    delete previous;
}

QModelIndexList SelectedRows(const QItemSelectionModel &selection, int column)
{
    QModelIndexList rows;
    const QAbstractItemModel *model = selection.model();
    if (!model)
        return rows;
    // The ranges of a selection do not overlap: a row wholly in one range is
    // selected; a row split over ranges by columns is selected once its columns
    // add up to all of them.
    QHash<QPair<QModelIndex, int>, int> partRows;
    const QItemSelection ranges = selection.selection();
    for (const QItemSelectionRange &range : ranges) {
        const QModelIndex parent = range.parent();
        const int columns = model->columnCount(parent);
        const int width = range.width();
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (width < columns && (partRows[{parent, row}] += width) < columns)
                continue;
            rows.append(model->index(row, column, parent));
        }
    }
    return rows;
}
