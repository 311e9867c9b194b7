/*
 * Draws a second text behind an item's caption, read from the role given at construction. The base
 * class paints the item first, then the text goes into the room the caption leaves, and sizeHint
 * asks for the matching extra width.
 */
#include "script/workbench/statictextdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QWidget>

void StaticTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QString staticText = index.data(m_role).toString();
    if (staticText.isEmpty())
        return;
    QStyleOptionViewItem opt = option;
    // Fills in the item's text and icon, which the text rectangle and caption width below are
    // measured from.
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The gap is one average character: a 60 pixel caption with a 7 pixel average starts the
    // static text 67 pixels in.
    const int captionWidth = opt.fontMetrics.horizontalAdvance(opt.text) + opt.fontMetrics.averageCharWidth();
    QRect rest = textRect.adjusted(captionWidth, 0, 0, 0);
    if (rest.width() <= 0)
        return;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.color(QPalette::HighlightedText)
                                                      : QColor(Qt::gray));
    painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(staticText, Qt::ElideRight, rest.width()));
    painter->restore();
}

QSize StaticTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString staticText = index.data(m_role).toString();
    if (!staticText.isEmpty())
        size.rwidth() += option.fontMetrics.horizontalAdvance(staticText) + option.fontMetrics.averageCharWidth();
    return size;
}
