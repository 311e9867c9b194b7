/*
 * Shows the value of one model property as text, with a box of valid values above the editor and a
 * change panel below it. DoInit() builds the widgets and must run before ShowProperty(), which
 * subscribes to the property and loads it through ResetProperty(). The first edit opens the change
 * panel, and that open panel is the page's mark for unsaved text. Apply() writes the text back,
 * and for a file property saves the file as well. Notifications from the model reload an unedited
 * page and warn on an edited one. The m_resetting flag keeps the page's own text loading from
 * counting as an edit.
 */
#include "modules/viewers/propertyshow.h"

#include "core/plsql/plsqlparser.h"
#include "core/system/quelvarexception.h"
#include "core/text/stringcollection.h"
#include "model/loader/moduleloader.h"
#include "model/tree/modulehost.h"
#include "model/tree/moduleproperty.h"
#include "modules/viewers/viewerpageparts.h"
#include "modules/viewers/viewerprompts.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/helptopics.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString C_PROPERTY_READ_ONLY = QStringLiteral(" *(Read Only - Changes can't be saved ...)");

QFont tahoma(bool bold)
{
    // Sized in pixels to match the fixed pixel geometry of the values panel.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(bold);
    return font;
}

} // namespace

TFramePropertyShow::TFramePropertyShow(TApplicationModule *owner) : TEditorViewerFrame(owner) {}

TFramePropertyShow::~TFramePropertyShow() = default;

void TFramePropertyShow::DoInit()
{
    HelpContext = helpcontext::PropertyViewer;
    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnValues = new QFrame(ClientWidget());
    pnValues->setFixedHeight(60);
    lbValues = new QLabel(QStringLiteral(" Valid values:"), pnValues);
    lbValues->setFont(tahoma(true));
    lbValues->setGeometry(0, 0, 110, 60);
    lbValues->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edListbox = new QComboBox(pnValues);
    edListbox->setFont(tahoma(false));
    edListbox->setGeometry(110, 19, 326, edListbox->sizeHint().height());
    // Stays hidden until ResetProperty() finds valid values for an editable property.
    pnValues->hide();
    layout->addWidget(pnValues);

    edText = new TZEMUSynEdit(ClientWidget());
    // The stretch factor gives the editor all the spare height; the panels around it have fixed
    // heights.
    layout->addWidget(edText, 1);

    // An empty layout takes no room, so the gap between editor and change panel appears only once
    // a bar is docked.
    auto *dock = new QVBoxLayout;
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(0);
    layout->addLayout(dock);
    setBarDock(dock);

    pnChanged = new QFrame(ClientWidget());
    pnChanged->setFixedHeight(40);
    lbChanged = new QLabel(C_CHANGED_CAPTION, pnChanged);
    lbChanged->setGeometry(0, 0, 300, 40);
    fBtnCancel = NewPanelButton(pnChanged, QStringLiteral("Cancel"), 1);
    fBtnApply = NewPanelButton(pnChanged, QStringLiteral("Apply"), 4);
    fBtnOk = NewPanelButton(pnChanged, QStringLiteral("Ok"), 0);
    connect(fBtnCancel, &TVistaButton::OnClick, this, &TFramePropertyShow::Cancel);
    connect(fBtnApply, &TVistaButton::OnClick, this, [this] { Apply(); });
    connect(fBtnOk, &TVistaButton::OnClick, this, &TFramePropertyShow::Ok);
    pnChanged->hide();
    pnChanged->installEventFilter(this);
    layout->addWidget(pnChanged);

    // This signal also fires when the page itself sets the text, which is why loading is wrapped
    // in m_resetting.
    connect(edText, &QsciScintilla::textChanged, this, &TFramePropertyShow::textChanged);
    // The activated signal comes only from a choice by the user, so preselecting the current value
    // in ResetProperty() does not count as an edit.
    connect(edListbox, &QComboBox::activated, this, &TFramePropertyShow::listChosen);

    // The menu band.
    acFunctions = NewPageAction(this, QStringLiteral("Functions"));
    acReloadForEdit = NewPageAction(this, QStringLiteral("Reload for Edit"));
    acRevertProperty = NewPageAction(this, QStringLiteral("Revert Property"));
    acInheritProperty = NewPageAction(this, QStringLiteral("Inherit Property"));
    acTestCompile = NewPageAction(this, QStringLiteral("Test Compile"), QKeySequence(QStringLiteral("Ctrl+K")));
    acCodeStats = NewPageAction(this, QStringLiteral("Code Stats and Analytics"));
    acCloseUnchanged = NewPageAction(this, QStringLiteral("Close unchanged window"), QKeySequence(Qt::Key_Escape));
    acFile = NewPageAction(this, QStringLiteral("File Functions"), QKeySequence(QStringLiteral("Alt+F")));
    acSaveAs = NewPageAction(this, QStringLiteral("Save as ..."));
    acExportText = NewPageAction(this, QStringLiteral("Export to Text"));
    acExportHTML = NewPageAction(this, QStringLiteral("Export to HTML"));
    acOptions = NewPageAction(this, QStringLiteral("Display Options"), QKeySequence(QStringLiteral("Alt+O")));
    acShowLineNumbers = NewPageAction(this, QStringLiteral("Show line numbers"));
    acShowSpaces = NewPageAction(this, QStringLiteral("Show space characters"));
    // Comes before the stored settings are applied below, since an action that is not checkable
    // cannot be checked.
    acShowLineNumbers->setCheckable(true);
    acShowSpaces->setCheckable(true);
    // Entries without a handler show disabled rather than doing nothing.
    for (QAction *idle : {acTestCompile, acCodeStats, acExportText})
        idle->setEnabled(false);

    connect(acReloadForEdit, &QAction::triggered, this, [this] {
        if (m_prop && m_prop->ModuleLoader()->IsFreed())
            m_prop->ModuleLoader()->ReLoad();
        updateActions();
    });
    // Reverting is simply a reload from the model, which drops the text typed so far.
    connect(acRevertProperty, &QAction::triggered, this, &TFramePropertyShow::ResetProperty);
    connect(acInheritProperty, &QAction::triggered, this, [this] {
        if (!m_prop)
            return;
        try {
            m_prop->InheritProperty(this);
        } catch (const QuelvarException &e) {
            ShowFrameMessage(fmtError, QStringLiteral("Can't set property value"), e.message(), 0);
            return;
        }
        // The model now holds another value, so the editor is loaded anew. After a refusal this is
        // skipped and the typed text stays.
        ResetProperty();
    });
    connect(acCloseUnchanged, &QAction::triggered, this, &TFramePropertyShow::closeUnchanged);
    connect(acFile, &QAction::triggered, this, [this] { ShowPopupForAction(acFile); });
    connect(acOptions, &QAction::triggered, this, [this] { ShowPopupForAction(acOptions); });
    connect(acSaveAs, &QAction::triggered, this, [this] {
        const QString name = AskSaveFileName(this, EditorContentsSaveRequest());
        // An empty name means that no file was chosen, and nothing happens.
        if (!name.isEmpty())
            SaveEditorAs(name);
    });
    connect(acExportHTML, &QAction::triggered, this, [this] {
        const QString name = AskSaveFileName(this, HTMLExportSaveRequest());
        if (!name.isEmpty())
            ExportHTML(name);
    });
    // The two display toggles switch the editor's gutter and white space and keep the choice.
    try {
        acShowLineNumbers->setChecked(QvarSettings().DevCompareShowGutter());
        acShowSpaces->setChecked(QvarSettings().DevCompareShowSpecialChars());
    } catch (const QuelvarException &) {
        // With unreadable settings the page still opens, with line numbers shown and white space
        // hidden.
        acShowLineNumbers->setChecked(true);
    }
    const auto storeOptions = [this] {
        // The view switches first, so the toggle takes effect even if the settings cannot be
        // saved.
        applyDisplayOptions();
        try {
            QvarSettings().setDevCompareShowGutter(acShowLineNumbers->isChecked());
            QvarSettings().setDevCompareShowSpecialChars(acShowSpaces->isChecked());
            QvarSettings().SaveSettings();
        } catch (const QuelvarException &e) {
            ShowFrameMessage(fmtError, QStringLiteral("Settings not saved"), e.message(), 0);
        }
    };
    // Connected only after the initial states are set; otherwise opening a page would already
    // write the settings.
    connect(acShowLineNumbers, &QAction::toggled, this, storeOptions);
    connect(acShowSpaces, &QAction::toggled, this, storeOptions);

    AddViewerMenuButton(*this, acFunctions, bpFunctions,
                        {acReloadForEdit, NewSeparatorAction(this), acRevertProperty, acInheritProperty,
                         NewSeparatorAction(this), acTestCompile, acCodeStats, NewSeparatorAction(this),
                         acCloseUnchanged});
    AddViewerMenuButton(*this, acFile, bpFile,
                        {acSaveAs, NewSeparatorAction(this), acExportText, acExportHTML, NewSeparatorAction(this)});
    AddViewerMenuButton(*this, acOptions, bpOptions, {acShowLineNumbers, acShowSpaces}, true);
    setFrameActionSaveAs(acSaveAs);
    setTitle(QStringLiteral("Property Viewer"));
    placeButtons();
    updateActions();
}

// Places the buttons from the right edge of the panel. At a width of 800 Cancel spans 500 to 580,
// Apply 590 to 670 and Ok 680 to 780; with a height of 40 they start at 7, which centres them.
void TFramePropertyShow::placeButtons()
{
    const int w = pnChanged->width();
    const int h = 26;
    const int top = (pnChanged->height() - h) / 2;
    fBtnCancel->setGeometry(w - 300, top, 80, h);
    fBtnApply->setGeometry(w - 210, top, 80, h);
    fBtnOk->setGeometry(w - 120, top, 100, h);
}

void TFramePropertyShow::applyDisplayOptions()
{
    edText->setGutterVisible(acShowLineNumbers->isChecked());
    edText->setWhitespaceVisibility(acShowSpaces->isChecked() ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
}

QString TFramePropertyShow::ChangedCaption() const
{
    return lbChanged->text();
}

void TFramePropertyShow::ShowProperty(TOracleModuleProperty *prop)
{
    // The one subscriber follows one property at a time, so the old subscription ends before the
    // pointer to its property is overwritten.
    if (m_prop)
        m_prop->UnSubscribe(m_subscriber);
    m_prop = prop;
    // Null unbinds the page: the actions are refreshed, while text and titles stay as they are.
    if (!m_prop) {
        updateActions();
        return;
    }
    m_prop->Subscribe(m_subscriber, [this](TOracleChangeSender sender, TOracleModuleBase *item,
                                           TOracleModuleChangeType changetype) {
        propertyNotified(sender, item, changetype);
    });
    // Without the flag, setting the text would reach textChanged() and open the change panel on a
    // freshly loaded page.
    m_resetting = true;
    edText->setText(m_prop->EditValue());
    m_resetting = false;
    const QString path = m_prop->DisplayPath();
    setTitle(QStringLiteral("Property Viewer"));
    setSubTitle(path);
    setSubTitle2(m_prop->ModuleLoader() ? m_prop->ModuleLoader()->Filename() : QString());
    setTabTitle(QStringLiteral("Property Viewer - ") + path);
    ApplyViewerEditorSettings(*edText, m_prop->IsSourceCode() ? hlmSQL : hlmNone);
    // Runs after the general editor settings, so the page's two toggles have the last word on
    // gutter and white space.
    applyDisplayOptions();
    // For a file property Apply() also writes the file, hence the other caption.
    fBtnOk->setCaption(IsFileModuleProperty(m_prop) ? QStringLiteral("Save") : QStringLiteral("Ok"));
    // Comes last, as it settles what depends on the property: valid values, read-only state,
    // change panel and actions.
    ResetProperty();
}

void TFramePropertyShow::ResetProperty()
{
    if (!m_prop)
        return;
    // Stays set until the change panel is hidden again, so that no step in between is taken for an
    // edit.
    m_resetting = true;
    edText->setText(m_prop->EditValue());
    TOraclePropertyValueList values;
    const TOraclePropertyCanEdit canEdit = m_prop->CanEdit();
    edListbox->clear();
    if (m_prop->GetValidValues(values) && !values.isEmpty()) {
        QStringList texts;
        for (const TOraclePropertyValueEntry &entry : values)
            texts << entry.text;
        texts.sort(Qt::CaseInsensitive);
        edListbox->addItems(texts);
        pnValues->setVisible(canEdit == opcYes || canEdit == opcNeedsReload);
        // Looked up in the sorted texts: False and True with the value True gives 1. A value that
        // is not in the list gives -1, which leaves the box without a selection.
        edListbox->setCurrentIndex(int(texts.indexOf(m_prop->EditValue())));
    } else {
        pnValues->hide();
    }
    // A value chosen from the list only: the text is not typed.
    edText->setReadOnly(canEdit == opcYes && !pnValues->isHidden());
    lbChanged->setText(C_CHANGED_CAPTION);
    // The editor itself is not locked here. Typing still opens the change panel, but with this
    // caption and with Apply and Ok disabled, so PropertyChanged() stays false.
    if (canEdit == opcNo) {
        fBtnApply->setEnabled(false);
        fBtnOk->setEnabled(false);
        lbChanged->setText(C_PROPERTY_READ_ONLY);
        setTitle3(QStringLiteral("(Read Only)"));
    }
    pnChanged->hide();
    m_resetting = false;
    updateActions();
}

void TFramePropertyShow::GoLine(int lin)
{
    GotoLineAndCenter(*edText, lin);
    if (edText->isEnabled() && edText->isVisible())
        edText->setFocus();
}

bool TFramePropertyShow::PropertyChanged() const
{
    // Asks isHidden() and not isVisible(), so that the answer holds while the whole page is out of
    // sight, for example behind another tab.
    return !pnChanged->isHidden() && fBtnOk->isEnabled();
}

void TFramePropertyShow::textChanged()
{
    // Only the first edit has work to do; while the panel is open, further typing changes nothing
    // here.
    if (m_resetting || !pnChanged->isHidden())
        return;
    pnChanged->show();
    // After the property was deleted m_prop is null, and text typed then opens the panel with both
    // buttons disabled.
    const bool writable = m_prop && m_prop->CanEdit() != opcNo;
    fBtnApply->setEnabled(writable);
    fBtnOk->setEnabled(writable);
    // The panel's width can have changed while it was hidden, so the positions are worked out
    // again each time it opens.
    placeButtons();
    updateActions();
}

void TFramePropertyShow::listChosen(int index)
{
    if (index < 0)
        return;
    const bool readOnly = edText->isReadOnly();
    // Text with a value list is locked against typing, so the lock is lifted for this one change
    // and then put back as it was.
    edText->setReadOnly(false);
    edText->setText(edListbox->itemText(index));
    edText->setReadOnly(readOnly);
    // Makes a choice from the list count as a change even if it is the value already shown. If the
    // editor's signal has opened the panel by now, the call returns at once.
    textChanged();
}

bool TFramePropertyShow::Apply()
{
    if (!m_prop)
        return false;
    try {
        // The page names itself as the sender, so that propertyNotified() can tell its own write
        // from a foreign one. The change panel is still open at this point, which keeps a
        // notification during the call from reloading the editor.
        m_prop->SetEditValue(this, edText->text());
        // A script, code or text file is its one property: its Save writes the file,
        // whoever loaded it (the file's own loader or a search's).
        if (IsFileModuleProperty(m_prop))
            if (TOracleModuleHost *host = m_prop->ModuleLoader())
                host->SaveToOwnFile();
    } catch (const QuelvarException &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Can't set property value"), e.message(), 0);
        return false;
    }
    // Reached only when the value, and for a file also the save, went through. After an exception
    // the panel stays open and the text can be applied again.
    pnChanged->hide();
    updateActions();
    return true;
}

void TFramePropertyShow::Ok()
{
    // A refused value keeps the page open, with the error shown by Apply().
    if (Apply())
        Release();
}

void TFramePropertyShow::Cancel()
{
    // Hidden before the release, so that PropertyChanged() is false and CanClose() has nothing
    // left to ask about.
    pnChanged->hide();
    Release();
}

bool TFramePropertyShow::CanClose()
{
    // The second test covers a property that became read-only after editing began, when Ok is
    // still enabled but saving can no longer work.
    if (!PropertyChanged() || (m_prop && m_prop->CanEdit() == opcNo))
        return true;
    // The page may be in the background, so it is brought up before the question about its text is
    // asked.
    Show();
    switch (AskViewerQuestion(this, QStringLiteral("There are unsaved changes. Do you want to save/apply the changes?"),
                              true)) {
    case TPromptAnswer::Cancel: return false;
    case TPromptAnswer::No: return true;
    case TPromptAnswer::Yes: break;
    }
    // A refused value keeps the page open with its error.
    return Apply() && !PropertyChanged();
}

void TFramePropertyShow::propertyNotified(TOracleChangeSender sender, TOracleModuleBase *item,
                                          TOracleModuleChangeType changetype)
{
    // Notifications about other items are dropped, and so are those that come after the page has
    // lost its property.
    if (item != m_prop)
        return;
    switch (changetype) {
    case omctDeleted:
        // Cleared at once, because the other methods test m_prop before they use the property. The
        // text stays in the editor.
        m_prop = nullptr;
        // Disabling Ok also makes PropertyChanged() false, so the page closes without offering to
        // save text that has no property any more.
        fBtnApply->setEnabled(false);
        fBtnOk->setEnabled(false);
        ShowFrameMessage(fmtWarning, QStringLiteral("Property no longer exists"),
                         QStringLiteral("This property can no longer be changed, the underlying object was "
                                        "removed/deleted."),
                         0);
        updateActions();
        break;
    case omctChanged:
        // A closed panel means no typed text to lose, so the new value is loaded. With the panel
        // open the text is kept, and only a change from another sender gives a warning.
        if (!PropertyChanged() && pnChanged->isHidden())
            ResetProperty();
        else if (sender != this)
            ShowFrameMessage(fmtWarning, QStringLiteral("Warning, this property value has changed"),
                             QStringLiteral("The property you are currently editing got changed in some other edit "
                                            "window."),
                             0);
        break;
    case omctAdded: break;
    }
}

void TFramePropertyShow::updateActions()
{
    // Depends on the panel and on Ok, so this method has to run after either of them changes.
    const bool changed = PropertyChanged();
    acReloadForEdit->setEnabled(m_prop && m_prop->ModuleLoader() && m_prop->ModuleLoader()->IsFreed());
    acRevertProperty->setEnabled(m_prop && changed);
    // A value that is already default or inherited has nothing to give up, so the action is
    // offered only for the other change types, and only if the property can inherit.
    acInheritProperty->setEnabled(m_prop && m_prop->ChangeType() != opctDefault
                                  && m_prop->ChangeType() != opctInherited && m_prop->CanInherit());
    // This action has the Escape key, which therefore cannot close a page with unsaved text.
    acCloseUnchanged->setEnabled(!changed);
}

void TFramePropertyShow::closeUnchanged()
{
    if (PropertyChanged())
        return;
    // Escape works in two steps: the first press closes an open go-to bar, the next one the page.
    if (GotoDialog())
        GotoDialog()->Close();
    else
        CloseIfCan();
}

void TFramePropertyShow::SaveEditorAs(const QString &fname)
{
    try {
        // Writes a copy only: the property and the change panel are untouched, so unsaved text
        // still counts as unsaved afterwards.
        TStringCollection().SaveStr(edText->text(), fname, emAutodetect);
    } catch (const QuelvarException &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Save as ... failed."), e.message(), 0);
    }
}

bool TFramePropertyShow::ExportHTML(const QString &fname)
{
    m_reportFilename = fname;
    // Text and kind are read before the task starts; the lambda can refer to them because
    // RunExportTask() returns only after the work is done.
    const QString text = edText->text();
    const bool source = m_prop && m_prop->IsSourceCode();
    return RunExportTask(QStringLiteral("Exporting text in HTML format"),
                         QStringLiteral("Exported text in HTML format to ") + fname,
                         QStringLiteral("Export to HTML failed."), [&] {
                             QString html;
                             if (source) {
                                 // Source code gets its HTML from the parser, other values are
                                 // converted line by line below. There the text is split at the
                                 // line feed and a left-over carriage return is removed, so two
                                 // lines a and b become a<br/> and b<br/>, each with one uniform
                                 // line end.
                                 TPLSQLParser parser(psPLSQL);
                                 parser.SetText(text);
                                 html = parser.GetHtml();
                             } else {
                                 // Every line escaped, so a value holding markup shows as written.
                                 for (const QString &line : text.split(QLatin1Char('\n')))
                                     html += TextToHTML(QString(line).remove(QLatin1Char('\r')))
                                             + QStringLiteral("<br/>\r\n");
                             }
                             // Saving is part of the task, so a file that cannot be written shows
                             // in the task panel and makes the export return false.
                             TStringCollection().SaveStr(html, fname, emUnicode);
                         });
}
