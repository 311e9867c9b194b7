#pragma once

#include "model/search/powersearchproperties.h"
#include "modules/search/pages/powersearchparampages.h"
#include "shell/controls/ownerdrawpanel.h"
#include "shell/framework/applicationframe.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QEnterEvent;
class QEvent;
class QMouseEvent;
class QPainter;
class QResizeEvent;
class QFileDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TFramePowerSearchParamPropertySearchEdit;
class TFramePropertySearchEditor;
class THTMLPanel;
class TImageList;
class TSettingsButtonPanel;
class TVistaButton;
class TZEMUScrollBox;

// The file dialogs of the property search pages: ".psx" files and all files.
void InitPropertySearchOpenDialog(QFileDialog &dialog);
void InitPropertySearchSaveDialog(QFileDialog &dialog);

// The parameter page of a property search: the module's criteria as a readable
// summary, the buttons to start, edit and load them, and the shared options.
class TFramePowerSearchParamPropertySearch : public TFramePowerSearchParamPage
{
    Q_OBJECT

public:
    explicit TFramePowerSearchParamPropertySearch(TApplicationModule *owner);
    TPowerSearchMode Mode() const override { return psPropertySearch; }

    THTMLPanel *SummaryPanel() const { return m_summary; }
    TVistaButton *LoadButton() const { return m_load; }
    TVistaButton *EditButton() const { return m_edit; }

    // The summary of the module's criteria, shown again.
    void UpdateSummary();
    // The criteria editor in this page's tab; this page is kept for its return.
    void EditProperties();
    // Replaces the module's criteria with a ".psx" file the user picks.
    void LoadProperties();

protected:
    void DoShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void LoadPageSettings() override;
    void StorePageValues() override;
    void StartButtonSpan(int &top, int &bottom) const override;

private:
    void placeButtons();

    THTMLPanel *m_summary = nullptr;
    TVistaButton *m_load = nullptr;
    TVistaButton *m_edit = nullptr;
};

// One condition of the criteria editor: a rounded panel holding the condition's
// editor, with arrows on its left that move it up and down.
class TPropertyRowPanel : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    static constexpr int MarginLeft = 45;
    static constexpr int MarginTop = 6;
    static constexpr int MarginRight = 20;
    static constexpr int MarginBottom = 3;

    TPropertyRowPanel(TFramePowerSearchParamPropertySearchEdit *page, QWidget *parent);

    TFramePropertySearchEditor *fFrame = nullptr;
    QPointer<TFramePowerSearchParamPropertySearchEdit> fAppFrame;
    bool fupover = false;
    bool fupclick = false;
    bool finsidem = false;
    bool fdownover = false;
    bool fdownclick = false;

    // The row as high as its editor needs; the editor inside the margins.
    void AutoHeight();
    // Whether the row's condition is the first, or the last, of the criteria.
    bool IsFirst() const;
    bool IsLast() const;

protected:
    void DrawPanel(QPainter &canvas) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeEditor();
};

// The arrows of the condition rows: up, up hovered, up pressed, down, down
// hovered, down pressed.
const TImageList &PropertyRowArrowImages();

// The panel after the last row with the button that adds a condition.
class TPropertyAddPanel : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    explicit TPropertyAddPanel(TFramePowerSearchParamPropertySearchEdit *frm, QWidget *parent = nullptr);

    TFramePowerSearchParamPropertySearchEdit *fFrame = nullptr;
    TVistaButton *AddButton() const { return m_add; }

protected:
    void DrawPanel(QPainter &canvas) override;

private:
    TVistaButton *m_add = nullptr;
};

// Edits a working copy of the module's criteria as a column of condition rows;
// OK hands the copy back, Cancel drops it. Loads and saves ".psx" files.
class TFramePowerSearchParamPropertySearchEdit : public TApplicationFrame
{
    Q_OBJECT

public:
    explicit TFramePowerSearchParamPropertySearchEdit(TApplicationModule *owner);
    ~TFramePowerSearchParamPropertySearchEdit() override;

    TPowerSearchApplicationModule *fModule = nullptr;
    TPropertyAddPanel *fAddPanel = nullptr;
    TOraclePowerSearchProperties *Properties() const { return fProperties.get(); }
    TZEMUScrollBox *sbProps() const { return m_scroll; }
    // The rows in the order of their conditions.
    const QList<TPropertyRowPanel *> &Rows() const { return m_rows; }
    TSettingsButtonPanel *ButtonPanel() const { return m_buttons; }

    QAction *acFile = nullptr;
    QAction *acLoad = nullptr;
    QAction *acSave = nullptr;
    QAction *acSaveAs = nullptr;
    QAction *acRevert = nullptr;
    QAction *acExportHTML = nullptr;
    QAction *acHelp = nullptr;

    // A row for each working condition.
    void DisplaySearchProperties();
    // A row for the condition; without one, for a new condition appended to the
    // working criteria.
    TPropertyRowPanel *AddConditionRow(TOraclePowerSearchProperty *prop = nullptr);
    // Every editor's values into its condition.
    void ApplyEditValues();
    // The working criteria and their rows made anew from the module's criteria.
    void Revert();

    void OK();
    void Cancel();
    void LoadFromFile();
    void Save();
    void SaveAs();
    void RevertToSaved();

    // Requests of the rows and editors, handled after the event that made them;
    // a request for an editor that is gone by then is dropped.
    void PostDeleteCondition(TFramePropertySearchEditor *editor);
    void PostMoveCondition(TFramePropertySearchEditor *editor, bool up);
    // Removes the editor's condition and row.
    void DeleteCondition(TFramePropertySearchEditor *editor);
    // Moves the editor's condition and row one place; nothing at the edge.
    void MoveCondition(TFramePropertySearchEditor *editor, bool up);

protected:
    void DoInit() override;
    void DoShow() override;
    void DoCleanup() override;

private:
    void createActions();
    void removeRows();
    void repaintRows();
    TPropertyRowPanel *rowOf(const TFramePropertySearchEditor *editor) const;
    // Runs a file operation, showing a failure as the page's error panel.
    bool guarded(const QString &title, const std::function<void()> &run);

    std::unique_ptr<TOraclePowerSearchProperties> fProperties;
    TZEMUScrollBox *m_scroll = nullptr;
    QWidget *m_rowsContent = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<TPropertyRowPanel *> m_rows;
    TSettingsButtonPanel *m_buttons = nullptr;
};
