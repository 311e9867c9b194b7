/*
 * Builds the page on which the user picks two or three Oracle Forms/Reports modules or
 * directories, sets the compare options and starts the compare. A shared base frame works from a
 * list of sides, and four derived pages fill that list in describe() and hand the names to the
 * application module in applyNames(). DoInit runs describe(), then buildLayout(), then loads the
 * stored settings into the widgets; the start button takes the reverse path, storing the values,
 * copying them to the module and calling RunCompare. Handlers keep pointers into m_sides, so the
 * list has to stay fixed once describe() has returned. Two functions at the end map a compare mode
 * to its page.
 */
#include "modules/compare/pages/devcompareparams.h"

#include "core/system/systemexception.h"
#include "modules/compare/devcomparemodule.h"
#include "modules/compare/pages/pagehelpers.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"
#include "shell/dbconnect/dbconnection.h"
#include "shell/framework/helptopics.h"
#include "shell/resources/filedialogs.h"
#include "shell/settings/qvarsettings.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFrameDevCompareParamBase::TFrameDevCompareParamBase(TApplicationModule *owner) : TApplicationFrame(owner)
{
    HelpContext = helpcontext::CompareModules;
    setMinimumSize(715, 300);
    // The module keeps parameter pages when a new run replaces its result pages.
    setProperty("DevCompareParameterPage", true);
}

TFrameDevCompareParamBase::~TFrameDevCompareParamBase() = default;

// Appends one side with its texts and the four accessors that tie it to its settings. The position
// in m_sides is the index that nameOf() and applyNames() use later, so the order of the calls
// matters. The edit, the browse button, the scroll box and the recent list are not set here;
// buildLayout() and DoInit() supply them.
void TFrameDevCompareParamBase::addSide(const QString &label, const QString &recentHeader,
                                        std::function<QString()> readName,
                                        std::function<void(const QString &)> writeName,
                                        std::function<QString()> readRecent,
                                        std::function<void(const QString &)> writeRecent)
{
    Side side;
    side.label = label;
    side.recentHeader = recentHeader;
    side.readName = std::move(readName);
    side.writeName = std::move(writeName);
    side.readRecent = std::move(readRecent);
    side.writeRecent = std::move(writeRecent);
    m_sides.push_back(std::move(side));
}

// Appends the two directory sides shared by both directory pages. They land at indexes 0 and 1 on
// the two-way page, but at 1 and 2 on the three-way page, which adds its base side first. Both
// pages read and write the same settings, so a directory started on one page is also what the
// other loads.
void TFrameDevCompareParamBase::addDirectorySides(const QString &firstHeader)
{
    // The lambdas keep this pointer for as long as the side exists, so the settings object has to
    // outlive the page.
    TQvarSettings *s = &QvarSettings();
    addSide(QStringLiteral("Directory #1"), firstHeader, [s] { return s->DevCompareDirectoryOld(); },
            [s](const QString &v) { s->setDevCompareDirectoryOld(v); }, [s] { return s->DevCompareRCUDirectoriesOld(); },
            [s](const QString &v) { s->setDevCompareRCUDirectoriesOld(v); });
    addSide(QStringLiteral("Directory #2"), QStringLiteral(" Recent Directories #2 ..."),
            [s] { return s->DevCompareDirectoryNew(); }, [s](const QString &v) { s->setDevCompareDirectoryNew(v); },
            [s] { return s->DevCompareRCUDirectoriesNew(); },
            [s](const QString &v) { s->setDevCompareRCUDirectoriesNew(v); });
}

// Returns the current text of a side's edit without surrounding blanks, so "  a.fmb " yields
// "a.fmb". The index is not range-checked, and the edit exists only after buildLayout().
QString TFrameDevCompareParamBase::nameOf(int side) const
{
    return m_sides[size_t(side)].edit->text().trimmed();
}

// Prepares the page in a fixed order: describe() supplies the sides and captions, buildLayout()
// creates widgets from them, and only then can stored values be shown. This work can't move to the
// base constructor, because a virtual call made there would not reach the derived page's
// describe().
void TFrameDevCompareParamBase::DoInit()
{
    setIsWhite(true);
    setShowSidebar(true);
    // ButtonStartClick() uses m_module without a null check, so an owner of another type is
    // rejected here, before any widget is built.
    m_module = dynamic_cast<TDevCompareApplicationModule *>(Module());
    if (!m_module)
        throw SystemException(QStringLiteral("Application Module is not of the expected type ")
                              + QStringLiteral("TDevCompareApplicationModule"));
    // Must come before setSubTitle() and buildLayout(), which read m_subtitle, m_startCaption and
    // m_sides.
    describe();
    setTitle(QStringLiteral("Compare"));
    setSubTitle(m_subtitle);
    buildLayout();
    for (Side &side : m_sides)
        side.edit->setText(side.readName());
    m_db->setConnection(QvarSettings().DevCompareDB());
    const TQvarSettings &settings = QvarSettings();
    cbIgnoreWhitespace->setChecked(settings.DevCompareIgnoreWhitespace());
    cbCaseInsensitive->setChecked(settings.DevCompareIgnoreCase());
    cbShowUnchangedItems->setChecked(settings.DevCompareShowUnchangedObjAndProps());
    cbIgnorePropertyInheritance->setChecked(settings.DevCompareIgnorePropertyInheritance());
    cbIgnoreComments->setChecked(settings.DevCompareIgnoreComments());
    // The spin box clamps to its range of 0 to 10. A stored 25 shows as 10, and the next start
    // writes 10 back to the settings.
    edLines->setValue(settings.DevCompareLinesBeforeAfter());
    for (Side &side : m_sides) {
        side.recent = std::make_unique<TRCUFileList>();
        // The stored text is loaded before OnFilesChange is assigned, so loading can't trigger a
        // write back to the settings.
        side.recent->SetText(side.readRecent());
        // The handlers below hold the address of this element. Adding a side later could move the
        // elements and leave these pointers dangling.
        Side *s = &side;
        // Every change of a list (a start, a pin, a removal) is stored at once.
        side.recent->OnFilesChange = [s] {
            s->writeRecent(s->recent->Text());
            QvarSettings().SaveSettings();
        };
        // A click only fills the edit. The name reaches the settings when the compare is started.
        side.recent->OnFileClick = [s](TRCUFileList *, TRCUFileEntry *entry) { s->edit->setText(entry->FileName); };
        side.recent->ShowEntries(side.box);
    }
}

// Creates the widgets from m_sides: the input area on top and one recent-list column per side
// below. It stores the edit, button and box pointers back into each side, which DoInit(), browse()
// and ButtonStartClick() rely on.
void TFrameDevCompareParamBase::buildLayout()
{
    auto *outer = new QVBoxLayout(ClientWidget());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QFrame(ClientWidget());
    top->setObjectName(QStringLiteral("pnTop"));
    top->setAutoFillBackground(true);
    QPalette grey = top->palette();
    grey.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    top->setPalette(grey);
    auto *topLayout = new QHBoxLayout(top);
    auto *fields = new QGridLayout;
    // Counts the grid rows as they fill. With two sides the edits take rows 0 and 1, the separator
    // row 2 and the database entry row 3, which leaves row at 4. The check boxes then go into row
    // 4, and the start button's panel spans 4 rows, 0 to 3, in column 3. A third side shifts these
    // by one.
    int row = 0;
    for (Side &side : m_sides) {
        fields->addWidget(new QLabel(side.label, top), row, 0);
        side.edit = new QLineEdit(top);
        side.browse = new QToolButton(top);
        side.browse->setText(QStringLiteral("..."));
        // The click handler keeps this pointer, so it depends on m_sides not being resized after
        // the layout is built.
        Side *s = &side;
        connect(side.browse, &QToolButton::clicked, this, [this, s] { browse(*s); });
        fields->addWidget(side.edit, row, 1);
        fields->addWidget(side.browse, row, 2);
        ++row;
    }
    auto *line = new QFrame(top);
    line->setFrameShape(QFrame::HLine);
    fields->addWidget(line, row++, 0, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Database"), top), row, 0);
    m_db = new TframeDBConnection(top);
    m_db->setObjectName(QStringLiteral("edDBConnection"));
    fields->addWidget(m_db, row++, 1, 1, 2);
    cbIgnoreWhitespace = new QCheckBox(QStringLiteral("Ignore &Whitespace"), top);
    cbCaseInsensitive = new QCheckBox(QStringLiteral("Ignore &Case"), top);
    cbShowUnchangedItems = new QCheckBox(QStringLiteral("Show &Unchanged Items"), top);
    cbIgnorePropertyInheritance = new QCheckBox(QStringLiteral("Ignore &Property Inheritance"), top);
    cbIgnoreComments = new QCheckBox(QStringLiteral("Ignore PL/SQL Co&mments"), top);
    auto *checks = new QGridLayout;
    checks->addWidget(cbIgnoreWhitespace, 0, 0);
    checks->addWidget(cbCaseInsensitive, 0, 1);
    checks->addWidget(cbShowUnchangedItems, 0, 2);
    checks->addWidget(cbIgnorePropertyInheritance, 1, 0);
    checks->addWidget(cbIgnoreComments, 1, 1);
    auto *lines = new QHBoxLayout;
    edLines = new QSpinBox(top);
    edLines->setRange(0, 10);
    auto *linesLabel = new QLabel(QStringLiteral("Adjoining Lines"), top);
    linesLabel->setBuddy(edLines);
    lines->addWidget(edLines);
    lines->addWidget(linesLabel);
    lines->addStretch(1);
    checks->addLayout(lines, 1, 2);
    // The check boxes reach below the start button's panel: beside the edits alone
    // their texts would be cut on a page of the main window's width.
    fields->addLayout(checks, row, 1, 1, 3);
    // Extra width goes to column 1, which holds the edits; labels and browse buttons keep their
    // natural width.
    fields->setColumnStretch(1, 1);
    topLayout->addLayout(fields, 1);

    auto *pnButton = new QWidget(top);
    pnButton->setObjectName(QStringLiteral("pnButton"));
    // Panel5Resize() derives the button width from this value: 283 - 42 gives 241, the same width
    // as the first geometry set below.
    pnButton->setFixedWidth(283);
    pnButton->setMinimumHeight(90);
    m_start = new TVistaButton(pnButton);
    m_start->setCaption(m_startCaption);
    m_start->setFlat(false);
    m_start->setTextAlign(taCenter);
    m_start->setImages(&FormSharedComponents().ilBigButtons());
    m_start->setGlyphPos(gpLeft);
    m_start->setTabStop(true);
    // Placed beside the side edits once they have their places (Panel5Resize).
    m_start->setGeometry(5, 12, 283 - 42, m_sides.size() > 2 ? 62 : 50);
    // The start handler runs inside RunShowingErrors() because storing the settings or running the
    // compare can fail with an exception.
    connect(m_start, &TVistaButton::OnClick, this, [this] { RunShowingErrors([this] { ButtonStartClick(); }); });
    // The first side's name takes the keys; Return in a box starts the compare.
    if (!m_sides.empty())
        setFirstFocusControl(m_sides.front().edit);
    setDefaultButton(m_start);
    // Beside the edits, the separator line and the connection entry.
    fields->addWidget(pnButton, 0, 3, row, 1, Qt::AlignTop);
    outer->addWidget(top);

    auto *recent = new QGridLayout;
    for (int i = 0; i < int(m_sides.size()); ++i) {
        Side &side = m_sides[size_t(i)];
        auto *header = new QLabel(side.recentHeader, ClientWidget());
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        recent->addWidget(header, 0, i);
        side.box = new QScrollArea(ClientWidget());
        side.box->setFrameShape(QFrame::NoFrame);
        recent->addWidget(side.box, 1, i);
    }
    // The stretch factor gives the height left over by the input area to the recent lists.
    outer->addLayout(recent, 1);

    // The connection entry and the start button follow the edits they are measured by.
    for (QWidget *watched : {static_cast<QWidget *>(cbIgnorePropertyInheritance), static_cast<QWidget *>(pnButton)})
        watched->installEventFilter(this);
    for (Side &side : m_sides)
        side.edit->installEventFilter(this);
}

// Uses moves and resizes of the watched widgets as the signal to place the start button and limit
// the connection entry again. The event itself is passed on to the base class, so the widgets
// still handle it.
bool TFrameDevCompareParamBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        Panel5Resize();
    return TApplicationFrame::eventFilter(watched, event);
}

// Computes the button geometry and the width limit of the connection entry from where the layout
// has put the edits. The early return covers calls made before both controls exist, and it guards
// the access to m_sides[1] below.
void TFrameDevCompareParamBase::Panel5Resize()
{
    if (!m_db || !m_start || m_sides.size() < 2)
        return;
    // The panel, the edits and the check box are children of this same frame, which mapTo()
    // requires: its target must be an ancestor of the widget.
    QWidget *top = m_db->parentWidget();
    const QLineEdit *first = m_sides[1].edit;
    const int left = first->mapTo(top, QPoint(0, 0)).x();
    const int right = cbIgnorePropertyInheritance->mapTo(top, QPoint(cbIgnorePropertyInheritance->width(), 0)).x();
    // The entry may reach the right edge of the property inheritance check box, or the width of
    // the edit if that is larger. With left 100 and right 420 the span is 320: an edit 250 wide
    // gives a limit of 320, one 400 wide gives 400.
    m_db->setMaximumWidth(std::max(first->width(), right - left));

    QWidget *panel = m_start->parentWidget();
    // The button's geometry is relative to its panel, so the panel's own offset is subtracted. An
    // edit at y 40 in the frame, with the panel at y 12, gives 28.
    const auto topOf = [&](const QWidget *w) { return w->mapTo(top, QPoint(0, 0)).y() - panel->y(); };
    const int width = panel->width() - 42;
    const QLineEdit *base = m_sides[0].edit;
    // With three sides, take a base edit at 4 that is 22 high and the edit of file #2 at 60: the
    // button starts at 4 + 11 = 15 and is 56 high. With two sides, edits at 0 and 28, both 22
    // high, give a button from 0 with height 28 + 22 = 50.
    if (m_sides.size() > 2) {
        // Halfway down the base edit, as high as from the base edit to file #2's edit.
        const int height = topOf(m_sides[2].edit) - topOf(base);
        m_start->setGeometry(5, topOf(base) + base->height() / 2, width, height);
    } else {
        // From the top of the first edit to the bottom of the second.
        m_start->setGeometry(5, topOf(base), width, topOf(first) + first->height() - topOf(base));
    }
    // QRect::bottom() is top + height - 1, hence the + 1. A button at 15 with height 56 ends at
    // 71, so the minimum of 90 holds; with height 80 it ends at 95 and the panel grows to 95, so
    // that the button is not cut off.
    panel->setMinimumHeight(std::max(90, m_start->geometry().bottom() + 1));
}

// Lets the user pick a directory or an existing file, depending on folders(), and puts the choice
// into the side's edit. Cancelling leaves the edit as it was. Nothing is stored here; that happens
// at the start of a compare.
void TFrameDevCompareParamBase::browse(Side &side)
{
    QFileDialog dialog(this);
    if (folders()) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setWindowTitle(QStringLiteral("Pick the directory to compare"));
    } else {
        InitOpenDialog(dialog,
                       {TFileType::ftFormsModule, TFileType::ftFormsMenuModule, TFileType::ftFormsObjectLibrary,
                        TFileType::ftFormsPLSQLLibrary, TFileType::ftReportsModule, TFileType::ftSQL},
                       true);
        // Set after InitOpenDialog() so that these values hold whatever that call has configured.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setWindowTitle(QStringLiteral("Browse for Oracle Forms/Reports Module"));
    }
    if (!side.edit->text().isEmpty())
        dialog.selectFile(side.edit->text());
    if (ExecuteFileDialog(dialog) && !dialog.selectedFiles().isEmpty())
        side.edit->setText(dialog.selectedFiles().constFirst());
}

// Stores the inputs first, then copies them to the module, then runs the compare. Because
// SaveSettings() precedes RunCompare(), the entered names and options are kept even when the
// compare fails.
void TFrameDevCompareParamBase::ButtonStartClick()
{
    // Only names of existing files or folders join the recent lists: a mistyped name is not kept.
    for (Side &side : m_sides) {
        const QString name = side.edit->text().trimmed();
        if (folders())
            side.recent->AddExistingDirectory(name);
        else
            side.recent->AddExistingFile(name);
        // Written here explicitly, so the stored list matches the one in memory whether or not the
        // add above changed it. The SaveSettings() call further down covers these writes too.
        side.writeRecent(side.recent->Text());
    }
    TQvarSettings &settings = QvarSettings();
    settings.setDevCompareIgnoreWhitespace(cbIgnoreWhitespace->isChecked());
    settings.setDevCompareIgnoreCase(cbCaseInsensitive->isChecked());
    settings.setDevCompareShowUnchangedObjAndProps(cbShowUnchangedItems->isChecked());
    settings.setDevCompareIgnorePropertyInheritance(cbIgnorePropertyInheritance->isChecked());
    settings.setDevCompareIgnoreComments(cbIgnoreComments->isChecked());
    settings.setDevCompareLinesBeforeAfter(edLines->value());
    for (Side &side : m_sides)
        side.writeName(side.edit->text().trimmed());
    settings.setDevCompareDB(m_db->Connection());
    settings.SaveSettings();

    // The module gets its own copy of the options, so an option added to the page has to be set
    // here as well as in the settings block above and loaded in DoInit().
    m_module->setCaseInsensitive(cbCaseInsensitive->isChecked());
    m_module->setIgnoreWhitespace(cbIgnoreWhitespace->isChecked());
    m_module->setIgnorePropertyInheritance(cbIgnorePropertyInheritance->isChecked());
    m_module->setIgnoreComments(cbIgnoreComments->isChecked());
    m_module->setShowUnchangedObjAndProps(cbShowUnchangedItems->isChecked());
    m_module->setAdjoiningLines(edLines->value());
    m_module->setDBConnection(m_db->Connection());
    applyNames();
    // A refused start keeps the page: its lists show the names just added.
    postShowRecentLists();
    // Has to come last: the module needs the options, the connection and, through applyNames(),
    // the names and the compare mode before it runs.
    m_module->RunCompare(this);
}

// Queues the redraw of the recent lists instead of doing it inside the click handler, so it runs
// once control is back in the event loop. Since the page is the context object, Qt drops the
// queued call if the page is destroyed first.
void TFrameDevCompareParamBase::postShowRecentLists()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (Side &side : m_sides)
                side.recent->ShowEntries(side.box);
        },
        Qt::QueuedConnection);
}

// --- the pages

TFrameDevCompareParamFile::TFrameDevCompareParamFile(TApplicationModule *owner) : TFrameDevCompareParamBase(owner)
{
    // Runs after the base constructor and so replaces its minimum height of 300; the other three
    // pages keep 300.
    setMinimumSize(715, 400);
}

// Adds the old file as side 0 and the new file as side 1, the order applyNames() reads them in.
void TFrameDevCompareParamFile::describe()
{
    m_subtitle = QStringLiteral("Please choose your Oracle Forms/Reports modules that you want to compare.");
    m_startCaption = QStringLiteral("Start File Compare");
    TQvarSettings *s = &QvarSettings();
    addSide(QStringLiteral("Old Filename"), QStringLiteral("      Recent Old Files ..."),
            [s] { return s->DevCompareFilenameOld(); }, [s](const QString &v) { s->setDevCompareFilenameOld(v); },
            [s] { return s->DevCompareRCUFilesOld(); }, [s](const QString &v) { s->setDevCompareRCUFilesOld(v); });
    addSide(QStringLiteral("New Filename"), QStringLiteral(" Recent New Files ..."),
            [s] { return s->DevCompareFilenameNew(); }, [s](const QString &v) { s->setDevCompareFilenameNew(v); },
            [s] { return s->DevCompareRCUFilesNew(); }, [s](const QString &v) { s->setDevCompareRCUFilesNew(v); });
}

void TFrameDevCompareParamFile::applyNames()
{
    module()->setFilenameOld(nameOf(0));
    module()->setFilenameNew(nameOf(1));
    module()->setCompareMode(mcmFiles2Way);
}

TFrameDevCompareParam3WayFile::TFrameDevCompareParam3WayFile(TApplicationModule *owner)
    : TFrameDevCompareParamBase(owner)
{
}

// Adds the base file as side 0, followed by files #1 and #2. Their settings are separate from
// those of the two-way file page, so the two pages remember different names.
void TFrameDevCompareParam3WayFile::describe()
{
    m_subtitle = QStringLiteral("Please choose your three Oracle Forms/Reports modules that you want to compare.");
    m_startCaption = QStringLiteral("Start 3Way Compare");
    TQvarSettings *s = &QvarSettings();
    addSide(QStringLiteral("Base Filename"), QStringLiteral("      Base Files ..."),
            [s] { return s->DevCompareFilenameBase(); }, [s](const QString &v) { s->setDevCompareFilenameBase(v); },
            [s] { return s->DevCompareRCUFilesBase(); }, [s](const QString &v) { s->setDevCompareRCUFilesBase(v); });
    addSide(QStringLiteral("Filename #1"), QStringLiteral(" Recent Files #1 ..."),
            [s] { return s->DevCompareFilename1(); }, [s](const QString &v) { s->setDevCompareFilename1(v); },
            [s] { return s->DevCompareRCUFiles1(); }, [s](const QString &v) { s->setDevCompareRCUFiles1(v); });
    addSide(QStringLiteral("Filename #2"), QStringLiteral(" Recent Files #2 ..."),
            [s] { return s->DevCompareFilename2(); }, [s](const QString &v) { s->setDevCompareFilename2(v); },
            [s] { return s->DevCompareRCUFiles2(); }, [s](const QString &v) { s->setDevCompareRCUFiles2(v); });
}

// The module has no separate names for files #1 and #2 here: #1 is passed as the old file and #2
// as the new one, with the base beside them.
void TFrameDevCompareParam3WayFile::applyNames()
{
    module()->setFilenameBase(nameOf(0));
    module()->setFilenameOld(nameOf(1));
    module()->setFilenameNew(nameOf(2));
    module()->setCompareMode(mcmFiles3Way);
}

TFrameDevCompareParamDirectory::TFrameDevCompareParamDirectory(TApplicationModule *owner)
    : TFrameDevCompareParamBase(owner)
{
}

void TFrameDevCompareParamDirectory::describe()
{
    m_subtitle = QStringLiteral("Please choose the directories that you want to compare.");
    m_startCaption = QStringLiteral("Start File Compare");
    addDirectorySides(QStringLiteral("      Recent Directories #1 ..."));
}

void TFrameDevCompareParamDirectory::applyNames()
{
    module()->setDirectoryOld(nameOf(0));
    module()->setDirectoryNew(nameOf(1));
    module()->setCompareMode(mcmDirectory2Way);
}

TFrameDevCompareParamDirectory3Way::TFrameDevCompareParamDirectory3Way(TApplicationModule *owner)
    : TFrameDevCompareParamBase(owner)
{
}

// Adds the base side before the shared directory pair, which puts the base at index 0 and the pair
// at 1 and 2. The recent accessors of the base side do nothing but must still be callable, because
// DoInit() and ButtonStartClick() call them unchecked and an empty std::function would throw. Its
// recent list therefore lasts only as long as the page.
void TFrameDevCompareParamDirectory3Way::describe()
{
    m_subtitle = QStringLiteral("Please choose the directories that you want to compare.");
    m_startCaption = QStringLiteral("Start 3Way Compare");
    TQvarSettings *s = &QvarSettings();
    // The base folder has a name setting but no recent list of its own.
    addSide(QStringLiteral("Base Directory"), QStringLiteral("      Base Directories ..."),
            [s] { return s->DevCompareDirectoryBase(); }, [s](const QString &v) { s->setDevCompareDirectoryBase(v); },
            [] { return QString(); }, [](const QString &) {});
    addDirectorySides(QStringLiteral(" Recent Directories #1 ..."));
}

// The indexes are one higher than on the two-way directory page, because the base directory takes
// index 0.
void TFrameDevCompareParamDirectory3Way::applyNames()
{
    module()->setDirectoryBase(nameOf(0));
    module()->setDirectoryOld(nameOf(1));
    module()->setDirectoryNew(nameOf(2));
    module()->setCompareMode(mcmDirectory3Way);
}

// Creates the page class that belongs to the mode. A value outside the four cases leaves the
// switch and throws, so the caller never gets a null page for an unknown mode.
TApplicationFrame *CreateDevCompareParameterPage(TDevCompareApplicationModule *module, TOracleModuleComparerMode mode)
{
    switch (mode) {
    case mcmFiles2Way:
        return TApplicationFrame::create<TFrameDevCompareParamFile>(module);
    case mcmFiles3Way:
        return TApplicationFrame::create<TFrameDevCompareParam3WayFile>(module);
    case mcmDirectory2Way:
        return TApplicationFrame::create<TFrameDevCompareParamDirectory>(module);
    case mcmDirectory3Way:
        return TApplicationFrame::create<TFrameDevCompareParamDirectory3Way>(module);
    }
    throw SystemException(QStringLiteral("last compare mode unknown"));
}

// Uses the same mapping from mode to page class, but goes through the module's
// CreateFindFrameClass(). Unlike the function above, it returns nullptr for an unknown mode, which
// the caller has to check. A new compare mode needs a case in both functions.
TApplicationFrame *FindOrCreateDevCompareParameterPage(TDevCompareApplicationModule *module,
                                                       TOracleModuleComparerMode mode)
{
    switch (mode) {
    case mcmFiles2Way:
        return module->CreateFindFrameClass<TFrameDevCompareParamFile>();
    case mcmFiles3Way:
        return module->CreateFindFrameClass<TFrameDevCompareParam3WayFile>();
    case mcmDirectory2Way:
        return module->CreateFindFrameClass<TFrameDevCompareParamDirectory>();
    case mcmDirectory3Way:
        return module->CreateFindFrameClass<TFrameDevCompareParamDirectory3Way>();
    }
    return nullptr;
}
