#pragma once

#include "model/compare/comparetypes.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QImage;
class QLineEdit;
class QToolButton;
class TApplicationFrame;
class TOracleModuleBase;
class TOracleModuleComparerBase;
class TOracleModuleComparerBaseHandler;
class TVistaButton;

// One side's row of the merge editor: the value edit with its left (state,
// later revert) and right (apply) buttons, the drop-down of valid values in the
// same place, and the buttons "Edit", "Delete" and "Inherit".
struct TDevCompareEditorRow
{
    QLineEdit *edit = nullptr;
    QToolButton *left = nullptr;
    QToolButton *apply = nullptr;
    QComboBox *values = nullptr;
    QToolButton *btEdit = nullptr;
    QToolButton *btDelete = nullptr;
    QToolButton *btInherit = nullptr;
};

using TOnDevCompareEditorSizeChange = std::function<void(QObject *Sender, int newHeight)>;
using TOnDevCompareDiffView = std::function<void(QObject *Sender, TOracleModuleComparerBase *node)>;
using TOnDevComparePropView = std::function<void(QObject *Sender, TOracleModuleBase *object)>;

// The merge editor docked below the compare result tree: the old, new and (3-way)
// base values of the focused compare node side by side, editable in place, with
// buttons that copy a value, an object or a whole child list from one side to
// another, reset a property to its inherited value, delete an object or a
// property-class property, and open the viewers. Every change goes through the
// module model, which tells the compare engine and the result page.
class TFrameDevCompareEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameDevCompareEditor(QWidget *parent = nullptr);
    ~TFrameDevCompareEditor() override;

    TOracleModuleComparerBase *CompareObject() const { return m_node; }
    void setCompareObject(TOracleModuleComparerBase *node);

    // Copies from one side to the other; raises the "Internal Error" messages.
    void MergeValues(TOracleModuleComparerObjectType source, TOracleModuleComparerObjectType target);
    // Deletes the shown node's module object of a side.
    void DeleteModuleObject(TOracleModuleComparerObjectType side);
    // Applies the text of a side's value edit (Enter or the apply button).
    void ApplyEdit(QLineEdit *sender);
    // Fills a side's row again from its module object.
    void RevertEdit(TOracleModuleComparerObjectType side);

    TApplicationFrame *ApplicationFrame = nullptr;
    TOnDevCompareEditorSizeChange OnDevCompareEditorSizeChange;
    TOnDevCompareDiffView OnDiffViewer;
    TOnDevComparePropView OnPropViewer;
    // Where a failure of a button's action is shown; an error box when unset.
    std::function<void(const QString &message)> OnError;
    // Where an edit refused because a module's file changed on disk since it was
    // read goes (the file's name); OnError when unset.
    std::function<void(const QString &path)> OnChangedOnDisk;

    // --- parts
    QWidget *pn2Way() const { return m_pn2Way; }
    QWidget *pn3Way() const { return m_pn3Way; }
    // The rows of a panel by side (the 2-way panel has no base row).
    const TDevCompareEditorRow &row3(TOracleModuleComparerObjectType side) const { return m_rows3[size_t(side)]; }
    const TDevCompareEditorRow &row2(TOracleModuleComparerObjectType side) const { return m_rows2[size_t(side)]; }
    QToolButton *bt2OldNew = nullptr;
    QToolButton *bt2NewOld = nullptr;
    QToolButton *bt3OldNew = nullptr;
    QToolButton *bt3OldBase = nullptr;
    QToolButton *bt3BaseNew = nullptr;
    QToolButton *bt3BaseOld = nullptr;
    QToolButton *bt3NewBase = nullptr;
    QToolButton *bt3NewOld = nullptr;
    QToolButton *btViewEdit2 = nullptr;
    QToolButton *btViewEdit3 = nullptr;
    // The needed height for the shown node (0 for none, files and directories).
    int neededHeight() const { return m_neededHeight; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPanel(QWidget *panel, bool threeWay);
    void clear();
    void fillSide(TOracleModuleComparerObjectType side);
    void fillRow(const TDevCompareEditorRow &row, TOracleModuleBase *object);
    void textEdited(QLineEdit *edit);
    void valueChosen(QComboBox *box);
    bool sideOfEdit(const QWidget *w, TOracleModuleComparerObjectType &side) const;
    void guarded(const std::function<void()> &action);
    void drawCopyGlyphs();
    void layoutPanels();
    void refreshFromEngine(TOracleModuleComparerBase *cmp);

    TOracleModuleComparerBase *m_node = nullptr;
    QPointer<TOracleModuleComparerBaseHandler> m_engine;
    bool inEditMode = true;
    int m_neededHeight = 0;
    QWidget *m_pn2Way = nullptr;
    QWidget *m_pn3Way = nullptr;
    std::array<TDevCompareEditorRow, 3> m_rows2;
    std::array<TDevCompareEditorRow, 3> m_rows3;
};

// The glyph of a copy button of the given height: a bracket joining two rows
// with the arrow head at the target end; leftSide: the buttons left of the edits.
QImage DevCompareCopyGlyph(int buttonHeight, bool leftSide);
