/*
 * Builds the parameter pages from which the batch runs are started: compiler, converter, version
 * checker, upgrader, property extractor, library manager and colour updater. The base class lays
 * out a page in DoInit and calls the page's createOptions, then loadOptions, to fill the options
 * panel. A click on "Start Batch" stores the choices in the settings, saves them, hands files,
 * connection and parameters to the batch module and runs it in the page's mode. The page kind
 * passed to the base constructor decides the rest: its selection pointer tells which settings
 * belong to the page, and a null pointer leaves out the Database row and the file selection.
 */
#include "modules/batch/pages/batchadminparams.h"

#include "modules/batch/batchadminmodule.h"
#include "modules/batch/pages/batchadminpages.h"
#include "modules/common/fileselection/fileselectionframe.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"
#include "shell/dbconnect/dbconnection.h"
#include "shell/framework/helptopics.h"
#include "shell/resources/filedialogs.h"
#include "shell/settings/qvarsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// The settings that keep a page's file selection and connection: the page's
// prefix followed by "SelMode", "Files", "Directory", "DirFileMask",
// "IncSubdir" and "DBConnection".
struct TBatchSelectionSettings
{
    // Getters and setters are kept as member pointers so that the base class can load and store
    // any page's selection without knowing its setting names. The order of the fields is fixed by
    // the macro below, which fills them by position.
    bool (TQvarSettings::*selMode)() const;
    void (TQvarSettings::*setSelMode)(const bool &);
    QString (TQvarSettings::*files)() const;
    void (TQvarSettings::*setFiles)(const QString &);
    QString (TQvarSettings::*directory)() const;
    void (TQvarSettings::*setDirectory)(const QString &);
    QString (TQvarSettings::*dirFileMask)() const;
    void (TQvarSettings::*setDirFileMask)(const QString &);
    bool (TQvarSettings::*incSubdir)() const;
    void (TQvarSettings::*setIncSubdir)(const bool &);
    QString (TQvarSettings::*dbConnection)() const;
    void (TQvarSettings::*setDBConnection)(const QString &);
};

namespace batchparams {

// Pastes the page's prefix into the accessor names, so K = BatchAdminCompiler gives
// BatchAdminCompilerFiles and setBatchAdminCompilerFiles. The values must stay in the order of the
// struct's fields: several pairs share one type, SelMode and IncSubdir for example, so a swap
// would compile and silently exchange two settings.
#define BATCH_SELECTION_SETTINGS(K)                                                                              \
    TBatchSelectionSettings                                                                                      \
    {                                                                                                            \
        &TQvarSettings::K##SelMode, &TQvarSettings::set##K##SelMode, &TQvarSettings::K##Files,                  \
            &TQvarSettings::set##K##Files, &TQvarSettings::K##Directory, &TQvarSettings::set##K##Directory,     \
            &TQvarSettings::K##DirFileMask, &TQvarSettings::set##K##DirFileMask, &TQvarSettings::K##IncSubdir,  \
            &TQvarSettings::set##K##IncSubdir, &TQvarSettings::K##DBConnection,                                 \
            &TQvarSettings::set##K##DBConnection                                                                 \
    }

// The pages keep a pointer to these tables in their page kind, so the tables have to live as long
// as the program does.
const TBatchSelectionSettings compilerSelection = BATCH_SELECTION_SETTINGS(BatchAdminCompiler);
const TBatchSelectionSettings converterSelection = BATCH_SELECTION_SETTINGS(BatchAdminConverter);
const TBatchSelectionSettings versionSelection = BATCH_SELECTION_SETTINGS(BatchAdminModuleVersion);
const TBatchSelectionSettings upgraderSelection = BATCH_SELECTION_SETTINGS(BatchAdminUpgrader);
const TBatchSelectionSettings extractorSelection = BATCH_SELECTION_SETTINGS(BatchAdminPropExtract);
const TBatchSelectionSettings libraryManagerSelection = BATCH_SELECTION_SETTINGS(BatchAdminLibraryManager);

#undef BATCH_SELECTION_SETTINGS

const QString adminTitle = QStringLiteral("Batch Admin");
const QString adminSubtitle = QStringLiteral("Please choose your Oracle Forms/Reports modules that you want to process.");

// Place and size of "Start Batch" within the options panel. With the label column at its minimum,
// a field begins at 10 + 110 + 8 = 128 and ends at 128 + 420 = 548, which leaves 52 pixels before
// the button at 600. A label wider than 110 pixels uses up part of that gap.
constexpr int startLeft = 600;
constexpr int startWidth = 180;
constexpr int startHeight = 45;
// The width of the option fields, so that "Start Batch" at its place leaves them free.
constexpr int fieldWidth = 420;

// The form in which check boxes go into the batch parameters.
QString yesNo(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// Keeps an edit's text in upper case as the user types.
void makeUpperCase(QLineEdit *edit)
{
    // textEdited is emitted for the user's typing but not for setText, so the call below doesn't
    // come back into this handler. For the same reason text set by the program isn't converted
    // here: callers that load a stored name convert it themselves.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end. Without putting it back, a letter typed in the
        // middle of a name would send the following ones to the end.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

void setHint(QLineEdit *edit, const QString &hint)
{
    // The hint is shown inside the edit just while it is empty, so the tooltip repeats it for an
    // edit that holds text.
    edit->setPlaceholderText(hint);
    edit->setToolTip(hint);
}

// The report formats of the property extractor: the entry's pattern and the format it stands for.
struct FormatPattern
{
    // Written in lower case and with the closing bracket of the list entry. The bracket keeps
    // "*.htm)" from matching "(*.html)" and "*.xls)" from matching "(*.xlsx)", so the order of the
    // table doesn't matter.
    const char *pattern;
    const char *format;
};
constexpr FormatPattern formatPatterns[] = {
    {"*.xml)", "XML"}, {"*.html)", "HTML"}, {"*.htm)", "HTM"}, {"*.xlsx)", "XLSX"}, {"*.xls)", "XLS"}, {"*.txt)", "TXT"},
};

// The operations that work on a library already attached and therefore need its name: they show
// the "Name" field.
bool libraryOperationNeedsExisting(int operation)
{
    return operation == balmAddIfExists || operation == balmRemoveIfExists || operation == balmReplace;
}

// The operations that attach a library and can do so by file. Both removing operations are left
// out, as they take a plain name whatever "With Path" says.
bool libraryOperationTakesPath(int operation)
{
    return operation == balmAdd || operation == balmAddIfExists || operation == balmReplace;
}

} // namespace batchparams

// ---------------------------------------------------------------- base

TFrameBatchAdminParamBase::TFrameBatchAdminParamBase(TApplicationModule *owner, const TBatchParamPageKind &kind)
    : TApplicationFrame(owner), m_kind(kind)
{
    HelpContext = kind.helpContext;
}

TFrameBatchAdminParamBase::~TFrameBatchAdminParamBase() = default;

// Builds the page in a fixed order: the page's own options, the Database row, the button, the file
// selection, and then the stored values. loadOptions and the selection's Init write into widgets,
// so they have to come after all of these exist.
void TFrameBatchAdminParamBase::DoInit()
{
    // Comes first, because it raises an exception for a wrong module and nothing has been built by
    // then.
    m_module = BatchAdminModuleOf(this);
    setShowSidebar(true);
    setTitle(m_kind.title);
    setSubTitle(m_kind.subtitle);

    m_options = new QWidget(ClientWidget());
    m_options->setObjectName(QStringLiteral("pnOptions"));
    m_options->setAutoFillBackground(true);
    QPalette grey = m_options->palette();
    grey.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    m_options->setPalette(grey);
    // The fields have a widget of their own inside the panel, so that the button can lie beside
    // them, outside their grid.
    auto *fields = new QWidget(m_options);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(0, 110);
    int row = 0;
    // The page adds its rows and moves row on by reference; the Database row then takes the next
    // free one and so stands below the page's options.
    createOptions(grid, row);
    if (m_kind.selection) {
        auto *label = new QLabel(QStringLiteral("Database"), fields);
        m_dbConnection = new TframeDBConnection(fields);
        m_dbConnection->setObjectName(QStringLiteral("edDBConnection"));
        m_dbConnection->setFixedWidth(batchparams::fieldWidth);
        grid->addWidget(label, row, 0);
        grid->addWidget(m_dbConnection, row++, 1, Qt::AlignLeft);
    }
    auto *optionsLayout = new QHBoxLayout(m_options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    // Aligned to the top, since the panel can be taller than the fields: placeStartButton raises
    // its minimum height to make room for the button.
    optionsLayout->addWidget(fields, 0, Qt::AlignTop);
    optionsLayout->addStretch(1);

    // The button is a child of the panel but is in no layout, so its size is set here and its
    // position comes from placeStartButton alone.
    m_start = new TVistaButton(m_options);
    m_start->setObjectName(QStringLiteral("btnStart"));
    m_start->setCaption(QStringLiteral("Start Batch"));
    m_start->setFlat(false);
    m_start->setTextAlign(taCenter);
    m_start->setImages(&FormSharedComponents().ilBigButtons());
    m_start->setImageIndex(-1);
    m_start->setGlyphPos(gpLeft);
    m_start->setTabStop(true);
    m_start->resize(batchparams::startWidth, batchparams::startHeight);
    // Errors from storing the options or from starting the run end here as a message in the page.
    // They must not leave the handler, as Qt doesn't support exceptions passing through its signal
    // and event delivery.
    connect(m_start, &TVistaButton::OnClick, this, [this] {
        try {
            ButtonStartClick();
        } catch (const std::exception &e) {
            ShowFrameMessage(fmtError, QStringLiteral("Error"), BatchExceptionMessage(e), 0);
        }
    });
    // "Start Batch" follows the field it is placed by: every move or resize of
    // the fields places it again.
    m_fields = fields;
    // Installed after createOptions and the Database row, because the loop below reaches just the
    // direct children that exist by now. A widget added to the fields later would not cause the
    // button to be placed again.
    fields->installEventFilter(this);
    for (QWidget *child : fields->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);

    // The panel keeps to the height it needs and the file selection takes the rest; on a page
    // without one, a stretch does, which holds the panel at the top.
    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_options);
    if (m_kind.selection) {
        m_fileSelection = new TFrameFileSelection(ClientWidget());
        layout->addWidget(m_fileSelection, 1);
    } else {
        layout->addStretch(1);
    }

    loadOptions();
    if (m_kind.selection) {
        const TQvarSettings &settings = QvarSettings();
        const TBatchSelectionSettings &sel = *m_kind.selection;
        // The compiler is the one mode here whose connection is not optional.
        m_dbConnection->setOptional(m_kind.mode != baCompile);
        m_dbConnection->setConnection((settings.*sel.dbConnection)());
        // The stored selection mode, files, folder, subfolder flag and mask go in together with
        // the page's default mask. storeSelection later reads the same five values back from the
        // frame.
        m_fileSelection->Init((settings.*sel.selMode)(), (settings.*sel.files)(), (settings.*sel.directory)(),
                              (settings.*sel.incSubdir)(), (settings.*sel.dirFileMask)(), m_kind.defaultFileMask);
    }
    // Gives the button a first position; the event filter corrects it once the layouts have moved
    // and sized the fields.
    placeStartButton();
    // The first option box takes the keys (the file selection's when the page
    // has none); Return in a box starts the batch.
    QWidget *first = FirstEntryIn(m_options);
    if (!first && m_fileSelection)
        first = FirstEntryIn(m_fileSelection);
    setFirstFocusControl(first);
    setDefaultButton(m_start);
}

// Watches the fields widget and its direct children. The button is neither of them, so moving it
// from here doesn't call the filter again. The event is passed on to the base class and not
// swallowed, so the fields still handle their own resize.
bool TFrameBatchAdminParamBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        placeStartButton();
    return TApplicationFrame::eventFilter(watched, event);
}

// Gives a widget's rectangle in the coordinates of the options panel, the button's parent, at
// whatever depth the widget is nested. The widget must lie inside the panel, because mapTo
// requires an ancestor.
QRect TFrameBatchAdminParamBase::geometryInOptions(const QWidget *widget) const
{
    return QRect(widget->mapTo(m_options, QPoint(0, 0)), widget->size());
}

// By default the button is level with the top of the Database field. That field exists just on
// pages with selection settings, so a page without them has to override this method.
QPoint TFrameBatchAdminParamBase::startButtonPosition() const
{
    return {batchparams::startLeft, geometryInOptions(m_dbConnection).top()};
}

// Called at the end of DoInit and again on each move or resize the event filter sees. The position
// is asked for anew every time, since it depends on where the layout has put the field it follows.
void TFrameBatchAdminParamBase::placeStartButton()
{
    if (!m_start)
        return;
    // The height reserved afterwards follows from this position: with the button at y = 10 and 45
    // high, its bottom is 10 + 45 - 1 = 54 and the panel is kept at least 64 high.
    m_start->move(startButtonPosition());
    // The options panel keeps room for the whole button.
    m_options->setMinimumHeight(m_start->geometry().bottom() + 10);
}

// Adds one grid row with an edit and its "..." button and moves row on by one. An empty label adds
// no caption, for callers that place their own. rowWidget, if given, receives the widget holding
// both edit and button, so that the caller can show or hide them together.
QLineEdit *TFrameBatchAdminParamBase::addPathRow(QGridLayout *grid, int &row, const QString &label,
                                                 const QString &hint, const std::function<void(QLineEdit *)> &browse,
                                                 QWidget **rowWidget)
{
    // The widget the grid is installed on, so the grid must already belong to one.
    QWidget *parent = grid->parentWidget();
    auto *edit = new QLineEdit(parent);
    batchparams::setHint(edit, hint);
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    // browse is captured by value, because the handler runs long after the caller's function
    // object is gone.
    connect(button, &QToolButton::clicked, this, [edit, browse] { browse(edit); });
    auto *line = new QWidget(parent);
    line->setFixedWidth(batchparams::fieldWidth);
    auto *lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(2);
    lineLayout->addWidget(edit, 1);
    lineLayout->addWidget(button);
    if (!label.isEmpty()) {
        auto *caption = new QLabel(label, parent);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
    }
    // The line, not the edit, goes into the grid and has the fixed width; the edit gets what the
    // button leaves of it.
    grid->addWidget(line, row++, 1, Qt::AlignLeft);
    if (rowWidget)
        *rowWidget = line;
    return edit;
}

QLineEdit *TFrameBatchAdminParamBase::addFolderRow(QGridLayout *grid, int &row, const QString &label,
                                                   const QString &hint)
{
    return addPathRow(grid, row, label, hint, [this](QLineEdit *edit) {
        // The dialog opens at the folder already entered. Cancelling gives an empty string, and
        // then the edit keeps its text.
        const QString chosen =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Select the directory ..."), edit->text());
        if (!chosen.isEmpty())
            edit->setText(QDir::toNativeSeparators(chosen));
    });
}

QLineEdit *TFrameBatchAdminParamBase::addFileRow(QGridLayout *grid, int &row, const QString &label,
                                                 const QString &hint, const TFileTypes &kinds, QWidget **rowWidget)
{
    return addPathRow(
        grid, row, label, hint,
        [this, kinds](QLineEdit *edit) {
            // A new dialog for each click, starting from the file named in the edit at that
            // moment. The edit changes just when the dialog is accepted with a file chosen.
            QFileDialog dialog(this);
            dialog.setOption(QFileDialog::DontUseNativeDialog, true);
            InitOpenDialog(dialog, kinds, true);
            // Set after InitOpenDialog, so that a single existing file can be chosen whatever mode
            // that call leaves behind.
            dialog.setFileMode(QFileDialog::ExistingFile);
            if (!edit->text().isEmpty())
                dialog.selectFile(edit->text());
            if (ExecuteFileDialog(dialog) && !dialog.selectedFiles().isEmpty())
                edit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
        },
        rowWidget);
}

// Adds a caption and a list of fixed width as one row. The ampersand in a label makes a shortcut
// key, which reaches the list because the list is the caption's buddy.
QComboBox *TFrameBatchAdminParamBase::addListRow(QGridLayout *grid, int &row, const QString &label,
                                                 const QStringList &entries, int width)
{
    QWidget *parent = grid->parentWidget();
    auto *list = new QComboBox(parent);
    list->addItems(entries);
    list->setFixedWidth(width);
    auto *caption = new QLabel(label, parent);
    caption->setBuddy(list);
    grid->addWidget(caption, row, 0);
    grid->addWidget(list, row++, 1, Qt::AlignLeft);
    return list;
}

// The counterpart of the loading at the end of DoInit. It changes the settings in memory;
// ButtonStartClick saves them afterwards.
void TFrameBatchAdminParamBase::storeSelection()
{
    if (!m_kind.selection)
        return;
    TQvarSettings &settings = QvarSettings();
    const TBatchSelectionSettings &sel = *m_kind.selection;
    (settings.*sel.setSelMode)(m_fileSelection->FileSelectionMode());
    (settings.*sel.setFiles)(m_fileSelection->Files());
    (settings.*sel.setDirectory)(m_fileSelection->Directory());
    (settings.*sel.setDirFileMask)(m_fileSelection->DirectoryFileMask());
    (settings.*sel.setIncSubdir)(m_fileSelection->IncludeSubdirs());
    (settings.*sel.setDBConnection)(m_dbConnection->Connection());
}

// Stores and saves the choices before the run begins, so they are kept even if the run fails to
// start. If a page's storeOptions throws, as the property extractor's can, neither the saving nor
// the run is reached. It uses the file selection and the Database field, so a page without them
// must override it.
void TFrameBatchAdminParamBase::ButtonStartClick()
{
    storeSelection();
    storeOptions();
    QvarSettings().SaveSettings();

    m_module->setFiles(m_fileSelection->GetAllFilenamesText());
    m_module->setDBConnection(m_dbConnection->Connection());
    QMap<QString, QString> &params = m_module->Parameters();
    // The map belongs to the module and is filled in place. It has to be emptied first, or a key
    // that is inserted on a condition, such as TEMPLATE, would carry over from an earlier run.
    params.clear();
    fillParameters(params);
    m_module->RunBatchAdmin(this, m_kind.mode);
}

// ---------------------------------------------------------------- compiler

TFrameBatchAdminParamCompiler::TFrameBatchAdminParamCompiler(TApplicationModule *owner)
    : TFrameBatchAdminParamBase(
          owner, {baCompile, QStringLiteral("Batch Compiler"),
                  QStringLiteral("Compiles a batch of Oracle Forms/Reports modules and generates executables."),
                  QStringLiteral("*.fmb;*.mmb;*.pll;*.rdf;"), helpcontext::BatchCompiler, &batchparams::compilerSelection})
{
}

void TFrameBatchAdminParamCompiler::createOptions(QGridLayout *grid, int &row)
{
    edTargetDir = addFolderRow(
        grid, row, QStringLiteral("Target &Directory"),
        QStringLiteral("(leave empty to save compiled executables in the same directory as the source)"));
    cbCompileAll = new QCheckBox(QStringLiteral("Compile All"), grid->parentWidget());
    grid->addWidget(cbCompileAll, row++, 1);
}

void TFrameBatchAdminParamCompiler::loadOptions()
{
    edTargetDir->setText(QvarSettings().BatchAdminCompilerTargetDir());
    cbCompileAll->setChecked(QvarSettings().BatchAdminCompilerCompileAll());
}

void TFrameBatchAdminParamCompiler::storeOptions()
{
    QvarSettings().setBatchAdminCompilerTargetDir(edTargetDir->text());
    QvarSettings().setBatchAdminCompilerCompileAll(cbCompileAll->isChecked());
}

// SOURCEDIR is filled just when a folder is being processed; with single files selected it is
// passed empty. TARGETDIR goes along even when empty, the case in which, by the field's hint, the
// executables land beside their sources.
void TFrameBatchAdminParamCompiler::fillParameters(QMap<QString, QString> &params)
{
    params.insert(QStringLiteral("COMPILEALL"), batchparams::yesNo(cbCompileAll->isChecked()));
    params.insert(QStringLiteral("TARGETDIR"), edTargetDir->text());
    // Executables of a folder keep their place below it in the target folder.
    params.insert(QStringLiteral("SOURCEDIR"),
                  FileSelection()->FileSelectionMode() ? QString() : FileSelection()->Directory());
}

// ---------------------------------------------------------------- converter

TFrameBatchAdminParamConverter::TFrameBatchAdminParamConverter(TApplicationModule *owner)
    : TFrameBatchAdminParamBase(
          owner, {baConvert, QStringLiteral("Batch Convert"),
                  QStringLiteral("Converts a batch of Oracle Forms/Reports modules between Text, Binary and XML."),
                  QStringLiteral("*.fmb;*.mmb;*.olb;*.pll;*.rdf;*.fmt;*.mmt;*.olt;*.pld;*.rex;"), helpcontext::BatchConverter,
                  &batchparams::converterSelection})
{
}

void TFrameBatchAdminParamConverter::createOptions(QGridLayout *grid, int &row)
{
    QWidget *parent = grid->parentWidget();
    edTargetDir = addFolderRow(grid, row, QStringLiteral("Target &Directory"), QString());
    auto *group = new QGroupBox(QStringLiteral("Conversion Mode"), parent);
    // As wide as the edits above it, which keeps the group clear of the button.
    group->setFixedWidth(batchparams::fieldWidth);
    rbBinaryToText = new QRadioButton(QStringLiteral("Binary to Text"), group);
    rbTextToBinary = new QRadioButton(QStringLiteral("Text to Binary"), group);
    rbBinaryToXML = new QRadioButton(QStringLiteral("Binary to XML"), group);
    rbXMLToBinary = new QRadioButton(QStringLiteral("XML to Binary"), group);
    // Radio buttons of one parent exclude each other, so checking one here and in
    // setConversionMode clears the others.
    rbBinaryToText->setChecked(true);
    auto *groupLayout = new QGridLayout(group);
    groupLayout->addWidget(rbBinaryToText, 0, 0);
    groupLayout->addWidget(rbTextToBinary, 1, 0);
    groupLayout->addWidget(rbBinaryToXML, 0, 1);
    groupLayout->addWidget(rbXMLToBinary, 1, 1);
    grid->addWidget(group, row++, 1, Qt::AlignLeft);
}

// Turns the checked button into the mode. If none is checked, it checks "Binary to Text" and
// returns that, so the page and the stored value agree.
TBatchAdminConverterMode TFrameBatchAdminParamConverter::ConversionMode()
{
    if (rbBinaryToText->isChecked())
        return bacBinaryToText;
    if (rbTextToBinary->isChecked())
        return bacTextToBinary;
    if (rbXMLToBinary->isChecked())
        return bacXMLToBinary;
    if (rbBinaryToXML->isChecked())
        return bacBinaryToXML;
    rbBinaryToText->setChecked(true);
    return bacBinaryToText;
}

// Accepts any number, as it comes from the settings: one that matches no other mode selects
// "Binary to Text".
void TFrameBatchAdminParamConverter::setConversionMode(int mode)
{
    switch (mode) {
    case bacTextToBinary:
        rbTextToBinary->setChecked(true);
        break;
    case bacBinaryToXML:
        rbBinaryToXML->setChecked(true);
        break;
    case bacXMLToBinary:
        rbXMLToBinary->setChecked(true);
        break;
    default:
        rbBinaryToText->setChecked(true);
        break;
    }
}

void TFrameBatchAdminParamConverter::loadOptions()
{
    edTargetDir->setText(QvarSettings().BatchAdminConverterTargetDir());
    setConversionMode(QvarSettings().BatchAdminConverterMode());
}

void TFrameBatchAdminParamConverter::storeOptions()
{
    QvarSettings().setBatchAdminConverterTargetDir(edTargetDir->text());
    // Saved as the enumerator's number, which is also what CONVERTMODE passes on. Renumbering the
    // modes would change the meaning of settings already stored.
    QvarSettings().setBatchAdminConverterMode(ConversionMode());
}

void TFrameBatchAdminParamConverter::fillParameters(QMap<QString, QString> &params)
{
    params.insert(QStringLiteral("TARGETDIR"), edTargetDir->text());
    params.insert(QStringLiteral("CONVERTMODE"), QString::number(ConversionMode()));
}

// ---------------------------------------------------------------- version checker

TFrameBatchAdminParamModuleVersion::TFrameBatchAdminParamModuleVersion(TApplicationModule *owner)
    : TFrameBatchAdminParamBase(owner,
                                {baVersionChecker, QStringLiteral("Batch Version Checker"),
                                 QStringLiteral("Use this to quickly see and check the version of Oracle Forms that a "
                                                "module has been last saved with."),
                                 QStringLiteral("*.fmb;*.mmb;*.olb;*.pll;"), helpcontext::BatchVersionChecker, &batchparams::versionSelection})
{
}

// Centres the button on the Database field, which is the page's first row, and keeps it from going
// above the panel. A field at y = 10 with a height of 24 has its centre at 21; 21 - 45 / 2 = 21 -
// 22 = -1, so the button is placed at 0.
QPoint TFrameBatchAdminParamModuleVersion::startButtonPosition() const
{
    const QRect entry = geometryInOptions(DBConnection());
    return {batchparams::startLeft, qMax(0, entry.center().y() - batchparams::startHeight / 2)};
}

// ---------------------------------------------------------------- upgrader

TFrameBatchAdminParamUpgrader::TFrameBatchAdminParamUpgrader(TApplicationModule *owner)
    : TFrameBatchAdminParamBase(owner, {baUpgrade, batchparams::adminTitle, batchparams::adminSubtitle,
                                        QStringLiteral("*.fmb;*.mmb;*.pll;*.rdf;"), helpcontext::BatchUpgrader,
                                        &batchparams::upgraderSelection})
{
}

void TFrameBatchAdminParamUpgrader::createOptions(QGridLayout *grid, int &row)
{
    edTargetDir = addFolderRow(
        grid, row, QStringLiteral("Target &Directory"),
        QStringLiteral("(leave empty to upgrade the source modules instead of creating a new version copy)"));
}

void TFrameBatchAdminParamUpgrader::loadOptions()
{
    edTargetDir->setText(QvarSettings().BatchAdminUpgraderTargetDir());
}

// Keeps the folder as typed. An empty one is a valid choice, which by the field's hint means the
// source modules themselves are upgraded.
void TFrameBatchAdminParamUpgrader::storeOptions()
{
    QvarSettings().setBatchAdminUpgraderTargetDir(edTargetDir->text());
}

void TFrameBatchAdminParamUpgrader::fillParameters(QMap<QString, QString> &params)
{
    params.insert(QStringLiteral("TARGETDIR"), edTargetDir->text());
}

// ---------------------------------------------------------------- property extractor

TFrameBatchAdminParamPropExtractor::TFrameBatchAdminParamPropExtractor(TApplicationModule *owner)
    : TFrameBatchAdminParamBase(
          owner, {baExtractProperty, QStringLiteral("Batch Property Extractor"),
                  QStringLiteral("Runs a batch of Oracle Forms/Reports modules through the Property Explorer tool."),
                  QStringLiteral("*.fmb;*.mmb;*.pll;*.olb;*.rdf;*.xml"), helpcontext::BatchPropertyExtractor, &batchparams::extractorSelection})
{
}

// The wording of the format entries matters: Format and setFormat find them by the pattern in
// brackets. The filter entries are known by their position, so changing their order would change
// what a stored filter means.
void TFrameBatchAdminParamPropExtractor::createOptions(QGridLayout *grid, int &row)
{
    // No "MS Excel (*.xls)": the exports write no such format.
    cbFormat = addListRow(grid, row, QStringLiteral("&Report Format"),
                          {QStringLiteral("HTML (*.htm)"), QStringLiteral("HTML (*.html)"), QStringLiteral("Text (*.txt)"),
                           QStringLiteral("XML (*.xml)"), QStringLiteral("MS Excel 2007+ (*.xlsx)")},
                          batchparams::fieldWidth);
    cbFilter = addListRow(grid, row, QStringLiteral("&Filter"),
                          {QStringLiteral("All Properties"), QStringLiteral("Changed only"), QStringLiteral("Objects only")},
                          batchparams::fieldWidth);
    edTargetDir = addFolderRow(grid, row, QStringLiteral("Target &Directory"),
                               QStringLiteral("(leave empty to generate output in the same directory as the source)"));
    edTemplate = addFileRow(grid, row, QStringLiteral("Report Template"),
                            QStringLiteral("(optional, leave empty for default)"),
                            {TFileType::ftHTML, TFileType::ftText, TFileType::ftExcel});
}

// Finds the format by the pattern in the chosen entry: "MS Excel 2007+ (*.xlsx)" in lower case
// contains "*.xlsx)" and gives "XLSX". An entry that matches no pattern throws, so a new list
// entry needs a line in the table too.
QString TFrameBatchAdminParamPropExtractor::Format() const
{
    const QString entry = cbFormat->currentText().toLower();
    for (const auto &p : batchparams::formatPatterns) {
        if (entry.contains(QLatin1String(p.pattern)))
            return QLatin1String(p.format);
    }
    throw BatchAdminError(QStringLiteral("unhandled output format selected !!"));
}

// The reverse of Format, in two steps: the format leads to its pattern, and the pattern to the
// entry that holds it. "html" in any case gives "*.html)", which is found in the second entry, so
// index 1 is chosen. An empty value selects the first entry; a format without a pattern or an
// entry throws, and loadOptions catches that.
void TFrameBatchAdminParamPropExtractor::setFormat(const QString &value)
{
    // "XLS" was offered once; a stored choice of it falls back to the first entry.
    if (value.isEmpty() || value.compare(QLatin1String("XLS"), Qt::CaseInsensitive) == 0) {
        cbFormat->setCurrentIndex(0);
        return;
    }
    for (const auto &p : batchparams::formatPatterns) {
        if (value.compare(QLatin1String(p.format), Qt::CaseInsensitive) != 0)
            continue;
        for (int i = 0; i < cbFormat->count(); ++i) {
            if (cbFormat->itemText(i).toLower().contains(QLatin1String(p.pattern))) {
                cbFormat->setCurrentIndex(i);
                return;
            }
        }
    }
    throw BatchAdminError(QStringLiteral("unhandled output format !!"));
}

int TFrameBatchAdminParamPropExtractor::FilterMode() const
{
    return cbFilter->currentIndex();
}

// A stored number outside the list falls back to "All Properties": with three entries, 0 to 2 are
// taken as they are, while -1 or 3 becomes 0.
void TFrameBatchAdminParamPropExtractor::setFilterMode(int value)
{
    cbFilter->setCurrentIndex(value >= 0 && value < cbFilter->count() ? value : 0);
}

void TFrameBatchAdminParamPropExtractor::loadOptions()
{
    const TQvarSettings &settings = QvarSettings();
    // A stored format no entry offers leaves the first entry chosen.
    try {
        setFormat(settings.BatchAdminPropExtractFormat());
    } catch (const BatchAdminError &) {
        cbFormat->setCurrentIndex(0);
    }
    setFilterMode(settings.BatchAdminPropExtractFilter());
    edTargetDir->setText(settings.BatchAdminPropExtractTargetDir());
    edTemplate->setText(settings.BatchAdminPropExtractTemplate());
}

// Format is called before anything is set, so if it throws, none of this page's own options has
// been changed.
void TFrameBatchAdminParamPropExtractor::storeOptions()
{
    TQvarSettings &settings = QvarSettings();
    settings.setBatchAdminPropExtractFormat(Format());
    settings.setBatchAdminPropExtractFilter(FilterMode());
    settings.setBatchAdminPropExtractTargetDir(edTargetDir->text());
    settings.setBatchAdminPropExtractTemplate(edTemplate->text());
}

// The filter goes out as its list position, "1" for "Changed only". TEMPLATE is left out
// altogether when the edit is empty or holds just spaces; the other keys are always present.
void TFrameBatchAdminParamPropExtractor::fillParameters(QMap<QString, QString> &params)
{
    params.insert(QStringLiteral("TARGETDIR"), edTargetDir->text());
    params.insert(QStringLiteral("FORMAT"), Format());
    params.insert(QStringLiteral("FILTERMODE"), QString::number(FilterMode()));
    if (!edTemplate->text().trimmed().isEmpty())
        params.insert(QStringLiteral("TEMPLATE"), edTemplate->text().trimmed());
}

// Places the button beside the filter list and not at the common left position. For a list 420
// wide the offset is 1.15 * 420 = 483, which puts the button 63 pixels past the list's right end.
QPoint TFrameBatchAdminParamPropExtractor::startButtonPosition() const
{
    const QRect list = geometryInOptions(cbFilter);
    return {list.left() + int(std::lround(1.15 * list.width())), list.top()};
}

// ---------------------------------------------------------------- library manager

TFrameBatchAdminParamLibraryManager::TFrameBatchAdminParamLibraryManager(TApplicationModule *owner)
    : TFrameBatchAdminParamBase(
          owner, {baLibraryManager, QStringLiteral("Batch Library Manager"),
                  QStringLiteral("Adds or removes attached PL/SQL Libraries from a batch of Forms or Reports Modules."),
                  QStringLiteral("*.fmb;*.mmb;*.pll;"), helpcontext::BatchCompiler, &batchparams::libraryManagerSelection})
{
}

// Creates the fields of all operations at once; UpdateVisibility then shows those that the chosen
// operation needs. The entries of the operation list must follow the order of the enumerators,
// because OperationMode converts the list position directly.
void TFrameBatchAdminParamLibraryManager::createOptions(QGridLayout *grid, int &row)
{
    QWidget *parent = grid->parentWidget();
    cbOperation = addListRow(grid, row, QStringLiteral("&Operation"),
                             {QStringLiteral("Add"), QStringLiteral("Add-If-Exists"), QStringLiteral("Remove"),
                              QStringLiteral("Remove-If-Exists"), QStringLiteral("Replace")},
                             batchparams::fieldWidth * 2 / 5);

    edExistingLibrary = new QLineEdit(parent);
    edExistingLibrary->setFixedWidth(batchparams::fieldWidth);
    batchparams::makeUpperCase(edExistingLibrary);
    lbExistingLibrary = new QLabel(QStringLiteral("Name"), parent);
    lbExistingLibrary->setBuddy(edExistingLibrary);
    grid->addWidget(lbExistingLibrary, row, 0);
    grid->addWidget(edExistingLibrary, row++, 1, Qt::AlignLeft);

    // The library as a file or as a plain name share one row under one label.
    auto *libraryLabel = new QLabel(QStringLiteral("PL/SQL Library"), parent);
    grid->addWidget(libraryLabel, row, 0);
    // Added without a label, since the caption above serves both forms of the field. pnLibraryFile
    // receives the row's widget, through which the edit and its "..." button are hidden together.
    edLibraryFile = addFileRow(grid, row, QString(), QString(), {TFileType::ftFormsPLSQLLibrary}, &pnLibraryFile);
    // addFileRow has already moved on to the next row. Going back one puts the name edit into the
    // same grid cell, where UpdateVisibility shows one of the two at a time.
    --row;
    edLibraryName = new QLineEdit(parent);
    edLibraryName->setFixedWidth(batchparams::fieldWidth);
    batchparams::makeUpperCase(edLibraryName);
    grid->addWidget(edLibraryName, row++, 1, Qt::AlignLeft);

    cbWithPath = new QCheckBox(QStringLiteral("With Path"), parent);
    grid->addWidget(cbWithPath, row++, 1);
    edTargetDir = addFolderRow(
        grid, row, QStringLiteral("Target &Directory"),
        QStringLiteral("(leave empty to overwrite source modules - make sure you have a backup!)"));

    // The list reports changes made by the user and by the program alike, but clicked comes from
    // the user alone. Code that sets "With Path" must therefore see to the visibility itself.
    connect(cbOperation, &QComboBox::currentIndexChanged, this, [this] { UpdateVisibility(); });
    connect(cbWithPath, &QCheckBox::clicked, this, [this] { UpdateVisibility(); });
    // The list got its first entry before the handlers were connected, so the starting state has
    // to be set here.
    UpdateVisibility();
}

// Position -1, a list with nothing chosen, counts as the first operation.
TBatchAdminLibraryManagerOperation TFrameBatchAdminParamLibraryManager::OperationMode() const
{
    return TBatchAdminLibraryManagerOperation(qMax(0, cbOperation->currentIndex()));
}

// An operation outside the known range becomes "Add". The explicit update is needed because the
// list sends no signal when the position stays the same, as with a stored "Add" on a new page,
// although "With Path" may have changed before.
void TFrameBatchAdminParamLibraryManager::setOperationMode(int value)
{
    cbOperation->setCurrentIndex(value >= balmAdd && value <= balmReplace ? value : balmAdd);
    UpdateVisibility();
}

// Decides which of the two library fields is in use, for showing as well as for reading and
// writing. The operation is tested too, because "With Path" stays checked while it is disabled:
// with it checked, "Remove" uses the name field, and going back to "Add" brings the file field
// back with its text.
bool TFrameBatchAdminParamLibraryManager::libraryFileShown() const
{
    return cbWithPath->isChecked() && batchparams::libraryOperationTakesPath(OperationMode());
}

// Has to run after any change of the operation or of "With Path". It hides fields but doesn't
// clear them, so a text entered for one operation is still there when the user returns to it.
void TFrameBatchAdminParamLibraryManager::UpdateVisibility()
{
    const int operation = OperationMode();
    const bool existing = batchparams::libraryOperationNeedsExisting(operation);
    lbExistingLibrary->setVisible(existing);
    edExistingLibrary->setVisible(existing);
    cbWithPath->setEnabled(batchparams::libraryOperationTakesPath(operation));
    const bool file = libraryFileShown();
    pnLibraryFile->setVisible(file);
    edLibraryName->setVisible(!file);
}

QString TFrameBatchAdminParamLibraryManager::LibraryName() const
{
    return libraryFileShown() ? edLibraryFile->text() : edLibraryName->text();
}

// Writes to the field in use, so operation and "With Path" must be set beforehand. A path keeps
// its case, while a plain name is put in upper case here because makeUpperCase reacts just to
// typing.
void TFrameBatchAdminParamLibraryManager::setLibraryName(const QString &value)
{
    if (libraryFileShown())
        edLibraryFile->setText(value);
    else
        edLibraryName->setText(value.toUpper());
}

void TFrameBatchAdminParamLibraryManager::loadOptions()
{
    const TQvarSettings &settings = QvarSettings();
    // Goes before setOperationMode, which updates the visibility and so takes in this check as
    // well. setLibraryName follows both; called earlier, it could put a stored path into the name
    // field.
    cbWithPath->setChecked(settings.BatchAdminLibraryManagerWithPath());
    setOperationMode(settings.BatchAdminLibraryManagerOperation());
    edExistingLibrary->setText(settings.BatchAdminLibraryManagerExistingLibrary().toUpper());
    setLibraryName(settings.BatchAdminLibraryManagerLibrary());
    edTargetDir->setText(settings.BatchAdminLibraryManagerTargetDir());
}

// Just the library field in use is stored. The text of the hidden one lasts as long as the page
// does.
void TFrameBatchAdminParamLibraryManager::storeOptions()
{
    TQvarSettings &settings = QvarSettings();
    settings.setBatchAdminLibraryManagerOperation(OperationMode());
    settings.setBatchAdminLibraryManagerExistingLibrary(edExistingLibrary->text());
    settings.setBatchAdminLibraryManagerLibrary(LibraryName());
    settings.setBatchAdminLibraryManagerWithPath(cbWithPath->isChecked());
    settings.setBatchAdminLibraryManagerTargetDir(edTargetDir->text());
}

// LIBRARY holds a path or a plain name, depending on the field in use. EXISTINGLIBRARY is passed
// for every operation, even for those that hide its field, so it can hold a name typed earlier for
// another one.
void TFrameBatchAdminParamLibraryManager::fillParameters(QMap<QString, QString> &params)
{
    params.insert(QStringLiteral("WITHPATH"), batchparams::yesNo(cbWithPath->isChecked()));
    params.insert(QStringLiteral("TARGETDIR"), edTargetDir->text());
    params.insert(QStringLiteral("OPERATIONMODE"), QString::number(OperationMode()));
    params.insert(QStringLiteral("EXISTINGLIBRARY"), edExistingLibrary->text());
    params.insert(QStringLiteral("LIBRARY"), LibraryName());
}

// Level with the operation list, the first row. The rows below it come and go with the operation,
// and the button stays where it is.
QPoint TFrameBatchAdminParamLibraryManager::startButtonPosition() const
{
    return {batchparams::startLeft, geometryInOptions(cbOperation).top()};
}

// ---------------------------------------------------------------- colour updater

TFrameBatchAdminParamColorUpdater::TFrameBatchAdminParamColorUpdater(TApplicationModule *owner)
    : TFrameBatchAdminParamBase(owner, {baChangeColor, batchparams::adminTitle, batchparams::adminSubtitle, QString(), 0, nullptr})
{
}

// A fixed place, because this page has no Database field for the base class's position to follow.
QPoint TFrameBatchAdminParamColorUpdater::startButtonPosition() const
{
    return {30, 10};
}

// Replaces the base version, which would read the file selection and the Database field; neither
// exists here, as the page kind has no selection settings. The settings are still saved before the
// run, as on the other pages.
void TFrameBatchAdminParamColorUpdater::ButtonStartClick()
{
    QvarSettings().SaveSettings();
    BatchModule()->RunBatchAdmin(this, baChangeColor);
}
