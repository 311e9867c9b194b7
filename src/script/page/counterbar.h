#pragma once

#include <QHeaderView>
#include <QIcon>
#include <QList>
#include <QStringList>

class QStandardItemModel;

// The bar of a log's counters ("ERR:3", "WRN:0" ...): one section per counter with
// its picture and its text left after the picture. A section is at least
// MinimumCounterWidth pixels and as wide as its picture and text, so that a long
// count never runs into the picture; the bar is as wide as its sections.
class TCounterBar : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr int MinimumCounterWidth = 100;

    // One counter per picture (a null icon for none), each with an empty text.
    explicit TCounterBar(const QList<QIcon> &pictures, QWidget *parent = nullptr);

    // Shows one text per counter, in order; the counters widen to fit them.
    void setTexts(const QStringList &texts);
    QStringList texts() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void fit();

    QStandardItemModel *m_counters;
};
