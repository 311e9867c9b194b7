/*
 * Builds and fills a panel with four read-only constant fields, each with a copy button, above a
 * read-only script editor. Refresh takes all texts from ApiInfoFor in one go, then updateEnabled
 * greys out whatever came back empty. The constructor ends with the same step, so the panel starts
 * greyed out until an item is shown.
 */
#include "modules/explore/pages/apiinfopanel.h"

#include "modules/explore/pages/examplescripts.h"
#include "shell/controls/applyeditorsettings.h"
#include "shell/controls/zemusynedit.h"
#include "shell/settings/qvarsettings.h"

#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *copyButton(QLineEdit *field, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Copy constant name to clipboard"));
    // The text is read at the click, so the button copies what the field shows then. With the
    // field as context, the connection ends when the field is destroyed.
    QObject::connect(button, &QToolButton::clicked, field,
                     [field] { QApplication::clipboard()->setText(field->text()); });
    return button;
}

} // namespace

TApiInfoPanel::TApiInfoPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    lblHeading = new QLabel(QStringLiteral("API Constants"), this);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    layout->addWidget(lblHeading);

    auto *grid = new QGridLayout;
    // The pointers are taken by reference, so each call fills in the panel's own members while it
    // lays out the row.
    const auto addRow = [&](int row, QLabel *&label, QLineEdit *&field, QToolButton *&button, const QString &caption) {
        label = new QLabel(caption, this);
        field = new QLineEdit(this);
        field->setReadOnly(true);
        button = copyButton(field, this);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(button, row, 2);
    };
    addRow(0, lblD2FP, edD2FP, btnD2FP, QStringLiteral("D2FP : "));
    addRow(1, lblD2FFO, edD2FFO, btnD2FFO, QStringLiteral("D2FFO : "));
    addRow(2, lblD2FC, edD2FC, btnD2FC, QStringLiteral("D2FC : "));
    addRow(3, lblType, edType, btnType, QStringLiteral("Type : "));
    layout->addLayout(grid);

    lblScripts = new QLabel(QStringLiteral("Example Scripts"), this);
    lblScripts->setFont(bold);
    layout->addWidget(lblScripts);
    edScript = new TZEMUSynEdit(this);
    edScript->setReadOnly(true);
    // Only the editor has a stretch factor, so it takes the spare height.
    layout->addWidget(edScript, 1);
    updateEnabled();
}

// The type row keeps its caption, as it reads the same for both kinds of module.
void TApiInfoPanel::SetReportsLabels(bool reports)
{
    lblD2FP->setText(reports ? QStringLiteral("D2RP:") : QStringLiteral("D2FP : "));
    lblD2FFO->setText(reports ? QStringLiteral("D2RRO:") : QStringLiteral("D2FFO : "));
    lblD2FC->setText(reports ? QStringLiteral("D2RC:") : QStringLiteral("D2FC : "));
}

bool TApiInfoPanel::Refresh(const TOracleModuleBase *item)
{
    // With nullptr no cast in ApiInfoFor matches, so the fields come back empty and the result is
    // false.
    const TApiInfoFields fields = ApiInfoFor(item);
    edD2FP->setText(fields.d2fp);
    edD2FFO->setText(fields.d2ffo);
    edD2FC->setText(fields.d2fc);
    edType->setText(fields.type);
    // Write access is opened only around the new text, so the user never gets to type in the
    // script.
    edScript->setReadOnly(false);
    edScript->setText(fields.script);
    edScript->setReadOnly(true);
    updateEnabled();
    return fields.isProperty;
}

void TApiInfoPanel::ApplyEditorSettings()
{
    ::ApplyEditorSettings(*edScript, hlmP2S);
    // Set again last, so the editor ends up read-only whatever the user's settings did to it.
    edScript->setReadOnly(true);
}

void TApiInfoPanel::updateEnabled()
{
    // The field itself stays enabled; only its label and copy button follow the text, as an empty
    // field has nothing to copy.
    const auto enable = [](QLabel *label, QLineEdit *field, QToolButton *button) {
        const bool filled = !field->text().isEmpty();
        label->setEnabled(filled);
        button->setEnabled(filled);
    };
    enable(lblD2FP, edD2FP, btnD2FP);
    enable(lblD2FFO, edD2FFO, btnD2FFO);
    enable(lblD2FC, edD2FC, btnD2FC);
    enable(lblType, edType, btnType);
    // The script can be missing while an item is shown, for example for a list node without a
    // property constant.
    lblScripts->setEnabled(!edScript->text().isEmpty());
}
