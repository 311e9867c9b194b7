#pragma once

#include <QItemSelectionModel>
#include <QModelIndexList>

class QAbstractItemView;

// The selection of a view that selects whole rows, made for trees with a great
// many rows. A tree's selection holds one range per parent, so a whole page
// selected at once (select-all, Shift+End, Shift+click) brings thousands of
// ranges; the stock model widens them to whole rows by merging each into all
// the others, which takes the square of their number. This one widens each
// range on its own, in one pass, and hands the ranges on without that work.
class TRowSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;

    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;

    // Each range widened to whole rows, ranges of one parent that share rows cut
    // so that no row is listed twice; the order of the ranges is kept.
    QItemSelection wholeRows(const QItemSelection &selection) const;
};

// Gives the view a TRowSelectionModel over its model (after setModel).
void UseRowSelection(QAbstractItemView *view);

// The rows whose every column is selected, as QItemSelectionModel::selectedRows
// lists them (in the order of the selection's ranges), in one pass over the
// ranges: the stock call tests every row against every range.
QModelIndexList SelectedRows(const QItemSelectionModel &selection, int column = 0);
