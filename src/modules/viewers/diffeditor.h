#pragma once

#include "modules/viewers/changerecords.h"
#include "modules/viewers/diffexport.h"
#include "modules/viewers/silentcompare.h"
#include "shell/controls/zemusynedit.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QPixmap>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QMouseEvent;
class QPaintEvent;

// An editor of the difference viewer: its text with the change records against its
// neighbour editors, changed lines coloured, each change framed with a quick-merge
// button in the rightmost 15 pixels that copies the change into the neighbour.
class TMyMemo : public TZEMUSynEdit
{
    Q_OBJECT

public:
    // Colours from the settings "DevCompareInsertColor", "DevCompareDeleteColor" and
    // "DevCompareChangeColor" when the settings exist, else their defaults.
    TMyMemo(QWidget *parent, TDiffMemoPosition memopos);

    TChangeRecList &Changes() { return m_changes; }
    const TChangeRecList &Changes() const { return m_changes; }
    TChangeKind LineType(int line) const { return m_changes.LineType(line); }

    TDiffMemoPosition MemoPosition() const { return m_memoPosition; }
    TMyMemo *LinkedMemo() const { return m_linkedMemo; }
    void setLinkedMemo(TMyMemo *memo) { m_linkedMemo = memo; }
    TMyMemo *LinkedMemo2() const { return m_linkedMemo2; }
    void setLinkedMemo2(TMyMemo *memo) { m_linkedMemo2 = memo; }

    bool QuickMergeVisible() const { return m_quickMergeVisible; }
    void setQuickMergeVisible(bool value);
    QColor ColorInsert() const { return m_colorInsert; }
    QColor ColorDelete() const { return m_colorDelete; }
    QColor ColorChange() const { return m_colorChange; }
    int WidthPercentage() const { return m_widthPercentage; }
    void setWidthPercentage(int value) { m_widthPercentage = value; }

    // Counts every edit of the text; a comparison result of an older count is stale.
    quint64 EditCount() const { return m_editCount; }
    int LineCount() const { return lines(); }

    // Replaces the records against other with those of a line comparison of this
    // editor's text (first) and other's (second), in both editors, and repaints both.
    static void ApplyComparison(TMyMemo &first, TMyMemo &second, const std::vector<TChangeRec> &changes);

    // Copies the change at index into the editor that holds its other side. Only
    // records of the current texts merge (false otherwise): records made before an
    // edit of either editor would name the wrong lines.
    bool QuickMerge(int index);
    // The records against other describe the current texts of both editors.
    bool ChangesCurrent(const TMyMemo *other) const;

    // The colour of a change kind; invalid for ckNone.
    QColor kindColor(TChangeKind kind) const;
    // The index of the change whose button is held, -1 when none.
    int ButtonIndex() const { return m_btnIndex; }
    bool ButtonPainted() const { return m_paintDown; }

signals:
    // After the records changed or a merge edited the text.
    void changesUpdated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool inButtonStrip(const QPoint &pos) const;
    int lineUnder(const QPoint &pos) const;
    // Index of the last visible record whose first line is the line, -1 when none.
    int visibleChangeStartingAt(int line) const;
    void updateLineColours();
    void repaintAround(const QPoint &pos);
    QPair<int, int> frameX() const;

    TChangeRecList m_changes;
    TDiffMemoPosition m_memoPosition;
    TMyMemo *m_linkedMemo = nullptr;
    TMyMemo *m_linkedMemo2 = nullptr;
    bool m_quickMergeVisible = true;
    QColor m_colorInsert;
    QColor m_colorDelete;
    QColor m_colorChange;
    int m_btnIndex = -1;
    bool m_paintDown = false;
    QPixmap m_bmpNormal;
    QPixmap m_bmpPressed;
    int m_widthPercentage = 100;
    quint64 m_editCount = 0;
    // This editor's edit count when the records against each neighbour were made.
    QHash<const QObject *, quint64> m_changesEditCount;
};

// Scrolls the other editors of a page (centre may be null) so that they show what the
// scrolled one shows: first its linked editor, then from the centre editor on to the
// third one. Re-entry while it runs (the editors' own scroll signals) does nothing.
void SyncVerticalScroll(TMyMemo &scrolled, TMyMemo &left, TMyMemo *centre, TMyMemo &right);

// The background comparison of two neighbour editors: woken by every edit of either,
// it reads their texts and the options, and applies current results to both.
class TDiffEditorPair : public QObject
{
    Q_OBJECT

public:
    // ignoreWhitespace, ignoreCase and ignoreComments are read on the main thread when
    // the worker wakes.
    TDiffEditorPair(TMyMemo *first, TMyMemo *second, std::function<bool()> ignoreWhitespace,
                    std::function<bool()> ignoreCase, std::function<bool()> ignoreComments,
                    QObject *parent = nullptr);

    void WakeUpThread() { m_compare->WakeUpThread(); }
    TSilentCompare &Compare() { return *m_compare; }

private:
    QPointer<TMyMemo> m_first;
    QPointer<TMyMemo> m_second;
    std::unique_ptr<TSilentCompare> m_compare;
};
