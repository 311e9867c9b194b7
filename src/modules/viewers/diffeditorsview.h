#pragma once

#include "modules/viewers/diffeditor.h"
#include "modules/viewers/diffexport.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QPaintEvent;

// The 10-pixel overview beside an outer editor: the visible window and every change.
class TDiffOverviewStrip : public QWidget
{
public:
    TDiffOverviewStrip(TMyMemo *editor, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TMyMemo *m_editor;
};

// The 30-pixel strip right of the left or centre editor that joins each change to its
// other side in the partner editor.
class TDiffConnectorStrip : public QWidget
{
public:
    TDiffConnectorStrip(TMyMemo *editor, TMyMemo *partner, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TMyMemo *m_editor;
    TMyMemo *m_partner;
};

// Two or three difference editors side by side (left, centre, right) with their strips,
// compared in the background pair by pair and scrolled in step.
class TDiffEditorsView : public QWidget
{
    Q_OBJECT

public:
    // sides in page order: left, centre (optional), right. Raises DiffException for
    // another number of sides.
    explicit TDiffEditorsView(const std::vector<TDiffExportSide> &sides, QWidget *parent = nullptr);
    ~TDiffEditorsView() override;

    int EditorCount() const { return int(m_editors.size()); }
    // The editor at the position, nullptr for a centre of a 2-way view.
    TMyMemo *Editor(TDiffMemoPosition position) const;
    TDiffEditorPair &Pair(int index) const { return *m_pairs.at(std::size_t(index)); }
    int PairCount() const { return int(m_pairs.size()); }

    bool IgnoreWhitespace() const { return m_ignoreWhitespace; }
    void setIgnoreWhitespace(bool value);
    bool IgnoreCase() const { return m_ignoreCase; }
    void setIgnoreCase(bool value);

    // What the exports write: the editors' current texts with the sides' file data.
    TDiffExportSource ExportSource(const QString &objectPath) const;

private:
    void wakeAll();
    void repaintStrips();

    std::vector<TDiffExportSide> m_sides;
    std::vector<TMyMemo *> m_editors;  // page order; children of this widget
    std::vector<QWidget *> m_strips;
    std::vector<std::unique_ptr<TDiffEditorPair>> m_pairs;
    bool m_ignoreWhitespace = false;
    bool m_ignoreCase = false;
};
