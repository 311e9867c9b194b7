/*
 * Builds the controls of the five settings pages and moves values between them and a settings
 * object. Each page's LoadSettings() places its controls from the top down with a Placer and then
 * fills them; ApplySettingsTo() reads the same controls back into whatever settings object it is
 * given, so it may run only after LoadSettings(). Colours are written back only when the user
 * picked one. A few other values are also held back when the control cannot stand for what is
 * stored, such as a disabled check box.
 */
#include "shell/settingspages/settingspages.h"

#include "model/canvas/canvasfonts.h"
#include "oracleapi/install/formsapidetecter.h"
#include "shell/controls/applyeditorsettings.h"
#include "shell/controls/zemusynedit.h"
#include "shell/settingspages/colorpicker.h"
#include "shell/update/versionchecker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QSpinBox>

#include <functional>

namespace settingspages {

constexpr int labelLeft = 16;
constexpr int controlLeft = 273;
// The step from one row to the next; it leaves 6 pixels free below a control of the usual height
// of 22.
constexpr int rowHeight = 28;

// A control placed by position that keeps the size of its text, but not less
// than its placed size: the page takes its window's font only once it is shown
// there, after its controls were placed.
template <class Control>
class TextFitting : public Control
{
public:
    TextFitting(const QString &text, const QSize &placed, QWidget *parent)
        : Control(text, parent), m_placed(placed)
    {
        fit();
    }

protected:
    // The base class handles the event first, so that fit() asks for a size hint that already
    // belongs to the new font or style.
    void changeEvent(QEvent *event) override
    {
        Control::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fit();
    }

private:
    // Takes the larger value for width and height separately. With a placed size of 560 by 22, a
    // hint of 300 by 18 gives 560 by 22 and a hint of 610 by 24 gives 610 by 24. A default QSize()
    // is -1 by -1, so labels simply follow their hint.
    void fit() { this->resize(m_placed.expandedTo(this->sizeHint())); }

    QSize m_placed;
};

// Places the controls of a page from the top down.
class Placer
{
public:
    explicit Placer(QWidget *content) : m_content(content) {}

    // Top of the current row. Placing a control does not change it, so several can share a row;
    // the page moves on with next() or by adding to y itself.
    int y = 20;

    QLabel *label(const QString &text, int left = labelLeft)
    {
        auto *label = new TextFitting<QLabel>(text, QSize(), m_content);
        // Three pixels lower than the row, to bring the text level with that of the taller control
        // beside it.
        label->move(left, y + 3);
        return label;
    }
    // Puts a widget made without a parent into the current row. The content widget becomes its
    // parent and thereby its owner, so the page need not delete it.
    template <class W>
    W *place(W *widget, int left, int width, int height = 22)
    {
        widget->setParent(m_content);
        widget->setGeometry(left, y, width, height);
        return widget;
    }
    QCheckBox *check(const QString &caption, int left = labelLeft)
    {
        const QSize size(560, 22);
        auto *box = new TextFitting<QCheckBox>(caption, size, m_content);
        box->move(left, y);
        return box;
    }
    // A colour picker 273 pixels from the left and 4 above its label's top.
    TColorPickerButton *picker(const QLabel *label)
    {
        // The position comes from the label and not from y: a label in a row at y = 100 sits at
        // 103, so the button's top is at 99.
        auto *button = new TColorPickerButton(m_content);
        button->move(controlLeft, label->y() - 4);
        return button;
    }
    void next(int rows = 1) { y += rows * rowHeight; }

private:
    QWidget *m_content;
};

// Returns the first entry whose data equals the given value, or -1 when there is none, which
// callers must handle before they use it as a choice.
int comboIndexOfData(const QComboBox *box, const QVariant &data)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i) == data)
            return i;
    }
    return -1;
}

// Hands the picked colour to store; a colour the user left alone stays as it
// was, a system colour included.
void storeColor(const TColorPickerButton *picker, const std::function<void(TColor)> &store)
{
    // Picked() is false after setColor() and true after a choice in the menu. Without this test a
    // system colour that was merely displayed would be written back on every save.
    if (picker->Picked())
        store(picker->Color());
}

// The editor switches in the order of the page, with their captions.
struct FlagCaption
{
    const char *name;
    const char *caption;
};
// The page lays these out in pairs, left then right, so an entry added in the middle shifts all
// later ones. The 17 entries fill eight rows and the left half of a ninth.
constexpr FlagCaption editorFlags[] = {
    {"AutoIndent", "Auto indent"},
    {"TrimTrailingSpaces", "Trim trailing spaces"},
    {"ScrollPastEOL", "Scroll past end of line"},
    {"ScrollPastEOF", "Scroll past end of file"},
    {"ScrollByOneLess", "Scroll by one line less"},
    {"KeepCaretX", "Keep caret column"},
    {"EnhanceHomeKey", "Enhanced Home key"},
    {"EnhanceEndKey", "Enhanced End key"},
    {"DragAndDropEditing", "Drag and drop editing"},
    {"AltSetsColumnMode", "Alt sets column mode"},
    {"TabsToSpaces", "Tabs to spaces"},
    {"SmartTabs", "Smart tabs"},
    {"SmartTabDelete", "Smart tab delete"},
    {"UseOracleTabbing", "Use Oracle Default"},
    {"GutterVisible", "Gutter visible"},
    {"GutterStartAtZero", "Gutter starts at zero"},
    {"GutterShowLeadingZeros", "Gutter shows leading zeros"},
};

struct HighlighterKind
{
    const char *name;
    const char *caption;
};
// The position in this table is the kind number that highlighterColor() and setHighlighterColor()
// switch on, so the table and both switches must keep the same order. The name also becomes part
// of a settings key: "Strings" leads to "HighlighterStringsBold" and "HighlighterStringsItalic".
constexpr HighlighterKind highlighterKinds[] = {
    {"Datatypes", "Datatypes"}, {"Strings", "Strings"},   {"Identifiers", "Identifiers"},
    {"Keywords", "Keywords"},   {"Comments", "Comments"},
};

TColor highlighterColor(const TQvarSettings &settings, int kind)
{
    switch (kind) {
    case 0: return settings.EditorHighlighterDatatypesColor();
    case 1: return settings.EditorHighlighterStringsColor();
    case 2: return settings.EditorHighlighterIdentifiersColor();
    case 3: return settings.EditorHighlighterKeywordsColor();
    // Kind 4, the comments, is handled here, and so would be any number outside the table. A new
    // kind needs its own case in both functions, or it would share the colour of the comments.
    default: return settings.EditorHighlighterCommentsColor();
    }
}

void setHighlighterColor(TQvarSettings &settings, int kind, TColor color)
{
    switch (kind) {
    case 0: settings.setEditorHighlighterDatatypesColor(color); break;
    case 1: settings.setEditorHighlighterStringsColor(color); break;
    case 2: settings.setEditorHighlighterIdentifiersColor(color); break;
    case 3: settings.setEditorHighlighterKeywordsColor(color); break;
    default: settings.setEditorHighlighterCommentsColor(color); break;
    }
}

} // namespace settingspages

using settingspages::Placer;

// Returns pairs of display text and Oracle code, in the order of the list. A language with neither
// Forms nor Reports support is left out. Language "German" with native name "Deutsch" is shown as
// "German(Deutsch)".
QList<std::pair<QString, QString>> LanguageChoices(const QList<tLanguageElement> &languages)
{
    QList<std::pair<QString, QString>> choices;
    for (const tLanguageElement &element : languages) {
        if (element.Forms || element.Reports)
            choices.append({element.Language + QLatin1Char('(') + element.Native + QLatin1Char(')'), element.OracleCode});
    }
    return choices;
}

// --- General ---------------------------------------------------------------------

TFrameSettings::TFrameSettings(TApplicationModule *owner) : TSettingsFrameBase(owner, QStringLiteral("General Settings")) {}

void TFrameSettings::LoadSettings(const TQvarSettings &settings)
{
    Placer place(m_content);
    place.label(QStringLiteral("Oracle Forms/Reports API version:"));
    cbAPIVersion = place.place(new QComboBox, settingspages::controlLeft, 320);
    place.next();
    place.label(QStringLiteral("Language of the property labels:"));
    cbLanguage = place.place(new QComboBox, settingspages::controlLeft, 320);
    place.next(2);
    cbSavePasswords = place.check(QStringLiteral("&Remember Database Passwords"));
    place.next();
    cbIgnoreInstallPath = place.check(QStringLiteral("&Disable installation path warning (64bit systems SQLNET issues)"));
    place.next();
    cbOnlineCheck = place.check(QStringLiteral("Check online if a new &version of this tool is available"));
    place.next();

    // "*Ask" must stay the first entry: here and in ApplySettingsTo() index 0 means that no
    // version is chosen.
    cbAPIVersion->addItem(QStringLiteral("*Ask"), -1);
    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    for (int i = 0; i < detecter.Count(); ++i)
        cbAPIVersion->addItem(detecter.API(i).Name(), detecter.API(i).APIVersion());
    const int version = settingspages::comboIndexOfData(cbAPIVersion, settings.FormsAPI_Version());
    // Both "not found" (-1) and "*Ask" (0) end at index 0, so a stored version that none of the
    // detected APIs has is shown as "*Ask".
    cbAPIVersion->setCurrentIndex(version > 0 ? version : 0);

    cbLanguage->addItem(QStringLiteral("*Autodetect"), QString());
    int language = 0;
    // The list of languages comes from the process-wide settings, while the selected code comes
    // from the settings passed in.
    for (const auto &[text, code] : LanguageChoices(QvarSettings().LanguageList())) {
        cbLanguage->addItem(text, code);
        // An empty code stands for "*Autodetect" and must not match a list entry without a code.
        // The test for 0 keeps the first match when several entries share a code; the index is the
        // count minus one because the entry was just added.
        if (!settings.LanguageAPI().isEmpty() && code == settings.LanguageAPI() && language == 0)
            language = cbLanguage->count() - 1;
    }
    cbLanguage->setCurrentIndex(language);

    cbSavePasswords->setChecked(settings.SaveDatabasePasswords());
    cbIgnoreInstallPath->setChecked(settings.IgnoreInstallPathWarning());
    // Without an address of the update server there is nothing to check: the box
    // is off and cannot be ticked.
    const bool updateServer = !TZEMUVersionChecker::CheckBaseAddress().isEmpty();
    cbOnlineCheck->setEnabled(updateServer);
    cbOnlineCheck->setChecked(updateServer && settings.OnlineVersionCheckEnabled());
    cbOnlineCheck->setToolTip(updateServer ? QString() : QStringLiteral("No address of the update server is configured."));
}

void TFrameSettings::ApplySettingsTo(TQvarSettings &settings) const
{
    // Index 0 is stored as -1, and so is an empty selection, whose index is -1. The flag below
    // follows the same test, so a concrete version and "don't ask" are set and cleared together.
    const int version = cbAPIVersion->currentIndex() > 0 ? cbAPIVersion->currentData().toInt() : -1;
    settings.setFormsAPI_Version(version);
    settings.setFormsAPI_VersionDontAsk(cbAPIVersion->currentIndex() > 0);
    settings.setLanguageAPI(cbLanguage->currentIndex() > 0 ? cbLanguage->currentData().toString() : QString());
    settings.setSaveDatabasePasswords(cbSavePasswords->isChecked());
    settings.setIgnoreInstallPathWarning(cbIgnoreInstallPath->isChecked());
    // A box disabled for want of a server address is shown unticked whatever is stored. Writing
    // that would switch the user's setting off, so the stored value is left as it is.
    if (cbOnlineCheck->isEnabled())
        settings.setOnlineVersionCheckEnabled(cbOnlineCheck->isChecked());
}

// --- Script ----------------------------------------------------------------------

TFrameSettingsScript::TFrameSettingsScript(TApplicationModule *owner) : TSettingsFrameBase(owner, QStringLiteral("Script Settings")) {}

void TFrameSettingsScript::LoadSettings(const TQvarSettings &settings)
{
    Placer place(m_content);
    place.label(QStringLiteral("Default script (the text of a new script):"));
    place.next();
    edDefaultSource = place.place(new TZEMUSynEdit, settingspages::labelLeft, 700, 220);
    ApplyEditorSettings(*edDefaultSource, hlmP2S);
    // The editor is 220 high, far more than a row, so next() would not clear it; 230 leaves a gap
    // of 10 below it.
    place.y += 230;
    // The label is longer than the label column: the field goes on the row below it.
    place.label(QStringLiteral("Unit search path (folders separated by \";\"):"));
    place.next();
    edUnitPath = place.place(new QLineEdit, settingspages::labelLeft, 700);
    place.next(2);
    cbAutosave = place.check(QStringLiteral("&Autosave script before execution"));
    place.next();
    cbAutosaveLog = place.check(QStringLiteral("&Autosave execution log after execution"));
    place.next();

    edDefaultSource->setText(settings.Script_DefaultSource());
    edUnitPath->setText(settings.Script_UnitFolderList());
    cbAutosave->setChecked(settings.Script_Autosave());
    cbAutosaveLog->setChecked(settings.Script_AutosaveLog());
}

void TFrameSettingsScript::ApplySettingsTo(TQvarSettings &settings) const
{
    settings.setScript_DefaultSource(edDefaultSource->text());
    settings.setScript_UnitFolderList(edUnitPath->text());
    settings.setScript_Autosave(cbAutosave->isChecked());
    settings.setScript_AutosaveLog(cbAutosaveLog->isChecked());
}

// --- Editor ----------------------------------------------------------------------

TFrameSettingsEditor::TFrameSettingsEditor(TApplicationModule *owner) : TSettingsFrameBase(owner, QStringLiteral("Editor Settings")) {}

// Looks a box up by its settings key and not by its caption, ignoring case. The highlighter's bold
// and italic boxes are in the same list. An unknown name gives nullptr.
QCheckBox *TFrameSettingsEditor::flagBox(const QString &name) const
{
    for (const auto &[flag, box] : m_flags) {
        if (flag.compare(name, Qt::CaseInsensitive) == 0)
            return box;
    }
    return nullptr;
}

// Every check box is entered in m_flags together with its settings key as it is built. The loop
// that ticks them, and the one in ApplySettingsTo() that stores them, then need no knowledge of
// the single switches.
void TFrameSettingsEditor::LoadSettings(const TQvarSettings &settings)
{
    Placer place(m_content);
    const int firstRow = place.y;
    int column = 0;
    for (const auto &flag : settingspages::editorFlags) {
        // The left column starts at 16 and the right one at 16 + 257 = 273, in line with
        // controlLeft.
        QCheckBox *box = place.check(QString::fromLatin1(flag.caption), settingspages::labelLeft + column * 257);
        // check() makes a box at least 560 wide, which would reach across the right column. The
        // fixed width also limits the later resizes on a font change.
        box->setFixedWidth(250);
        m_flags.append({QString::fromLatin1(flag.name), box});
        if (++column == 2) {
            column = 0;
            place.next();
        }
    }
    // With an odd number of switches the last row is only half filled, and the loop has not moved
    // past it yet.
    if (column != 0)
        place.next();
    Q_UNUSED(firstRow);
    place.next();

    place.label(QStringLiteral("Font:"));
    cbFont = place.place(new QComboBox, settingspages::controlLeft - 120, 200);
    // The program's own faces are among the choices.
    LoadCanvasFonts();
    cbFont->addItems(QFontDatabase::families());
    place.next();
    place.label(QStringLiteral("Font size:"));
    edFontSize = place.place(new QSpinBox, settingspages::controlLeft - 120, 60);
    // A spin box pulls a value outside its range to the nearest limit, so a stored size of 100
    // would be shown as 72 and stored as 72 on apply. The same holds for the other two ranges on
    // this page.
    edFontSize->setRange(4, 72);
    place.next();
    const QLabel *fontColorLabel = place.label(QStringLiteral("Font color:"));
    clFont = place.picker(fontColorLabel);
    place.next();
    place.label(QStringLiteral("Tab width:"));
    edTabSize = place.place(new QSpinBox, settingspages::controlLeft - 120, 60);
    edTabSize->setRange(1, 32);
    place.next();
    place.label(QStringLiteral("Right edge column:"));
    edEdgeColumn = place.place(new QSpinBox, settingspages::controlLeft - 120, 60);
    edEdgeColumn->setRange(0, 1024);
    clEdge = new TColorPickerButton(m_content);
    // Sits 15 pixels to the right of the number field. QRect's right() is the last pixel inside,
    // hence the extra one: the field covers 153 to 212, so the button starts at 228.
    clEdge->move(edEdgeColumn->geometry().right() + 1 + 15, edEdgeColumn->y());
    place.next(2);

    // One row for each kind: label, colour, bold, italic. The colour button covers 273 to 336,
    // Bold starts at 353 and Italic at 433; the width of 70 keeps the two boxes apart. The pickers
    // are appended in table order, so their index is the kind number.
    for (const auto &kind : settingspages::highlighterKinds) {
        const QLabel *label = place.label(QString::fromLatin1(kind.caption) + QLatin1Char(':'));
        clHighlighter.append(place.picker(label));
        const QString name = QStringLiteral("Highlighter") + QString::fromLatin1(kind.name);
        QCheckBox *bold = place.check(QStringLiteral("Bold"), settingspages::controlLeft + 80);
        bold->setFixedWidth(70);
        QCheckBox *italic = place.check(QStringLiteral("Italic"), settingspages::controlLeft + 160);
        italic->setFixedWidth(70);
        m_flags.append({name + QStringLiteral("Bold"), bold});
        m_flags.append({name + QStringLiteral("Italic"), italic});
        place.next();
    }

    // Runs after both loops above, because the highlighter rows add their boxes to the same list.
    for (const auto &[name, box] : std::as_const(m_flags))
        box->setChecked(settings.GetEditorSetting(name));
    // The box shows the family the editors draw, also for a name that is not installed.
    cbFont->setCurrentIndex(cbFont->findText(EditorFontFamily(settings.EditorDefaultFont()), Qt::MatchFixedString));
    edFontSize->setValue(settings.EditorDefaultFontSize());
    edTabSize->setValue(settings.EditorTabSize());
    edEdgeColumn->setValue(settings.EditorEdgeColumn());
    // setColor() also clears the picked mark, so the values loaded here are not taken for the
    // user's choices when the page is applied.
    clFont->setColor(settings.EditorDefaultFontColor());
    clEdge->setColor(settings.EditorEdgeColor());
    for (int kind = 0; kind < clHighlighter.size(); ++kind)
        clHighlighter.at(kind)->setColor(settingspages::highlighterColor(settings, kind));
}

// The font is written only when the box differs from the family that the stored name resolves to.
// If the stored name "A" is drawn as "B", the box shows "B" and "A" stays stored until another
// family is selected. With nothing selected the stored name stays too.
void TFrameSettingsEditor::ApplySettingsTo(TQvarSettings &settings) const
{
    for (const auto &[name, box] : m_flags)
        settings.SetEditorSetting(name, box->isChecked());
    // While the box shows the family the stored name draws as, the stored name
    // stays (a font that is not installed here may be elsewhere).
    if (cbFont->currentIndex() >= 0
        && cbFont->currentText().compare(EditorFontFamily(settings.EditorDefaultFont()), Qt::CaseInsensitive) != 0)
        settings.setEditorDefaultFont(cbFont->currentText());
    // Unlike the font and the colours, the numbers are written each time, whether or not the user
    // changed them.
    settings.setEditorDefaultFontSize(edFontSize->value());
    settings.setEditorTabSize(edTabSize->value());
    settings.setEditorEdgeColumn(edEdgeColumn->value());
    settingspages::storeColor(clFont, [&](TColor color) { settings.setEditorDefaultFontColor(color); });
    settingspages::storeColor(clEdge, [&](TColor color) { settings.setEditorEdgeColor(color); });
    // Each colour is tested on its own, so picking one for the strings leaves the other kinds as
    // they are in the target settings.
    for (int kind = 0; kind < clHighlighter.size(); ++kind)
        settingspages::storeColor(clHighlighter.at(kind),
                                  [&](TColor color) { settingspages::setHighlighterColor(settings, kind, color); });
}

// --- Compare ---------------------------------------------------------------------

TFrameSettingsDevCompare::TFrameSettingsDevCompare(TApplicationModule *owner) : TSettingsFrameBase(owner, QStringLiteral("Compare Settings")) {}

void TFrameSettingsDevCompare::LoadSettings(const TQvarSettings &settings)
{
    Placer place(m_content);
    place.label(QStringLiteral("Colors of the compared lines:"));
    place.next(2);
    // The label is created first and handed to picker(), which takes its height from it; next()
    // then starts the row for the following colour.
    clDeleted = place.picker(place.label(QStringLiteral("Deleted")));
    place.next();
    clChanged = place.picker(place.label(QStringLiteral("Changed")));
    place.next();
    clInserted = place.picker(place.label(QStringLiteral("Inserted")));
    place.next();
    clDeleted->setColor(settings.DevCompareDeleteColor());
    clChanged->setColor(settings.DevCompareChangeColor());
    clInserted->setColor(settings.DevCompareInsertColor());
}

// A colour not picked on this page is left as the target object has it, so a page that was only
// looked at changes nothing there.
void TFrameSettingsDevCompare::ApplySettingsTo(TQvarSettings &settings) const
{
    settingspages::storeColor(clDeleted, [&](TColor color) { settings.setDevCompareDeleteColor(color); });
    settingspages::storeColor(clChanged, [&](TColor color) { settings.setDevCompareChangeColor(color); });
    settingspages::storeColor(clInserted, [&](TColor color) { settings.setDevCompareInsertColor(color); });
}

// --- Export ----------------------------------------------------------------------

TFrameSettingsExports::TFrameSettingsExports(TApplicationModule *owner) : TSettingsFrameBase(owner, QStringLiteral("Export Settings")) {}

void TFrameSettingsExports::LoadSettings(const TQvarSettings &settings)
{
    Placer place(m_content);
    QLabel *label = place.label(QStringLiteral("&HTML Image Location"));
    edHTMLImageLocation = place.place(new QLineEdit, settingspages::controlLeft, 443);
    // Makes the "&" in the label work: its shortcut, Alt+H, moves the focus to the edit field,
    // since a label cannot take input itself.
    label->setBuddy(edHTMLImageLocation);
    place.next();
    for (const QString &line :
         {QStringLiteral("( leave empty to use the images from the local installation directory!"),
          QStringLiteral("  e.g. file:///opt/quelvar/HTMLPictures/"),
          QStringLiteral("  or http://intranet.example.com/quelvar/HTMLPictures/ )")}) {
        place.label(line, settingspages::controlLeft);
        // The hint lines are one paragraph, so they follow each other at 18 pixels instead of a
        // full row of 28.
        place.y += 18;
    }
    edHTMLImageLocation->setText(settings.Export_HTMLImageLocation());
}

// The text is stored as typed, without a check of the address. An empty field is stored as well,
// since the hint on the page gives it a meaning of its own.
void TFrameSettingsExports::ApplySettingsTo(TQvarSettings &settings) const
{
    settings.setExport_HTMLImageLocation(edHTMLImageLocation->text());
}
