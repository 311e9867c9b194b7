/*
 * Shows a row of counters as the sections of a header view, backed by a model that has columns but
 * no rows. Pictures and texts live in the model's header items, and each change of text, font or
 * style goes through fit(), which sizes the sections and then the bar.
 */
#include "script/page/counterbar.h"

#include <QEvent>
#include <QStandardItem>
#include <QStandardItemModel>

TCounterBar::TCounterBar(const QList<QIcon> &pictures, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_counters(new QStandardItemModel(0, int(pictures.size()), this))
{
    for (int i = 0; i < pictures.size(); ++i)
        m_counters->setHorizontalHeaderItem(i, new QStandardItem(pictures.at(i), QString()));
    setModel(m_counters);
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFixedHeight(24);
    setMinimumSectionSize(MinimumCounterWidth);
    setSectionResizeMode(QHeaderView::ResizeToContents);
    fit();
}

// Surplus texts are ignored, and counters without a new text keep their old one. Unchanged texts
// cause no new layout.
void TCounterBar::setTexts(const QStringList &texts)
{
    bool changed = false;
    for (int i = 0; i < texts.size() && i < m_counters->columnCount(); ++i) {
        QStandardItem *item = m_counters->horizontalHeaderItem(i);
        if (item->text() != texts.at(i)) {
            item->setText(texts.at(i));
            changed = true;
        }
    }
    if (changed)
        fit();
}

QStringList TCounterBar::texts() const
{
    QStringList result;
    for (int i = 0; i < m_counters->columnCount(); ++i)
        result << m_counters->horizontalHeaderItem(i)->text();
    return result;
}

void TCounterBar::changeEvent(QEvent *event)
{
    QHeaderView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

void TCounterBar::fit()
{
    // Must come first, since length() adds up the section widths.
    resizeSections(QHeaderView::ResizeToContents);
    setFixedWidth(length() + 2);
    viewport()->update();
}
