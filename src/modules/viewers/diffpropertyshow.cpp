/*
 * Shows two or three versions of a module property side by side in editors that scroll together,
 * and lets the user compare, edit, apply, revert and export them. DoInit creates the splitter and
 * the actions that ShowProperties relies on, so it has to run first; ShowProperties then builds
 * one Side per property, links the editors and starts the comparisons. Handlers find their side by
 * its index in m_sides, whose order is the order on the page. An edit shows that side's change
 * panel, and a shown panel with an enabled Apply button is what counts as an unsaved change when
 * the page closes. Finished comparisons repaint the strips and refresh the navigation actions.
 */
#include "modules/viewers/diffpropertyshow.h"

#include "core/system/quelvarexception.h"
#include "core/text/stringcollection.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/viewers/diffeditor.h"
#include "modules/viewers/diffeditorsview.h"
#include "modules/viewers/viewerpageparts.h"
#include "modules/viewers/viewerprompts.h"
#include "modules/viewers/viewerroutes.h"
#include "oracleapi/install/homesettings.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/imagelist.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/helptopics.h"
#include "shell/settings/qvarsettings.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStringList>
#include <QVBoxLayout>

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cmath>

namespace {

const QString C_DIFF_READ_ONLY = QStringLiteral(" *Read Only");
// Replaces the panel's caption when the text of a side changes although its property exists but
// may not be edited.
const QString C_READ_ONLY_TYPED = QStringLiteral(">> Property is read only!");
const QString C_UNSAVED = QStringLiteral("There are unsaved changes. Do you want to save/apply the changes?");

// Reads one setting through the given callable. QvarSettings() is called inside the try block, so
// a QuelvarException from getting the settings leads to the fallback just as one from reading the
// value does, and the page can still be built.
template <typename Read>
bool settingOr(Read read, bool fallback)
{
    try {
        return read(QvarSettings());
    } catch (const QuelvarException &) {
        return fallback;
    }
}

} // namespace

// --- header

TDiffPropertyHeader::TDiffPropertyHeader(QWidget *parent) : QWidget(parent)
{
    // The 40 pixels hold the two rows paintEvent draws: the path from 4 to 20 and the property
    // from 20 to 40. Changing the height means changing those offsets too.
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
}

// Keeps the pointer without owning it. A null property is allowed and leaves just the path row;
// sideNotified passes null when the property is deleted, so later paints don't read the old
// pointer.
void TDiffPropertyHeader::setProperty(TOracleModuleProperty *prop, const QString &filePath)
{
    m_prop = prop;
    m_filePath = filePath;
    update();
}

// Draws the file icon and path in the upper row, then the parent object and the property in the
// lower one. Both rows start at the same x, which depends on whether a file icon was found.
void TDiffPropertyHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Left edge of the text. Without an icon it stays at 8; with an icon 16 pixels wide it becomes
    // 8 + 16 + 4 = 28.
    int x = 8;
    const TImageList &fileIcons = FormSharedComponents().ilFileIcons();
    const int icon = FormSharedComponents().GetFileIcon(m_filePath);
    if (icon >= 0 && icon < fileIcons.Count()) {
        painter.drawImage(8, 4, fileIcons.Image(icon));
        x = 8 + fileIcons.Width() + 4;
    }
    const QFontMetrics metrics(font());
    // The width is kept at zero or more for a header narrower than its margins. At a width of 300
    // and x = 28 the path gets 300 - 4 - 28 = 268 pixels and is elided in the middle beyond that,
    // so the drive and the file name stay readable.
    const QRect pathRect(x, 4, std::max(0, width() - 4 - x), 16);
    painter.drawText(pathRect, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_filePath, Qt::ElideMiddle, pathRect.width()));
    if (!m_prop)
        return;
    const TImageList &objects = FormSharedComponents().ImageListFormsReports();
    int lineX = x;
    QString text;
    if (const TOracleModuleObject *parent = m_prop->ParentObject()) {
        const int image = parent->ImageIndex();
        if (image >= 0 && image < objects.Count()) {
            // The row has 16 pixels left below y = 24, so a taller image is squeezed to that
            // height while its width is kept.
            painter.drawImage(lineX, 24, objects.Image(image).scaled(objects.Width(), std::min(objects.Height(), 16)));
            lineX += objects.Width() + 2;
        }
        text = parent->DisplayName();
    }
    const int propImage = m_prop->ImageIndex();
    // Without a usable image for the property the two names are joined by a dot and drawn as one
    // text, for example BLOCK.NAME. With an image, the image separates them instead. A property
    // without a parent object leaves the first part empty.
    if (propImage < 0 || propImage >= objects.Count()) {
        text += QStringLiteral(".") + m_prop->DisplayName();
        painter.drawText(QRect(lineX, 20, std::max(0, width() - lineX - 4), 20), Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    painter.drawText(QRect(lineX, 20, metrics.horizontalAdvance(text) + 2, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
    lineX += metrics.horizontalAdvance(text) + 10;
    painter.drawImage(lineX, 20, objects.Image(propImage));
    lineX += objects.Width() + 2;
    painter.drawText(QRect(lineX, 20, std::max(0, width() - lineX - 4), 20), Qt::AlignLeft | Qt::AlignVCenter,
                     m_prop->DisplayName());
}

void TDiffPropertyHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// Qt delivers the second press of a double click here instead of to mousePressEvent. It is
// reported as a click too, so a double click emits clicked twice.
void TDiffPropertyHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// --- page

struct TFrameDiffPropertyShow::Side
{
    // Not owned. Becomes null when the property is deleted from its module, so code that runs
    // after loading has to check it or go through Writable().
    TOracleModuleProperty *Prop = nullptr;
    QString FilePath;
    // Decides whether the button reads Save or Apply, whether ApplySide asks before overwriting,
    // and whether writeSide also saves the file.
    bool FileModule = false;
    TDiffMemoPosition Position = dmLeft;
    // Identifies this side's subscription; the destructor hands the same object back to
    // UnSubscribe. The Side lives behind a unique_ptr, so its address stays put while m_sides
    // grows.
    TOracleModuleSubscriber Subscriber;
    QWidget *Container = nullptr;
    TDiffPropertyHeader *Header = nullptr;
    QFrame *ValuesPanel = nullptr;
    QComboBox *Values = nullptr;
    TMyMemo *Memo = nullptr;
    // Kept so that ShowProperties can add the strips around the editor later, once the
    // neighbouring editors exist.
    QHBoxLayout *Row = nullptr;
    QFrame *ChangePanel = nullptr;
    QLabel *ChangeLabel = nullptr;
    TVistaButton *Apply = nullptr;
    TVistaButton *Revert = nullptr;

    // Covers both reasons for not writing: a deleted property and one that may not be edited.
    bool Writable() const { return Prop && Prop->CanEdit() != opcNo; }
};

TFrameDiffPropertyShow::TFrameDiffPropertyShow(TApplicationModule *owner) : TEditorViewerFrame(owner) {}

// The comparisons end before the editors they read go with the page's widgets.
TFrameDiffPropertyShow::~TFrameDiffPropertyShow()
{
    m_pairs.clear();
    // A side whose property was deleted has a null Prop, set by sideNotified, and is skipped
    // because there is nothing left to unsubscribe from.
    for (const auto &side : m_sides)
        if (side->Prop)
            side->Prop->UnSubscribe(side->Subscriber);
}

// Builds the parts of the page that don't depend on the properties. m_sides is still empty here,
// so what runs from this method has to cope with having no editors, as updateChangeActions does at
// the end.
void TFrameDiffPropertyShow::DoInit()
{
    HelpContext = helpcontext::DifferenceViewer;
    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new QSplitter(Qt::Horizontal, ClientWidget());
    m_splitter->setOpaqueResize(true);
    // Keeps the user from dragging a side down to nothing.
    m_splitter->setChildrenCollapsible(false);
    // The filter reports the splitter's resizes, on which applyWeights shares out the new width.
    m_splitter->installEventFilter(this);
    connect(m_splitter, &QSplitter::splitterMoved, this, &TFrameDiffPropertyShow::splitterMoved);
    layout->addWidget(m_splitter, 1);
    auto *dock = new QVBoxLayout;
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(0);
    layout->addLayout(dock);
    setBarDock(dock);

    acFunctions = NewPageAction(this, QStringLiteral("Functions"));
    acTestCompile = NewPageAction(this, QStringLiteral("Test Compile"), QKeySequence(QStringLiteral("Ctrl+K")));
    acCopyFilenames = NewPageAction(this, QStringLiteral("Copy selected filenames"));
    acCloseUnchanged = NewPageAction(this, QStringLiteral("Close unchanged window"), QKeySequence(Qt::Key_Escape));
    acFile = NewPageAction(this, QStringLiteral("File Functions"), QKeySequence(QStringLiteral("Alt+F")));
    acPrevChange = NewPageAction(this, QStringLiteral("Previous Change"), QKeySequence(Qt::Key_F7));
    acNextChange = NewPageAction(this, QStringLiteral("Next Change"), QKeySequence(Qt::Key_F8));
    acSaveLeft = NewPageAction(this, QStringLiteral("Save left as ..."));
    acSaveCenter = NewPageAction(this, QStringLiteral("Save center as ..."));
    acSaveRight = NewPageAction(this, QStringLiteral("Save right as ..."));
    acExportXML = NewPageAction(this, QStringLiteral("Export to XML"));
    acExportText = NewPageAction(this, QStringLiteral("Export to Text"));
    acExportHTML = NewPageAction(this, QStringLiteral("Export to HTML"));
    acExportExcel = NewPageAction(this, QStringLiteral("Export to Excel"));
    acExportDatabase = NewPageAction(this, QStringLiteral("Export to Database"));
    acOptions = NewPageAction(this, QStringLiteral("Display Options"), QKeySequence(QStringLiteral("Alt+O")));
    acEditMode = NewPageAction(this, QStringLiteral("Edit mode"), QKeySequence(QStringLiteral("Ctrl+E")));
    acQuickviewMode = NewPageAction(this, QStringLiteral("Quickview mode"), QKeySequence(QStringLiteral("Ctrl+Q")));
    acIgnoreCase = NewPageAction(this, QStringLiteral("Ignore Case"), QKeySequence(QStringLiteral("Ctrl+I")));
    acIgnoreWhitespace = NewPageAction(this, QStringLiteral("Ignore whitespaces"), QKeySequence(QStringLiteral("Ctrl+W")));
    acIgnoreComments = NewPageAction(this, QStringLiteral("Ignore Comments"));
    acShowLineNumbers = NewPageAction(this, QStringLiteral("Show line numbers"));
    acShowSpaces = NewPageAction(this, QStringLiteral("Show space characters"));
    acShowQuickMerge = NewPageAction(this, QStringLiteral("Show quickmerge chevrons"));
    for (QAction *toggle : {acEditMode, acQuickviewMode, acIgnoreCase, acIgnoreWhitespace, acIgnoreComments,
                            acShowLineNumbers, acShowSpaces, acShowQuickMerge})
        toggle->setCheckable(true);
    // The group is exclusive, so checking one mode unchecks the other. Both are disabled below,
    // which leaves edit mode checked.
    auto *modes = new QActionGroup(this);
    modes->addAction(acEditMode);
    modes->addAction(acQuickviewMode);
    acEditMode->setChecked(true);
    // Entries without a handler show disabled rather than doing nothing.
    for (QAction *idle : {acTestCompile, acCopyFilenames, acExportXML, acExportExcel, acExportDatabase, acEditMode,
                          acQuickviewMode})
        idle->setEnabled(false);
    // These states are set before the toggled signals are connected further down. Otherwise merely
    // opening the page would run storeDisplayOption and write the settings back.
    acShowLineNumbers->setChecked(settingOr([](const TQvarSettings &s) { return s.DevCompareShowGutter(); }, true));
    acShowSpaces->setChecked(settingOr([](const TQvarSettings &s) { return s.DevCompareShowSpecialChars(); }, false));
    acShowQuickMerge->setChecked(settingOr([](const TQvarSettings &s) { return s.DevCompareQuickMerge(); }, true));

    connect(acCloseUnchanged, &QAction::triggered, this, &TFrameDiffPropertyShow::closeUnchanged);
    connect(acFile, &QAction::triggered, this, [this] { ShowPopupForAction(acFile); });
    connect(acOptions, &QAction::triggered, this, [this] { ShowPopupForAction(acOptions); });
    connect(acPrevChange, &QAction::triggered, this, [this] {
        TMyMemo *memo = LastEditor();
        // The search starts from the caret line of the editor used last; a negative index means
        // there is no change in that direction. The actions are refreshed afterwards because the
        // caret may now stand on the first or last change.
        const int index = memo->Changes().LocatePrevChange(memo->CaretLine());
        if (index >= 0)
            GotoLineAndCenter(*memo, memo->Changes().Items(index)->FromLine);
        updateChangeActions();
    });
    connect(acNextChange, &QAction::triggered, this, [this] {
        TMyMemo *memo = LastEditor();
        const int index = memo->Changes().LocateNextChange(memo->CaretLine());
        if (index >= 0)
            GotoLineAndCenter(*memo, memo->Changes().Items(index)->FromLine);
        updateChangeActions();
    });
    // A negative number stands for the last side, so Save right works for both layouts: it
    // resolves to index 1 with two editors and to index 2 with three. Save center passes 1, which
    // is the centre just with three editors; ShowProperties hides the action otherwise.
    const auto saveSide = [this](int which) {
        if (m_sides.empty())
            return;
        const int index = which < 0 ? int(m_sides.size()) - 1 : which;
        const QString name = AskSaveFileName(this, EditorContentsSaveRequest());
        if (!name.isEmpty())
            SaveSideAs(index, name);
    };
    connect(acSaveLeft, &QAction::triggered, this, [saveSide] { saveSide(0); });
    connect(acSaveCenter, &QAction::triggered, this, [saveSide] { saveSide(1); });
    connect(acSaveRight, &QAction::triggered, this, [saveSide] { saveSide(-1); });
    connect(acExportText, &QAction::triggered, this, [this] {
        const QString name = AskSaveFileName(this, TextExportSaveRequest());
        if (!name.isEmpty())
            ExportText(name);
    });
    connect(acExportHTML, &QAction::triggered, this, [this] {
        const QString name = AskSaveFileName(this, HTMLExportSaveRequest());
        if (!name.isEmpty())
            ExportHTML(name);
    });
    // These options change the result of a comparison, so a toggle wakes the comparisons. The
    // display options below change only how the editors look and are stored as settings.
    for (QAction *option : {acIgnoreCase, acIgnoreWhitespace, acIgnoreComments})
        connect(option, &QAction::toggled, this, &TFrameDiffPropertyShow::wakeAll);
    for (QAction *display : {acShowLineNumbers, acShowSpaces, acShowQuickMerge})
        connect(display, &QAction::toggled, this, [this, display] { storeDisplayOption(display); });

    AddViewerMenuButton(*this, acFunctions, bpFunctions, {acTestCompile, acCopyFilenames, NewSeparatorAction(this), acCloseUnchanged});
    AddViewerMenuButton(*this, acFile, bpFile,
                        {acPrevChange, acNextChange, NewSeparatorAction(this), acSaveLeft, acSaveCenter, acSaveRight,
                         NewSeparatorAction(this), acExportXML, acExportText, acExportHTML, acExportExcel,
                         NewSeparatorAction(this), acExportDatabase});
    AddViewerMenuButton(*this, acOptions, bpOptions,
                        {acEditMode, acQuickviewMode, NewSeparatorAction(this), acIgnoreCase, acIgnoreWhitespace,
                         acIgnoreComments, NewSeparatorAction(this), acShowLineNumbers, acShowSpaces, acShowQuickMerge},
                        true);
    setTitle(QStringLiteral("Difference Viewer"));
    updateChangeActions();
}

// Applies a toggled display option to the open editors first and stores it second. If storing
// fails, the user gets a message but the editors keep the new look. The last branch of both chains
// stands for the quick merge option, as DoInit connects just these three actions.
void TFrameDiffPropertyShow::storeDisplayOption(QAction *action)
{
    for (const auto &side : m_sides) {
        if (action == acShowLineNumbers)
            side->Memo->setGutterVisible(action->isChecked());
        else if (action == acShowSpaces)
            side->Memo->setWhitespaceVisibility(action->isChecked() ? QsciScintilla::WsVisible
                                                                     : QsciScintilla::WsInvisible);
        else
            side->Memo->setQuickMergeVisible(action->isChecked());
    }
    repaintStrips();
    try {
        TQvarSettings &settings = QvarSettings();
        if (action == acShowLineNumbers)
            settings.setDevCompareShowGutter(action->isChecked());
        else if (action == acShowSpaces)
            settings.setDevCompareShowSpecialChars(action->isChecked());
        else
            settings.setDevCompareQuickMerge(action->isChecked());
        settings.SaveSettings();
    } catch (const QuelvarException &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Settings not saved"), e.message(), 0);
    }
}

// Fills the page. It appends to m_sides, m_strips and m_pairs without clearing them, so it expects
// one call per page. The order of the steps matters: the options are set first, then the editors
// are built, then linked, and only then come the strips and comparisons that need the links.
void TFrameDiffPropertyShow::ShowProperties(TOracleModuleProperty *propold, TOracleModuleProperty *propnew,
                                            TOracleModuleProperty *propbase, bool ignWhitesp, bool ignComment,
                                            bool ignCase)
{
    // Accepts old with new, old with base, base with new, or all three. A single property, or
    // none, throws before the page has changed.
    if ((!propold && !propnew) || (!propbase && !(propold && propnew)))
        throw QuelvarException(QStringLiteral("Internal error - not enough properties for a 2way/3way diff view!"));
    m_propOld = propold;
    m_propNew = propnew;
    m_propBase = propbase;

    // Titles: the files of the sides in the order old, base, new.
    QStringList full;
    QStringList shortNames;
    // Missing properties are skipped, so the joined title lists just the files given, for example
    // "a.fmb <> b.fmb" for two.
    for (TOracleModuleProperty *prop : {propold, propbase, propnew})
        if (prop) {
            full << ModuleFileOf(prop);
            shortNames << QFileInfo(ModuleFileOf(prop)).fileName();
        }
    const QString joined = full.join(QStringLiteral(" <> "));
    // The old property if given, else the new one. It alone decides the titles, the read-only mark
    // and whether the source code options are offered, for the whole page.
    TOracleModuleProperty *reference = propold ? propold : (propnew ? propnew : propbase);
    const QString path = reference->DisplayPath();
    // A path of a single backslash names no object worth showing, so the file names take its place
    // in the subtitle. The tab lists them too, except for Forms and Reports modules.
    if (path != QStringLiteral("\\")) {
        setTabTitle(QStringLiteral("Difference Viewer - ") + path);
        setSubTitle(path);
        setSubTitle2(joined);
    } else {
        QString tab = QStringLiteral("Difference Viewer");
        const TOracleModuleType type = reference->ModuleType();
        if (type != mtOracleForms && type != mtOracleReports)
            tab += QStringLiteral(" - ") + shortNames.join(QStringLiteral(" <> "));
        setTabTitle(tab);
        setSubTitle(joined);
    }
    if (reference->CanEdit() == opcNo)
        setTitle3(QStringLiteral("(Read Only)"));

    // Changing these actions emits toggled and so calls wakeAll, which does nothing yet because no
    // pair exists.
    acIgnoreCase->setChecked(ignCase);
    // Ignoring whitespace or comments is offered for source code alone. For other properties both
    // options are cleared and disabled, whatever the caller asked for.
    const bool source = reference->IsSourceCode();
    acIgnoreWhitespace->setChecked(source && ignWhitesp);
    acIgnoreComments->setChecked(source && ignComment);
    acIgnoreWhitespace->setEnabled(source);
    acIgnoreComments->setEnabled(source);

    // The editors by the sides given.
    std::vector<std::pair<TOracleModuleProperty *, TDiffMemoPosition>> order;
    // Gives the page order from left to right. With two sides the base takes the place of the
    // missing one: on the right beside the old property, on the left beside the new one.
    if (propold && propnew && propbase)
        order = {{propold, dmLeft}, {propbase, dmCenter}, {propnew, dmRight}};
    else if (propold && propnew)
        order = {{propold, dmLeft}, {propnew, dmRight}};
    else if (propold)
        order = {{propold, dmLeft}, {propbase, dmRight}};
    else
        order = {{propbase, dmLeft}, {propnew, dmRight}};
    // While this is set, sideTextChanged ignores changed texts, so filling the editors doesn't
    // count as an edit.
    m_loading = true;
    for (const auto &[prop, position] : order) {
        auto side = std::make_unique<Side>();
        side->Prop = prop;
        side->FilePath = ModuleFileOf(prop);
        side->FileModule = IsFileModuleProperty(prop);
        side->Position = position;
        // The side joins m_sides before it is built, because the handlers connected in buildSide
        // look it up there by its index.
        m_sides.push_back(std::move(side));
        buildSide(*m_sides.back(), int(m_sides.size()) - 1);
    }
    m_loading = false;

    TMyMemo *left = m_sides.front()->Memo;
    TMyMemo *right = m_sides.back()->Memo;
    TMyMemo *centre = m_sides.size() == 3 ? m_sides[1]->Memo : nullptr;
    // Two editors link to each other. With three, the outer ones both link to the centre, and the
    // centre links to the left one first and to the right one second.
    left->setLinkedMemo(centre ? centre : right);
    right->setLinkedMemo(centre ? centre : left);
    if (centre) {
        centre->setLinkedMemo(left);
        centre->setLinkedMemo2(right);
    }
    // The strips beside the editors.
    const auto addStrip = [this](QWidget *strip) { m_strips.emplace_back(strip); };
    // The result from left to right with three editors is overview, left, connector, centre,
    // connector, right, overview. With two editors there is one connector between them.
    for (const auto &side : m_sides) {
        QHBoxLayout *row = side->Row;
        if (side->Position == dmLeft) {
            auto *overview = new TDiffOverviewStrip(side->Memo, side->Container);
            row->insertWidget(0, overview);
            addStrip(overview);
        }
        if (side->Position == dmRight) {
            auto *overview = new TDiffOverviewStrip(side->Memo, side->Container);
            row->addWidget(overview);
            addStrip(overview);
        } else {
            // A connector joins an editor to its right neighbour. For the centre that is the
            // second link, as its first one points left; for the left editor it is the only link.
            TMyMemo *partner = side->Position == dmCenter ? side->Memo->LinkedMemo2() : side->Memo->LinkedMemo();
            auto *connector = new TDiffConnectorStrip(side->Memo, partner, side->Container);
            row->addWidget(connector);
            addStrip(connector);
        }
    }
    acSaveCenter->setVisible(m_sides.size() == 3);

    // The comparisons: with three editors the base is the first text of both.
    const auto whitespace = [this] { return acIgnoreWhitespace->isEnabled() && acIgnoreWhitespace->isChecked(); };
    const auto ignoreCase = [this] { return acIgnoreCase->isChecked(); };
    const auto comments = [this] { return acIgnoreComments->isEnabled() && acIgnoreComments->isChecked(); };
    const auto addPair = [&](TMyMemo *first, TMyMemo *second) {
        m_pairs.push_back(std::make_unique<TDiffEditorPair>(first, second, whitespace, ignoreCase, comments));
        // A new result can add or remove changes around the caret, so the previous and next
        // actions are checked again along with the repaint.
        connect(&m_pairs.back()->Compare(), &TSilentCompare::applied, this, [this] {
            repaintStrips();
            updateChangeActions();
        });
    };
    if (centre) {
        addPair(centre, left);
        addPair(centre, right);
    } else {
        addPair(left, right);
    }
    applyWeights();
    wakeAll();
}

// Builds one side from top to bottom: header, valid values, editor row and change panel. The
// handlers capture the index, not the Side, so the order of m_sides must stay as it is for the
// life of the page.
void TFrameDiffPropertyShow::buildSide(Side &side, int index)
{
    side.Container = new QWidget(m_splitter);
    auto *column = new QVBoxLayout(side.Container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    side.Header = new TDiffPropertyHeader(side.Container);
    side.Header->setProperty(side.Prop, side.FilePath);
    connect(side.Header, &TDiffPropertyHeader::clicked, this, [this, index] { openPropertyViewer(index); });
    column->addWidget(side.Header);

    side.ValuesPanel = new QFrame(side.Container);
    side.ValuesPanel->setFixedHeight(60);
    auto *valuesLabel = new QLabel(QStringLiteral(" Valid values:"), side.ValuesPanel);
    valuesLabel->setGeometry(0, 0, 110, 60);
    side.Values = new QComboBox(side.ValuesPanel);
    auto *valuesRow = new QHBoxLayout(side.ValuesPanel);
    valuesRow->setContentsMargins(110, 0, 10, 10);
    valuesRow->addWidget(side.Values);
    TOraclePropertyValueList values;
    // The box is filled and left visible only if the property offers values and may be edited;
    // otherwise the panel is hidden, though its widgets still exist for the accessors.
    if (side.Prop->GetValidValues(values) && !values.isEmpty() && side.Prop->CanEdit() != opcNo) {
        QStringList texts;
        for (const TOraclePropertyValueEntry &entry : values)
            texts << entry.text;
        texts.sort(Qt::CaseInsensitive);
        side.Values->addItems(texts);
        // A current value that is not in the list gives index -1, which leaves the box without a
        // selection.
        side.Values->setCurrentIndex(int(texts.indexOf(side.Prop->DisplayValue())));
    } else {
        side.ValuesPanel->hide();
    }
    // Qt emits activated for a choice by the user, not for setCurrentIndex. The chosen text goes
    // into the editor, so it passes through sideTextChanged like typed text and has to be applied
    // in the same way.
    connect(side.Values, &QComboBox::activated, this, [this, index](int item) {
        Side &s = *m_sides[std::size_t(index)];
        if (item >= 0)
            s.Memo->setText(s.Values->itemText(item));
    });
    column->addWidget(side.ValuesPanel);

    auto *row = new QHBoxLayout;
    side.Row = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    side.Memo = new TMyMemo(side.Container, side.Position);
    side.Memo->setFrameStyle(QFrame::NoFrame);
    // Set before textChanged is connected below, so the loaded value doesn't show the change
    // panel.
    side.Memo->setText(side.Prop->DisplayValue());
    ApplyViewerEditorSettings(*side.Memo, side.Prop->IsSourceCode() ? hlmSQL : hlmNone);
    // The changed lines carry the colours; no line of the caret's own.
    side.Memo->setCaretLineVisible(false);
    side.Memo->setGutterVisible(acShowLineNumbers->isChecked());
    side.Memo->setQuickMergeVisible(acShowQuickMerge->isChecked());
    if (acShowSpaces->isChecked())
        side.Memo->setWhitespaceVisibility(QsciScintilla::WsVisible);
    row->addWidget(side.Memo, 1);
    column->addLayout(row, 1);

    side.ChangePanel = new QFrame(side.Container);
    side.ChangePanel->setFixedHeight(38);
    auto *changeRow = new QHBoxLayout(side.ChangePanel);
    changeRow->setContentsMargins(0, 6, 20, 6);
    side.ChangeLabel = new QLabel(C_CHANGED_CAPTION, side.ChangePanel);
    changeRow->addWidget(side.ChangeLabel, 1);
    side.Revert = NewPanelButton(side.ChangePanel, QStringLiteral("Revert"), 1);
    side.Apply = NewPanelButton(side.ChangePanel, side.FileModule ? QStringLiteral("Save") : QStringLiteral("Apply"), 0);
    for (TVistaButton *button : {side.Revert, side.Apply}) {
        button->setFixedSize(80, 26);
        changeRow->addWidget(button);
    }
    // The row holds the label at 0, Revert at 1 and Apply at 2, so inserting at 2 puts the gap
    // between the two buttons. Adding a widget earlier in the row shifts this position.
    changeRow->insertSpacing(2, 10);
    side.Revert->setEnabled(side.Writable());
    side.Apply->setEnabled(side.Writable());
    if (!side.Writable())
        side.ChangeLabel->setText(C_DIFF_READ_ONLY);
    connect(side.Apply, &TVistaButton::OnClick, this, [this, index] { ApplySide(index); });
    connect(side.Revert, &TVistaButton::OnClick, this, [this, index] { RevertSide(index); });
    // A hidden panel means the side is unchanged; sideTextChanged shows it on the first edit.
    side.ChangePanel->hide();
    column->addWidget(side.ChangePanel);

    TMyMemo *memo = side.Memo;
    connect(memo, &QsciScintilla::textChanged, this, [this, index] { sideTextChanged(index); });
    connect(memo, &QsciScintillaBase::SCN_UPDATEUI, this, [this, memo](int updated) {
        // A moved caret or selection makes this the editor that the navigation actions and GoLine
        // work on.
        if (updated & QsciScintillaBase::SC_UPDATE_SELECTION) {
            m_activeMemo = memo;
            updateChangeActions();
        }
        if (updated & QsciScintillaBase::SC_UPDATE_H_SCROLL)
            syncHorizontal(memo);
        // Scrolling the others can raise this signal again for them, and the flag stops that echo.
        // The links are set after all sides are built, so the check for a linked editor also keeps
        // this from reading sides that are still being built.
        if ((updated & QsciScintillaBase::SC_UPDATE_V_SCROLL) && !m_syncFlag && memo->LinkedMemo()) {
            m_syncFlag = true;
            TMyMemo *centre = m_sides.size() == 3 ? m_sides[1]->Memo : nullptr;
            SyncVerticalScroll(*memo, *m_sides.front()->Memo, centre, *m_sides.back()->Memo);
            m_syncFlag = false;
            repaintStrips();
        }
    });
    connect(memo, &TMyMemo::changesUpdated, this, &TFrameDiffPropertyShow::repaintStrips);
    memo->installEventFilter(this);

    // The callback captures this page, so the subscription must end before the page does; the
    // destructor sees to that for properties that still exist.
    side.Prop->Subscribe(side.Subscriber, [this, index](TOracleChangeSender, TOracleModuleBase *item,
                                                        TOracleModuleChangeType changetype) {
        sideNotified(index, item, changetype);
    });
    m_splitter->addWidget(side.Container);
    m_splitter->setStretchFactor(index, 1);
}

// Watches the editors for focus and the splitter for resizes, then passes the event on to the base
// class, so nothing is swallowed here.
bool TFrameDiffPropertyShow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *memo = qobject_cast<TMyMemo *>(watched); memo && indexOf(memo) >= 0) {
            m_activeMemo = memo;
            updateChangeActions();
        }
    if (watched == m_splitter && event->type() == QEvent::Resize)
        applyWeights();
    return TEditorViewerFrame::eventFilter(watched, event);
}

// Returns -1 for an editor that doesn't belong to this page.
int TFrameDiffPropertyShow::indexOf(const TMyMemo *memo) const
{
    for (std::size_t i = 0; i < m_sides.size(); ++i)
        if (m_sides[i]->Memo == memo)
            return int(i);
    return -1;
}

// The editor last focused or last moved in, or the first one before any was used. Throws if the
// page has no sides, so callers that may run that early check m_sides first.
TMyMemo *TFrameDiffPropertyShow::LastEditor() const
{
    if (m_activeMemo)
        return m_activeMemo;
    if (m_sides.empty())
        throw QuelvarException(QStringLiteral("internal error - no active memo selected!"));
    return m_sides.front()->Memo;
}

// Returns null for a page without sides, where LastEditor would throw.
TZEMUSynEdit *TFrameDiffPropertyShow::SearchEditor() const
{
    return m_sides.empty() ? nullptr : LastEditor();
}

// Like the other accessors by index here, it goes through at(), so an index out of range throws
// std::out_of_range instead of reading past the sides.
TMyMemo *TFrameDiffPropertyShow::Memo(int index) const
{
    return m_sides.at(std::size_t(index))->Memo;
}

TOracleModuleProperty *TFrameDiffPropertyShow::SideProperty(int index) const
{
    return m_sides.at(std::size_t(index))->Prop;
}

// Uses isHidden rather than isVisible because a panel on a page that is not on screen is invisible
// without being hidden, and its edits must still count. The second condition leaves out read-only
// and deleted sides, whose text can differ but can't be written.
bool TFrameDiffPropertyShow::IsChanged(int index) const
{
    const Side &side = *m_sides.at(std::size_t(index));
    return !side.ChangePanel->isHidden() && side.Apply->isEnabled();
}

QFrame *TFrameDiffPropertyShow::ChangePanel(int index) const
{
    return m_sides.at(std::size_t(index))->ChangePanel;
}

QString TFrameDiffPropertyShow::ChangeCaption(int index) const
{
    return m_sides.at(std::size_t(index))->ChangeLabel->text();
}

TVistaButton *TFrameDiffPropertyShow::ApplyButton(int index) const
{
    return m_sides.at(std::size_t(index))->Apply;
}

TVistaButton *TFrameDiffPropertyShow::RevertButton(int index) const
{
    return m_sides.at(std::size_t(index))->Revert;
}

QFrame *TFrameDiffPropertyShow::ValuesPanel(int index) const
{
    return m_sides.at(std::size_t(index))->ValuesPanel;
}

QComboBox *TFrameDiffPropertyShow::ValuesBox(int index) const
{
    return m_sides.at(std::size_t(index))->Values;
}

TDiffPropertyHeader *TFrameDiffPropertyShow::Header(int index) const
{
    return m_sides.at(std::size_t(index))->Header;
}

bool TFrameDiffPropertyShow::PropertyChanged() const
{
    for (std::size_t i = 0; i < m_sides.size(); ++i)
        if (IsChanged(int(i)))
            return true;
    return false;
}

// True when no comparison is running and the neighbouring editors hold changes that match each
// other. With three sides it checks left with centre and centre with right; with two, just the one
// pair.
bool TFrameDiffPropertyShow::ComparisonsCurrent() const
{
    for (const auto &pair : m_pairs)
        if (!pair->Compare().isIdle())
            return false;
    for (std::size_t i = 0; i + 1 < m_sides.size(); ++i)
        if (!m_sides[i]->Memo->ChangesCurrent(m_sides[i + 1]->Memo))
            return false;
    return true;
}

void TFrameDiffPropertyShow::sideTextChanged(int index)
{
    if (m_loading)
        return;
    Side &side = *m_sides[std::size_t(index)];
    side.ChangePanel->show();
    if (!side.Writable()) {
        // A side whose property still exists gets the read-only notice. One whose property was
        // deleted keeps the caption sideNotified gave it.
        side.ChangeLabel->setText(side.Prop ? C_READ_ONLY_TYPED : side.ChangeLabel->text());
        side.Apply->setEnabled(false);
    }
    updateCloseAction();
}

// Reacts only to the deletion of this side's own property. Disabling Apply also makes IsChanged
// false, so unsaved text on this side no longer holds up closing the page.
void TFrameDiffPropertyShow::sideNotified(int index, TOracleModuleBase *item, TOracleModuleChangeType changetype)
{
    Side &side = *m_sides[std::size_t(index)];
    if (item != side.Prop || changetype != omctDeleted)
        return;
    // The side is gone from its module: its text stays readable and nothing is written.
    side.Prop = nullptr;
    // The page's own pointers may refer to the same property and are cleared with it, so none is
    // left pointing to a deleted object.
    if (m_propOld == item)
        m_propOld = nullptr;
    if (m_propNew == item)
        m_propNew = nullptr;
    if (m_propBase == item)
        m_propBase = nullptr;
    side.Header->setProperty(nullptr, side.FilePath);
    side.Memo->setReadOnly(true);
    side.Apply->setEnabled(false);
    side.Revert->setEnabled(false);
    side.ChangeLabel->setText(C_DIFF_READ_ONLY);
    ShowFrameMessage(fmtWarning, QStringLiteral("Property no longer exists"),
                     QStringLiteral("This property can no longer be changed, the underlying object was removed/deleted."),
                     0);
    updateCloseAction();
}

// Writes the editor's text into the property and, if asked, saves its file. A side that can't be
// written counts as success because there is nothing to do; false means an error was shown. After
// an error the change panel stays, so the edit still counts as unsaved and can be applied again.
bool TFrameDiffPropertyShow::writeSide(int index, bool saveFile)
{
    Side &side = *m_sides[std::size_t(index)];
    if (!side.Writable())
        return true;
    try {
        side.Prop->SetEditValue(this, side.Memo->text());
        if (saveFile && side.FileModule)
            if (auto *loader = dynamic_cast<TOracleModuleLoader *>(side.Prop->ModuleLoader()))
                loader->Save();
    } catch (const QuelvarException &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Can't set property value"), e.message(), 0);
        return false;
    }
    side.Memo->setModified(false);
    side.ChangePanel->hide();
    // The comparisons run again after the side has been written.
    wakeAll();
    return true;
}

// Asks first only where a file will be overwritten; other properties are applied at once. The
// result of writeSide isn't needed, as it has already shown any error.
void TFrameDiffPropertyShow::ApplySide(int index)
{
    const Side &side = *m_sides.at(std::size_t(index));
    if (side.FileModule
        && AskViewerQuestion(this,
                             QStringLiteral("Are you sure you want to save the changes? This will overwrite the "
                                            "originial file."),
                             false)
               != TPromptAnswer::Yes)
        return;
    writeSide(index, true);
    updateCloseAction();
}

void TFrameDiffPropertyShow::RevertSide(int index)
{
    Side &side = *m_sides.at(std::size_t(index));
    // The property is checked first, so a deleted side returns without a question that could not
    // be acted on.
    if (!side.Prop
        || AskViewerQuestion(this, QStringLiteral("Are you sure you want to revert all changes?"), false)
               != TPromptAnswer::Yes)
        return;
    // The editor's textChanged signal is connected by now, so without this flag putting the old
    // text back would count as a new edit.
    m_loading = true;
    side.Memo->setText(side.Prop->DisplayValue());
    m_loading = false;
    side.Memo->setModified(false);
    side.ChangePanel->hide();
    wakeAll();
    updateCloseAction();
}

// Without unsaved changes the page may close at once. Otherwise it is brought up first, so the
// user sees what the question is about; Cancel keeps it open and No drops the edits.
bool TFrameDiffPropertyShow::CanClose()
{
    if (!PropertyChanged())
        return true;
    Show();
    switch (AskViewerQuestion(this, C_UNSAVED, true)) {
    case TPromptAnswer::Cancel: return false;
    case TPromptAnswer::No: return true;
    case TPromptAnswer::Yes: break;
    }
    // Every changed side is written, and an edited file saved as its Save does; a
    // refused one keeps the page open with its error.
    bool written = true;
    // writeSide stands before the && so that it runs for later sides even after one has failed. If
    // the left side fails and the right one succeeds, the right one is written and the result is
    // still false.
    for (std::size_t i = 0; i < m_sides.size(); ++i)
        if (IsChanged(int(i)))
            written = writeSide(int(i), true) && written;
    return written;
}

// The focus moves only to an editor that can take it; the line is centred either way.
void TFrameDiffPropertyShow::GoLine(int lin)
{
    TMyMemo *memo = LastEditor();
    GotoLineAndCenter(*memo, lin);
    if (memo->isEnabled() && memo->isVisible())
        memo->setFocus();
}

void TFrameDiffPropertyShow::wakeAll()
{
    for (const auto &pair : m_pairs)
        pair->WakeUpThread();
}

// The strips belong to their containers and are held through QPointer, so one that has been
// destroyed reads as null and is skipped.
void TFrameDiffPropertyShow::repaintStrips()
{
    for (const QPointer<QWidget> &strip : m_strips)
        if (strip)
            strip->update();
}

// Enables each direction only if a change lies that way from the caret. The empty case comes first
// because LastEditor throws without sides.
void TFrameDiffPropertyShow::updateChangeActions()
{
    if (m_sides.empty()) {
        acPrevChange->setEnabled(false);
        acNextChange->setEnabled(false);
        updateCloseAction();
        return;
    }
    const TMyMemo *memo = LastEditor();
    const int line = memo->CaretLine();
    acNextChange->setEnabled(memo->Changes().LocateNextChange(line) >= 0);
    acPrevChange->setEnabled(memo->Changes().LocatePrevChange(line) >= 0);
    updateCloseAction();
}

// The action is open if there is a docked bar to close, or if the page itself may go: nothing
// unsaved and not the module's main frame. closeUnchanged follows the same conditions, so the two
// must be changed together.
void TFrameDiffPropertyShow::updateCloseAction()
{
    const bool mainPage = Module() && Module()->GetMainFrame() == this;
    acCloseUnchanged->setEnabled(HasDockedBar() || (!PropertyChanged() && !mainPage));
}

void TFrameDiffPropertyShow::closeUnchanged()
{
    // Remembered before the bars are closed, because afterwards it would read false. That way one
    // Escape closes the bar and the page stays; it takes another to close the page.
    const bool hadBar = HasDockedBar();
    CloseDockedBars();
    const bool mainPage = Module() && Module()->GetMainFrame() == this;
    if (!hadBar && !PropertyChanged() && !mainPage)
        CloseIfCan();
    updateCloseAction();
}

// Copies the horizontal offset of the scrolled editor to the others. It shares m_syncFlag with the
// vertical sync, so neither starts while the other is moving the editors.
void TFrameDiffPropertyShow::syncHorizontal(TMyMemo *scrolled)
{
    if (m_syncFlag)
        return;
    m_syncFlag = true;
    const long x = scrolled->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET);
    for (const auto &side : m_sides)
        if (side->Memo != scrolled)
            side->Memo->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, x);
    m_syncFlag = false;
}

// Divides the splitter's current width by the editors' weights. Only their ratio matters, so they
// need not add up to 100. It runs on each resize of the splitter, possibly before two sides exist.
void TFrameDiffPropertyShow::applyWeights()
{
    if (m_sides.size() < 2)
        return;
    QList<int> sizes = m_splitter->sizes();
    int widthSum = 0;
    int weightSum = 0;
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        widthSum += sizes[int(i)];
        weightSum += m_sides[i]->Memo->WidthPercentage();
    }
    // Before the first layout the widths can add up to zero. Nothing can be shared then, and a
    // later resize brings another call.
    if (weightSum <= 0 || widthSum <= 0)
        return;
    const auto share = [&](std::size_t i) {
        return int(std::lround(double(m_sides[i]->Memo->WidthPercentage()) / weightSum * widthSum));
    };
    sizes[0] = share(0);
    // One side takes what rounding leaves, so the sizes add up exactly. With equal weights and a
    // width of 1000, the outer sides get 333 each and the centre gets 1000 - 666 = 334.
    if (m_sides.size() == 3) {
        sizes[2] = share(2);
        sizes[1] = widthSum - sizes[0] - sizes[2];
    } else {
        sizes[1] = widthSum - sizes[0];
    }
    m_splitter->setSizes(sizes);
}

// Runs after the user drags a handle and turns the new sizes into the weights applyWeights uses on
// later resizes.
void TFrameDiffPropertyShow::splitterMoved(int, int handle)
{
    QList<int> sizes = m_splitter->sizes();
    if (m_sides.size() == 3) {
        // The container on the far side of the moved splitter keeps its share of the pair it shares.
        const std::size_t keep = handle == 1 ? 2 : 0;
        const std::size_t other = 1;
        const int pairWidth = sizes[int(keep)] + sizes[int(other)];
        const int wKeep = m_sides[keep]->Memo->WidthPercentage();
        const int wOther = m_sides[other]->Memo->WidthPercentage();
        if (wKeep + wOther > 0) {
            sizes[int(keep)] = int(std::lround(double(pairWidth) * wKeep / (wKeep + wOther)));
            sizes[int(other)] = pairWidth - sizes[int(keep)];
            m_splitter->setSizes(sizes);
        }
    }
    // Read again because the splitter may have adjusted the sizes it was given, for instance to
    // respect minimum widths.
    sizes = m_splitter->sizes();
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        // Stores the width in pixels as the weight, which works because only ratios are used. The
        // minimum of 1 keeps the sum of the weights above zero, without which applyWeights would
        // give up.
        m_sides[i]->Memo->setWidthPercentage(std::max(1, sizes[int(i)]));
        m_sides[i]->Memo->viewport()->update();
    }
}

// Does nothing for a deleted property or a page without a module, as the viewer needs both.
void TFrameDiffPropertyShow::openPropertyViewer(int index)
{
    TOracleModuleProperty *prop = m_sides.at(std::size_t(index))->Prop;
    if (!prop || !Module())
        return;
    try {
        ShowPropertyViewer(Module(), prop, 0);
    } catch (const QuelvarException &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Property Viewer"), e.message(), 0);
    }
}

// Writes the text as it stands in the editor, unsaved edits included. The property and the change
// panel stay as they are, so a side saved this way still counts as changed.
void TFrameDiffPropertyShow::SaveSideAs(int index, const QString &fname)
{
    try {
        TStringCollection().SaveStr(Memo(index)->text(), fname, emAutodetect);
    } catch (const QuelvarException &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Save as ... failed."), e.message(), 0);
    }
}

// Takes a snapshot of the page for the export, so the writers need no widget. The sides keep their
// order on the page, which the export uses for its columns.
TDiffExportSource TFrameDiffPropertyShow::ExportSource() const
{
    TDiffExportSource source;
    for (const auto &side : m_sides) {
        TDiffExportSide exported;
        exported.Position = side->Position;
        exported.Text = side->Memo->text();
        exported.FilePath = side->FilePath;
        const QFileInfo info(side->FilePath);
        // A file that doesn't exist is given a size of 0, and its time is then an invalid
        // QDateTime.
        exported.FileSize = info.exists() ? info.size() : 0;
        exported.FileTime = info.lastModified();
        source.Sides.push_back(exported);
    }
    // The path comes from the first side alone and stays empty if that side's property has been
    // deleted.
    if (const TOracleModuleProperty *first = m_sides.empty() ? nullptr : m_sides.front()->Prop) {
        const TOracleModuleObject *parent = first->ParentObject();
        source.ObjectPath = (parent ? parent->FullDisplayPath() : QString()) + QStringLiteral("\\") + first->DisplayName();
    }
    source.IgnoreCase = acIgnoreCase->isChecked();
    source.Now = QDateTime::currentDateTime();
    source.MetadataDirectory = GetMetadataDirectory();
    const int tab = GetEditorTabSize();
    // A tab size of zero or less falls back to 2, so tabs in the text export still take up room.
    source.TabSize = tab > 0 ? tab : 2;
    return source;
}

// The file name is remembered before the export starts, so it is kept even if the export fails.
// The task's lambda refers to the local source and to fname, so this relies on RunExportTask
// calling it before returning.
bool TFrameDiffPropertyShow::ExportHTML(const QString &fname)
{
    m_fileHTMLExport = fname;
    const TDiffExportSource source = ExportSource();
    return RunExportTask(QString::fromLatin1(C_DIFF_EXPORT_HTML_STEP), QString::fromLatin1(C_DIFF_EXPORT_HTML_DONE) + fname,
                         QString::fromLatin1(C_DIFF_EXPORT_HTML_FAILED), [&] { SaveDiffExportHTML(source, fname); });
}

// Works as ExportHTML does, with its own remembered file name; here too the task must have run
// before the local source goes out of scope.
bool TFrameDiffPropertyShow::ExportText(const QString &fname)
{
    m_fileTXTExport = fname;
    const TDiffExportSource source = ExportSource();
    return RunExportTask(QString::fromLatin1(C_DIFF_EXPORT_TEXT_STEP), QString::fromLatin1(C_DIFF_EXPORT_TEXT_DONE) + fname,
                         QString::fromLatin1(C_DIFF_EXPORT_TEXT_FAILED), [&] { SaveDiffExportText(source, fname); });
}
