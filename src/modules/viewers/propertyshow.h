#pragma once

#include "model/tree/modulebase.h"
#include "modules/viewers/editorviewerframe.h"

#include <QString>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class TOracleModuleProperty;
class TVistaButton;
class TZEMUSynEdit;

// The property text viewer: one property's value in an editor, edited and written back
// into the module (or its file saved), the valid values of a list-valued property in a
// box, the model's change notifications of the property followed.
class TFramePropertyShow : public TEditorViewerFrame
{
    Q_OBJECT

public:
    explicit TFramePropertyShow(TApplicationModule *owner);
    ~TFramePropertyShow() override;

    // Binds the page to the property (the page follows its notifications).
    void ShowProperty(TOracleModuleProperty *prop);
    // Caret to the 1-based line, centred; the editor takes the focus.
    void GoLine(int lin);
    // The editor and the valid values anew from the model; no local change left.
    void ResetProperty();

    TOracleModuleProperty *ModuleProperty() const { return m_prop; }
    // The change panel shows and the text may be written.
    bool PropertyChanged() const;
    bool CanClose() override;

    TZEMUSynEdit *Editor() const { return edText; }
    QComboBox *ValuesBox() const { return edListbox; }
    QFrame *ValuesPanel() const { return pnValues; }
    QFrame *ChangedPanel() const { return pnChanged; }
    QString ChangedCaption() const;
    TVistaButton *ApplyButton() const { return fBtnApply; }
    TVistaButton *CancelButton() const { return fBtnCancel; }
    TVistaButton *OkButton() const { return fBtnOk; }

    // Writes the text into the property; false (with an error panel) when refused.
    bool Apply();
    void Ok();
    void Cancel();
    // "Save as ..." and "Export to HTML" with the file already chosen.
    void SaveEditorAs(const QString &fname);
    bool ExportHTML(const QString &fname);

    QAction *acReloadForEdit = nullptr;
    QAction *acRevertProperty = nullptr;
    QAction *acInheritProperty = nullptr;
    QAction *acTestCompile = nullptr;
    QAction *acCodeStats = nullptr;
    QAction *acCloseUnchanged = nullptr;
    QAction *acSaveAs = nullptr;
    QAction *acExportText = nullptr;
    QAction *acExportHTML = nullptr;
    QAction *acShowLineNumbers = nullptr;
    QAction *acShowSpaces = nullptr;
    QAction *acFunctions = nullptr;
    QAction *acFile = nullptr;
    QAction *acOptions = nullptr;

protected:
    void DoInit() override;
    TZEMUSynEdit *SearchEditor() const override { return edText; }

private:
    void textChanged();
    void listChosen(int index);
    void propertyNotified(TOracleChangeSender sender, TOracleModuleBase *item, TOracleModuleChangeType changetype);
    void updateActions();
    void closeUnchanged();
    void applyDisplayOptions();
    void placeButtons();

    TOracleModuleProperty *m_prop = nullptr;
    TOracleModuleSubscriber m_subscriber;
    QString m_reportFilename;
    bool m_resetting = false;

    QFrame *pnValues = nullptr;
    QLabel *lbValues = nullptr;
    QComboBox *edListbox = nullptr;
    TZEMUSynEdit *edText = nullptr;
    QFrame *pnChanged = nullptr;
    QLabel *lbChanged = nullptr;
    TVistaButton *fBtnApply = nullptr;
    TVistaButton *fBtnCancel = nullptr;
    TVistaButton *fBtnOk = nullptr;
};
