#pragma once

#include "model/tree/modulebase.h"
#include "modules/viewers/diffexport.h"
#include "modules/viewers/editorviewerframe.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QSplitter;
class TDiffEditorPair;
class TMyMemo;
class TOracleModuleProperty;
class TVistaButton;

// The painted header above one editor of the difference viewer: the module file with
// its icon, and the object and property shown. A click opens the property viewer.
class TDiffPropertyHeader : public QWidget
{
    Q_OBJECT

public:
    explicit TDiffPropertyHeader(QWidget *parent);
    void setProperty(TOracleModuleProperty *prop, const QString &filePath);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TOracleModuleProperty *m_prop = nullptr;
    QString m_filePath;
};

// The property difference viewer: two or three versions of a text side by side,
// compared in the background, scrolled in step, edited and merged change by change,
// written back into their modules (or their files saved) and exported.
class TFrameDiffPropertyShow : public TEditorViewerFrame
{
    Q_OBJECT

public:
    explicit TFrameDiffPropertyShow(TApplicationModule *owner);
    ~TFrameDiffPropertyShow() override;

    // Builds the page for the sides (any may be null) and starts the comparison. Raises
    // "Internal error - not enough properties for a 2way/3way diff view!" when the sides
    // make no pair.
    void ShowProperties(TOracleModuleProperty *propold, TOracleModuleProperty *propnew,
                        TOracleModuleProperty *propbase, bool ignWhitesp, bool ignComment, bool ignCase);
    void GoLine(int lin);
    bool ExportHTML(const QString &fname);
    bool ExportText(const QString &fname);
    bool CanClose() override;

    TOracleModuleProperty *PropOld() const { return m_propOld; }
    TOracleModuleProperty *PropNew() const { return m_propNew; }
    TOracleModuleProperty *PropBase() const { return m_propBase; }
    // The editor last focused or selected in, else the first; raises without editors.
    TMyMemo *LastEditor() const;
    bool PropertyChanged() const;

    // The editors left to right, and what belongs to each.
    int EditorCount() const { return int(m_sides.size()); }
    TMyMemo *Memo(int index) const;
    TOracleModuleProperty *SideProperty(int index) const;
    bool IsChanged(int index) const;
    QFrame *ChangePanel(int index) const;
    QString ChangeCaption(int index) const;
    TVistaButton *ApplyButton(int index) const;
    TVistaButton *RevertButton(int index) const;
    QFrame *ValuesPanel(int index) const;
    QComboBox *ValuesBox(int index) const;
    TDiffPropertyHeader *Header(int index) const;
    QSplitter *Splitter() const { return m_splitter; }
    // The background comparisons (one per pair of neighbours).
    int PairCount() const { return int(m_pairs.size()); }
    TDiffEditorPair &Pair(int index) const { return *m_pairs.at(std::size_t(index)); }
    // Every pair compared the current texts and sleeps.
    bool ComparisonsCurrent() const;

    // One editor's Apply (or Save) and Revert buttons.
    void ApplySide(int index);
    void RevertSide(int index);
    void SaveSideAs(int index, const QString &fname);
    // The export's data: the editors' current texts with their files.
    TDiffExportSource ExportSource() const;

    QAction *acFunctions = nullptr;
    QAction *acTestCompile = nullptr;
    QAction *acCopyFilenames = nullptr;
    QAction *acCloseUnchanged = nullptr;
    QAction *acFile = nullptr;
    QAction *acPrevChange = nullptr;
    QAction *acNextChange = nullptr;
    QAction *acSaveLeft = nullptr;
    QAction *acSaveCenter = nullptr;
    QAction *acSaveRight = nullptr;
    QAction *acExportXML = nullptr;
    QAction *acExportText = nullptr;
    QAction *acExportHTML = nullptr;
    QAction *acExportExcel = nullptr;
    QAction *acExportDatabase = nullptr;
    QAction *acOptions = nullptr;
    QAction *acEditMode = nullptr;
    QAction *acQuickviewMode = nullptr;
    QAction *acIgnoreCase = nullptr;
    QAction *acIgnoreWhitespace = nullptr;
    QAction *acIgnoreComments = nullptr;
    QAction *acShowLineNumbers = nullptr;
    QAction *acShowSpaces = nullptr;
    QAction *acShowQuickMerge = nullptr;

protected:
    void DoInit() override;
    TZEMUSynEdit *SearchEditor() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Side;

    void buildSide(Side &side, int index);
    void sideTextChanged(int index);
    void sideNotified(int index, TOracleModuleBase *item, TOracleModuleChangeType changetype);
    bool writeSide(int index, bool saveFile);
    void wakeAll();
    void repaintStrips();
    void updateChangeActions();
    void updateCloseAction();
    void closeUnchanged();
    void syncHorizontal(TMyMemo *scrolled);
    void applyWeights();
    void splitterMoved(int pos, int handle);
    void openPropertyViewer(int index);
    void storeDisplayOption(QAction *action);
    int indexOf(const TMyMemo *memo) const;

    TOracleModuleProperty *m_propOld = nullptr;
    TOracleModuleProperty *m_propNew = nullptr;
    TOracleModuleProperty *m_propBase = nullptr;
    std::vector<std::unique_ptr<Side>> m_sides;
    std::vector<std::unique_ptr<TDiffEditorPair>> m_pairs;
    std::vector<QPointer<QWidget>> m_strips;
    QSplitter *m_splitter = nullptr;
    TMyMemo *m_activeMemo = nullptr;
    bool m_syncFlag = false;
    bool m_loading = false;
    QString m_fileTXTExport;
    QString m_fileHTMLExport;
};
