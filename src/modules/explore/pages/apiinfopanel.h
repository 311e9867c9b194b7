#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class TOracleModuleBase;
class TZEMUSynEdit;

// The API constants of the focused tree item and a ready-to-run example
// script that opens the module, locates the item and uses it.
class TApiInfoPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TApiInfoPanel(QWidget *parent = nullptr);

    // Forms labels, or the Reports ones ("D2RP:", "D2RRO:", "D2RC:").
    void SetReportsLabels(bool reports);
    // Empties the fields and fills them for the item (nullptr: none). Answers
    // whether the item is a property.
    bool Refresh(const TOracleModuleBase *item);
    // Prepares the script editor with the user's script editor settings.
    void ApplyEditorSettings();

    QLabel *lblHeading = nullptr;
    QLabel *lblD2FP = nullptr;
    QLabel *lblD2FFO = nullptr;
    QLabel *lblD2FC = nullptr;
    QLabel *lblType = nullptr;
    QLineEdit *edD2FP = nullptr;
    QLineEdit *edD2FFO = nullptr;
    QLineEdit *edD2FC = nullptr;
    QLineEdit *edType = nullptr;
    QToolButton *btnD2FP = nullptr;
    QToolButton *btnD2FFO = nullptr;
    QToolButton *btnD2FC = nullptr;
    QToolButton *btnType = nullptr;
    QLabel *lblScripts = nullptr;
    TZEMUSynEdit *edScript = nullptr;

private:
    void updateEnabled();
};
