#pragma once

// Paints an item's caption and after it, in grey, the text of a role of its
// own (a tree node's static text, a proposal's description).

#include <QStyledItemDelegate>

class StaticTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    StaticTextDelegate(int staticTextRole, QObject *parent) : QStyledItemDelegate(parent), m_role(staticTextRole) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_role;
};
