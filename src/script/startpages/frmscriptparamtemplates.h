#pragma once

#include "shell/framework/applicationframe.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class TScriptApplicationModule;
class TVistaButton;
class TZEMUSynEdit;

// The new-script wizard: a box per script part, and the preview of the script
// template with the ticked parts kept. "Open Script" hands the preview to the
// module's editor page.
class TFrameScriptParamTemplates : public TApplicationFrame
{
    Q_OBJECT

public:
    explicit TFrameScriptParamTemplates(TApplicationModule *owner);

    // The template as loaded; every expansion starts from it.
    const QString &Source() const { return src; }
    TZEMUSynEdit *Preview() const { return edText; }
    TVistaButton *OpenButton() const { return btnOpen; }
    // The boxes in table order.
    const QList<QCheckBox *> &CheckBoxes() const { return m_boxes; }
    // The tags of the ticked boxes, upper-cased, sorted, each once.
    QStringList SelectedTags() const;

    // Expands the template for the ticked boxes into the preview; on an error
    // the preview keeps its text and the page shows the error.
    void cbClicked();
    void OpenScript();

    QCheckBox *cbFunction = nullptr;
    QCheckBox *cbProcedure = nullptr;
    QCheckBox *cbVariables = nullptr;
    QCheckBox *cbUnit = nullptr;
    QCheckBox *cbInclude = nullptr;
    QCheckBox *cbParamFile = nullptr;
    QCheckBox *cbParamFiles = nullptr;
    QCheckBox *cbDirectory = nullptr;
    QCheckBox *cbParamDB = nullptr;
    QCheckBox *cbParamBoolean = nullptr;
    QCheckBox *cbParamNumber = nullptr;
    QCheckBox *cbParamString = nullptr;
    QCheckBox *cbParamDropDown = nullptr;
    QCheckBox *cbParamCombo = nullptr;
    QCheckBox *cbParamMemo = nullptr;
    QCheckBox *cbParamRadio = nullptr;

protected:
    void DoInit() override;

private:
    void createOptions();

    TScriptApplicationModule *fmodule = nullptr;
    QString src;
    TZEMUSynEdit *edText = nullptr;
    TVistaButton *btnOpen = nullptr;
    QList<QCheckBox *> m_boxes;
};
