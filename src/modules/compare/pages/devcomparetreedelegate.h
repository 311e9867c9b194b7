#pragma once

#include "model/compare/comparetypes.h"
#include "shared_resources/imagelist.h"
#include "shared_resources/tcolor.h"

#include <QImage>
#include <QList>
#include <QPersistentModelIndex>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

#include <vector>

class QTreeView;
class TDevCompareTreeModel;
class TOracleModuleComparerBase;

// The icons of a change set in the order they are drawn: each entry the icon
// index of the page's change images and the place (0, 1, 2 ...) it is drawn at.
struct TDevCompareChangeIcon
{
    int image;
    int place;
    bool operator==(const TDevCompareChangeIcon &) const = default;
};
QList<TDevCompareChangeIcon> ChangeIconsOf(TOracleModuleComparerChanges changes);

// The page's images of the change kinds: added, deleted, changed, position
// changed, then the same four for a change below, then error.
const TImageList &DevCompareChangeImages();

// A value cell's background: the colour of the side's change kind (the window
// colour when unchanged); rows of objects darkened to 97 %.
QRgb DevCompareCellColour(const TOracleModuleComparerBase *node, int column);
// A colour darkened to 97 % in each of red, green and blue, rounded.
QRgb Darkened97(QRgb colour);

// A value as the one line its cell shows: every line break (CR LF, LF or CR) as
// the mark \u21B5, so the lines of code stay apart.
QString DevCompareCellLine(const QString &value);

// The size a canvas difference picture is drawn at in a row that leaves it room
// pixels of width: as it is, or narrowed to the room with its height scaled; empty
// when there is no room.
QSize DevCompareCanvasPictureSize(const QSize &picture, int room);

// Paints the cells of the compare result tree: side colours, change icons,
// fonts, the flat display's path parts, the 2-pixel line after a coloured last
// child, the save buttons of compared files with unsaved changes, and below the
// text of a canvas row its difference picture, across the row.
class TDevCompareTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TDevCompareTreeDelegate(QTreeView *tree, TDevCompareTreeModel *model);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The save button's place in a value cell.
    static QRect SaveButtonRect(const QRect &cell);
    // Whether the cell gets the 2-pixel line at its bottom.
    bool HasSeparatorLine(const QModelIndex &index) const;

    // The row whose save button is under the mouse, and that button's column.
    QPersistentModelIndex HotButton;

    // One line of a row.
    int DefaultRowHeight() const;
    // The size of a canvas row's picture at its place in the tree; empty for
    // other rows.
    QSize CanvasPictureSize(const QModelIndex &index) const;
    // Where a cell draws its texts and icons: its first line for a canvas row, the
    // whole cell for other rows.
    QRect TextLineRect(const QModelIndex &index, const QRect &cell) const;
    // Where a canvas row's picture goes for one of its cells: below the row's
    // first line, from the row's content offset; empty for other rows.
    QRect CanvasPictureRect(const QModelIndex &index, const QRect &cell) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Paints a row's name into rect and returns how wide the name is from rect's
    // left; with no painter it only measures (the name column's width hint).
    int paintName(QPainter *p, const QRect &rect, const TOracleModuleComparerBase *node, bool flat) const;
    void paintValue(QPainter &p, const QRect &rect, const QModelIndex &index,
                    const TOracleModuleComparerBase *node) const;
    void paintChanges(QPainter &p, const QRect &rect, TOracleModuleComparerChanges changes) const;

    // The picture resampled to the size its row shows it at: resampled once for the
    // row's cells and its later paints, not for each cell of each paint.
    const QImage &scaledPicture(const QImage &picture, const QSize &size) const;

    QTreeView *m_tree;
    const QObject *m_viewport = nullptr;
    TDevCompareTreeModel *m_model;
    struct ScaledPicture
    {
        qint64 pictureKey = 0;
        QSize size;
        QImage image;
    };
    // The few pictures painted last, the most recent last.
    mutable std::vector<ScaledPicture> m_scaled;
};
