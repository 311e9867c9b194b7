/*
 * Builds the wizard page from the boxSpecs table and keeps the preview in step with the boxes.
 * DoInit lays out the options, creates the editor below them and then loads the template into src,
 * which is not changed afterwards. A click on a box runs cbClicked, which gathers the tags of the
 * ticked boxes and expands src afresh, so unticking a box takes its blocks out again. OpenScript
 * passes the preview text to the script module once the module's present script may be replaced.
 */
#include "script/startpages/frmscriptparamtemplates.h"

#include "core/system/applicationbasedir.h"
#include "core/text/stringcollection.h"
#include "script/runtime/scriptmodule.h"
#include "script/startpages/scripttemplate.h"
#include "script/startpages/startpagecommon.h"
#include "shell/controls/applyeditorsettings.h"
#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/helptopics.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QVBoxLayout>

#include <exception>

namespace {

// One row per check box. The order of the rows sets both the place within the group and the order
// of m_boxes.
struct BoxSpec
{
    // The page's member that receives the created box, so that one loop can fill all the named
    // fields.
    QCheckBox *TFrameScriptParamTemplates::*box;
    const char *objectName;
    const char *caption;
    // Index from 0 to 2 into groupTitles, groupRects and the group boxes made from them.
    int group;
    // Comma-separated. The parameter rows share PSCREEN, so a block with that tag stays as soon as
    // one of them is ticked.
    const char *tags;
};

// The boxes by group: their captions, the template tags they keep and where they
// stand in their group box (column, row).
constexpr BoxSpec boxSpecs[] = {
    {&TFrameScriptParamTemplates::cbFunction, "cbFunction", "Function", 0, "FUNC"},
    {&TFrameScriptParamTemplates::cbProcedure, "cbProcedure", "Procedure", 0, "PROC"},
    {&TFrameScriptParamTemplates::cbVariables, "cbVariables", "Variables", 0, "VARS"},
    {&TFrameScriptParamTemplates::cbUnit, "cbUnit", "Unit", 1, "UNIT"},
    {&TFrameScriptParamTemplates::cbInclude, "cbInclude", "Include", 1, "INCLUDE"},
    {&TFrameScriptParamTemplates::cbParamFile, "cbParamFile", "Single File", 2, "PFILE,PSCREEN"},
    {&TFrameScriptParamTemplates::cbParamFiles, "cbParamFiles", "Multiple Files", 2, "PFILES,PSCREEN"},
    {&TFrameScriptParamTemplates::cbDirectory, "cbDirectory", "Directory", 2, "PDIR,PSCREEN"},
    {&TFrameScriptParamTemplates::cbParamDB, "cbParamDB", "Database", 2, "PDB,PSCREEN"},
    {&TFrameScriptParamTemplates::cbParamBoolean, "cbParamBoolean", "Checkbox", 2, "PBOOL,PSCREEN"},
    {&TFrameScriptParamTemplates::cbParamNumber, "cbParamNumber", "Simple Number", 2, "PNUM,PSCREEN"},
    {&TFrameScriptParamTemplates::cbParamString, "cbParamString", "Simple String", 2, "PSTRING,PSCREEN"},
    {&TFrameScriptParamTemplates::cbParamDropDown, "cbParamDropDown", "Dropdown", 2, "PDROP,PSCREEN"},
    {&TFrameScriptParamTemplates::cbParamCombo, "cbParamCombo", "Combobox", 2, "PCOMBO,PSCREEN"},
    {&TFrameScriptParamTemplates::cbParamMemo, "cbParamMemo", "Multiline Text", 2, "PMEMO,PSCREEN"},
    {&TFrameScriptParamTemplates::cbParamRadio, "cbParamRadio", "Radiobuttons", 2, "PRADIO,PSCREEN"},
};

const char *const groupTitles[] = {"Basic Structures", "External Source", "Script Parameters"};
// Group boxes on the options panel: x, y, width, height.
constexpr QRect groupRects[] = {{8, 8, 150, 100}, {8, 114, 150, 76}, {166, 8, 330, 182}};
// The lowest group boxes end at y 190 (8 + 182 and 114 + 76); 8 more pixels match the margin at
// the top.
constexpr int optionsHeight = 198;

} // namespace

TFrameScriptParamTemplates::TFrameScriptParamTemplates(TApplicationModule *owner) : TApplicationFrame(owner)
{
    setMinimumSize(700, 320);
}

void TFrameScriptParamTemplates::DoInit()
{
    HelpContext = helpcontext::ScriptStartPages;
    // Throws when the owner is another kind of module, so fmodule is set whenever the rest of the
    // setup runs.
    fmodule = ScriptModuleOf(this);
    setShowSidebar(true);
    setIsWhite(true);
    setTitle(QStringLiteral("New Script Wizard"));
    setSubTitle(QStringLiteral("The Script Wizard helps you to quickly configure and build the frame of a new script."));
    setSubTitle2(QStringLiteral("Tick all the options you intend on using and save some time developing a new script!"));
    // Must come before the editor: it creates the client widget's layout, to which the editor is
    // added below.
    createOptions();

    edText = new TZEMUSynEdit(ClientWidget());
    edText->setObjectName(QStringLiteral("edText"));
    ApplyEditorSettings(*edText, hlmP2S);
    edText->setReadOnly(true);
    edText->setFrameShape(QFrame::Box);
    edText->setCaretLineVisible(false);
    edText->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 1);
    edText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edText->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The horizontal range follows the longest line shown, not a fixed width.
    edText->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    // Tracking widens the range as longer lines are displayed but does not narrow it, which is why
    // the width starts at 1.
    edText->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    // A fixed line-number gutter of 50 pixels in place of the editor's own,
    // which follows the digits of the last line.
    edText->setGutterVisible(false);
    edText->setMarginType(1, QsciScintilla::NumberMargin);
    edText->setMarginLineNumbers(1, true);
    edText->setMarginWidth(1, 50);
    ClientWidget()->layout()->addWidget(edText);

    // A template that cannot be read leaves the preview empty with the reason.
    try {
        src = StringCollection->LoadStr(GetApplicationBaseDir() + QStringLiteral("Templates/script_template.p2t"));
    } catch (const std::exception &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Error"), QString::fromUtf8(e.what()), 0);
        return;
    }
    // Fills the first preview: only cbVariables is ticked, so just the blocks tagged VARS stay.
    cbClicked();
}

void TFrameScriptParamTemplates::createOptions()
{
    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *options = new QWidget(ClientWidget());
    options->setObjectName(QStringLiteral("pnOptions"));
    options->setFixedHeight(optionsHeight);
    layout->addWidget(options);

    QGroupBox *groups[3];
    for (int g = 0; g < 3; ++g) {
        groups[g] = new QGroupBox(QLatin1String(groupTitles[g]), options);
        groups[g]->setGeometry(groupRects[g]);
    }
    int indexInGroup[3] = {0, 0, 0};
    for (const BoxSpec &spec : boxSpecs) {
        QGroupBox *group = groups[spec.group];
        auto *box = new QCheckBox(QLatin1String(spec.caption), group);
        box->setObjectName(QLatin1String(spec.objectName));
        box->setProperty("tags", QLatin1String(spec.tags));
        const int index = indexInGroup[spec.group]++;
        // The parameter boxes stand in two columns of six.
        const int column = spec.group == 2 ? index / 6 : 0;
        // For example, the eighth parameter box has index 7: column 1, row 1, placed at x 172, y
        // 47.
        const int row = spec.group == 2 ? index % 6 : index;
        box->setGeometry(12 + column * 160, 22 + row * 25, 150, 22);
        this->*spec.box = box;
        m_boxes.append(box);
        // The clicked signal fires for the user's clicks but not for setChecked, so the preset
        // below does not run cbClicked while edText is still null.
        connect(box, &QCheckBox::clicked, this, [this] { cbClicked(); });
    }
    cbVariables->setChecked(true);
    // Nothing on this page enables these two again, so the user cannot tick them and the UNIT and
    // INCLUDE blocks stay out.
    cbUnit->setEnabled(false);
    cbInclude->setEnabled(false);

    btnOpen = new TVistaButton(options);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setCaption(QStringLiteral("Open Script"));
    btnOpen->setGeometry(504, 16, 200, 51);
    // The page's main button looks like a button also when the pointer is elsewhere.
    btnOpen->setFlat(false);
    connect(btnOpen, &TVistaButton::OnClick, this, [this] { OpenScript(); });
}

QStringList TFrameScriptParamTemplates::SelectedTags() const
{
    QStringList tags;
    // Ticking "Single File" and "Directory" gathers PFILE, PSCREEN, PDIR, PSCREEN; sorting and
    // removing duplicates leaves PDIR, PFILE, PSCREEN.
    for (const QCheckBox *box : m_boxes)
        if (box->isChecked())
            tags += ScriptTemplateTags(box->property("tags").toString());
    tags.sort();
    tags.removeDuplicates();
    return tags;
}

void TFrameScriptParamTemplates::cbClicked()
{
    try {
        // The expansion finishes before setText is called, which is why a throw leaves the old
        // preview in place.
        edText->setText(ExpandScriptTemplate(src, SelectedTags()));
    } catch (const std::exception &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Error"), QString::fromUtf8(e.what()), 0);
    }
}

void TFrameScriptParamTemplates::OpenScript()
{
    try {
        // Asked before anything changes: on false the module's script is left as it is.
        if (!StartPageMayReplaceScript(this))
            return;
        fmodule->SetScript(edText->text());
        fmodule->ShowScript(this);
    } catch (const std::exception &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Error"), QString::fromUtf8(e.what()), 0);
    }
}
