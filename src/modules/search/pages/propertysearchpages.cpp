/*
 * Two pages of a property search: a parameter page that shows the criteria as an HTML summary, and
 * an editor page with one row panel per condition. Both reach the criteria held by the search
 * module, but the editor works on its own copy, fProperties, which is filled from the module's
 * criteria and written back on OK, Save and Save As. The value controls reach that copy through
 * ApplyEditValues, so it has to run before the copy is written back. The order of the conditions
 * in fProperties, of m_rows and of the widgets in m_rowsLayout must stay the same. Requests that
 * come from inside a row to move or delete it are queued, because handling them rearranges or
 * destroys that row.
 */
#include "modules/search/pages/propertysearchpages.h"

#include "core/cli/logger.h"
#include "core/system/quelvarexception.h"
#include "modules/common/pagehelpers.h"
#include "modules/search/pages/powersearchresultpage.h"
#include "modules/search/pages/propertysearcheditor.h"
#include "modules/search/powersearchapplicationmodule.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/imagelist.h"
#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/helptopics.h"
#include "shell/framework/htmlpanel.h"
#include "shell/resources/filedialogs.h"
#include "shell/settings/qvarsettings.h"
#include "shell/settingspages/settingsmodule.h"

#include <QAction>
#include <QColor>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace propertysearchpages {

// The three buttons beside the summary take their heights from this: 40 % for the start button
// gives 60, and 28 % each for Edit and Load gives 42.
constexpr int SummaryHeight = 150;
constexpr int AddButtonImage = 65;
constexpr int RowCornerRadius = 6;
constexpr int RowInset = 15;

const QString FileTypes[] = {QStringLiteral("Property Search(*.psx)"), QStringLiteral("All Files (*.*)")};

// Settings shared by the load and save dialogs. A name typed without a suffix gets ".psx",
// whichever filter is chosen.
void initDialog(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    SetDialogNameFilters(dialog, {FileTypes[0], FileTypes[1]});
    dialog.setDefaultSuffix(QStringLiteral("psx"));
}

// The summary's panel: a picture the shared resources do not know stays empty
// and is named in the debug log.
class PropertySummaryPanel : public THTMLPanel
{
public:
    using THTMLPanel::THTMLPanel;

    QVariant loadResource(int type, const QUrl &name) override
    {
        const QVariant picture = THTMLPanel::loadResource(type, name);
        // The invalid value is still returned, so the log entry changes nothing in what the panel
        // shows. Other resource types, such as style sheets, are not logged.
        if (type == QTextDocument::ImageResource && !picture.isValid())
            DebugLog().Debug(QStringLiteral("Property search summary: unknown url ") + HtmlResourceName(name));
        return picture;
    }
};

// Draws a triangle on a transparent 16 x 16 image. The up arrow has its tip at y 3 and its base at
// y 12, the down arrow its base at y 4 and its tip at y 13.
QImage arrowImage(bool up, QColor colour)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPolygon triangle = up ? QPolygon({QPoint(8, 3), QPoint(14, 12), QPoint(2, 12)})
                                 : QPolygon({QPoint(2, 4), QPoint(14, 4), QPoint(8, 13)});
    painter.drawPolygon(triangle);
    return image;
}

} // namespace propertysearchpages

using namespace propertysearchpages;

void InitPropertySearchOpenDialog(QFileDialog &dialog)
{
    initDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowTitle(QStringLiteral("Load Property Search"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Load"));
}

// Accepts a name that does not exist yet, and asks before an existing file is replaced.
void InitPropertySearchSaveDialog(QFileDialog &dialog)
{
    initDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setWindowTitle(QStringLiteral("Save Property Search "));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
}

// The order of the images is a contract with TPropertyRowPanel::DrawPanel: 0 to 2 are the up arrow
// at rest, under the mouse and pressed, 3 to 5 the down arrow in the same states. The list is
// built on the first call and shared by all rows.
const TImageList &PropertyRowArrowImages()
{
    static const TImageList images = [] {
        TImageList list(16, 16);
        for (bool up : {true, false}) {
            list.Add(arrowImage(up, QColor(0x80, 0x80, 0x80)));
            list.Add(arrowImage(up, QColor(0x30, 0x70, 0xC0)));
            list.Add(arrowImage(up, QColor(0x20, 0x40, 0x80)));
        }
        return list;
    }();
    return images;
}

// --- TFramePowerSearchParamPropertySearch -----------------------------------------------

TFramePowerSearchParamPropertySearch::TFramePowerSearchParamPropertySearch(TApplicationModule *owner)
    : TFramePowerSearchParamPage(owner)
{
    HelpContext = helpcontext::PropertySearch;
    QWidget *panel = SearchPanel();
    auto *label = new QLabel(QStringLiteral("Search for"), panel);
    m_summary = new PropertySummaryPanel(panel);
    m_summary->setFixedHeight(SummaryHeight);
    // The panel scrolls itself, and only when the summary is taller than it.
    m_summary->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A document applies its default style sheet to HTML set afterwards, so it has to be in place
    // before UpdateSummary calls setHtml.
    m_summary->document()->setDefaultStyleSheet(TFormSharedComponents::PropSearchStyle());
    auto *grid = new QGridLayout(panel);
    // The room below the summary lets the three buttons (96 % of its height)
    // stand apart between its top and the band's bottom.
    grid->setContentsMargins(10, 10, 10, 20);
    grid->addWidget(label, 0, 0, Qt::AlignTop);
    grid->addWidget(m_summary, 0, 1);
    grid->setColumnStretch(1, 1);

    // The buttons are children of the button panel but belong to no layout here; placeButtons
    // gives them their geometry.
    auto makeButton = [this](const QString &caption) {
        auto *button = new TVistaButton(ButtonPanel());
        button->setCaption(caption);
        button->setFlat(false);
        button->setTextAlign(taCenter);
        button->setImages(&FormSharedComponents().ilBigButtons());
        button->setImageIndex(-1);
        button->setGlyphPos(gpLeft);
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    };
    m_edit = makeButton(QStringLiteral("Edit"));
    m_load = makeButton(QStringLiteral("Load"));
    connect(m_edit, &TVistaButton::OnClick, this, &TFramePowerSearchParamPropertySearch::EditProperties);
    connect(m_load, &TVistaButton::OnClick, this, &TFramePowerSearchParamPropertySearch::LoadProperties);
}

// Reads the stored criteria only while the module has none, so criteria edited or loaded earlier
// are not overwritten when the settings are read again.
void TFramePowerSearchParamPropertySearch::LoadPageSettings()
{
    TOraclePowerSearchProperties *criteria = SearchModule()->SearchProperties();
    if (criteria->Count() > 0)
        return;
    try {
        criteria->SetDataAsString(QvarSettings().PowerSearchPropertySearch());
    } catch (const QuelvarException &e) {
        // Damaged stored criteria leave the list empty; the page still opens.
        DebugLog().Debug(QStringLiteral("Stored property search not read: ") + e.message());
    }
}

// Writes the criteria in the string form that LoadPageSettings reads back.
void TFramePowerSearchParamPropertySearch::StorePageValues()
{
    QvarSettings().setPowerSearchPropertySearch(SearchModule()->SearchProperties()->GetDataAsString());
}

// The editor page changes the same criteria object, so the summary is built anew each time the
// page is shown.
void TFramePowerSearchParamPropertySearch::DoShow()
{
    TFramePowerSearchParamPage::DoShow();
    UpdateSummary();
    placeButtons();
}

void TFramePowerSearchParamPropertySearch::UpdateSummary()
{
    m_summary->setHtml(PropertySearchSummary(*SearchModule()->SearchProperties()));
}

// Gives the start button 40 % of the summary's height, from 5 below its top. With the summary at y
// 10 and 150 high, the span runs from 15 to 75.
void TFramePowerSearchParamPropertySearch::StartButtonSpan(int &top, int &bottom) const
{
    top = m_summary->y() + 5;
    bottom = top + m_summary->height() * 40 / 100;
}

// Load is fixed near the bottom and Edit is centred in the gap between the start button and Load.
// For a panel 180 high, a summary at y 10 and 150 high, and a start button ending at 75, Load is
// 42 high at y 123 and Edit goes to 75 + (123 - 75 - 42) / 2 = 78, which leaves 3 pixels on either
// side.
void TFramePowerSearchParamPropertySearch::placeButtons()
{
    const int width = ButtonPanel()->width() - 42;
    const int height = m_summary->height() * 28 / 100;
    const int loadTop = ButtonPanel()->height() - 5 - m_summary->y() - height;
    m_load->setGeometry(5, loadTop, width, height);
    // Without a start button a rectangle of height 0 takes its place. Its bottom() is one less
    // than its top, so gapTop becomes the y where the start button would begin.
    const QRect start = StartButton() ? StartButton()->geometry() : QRect(5, m_summary->y() + 5, width, 0);
    const int gapTop = start.bottom() + 1;
    m_edit->setGeometry(5, gapTop + (loadTop - gapTop - height) / 2, width, height);
}

bool TFramePowerSearchParamPropertySearch::eventFilter(QObject *watched, QEvent *event)
{
    // The base class goes first, so that any change it makes to the start button's geometry is
    // done before placeButtons reads it.
    const bool handled = TFramePowerSearchParamPage::eventFilter(watched, event);
    if (watched == ButtonPanel() && event->type() == QEvent::Resize)
        placeButtons();
    return handled;
}

void TFramePowerSearchParamPropertySearch::EditProperties()
{
    SearchModule()->ShowPropertySearchEditParam(this);
}

void TFramePowerSearchParamPropertySearch::LoadProperties()
{
    QFileDialog dialog(this);
    InitPropertySearchOpenDialog(dialog);
    if (!PowerSearchPageDialogs().runFileDialog(dialog) || dialog.selectedFiles().isEmpty())
        return;
    // A load that fails is reported and the page stays usable. The summary is refreshed in either
    // case, so it shows whatever the criteria hold afterwards.
    try {
        SearchModule()->SearchProperties()->Load(dialog.selectedFiles().first());
    } catch (const QuelvarException &e) {
        ShowFrameMessage(fmtError, QStringLiteral("Load Property Search"), e.message(), 0);
    }
    UpdateSummary();
}

// --- TPropertyRowPanel ---------------------------------------------------------------------

TPropertyRowPanel::TPropertyRowPanel(TFramePowerSearchParamPropertySearchEdit *page, QWidget *parent)
    : TOwnerDrawPanel(parent), fAppFrame(page)
{
    // Without tracking, move events arrive only while a button is held, and the arrows could not
    // light up under the mouse.
    setMouseTracking(true);
}

// Fits the row to its editor. The editor gets the row's width first, since it is measured at that
// width; then the row takes the resulting height plus margins, and the editor is placed once more
// inside the resized row. Does nothing until fFrame is set.
void TPropertyRowPanel::AutoHeight()
{
    if (!fFrame)
        return;
    placeEditor();
    const int height = fFrame->AutoHeight() + MarginTop + MarginBottom + 6;
    setFixedHeight(height);
    placeEditor();
}

void TPropertyRowPanel::placeEditor()
{
    // The editor is in no layout, so its place is computed here and its present height kept. A row
    // narrower than its margins gives width 0 instead of a negative one.
    if (fFrame)
        fFrame->setGeometry(MarginLeft, MarginTop, std::max(0, width() - MarginLeft - MarginRight), fFrame->height());
}

// Asks the criteria, not m_rows, so the answer follows the order of fProperties. It is false while
// the row has no editor or the criteria are empty.
bool TPropertyRowPanel::IsFirst() const
{
    return fAppFrame && fFrame && fAppFrame->Properties()->Count() > 0
           && fAppFrame->Properties()->IsFirst(fFrame->SearchProperty());
}

bool TPropertyRowPanel::IsLast() const
{
    return fAppFrame && fFrame && fAppFrame->Properties()->Count() > 0
           && fAppFrame->Properties()->IsLast(fFrame->SearchProperty());
}

void TPropertyRowPanel::DrawPanel(QPainter &canvas)
{
    DrawParentImage(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    // The half pixel offsets put the one pixel outline on whole pixels, which keeps it sharp with
    // antialiasing. The box ends 5 pixels above the row's bottom, which makes the gap between
    // rows: in a row 100 high it runs from 0.5 to 94.5.
    const QRectF box(RowInset + 0.5, 0.5, width() - 2 * RowInset - 1, height() - 5 - 1);
    canvas.setPen(palette().color(QPalette::Light));
    canvas.setBrush(palette().color(QPalette::Button));
    canvas.drawRoundedRect(box, RowCornerRadius, RowCornerRadius);
    const TImageList &arrows = PropertyRowArrowImages();
    // The arrow is 16 wide, so it ends 8 pixels before the editor. mouseMoveEvent tests a slightly
    // wider strip around this position; change both together.
    const int x = MarginLeft - 24;
    // The pressed state wins over the hover state. The first row gets no up arrow and the last no
    // down arrow, as they have nowhere to move.
    if (!IsFirst())
        arrows.Draw(canvas, x, 2, fupclick ? 2 : fupover ? 1 : 0);
    if (!IsLast())
        arrows.Draw(canvas, x, height() - 24, fdownclick ? 5 : fdownover ? 4 : 3);
}

void TPropertyRowPanel::resizeEvent(QResizeEvent *event)
{
    TOwnerDrawPanel::resizeEvent(event);
    placeEditor();
}

void TPropertyRowPanel::enterEvent(QEnterEvent *event)
{
    TOwnerDrawPanel::enterEvent(event);
    finsidem = true;
    update();
}

// The pressed flags are left alone here; mouseReleaseEvent needs the hover flag as well, so a
// press whose hover is gone has no effect.
void TPropertyRowPanel::leaveEvent(QEvent *event)
{
    TOwnerDrawPanel::leaveEvent(event);
    finsidem = false;
    fupover = false;
    fdownover = false;
    update();
}

void TPropertyRowPanel::mouseMoveEvent(QMouseEvent *event)
{
    TOwnerDrawPanel::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    bool up = false;
    bool down = false;
    // The strip covers the arrows with some tolerance: x from MarginLeft - 29 to MarginLeft - 3,
    // while they are drawn from MarginLeft - 24 to MarginLeft - 9. The flags are set even where
    // DrawPanel leaves an arrow out; such a click reaches MoveCondition, which stops when the
    // criteria report no move.
    if (finsidem && pos.x() > MarginLeft - 30 && pos.x() < MarginLeft - 2) {
        up = pos.y() < 18;
        down = pos.y() > height() - 24;
    }
    // Repaints only when a flag changes, not on every mouse movement.
    if (up != fupover || down != fdownover) {
        fupover = up;
        fdownover = down;
        update();
    }
}

void TPropertyRowPanel::mousePressEvent(QMouseEvent *event)
{
    TOwnerDrawPanel::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A new left press starts from a clean state and remembers the arrow under the mouse, if there
    // is one.
    fupclick = false;
    fdownclick = false;
    if (finsidem) {
        fupclick = fupover;
        fdownclick = fdownover;
        update();
    }
}

// A click counts when press and release are on the same arrow. The move is posted rather than run
// here, so the row is not rearranged inside its own mouse handler. Both pressed flags are cleared
// whatever happened.
void TPropertyRowPanel::mouseReleaseEvent(QMouseEvent *event)
{
    TOwnerDrawPanel::mouseReleaseEvent(event);
    if (fAppFrame && fFrame) {
        if (fupclick && fupover)
            fAppFrame->PostMoveCondition(fFrame, true);
        else if (fdownclick && fdownover)
            fAppFrame->PostMoveCondition(fFrame, false);
    }
    fupclick = false;
    fdownclick = false;
    update();
}

// --- TPropertyAddPanel ---------------------------------------------------------------------

TPropertyAddPanel::TPropertyAddPanel(TFramePowerSearchParamPropertySearchEdit *frm, QWidget *parent)
    : TOwnerDrawPanel(parent), fFrame(frm)
{
    m_add = new TVistaButton(this);
    m_add->setCaption(QStringLiteral("Add condition"));
    m_add->setFlat(false);
    m_add->setTextAlign(taCenter);
    m_add->setImages(&FormSharedComponents().ilApplicationGlyphs());
    m_add->setImageIndex(AddButtonImage);
    m_add->setGlyphPos(gpLeft);
    m_add->setGeometry(30, 20, 140, 28);
    // Leaves 20 pixels above and below the button: 28 + 40 = 68.
    setFixedHeight(m_add->height() + 40);
    connect(m_add, &TVistaButton::OnClick, this, [this] {
        if (fFrame)
            fFrame->AddConditionRow();
    });
}

void TPropertyAddPanel::DrawPanel(QPainter &canvas)
{
    DrawParentImage(canvas);
}

// --- TFramePowerSearchParamPropertySearchEdit ---------------------------------------------

TFramePowerSearchParamPropertySearchEdit::TFramePowerSearchParamPropertySearchEdit(TApplicationModule *owner)
    : TApplicationFrame(owner), fProperties(std::make_unique<TOraclePowerSearchProperties>())
{
    HelpContext = helpcontext::PropertySearchCriteria;
}

TFramePowerSearchParamPropertySearchEdit::~TFramePowerSearchParamPropertySearchEdit()
{
    // The editors point into the working criteria: they go first.
    removeRows();
}

void TFramePowerSearchParamPropertySearchEdit::DoInit()
{
    TApplicationFrame::DoInit();
    fModule = GetSearchModule(this);
    setTitle(QStringLiteral("Search"));
    setSubTitle(QStringLiteral("Edit property search criterias"));
    // The page edits a copy, so leaving with Cancel drops the edits without having to undo them.
    fProperties->Assign(*fModule->SearchProperties());
    createActions();

    QWidget *client = ClientWidget();
    auto *head = new QWidget(client);
    head->setAutoFillBackground(true);
    QPalette white = head->palette();
    white.setColor(QPalette::Window, Qt::white);
    head->setPalette(white);
    auto *title = new QLabel(QStringLiteral("Property Search Editor"), head);
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    auto *text = new QLabel(
        QStringLiteral("Enter one or more search conditions. Make sure you don't mix Reports only with Forms only "
                       "properties and if you have complex search criteria it's recommended that you test them on a "
                       "known Forms/Reports module to make sure it works before depending on the search results. See "
                       "the help files (press F1) for examples of common search criteria!"),
        head);
    text->setWordWrap(true);
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(20, 12, 20, 8);
    headLayout->addWidget(title);
    headLayout->addWidget(text);

    m_scroll = new TZEMUScrollBox(client);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the visible area, so the rows need no horizontal scroll bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_rowsContent = new QWidget;
    m_rowsContent->setAutoFillBackground(true);
    QPalette window = m_rowsContent->palette();
    window.setColor(QPalette::Window, window.color(QPalette::Base));
    m_rowsContent->setPalette(window);
    m_rowsLayout = new QVBoxLayout(m_rowsContent);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    fAddPanel = new TPropertyAddPanel(this, m_rowsContent);
    // The add panel and the stretch stay the last two items of the layout. Rows are inserted
    // before them, so a row's index in m_rows is also its layout index; AddConditionRow and
    // MoveCondition depend on this.
    m_rowsLayout->addWidget(fAddPanel);
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rowsContent);

    m_buttons = new TSettingsButtonPanel(client);
    // OK and Cancel run inside guarded because an exception must not leave a slot and pass through
    // Qt's event loop; a QuelvarException becomes a message on the page.
    connect(m_buttons->fokbutton, &QPushButton::clicked, this, [this] { guarded(QStringLiteral("Error"), [this] { OK(); }); });
    connect(m_buttons->fcancelbutton, &QPushButton::clicked, this, [this] { guarded(QStringLiteral("Error"), [this] { Cancel(); }); });

    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(head);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_buttons);

    DisplaySearchProperties();
}

void TFramePowerSearchParamPropertySearchEdit::createActions()
{
    acFile = AddPageAction(this, QStringLiteral("File"), QKeySequence(Qt::ALT | Qt::Key_F));
    connect(acFile, &QAction::triggered, this, [this] { ShowPopupForAction(acFile); });
    acLoad = AddPageAction(this, QStringLiteral("Load"), QKeySequence(Qt::CTRL | Qt::Key_L));
    ConnectPageAction(this, acLoad, [this] { LoadFromFile(); });
    acSave = AddPageAction(this, QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    ConnectPageAction(this, acSave, [this] { Save(); });
    acSaveAs = AddPageAction(this, QStringLiteral("Save As..."));
    ConnectPageAction(this, acSaveAs, [this] { SaveAs(); });
    acRevert = AddPageAction(this, QStringLiteral("Revert"));
    acRevert->setToolTip(QStringLiteral("Revert to previous saved property search"));
    acRevert->setStatusTip(acRevert->toolTip());
    ConnectPageAction(this, acRevert, [this] { RevertToSaved(); });
    // Nothing exports the criteria as HTML yet: the entry shows disabled.
    acExportHTML = AddPageAction(this, QStringLiteral("Export as HTML"));
    acExportHTML->setEnabled(false);
    acHelp = AddPageAction(this, QStringLiteral("Help"), QKeySequence(Qt::Key_F1));
    ConnectPageAction(this, acHelp, [this] { Help(); });

    // Makes a new separator on each call: a menu holds the same action once, so each gap needs its
    // own.
    auto separator = [this] {
        auto *s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    auto file = std::make_unique<TMenuButtonItem>();
    file->Action = acFile;
    file->Picture = bpFile;
    file->MenuItems = {acLoad, acSave, acSaveAs, separator(), acRevert, separator(), acExportHTML};
    AddMenuButton(std::move(file));
    auto help = std::make_unique<TMenuButtonItem>();
    help->Action = acHelp;
    help->Picture = bpHelp;
    AddMenuButton(std::move(help));
}

void TFramePowerSearchParamPropertySearchEdit::DoShow()
{
    TApplicationFrame::DoShow();
    // The value controls are laid out again at the widths the page now has.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        TFramePropertySearchEditor *editor = m_rows[i]->fFrame;
        editor->setCondition(editor->Condition());
    }
}

void TFramePowerSearchParamPropertySearchEdit::DoCleanup()
{
    TApplicationFrame::DoCleanup();
    // The editors hold plain pointers to conditions in fProperties, so the rows have to go before
    // Clear destroys what they point to.
    removeRows();
    fProperties->Clear();
}

// Each row leaves the list before it is deleted, so m_rows holds no dangling pointer. The editor
// goes with its row as a child; the condition itself stays in fProperties.
void TFramePowerSearchParamPropertySearchEdit::removeRows()
{
    while (!m_rows.isEmpty())
        delete m_rows.takeLast();
}

// Adds rows without removing present ones, so m_rows must be empty on entry. Passing existing
// conditions does not add to fProperties, so its count stays fixed during the loop.
void TFramePowerSearchParamPropertySearchEdit::DisplaySearchProperties()
{
    for (int i = 0; i < fProperties->Count(); ++i)
        AddConditionRow(fProperties->SearchProperty(i));
}

// Adds a row at the end for prop, which must already belong to fProperties. For null a new
// condition is created and handed to fProperties, which owns it from then on; row and editor keep
// only the plain pointer.
TPropertyRowPanel *TFramePowerSearchParamPropertySearchEdit::AddConditionRow(TOraclePowerSearchProperty *prop)
{
    if (!prop) {
        auto created = std::make_unique<TOraclePowerSearchProperty>();
        prop = created.get();
        fProperties->Add(std::move(created));
    }
    auto *row = new TPropertyRowPanel(this, m_rowsContent);
    m_rows.append(row);
    // With two rows present the new one is third in m_rows and goes to layout index 2, which
    // pushes the add panel to 3.
    m_rowsLayout->insertWidget(int(m_rows.size()) - 1, row);
    auto *editor = new TFramePropertySearchEditor(row);
    editor->ApplicationFrame = this;
    row->fFrame = editor;
    // The layout has not placed the new row yet. It gets its width by hand, so that the editor is
    // filled and AutoHeight measures at the real width.
    row->resize(m_rowsContent->width(), row->height());
    editor->setSearchProperty(prop);
    row->AutoHeight();
    // The row that was last until now needs its down arrow.
    repaintRows();
    return row;
}

// Brings the value controls of all rows into the conditions of fProperties. The module's criteria
// are not touched.
void TFramePowerSearchParamPropertySearchEdit::ApplyEditValues()
{
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        m_rows[i]->fFrame->ApplyEditValues();
}

// Drops all edits and rebuilds the rows from the module's criteria. Each condition pointer is read
// before its row is deleted, and the condition is deleted after the editor that points to it.
void TFramePowerSearchParamPropertySearchEdit::Revert()
{
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        TPropertyRowPanel *row = m_rows.takeAt(i);
        TOraclePowerSearchProperty *prop = row->fFrame->SearchProperty();
        delete row;
        fProperties->Delete(prop);
    }
    fProperties->Assign(*fModule->SearchProperties());
    DisplaySearchProperties();
}

// The order matters: values into the working copy, copy into the module's criteria, then the
// switch to the parameter page, which shows those criteria.
void TFramePowerSearchParamPropertySearchEdit::OK()
{
    ApplyEditValues();
    fModule->SearchProperties()->Assign(*fProperties);
    fModule->ShowPropertySearchParam(this);
}

// Leaves the module's criteria as they are, including anything an earlier Save or Load on this
// page has put there.
void TFramePowerSearchParamPropertySearchEdit::Cancel()
{
    fModule->ShowPropertySearchParam(this);
}

// Runs an action and shows a QuelvarException as an error message under the given title. Returns
// false in that case, so callers can skip what depends on success; other exceptions pass through.
bool TFramePowerSearchParamPropertySearchEdit::guarded(const QString &title, const std::function<void()> &run)
{
    try {
        run();
    } catch (const QuelvarException &e) {
        ShowFrameMessage(fmtError, title, e.message(), 0);
        return false;
    }
    return true;
}

// Loads into the module's criteria first and then lets Revert copy them into the working copy, so
// edits not yet saved are replaced by the file's content.
void TFramePowerSearchParamPropertySearchEdit::LoadFromFile()
{
    QFileDialog dialog(this);
    InitPropertySearchOpenDialog(dialog);
    if (!PowerSearchPageDialogs().runFileDialog(dialog) || dialog.selectedFiles().isEmpty())
        return;
    const QString filename = dialog.selectedFiles().first();
    // A file that cannot be read changes neither the criteria nor the rows.
    if (guarded(QStringLiteral("Load Property Search"), [&] { fModule->SearchProperties()->Load(filename); }))
        Revert();
}

// Writes to the file the criteria came from, or asks for a name through SaveAs if there is none.
// The edits are in the module's criteria before the file is written, so they stay there even if
// writing fails.
void TFramePowerSearchParamPropertySearchEdit::Save()
{
    const QString filename = fModule->SearchProperties()->Filename();
    if (filename.isEmpty()) {
        SaveAs();
        return;
    }
    ApplyEditValues();
    fModule->SearchProperties()->Assign(*fProperties);
    guarded(QStringLiteral("Save Property Search"), [&] { fModule->SearchProperties()->Save(filename); });
}

void TFramePowerSearchParamPropertySearchEdit::SaveAs()
{
    QFileDialog dialog(this);
    InitPropertySearchSaveDialog(dialog);
    if (!fModule->SearchProperties()->Filename().isEmpty())
        dialog.selectFile(fModule->SearchProperties()->Filename());
    // Cancelling returns before ApplyEditValues, so neither the working copy nor the module's
    // criteria change.
    if (!PowerSearchPageDialogs().runFileDialog(dialog) || dialog.selectedFiles().isEmpty())
        return;
    const QString filename = dialog.selectedFiles().first();
    ApplyEditValues();
    fModule->SearchProperties()->Assign(*fProperties);
    guarded(QStringLiteral("Save Property Search"), [&] { fModule->SearchProperties()->Save(filename); });
}

// Criteria with a file name are read again from that file; if that fails, the rows keep the
// present edits. Without a file name the page goes back to what the module holds.
void TFramePowerSearchParamPropertySearchEdit::RevertToSaved()
{
    TOraclePowerSearchProperties *criteria = fModule->SearchProperties();
    if (!criteria->Filename().isEmpty()
        && !guarded(QStringLiteral("Revert"), [&] { criteria->Load(criteria->Filename()); }))
        return;
    Revert();
}

// Finds the row of an editor, or null if it is no longer among the rows.
TPropertyRowPanel *TFramePowerSearchParamPropertySearchEdit::rowOf(const TFramePropertySearchEditor *editor) const
{
    for (TPropertyRowPanel *row : m_rows)
        if (row->fFrame == editor)
            return row;
    return nullptr;
}

// Whether a row shows its arrows depends on its place among the others, so each change of order or
// number repaints them all.
void TFramePowerSearchParamPropertySearchEdit::repaintRows()
{
    for (TPropertyRowPanel *row : std::as_const(m_rows))
        row->update();
}

// Deletes after the current event has been handled, since the request comes from a control inside
// the row that will be destroyed. The QPointer turns null if the editor is gone by then, for
// example after a second request for the same row or a Revert.
void TFramePowerSearchParamPropertySearchEdit::PostDeleteCondition(TFramePropertySearchEditor *editor)
{
    QPointer<TFramePropertySearchEditor> target(editor);
    QMetaObject::invokeMethod(this, [this, target] {
        if (target)
            DeleteCondition(target);
    }, Qt::QueuedConnection);
}

void TFramePowerSearchParamPropertySearchEdit::PostMoveCondition(TFramePropertySearchEditor *editor, bool up)
{
    QPointer<TFramePropertySearchEditor> target(editor);
    QMetaObject::invokeMethod(this, [this, target, up] {
        if (target)
            MoveCondition(target, up);
    }, Qt::QueuedConnection);
}

void TFramePowerSearchParamPropertySearchEdit::DeleteCondition(TFramePropertySearchEditor *editor)
{
    TPropertyRowPanel *row = rowOf(editor);
    if (!row)
        return;
    // The pointer must be read first: deleting the row also deletes the editor. The condition goes
    // last, so no living editor points to a deleted one.
    TOraclePowerSearchProperty *prop = editor->SearchProperty();
    m_rows.removeOne(row);
    delete row;
    fProperties->Delete(prop);
    repaintRows();
}

// Moves the condition in the criteria first and lets the widgets follow only if that succeeded,
// which keeps both orders equal.
void TFramePowerSearchParamPropertySearchEdit::MoveCondition(TFramePropertySearchEditor *editor, bool up)
{
    TPropertyRowPanel *row = rowOf(editor);
    if (!row)
        return;
    TOraclePowerSearchProperty *other = nullptr;
    const bool moved = up ? fProperties->MoveUp(editor->SearchProperty(), other)
                          : fProperties->MoveDown(editor->SearchProperty(), other);
    if (!moved)
        return;
    const int from = int(m_rows.indexOf(row));
    const int to = up ? from - 1 : from + 1;
    m_rows.move(from, to);
    // Removing first makes the target index right in both directions. Moving row 1 down gives to =
    // 2: without it, the old row 2 sits at index 1, and inserting at 2 puts the moved row right
    // after it.
    m_rowsLayout->removeWidget(row);
    m_rowsLayout->insertWidget(to, row);
    repaintRows();
}
