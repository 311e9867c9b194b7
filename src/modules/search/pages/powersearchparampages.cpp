/*
 * Provides the parameter pages for simple, multi-term, regular expression and replace searches. A
 * common base page lays out the search fields and the start button above a panel for the shared
 * options, while each derived page builds its own fields and supplies LoadPageSettings and
 * StorePageValues. When shown, a page borrows the single options widget that belongs to the
 * module, and it gives the widget back on cleanup or destruction. Starting a search applies the
 * shared options, stores the page's values in both the settings and the module, saves the settings
 * and then runs the search.
 */
#include "modules/search/pages/powersearchparampages.h"

#include "core/system/quelvarexception.h"
#include "model/search/powersearch.h"
#include "modules/search/pages/powersearchcommonparams.h"
#include "modules/search/powersearchapplicationmodule.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/helptopics.h"
#include "shell/settings/qvarsettings.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ButtonPanelWidth = 220;

// Holds the folder chooser in one replaceable function. The default returns an empty string when
// the user cancels, and a replacement has to do the same, because the browse button takes an empty
// result as "keep the old folder".
TSearchFolderDialog &folderDialog()
{
    static TSearchFolderDialog dialog = [](const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(nullptr, caption, start);
    };
    return dialog;
}

// A box with its button on the right, the box taking the width.
QHBoxLayout *boxWithButton(QWidget *box, QWidget *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
}

QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    // QLabel draws its text in the WindowText role, so changing this one colour is enough to grey
    // the note.
    palette.setColor(QPalette::WindowText, QColor(Qt::gray));
    label->setPalette(palette);
    return label;
}

} // namespace

void SetSearchFolderDialog(TSearchFolderDialog dialog)
{
    folderDialog() = std::move(dialog);
}

// Throws instead of returning null, so callers can use the result without a test. A frame without
// a module ends in the exception too, since qobject_cast gives null for null.
TPowerSearchApplicationModule *GetSearchModule(const TApplicationFrame *frame)
{
    if (auto *module = qobject_cast<TPowerSearchApplicationModule *>(frame->Module()))
        return module;
    throw QuelvarException(QStringLiteral("Application Module is not of the expected type TPowerSearchApplicationModule"));
}

// --- TFramePowerSearchParamPage -------------------------------------------------------

TFramePowerSearchParamPage::TFramePowerSearchParamPage(TApplicationModule *owner) : TApplicationFrame(owner)
{
    m_band = new QWidget(ClientWidget());
    m_band->setAutoFillBackground(true);
    QPalette bandPalette = m_band->palette();
    bandPalette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    m_band->setPalette(bandPalette);
    m_searchPanel = new QWidget(m_band);
    m_buttonPanel = new QWidget(m_band);
    m_buttonPanel->setFixedWidth(ButtonPanelWidth);
    // The button panel has no layout, so its start button does not follow a resize by itself. The
    // filter passes the panel's resize events to eventFilter, which places the button again.
    m_buttonPanel->installEventFilter(this);
    auto *bandLayout = new QHBoxLayout(m_band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->setSpacing(0);
    bandLayout->addWidget(m_searchPanel, 1);
    bandLayout->addWidget(m_buttonPanel);

    m_commonPanel = new QWidget(ClientWidget());
    auto *commonLayout = new QVBoxLayout(m_commonPanel);
    commonLayout->setContentsMargins(0, 0, 0, 0);

    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The band keeps the height its fields need; the options panel below has the stretch and takes
    // the remaining space.
    layout->addWidget(m_band);
    layout->addWidget(m_commonPanel, 1);
}

TFramePowerSearchParamPage::~TFramePowerSearchParamPage()
{
    // Covers a page destroyed without DoCleanup. After a DoCleanup this second call does nothing,
    // because the options widget no longer lies in this page's panel.
    releaseCommonParams();
}

void TFramePowerSearchParamPage::releaseCommonParams()
{
    // The shared options page belongs to the module and outlives this page.
    if (!m_searchModule)
        return;
    // Besides a missing widget, the test below covers one that another page has taken over in the
    // meantime; that one must not be pulled out of its new place.
    TFramePowerSearchCommonParams *common = m_searchModule->ExistingCommonParamFrame();
    if (common && common->parentWidget() == m_commonPanel) {
        // Hidden first, because a widget without a parent counts as a window of its own. The
        // detaching is what keeps it alive: Qt deletes child widgets together with their parent.
        common->hide();
        common->setParent(nullptr);
    }
}

void TFramePowerSearchParamPage::DoInit()
{
    TApplicationFrame::DoInit();
    setShowSidebar(true);
    // Comes before everything that uses the module: loading the settings below, DoShow and
    // StartSearch all dereference this pointer.
    m_searchModule = GetSearchModule(this);
    setTitle(QStringLiteral("Search"));
    setSubTitle(QStringLiteral("Please choose your Oracle Forms/Reports modules that you want to search."));
    m_startButton = new TVistaButton(m_buttonPanel);
    m_startButton->setCaption(QStringLiteral("Start Search"));
    m_startButton->setFlat(false);
    m_startButton->setTextAlign(taCenter);
    m_startButton->setImages(&FormSharedComponents().ilBigButtons());
    m_startButton->setImageIndex(-1);
    m_startButton->setGlyphPos(gpLeft);
    // The button takes the focus by the Tab key but not by a click, so clicking it leaves the
    // cursor in the search field.
    m_startButton->setFocusPolicy(Qt::TabFocus);
    connect(m_startButton, &TVistaButton::OnClick, this, &TFramePowerSearchParamPage::StartSearch);
    // Resize events that came before the button existed were ignored, so it is placed once by
    // hand.
    placeStartButton();
    m_searchModule->LoadCommonSettings();
    // Called here and not in the constructor: the derived page has built its fields by now, and a
    // virtual call from the base constructor would not reach the derived class.
    LoadPageSettings();
    // The page's own first box takes the keys; Return in a box starts the search.
    setFirstFocusControl(FirstEntryIn(m_searchPanel));
    setDefaultButton(m_startButton);
}

void TFramePowerSearchParamPage::DoShow()
{
    TApplicationFrame::DoShow();
    TFramePowerSearchCommonParams *common = m_searchModule->CommonParamFrame();
    // The widget is moved and added to the layout only if it lies elsewhere, so showing the same
    // page again changes nothing.
    if (common->parentWidget() != m_commonPanel) {
        common->setParent(m_commonPanel);
        m_commonPanel->layout()->addWidget(common);
    }
    // Set on every show, because the widget is shared and may still carry the mode of the page
    // that used it before.
    common->setSearchMode(Mode());
    // Needed because setParent hides a widget, and releaseCommonParams hides it as well.
    common->show();
}

void TFramePowerSearchParamPage::DoCleanup()
{
    releaseCommonParams();
    TApplicationFrame::DoCleanup();
}

// Gives the top and bottom edge of the start button in panel coordinates. This default nearly
// fills the panel: at a height of 120 it gives 10 and 115. Pages override it to line the button up
// with their fields.
void TFramePowerSearchParamPage::StartButtonSpan(int &top, int &bottom) const
{
    top = 10;
    bottom = m_buttonPanel->height() - 5;
}

void TFramePowerSearchParamPage::placeStartButton()
{
    // A resize can arrive before DoInit has created the button.
    if (!m_startButton)
        return;
    int top = 0;
    int bottom = 0;
    StartButtonSpan(top, bottom);
    // With the fixed panel width of 220 the button is 178 wide. The height is at least 30, so a
    // span from 10 to 25 still gives 30, and a very low or not yet sized panel cannot produce a
    // negative height.
    m_startButton->setGeometry(5, top, m_buttonPanel->width() - 42, qMax(30, bottom - top));
}

bool TFramePowerSearchParamPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_buttonPanel && event->type() == QEvent::Resize)
        placeStartButton();
    // The event is passed on even after it was acted on, so the panel still handles its own
    // resize.
    return TApplicationFrame::eventFilter(watched, event);
}

QString TFramePowerSearchParamPage::browseFolder(const QString &caption, const QString &start)
{
    return folderDialog()(caption, start);
}

// Call it once per page, since a widget accepts only one layout. Column 0 holds the labels at
// their own width; column 1 holds the fields and takes the extra width.
QGridLayout *TFramePowerSearchParamPage::createSearchGrid()
{
    auto *grid = new QGridLayout(m_searchPanel);
    grid->setContentsMargins(10, 10, 10, 5);
    grid->setColumnStretch(1, 1);
    return grid;
}

QHBoxLayout *TFramePowerSearchParamPage::createTextOptions(QWidget *panel)
{
    m_wildcardSeparators = new QCheckBox(QStringLiteral("Avoid PL/SQL separators in wildcards"), panel);
    // Both boxes start checked, but this is only the state until loadTextOptions puts in the saved
    // values.
    m_wildcardSeparators->setChecked(true);
    m_smartWhitespace = new QCheckBox(QStringLiteral("Smart &Whitespace Support"), panel);
    m_smartWhitespace->setChecked(true);
    auto *row = new QHBoxLayout;
    row->addWidget(m_wildcardSeparators);
    row->addWidget(m_smartWhitespace);
    row->addStretch(1);
    return row;
}

// Pass false to leave the wildcard box alone. The replace page does so, because it keeps that box
// unchecked and disabled whatever the saved setting says.
void TFramePowerSearchParamPage::loadTextOptions(bool wildcards)
{
    const TQvarSettings &settings = QvarSettings();
    if (wildcards)
        m_wildcardSeparators->setChecked(settings.PowerSearchIgnoreWildcardSeparators());
    m_smartWhitespace->setChecked(settings.PowerSearchSmartWhitespace());
}

// Each value goes to the settings for the next session and to the module for the coming run. With
// false the wildcard setting is not written, so the replace page's fixed unchecked box does not
// overwrite the choice made on the other pages.
void TFramePowerSearchParamPage::storeTextOptions(bool wildcards)
{
    TQvarSettings &settings = QvarSettings();
    if (wildcards) {
        settings.setPowerSearchIgnoreWildcardSeparators(m_wildcardSeparators->isChecked());
        m_searchModule->SetIgnoreWildcardSeparators(m_wildcardSeparators->isChecked());
    }
    settings.setPowerSearchSmartWhitespace(m_smartWhitespace->isChecked());
    m_searchModule->SetSmartWhitespace(m_smartWhitespace->isChecked());
}

// The order matters. The module must hold the shared options and the page's values before the run,
// and the settings are saved only after StorePageValues, or the text just typed would be missing
// from them. Saving before the run also keeps the entries if the search fails.
void TFramePowerSearchParamPage::StartSearch()
{
    m_searchModule->ApplyCommonSettings();
    StorePageValues();
    QvarSettings().SaveSettings();
    m_searchModule->RunPowerSearch(this, Mode());
}

// --- TFramePowerSearchParamSimpleSearch ---------------------------------------------

TFramePowerSearchParamSimpleSearch::TFramePowerSearchParamSimpleSearch(TApplicationModule *owner)
    : TFramePowerSearchParamPage(owner)
{
    HelpContext = helpcontext::SimpleSearch;
    QWidget *panel = SearchPanel();
    auto *label = new QLabel(QStringLiteral("Search for"), panel);
    m_search = new QLineEdit(panel);
    label->setBuddy(m_search);
    m_convert = new QToolButton(panel);
    m_convert->setText(QStringLiteral(".*"));
    m_convert->setToolTip(QStringLiteral("Convert to an advanced regular expression search"));
    connect(m_convert, &QToolButton::clicked, this, &TFramePowerSearchParamSimpleSearch::ConvertToRegularExpression);

    QGridLayout *grid = createSearchGrid();
    grid->addWidget(label, 0, 0);
    grid->addLayout(boxWithButton(m_search, m_convert), 0, 1);
    grid->addWidget(noteLabel(QStringLiteral("(use '*' and '?' as wildcard/placeholder)"), panel), 1, 1);
    grid->addLayout(createTextOptions(panel), 2, 1);
}

void TFramePowerSearchParamSimpleSearch::LoadPageSettings()
{
    m_search->setText(QvarSettings().PowerSearchSimpleSearch());
    loadTextOptions(true);
}

void TFramePowerSearchParamSimpleSearch::StorePageValues()
{
    QvarSettings().setPowerSearchSimpleSearch(m_search->text());
    SearchModule()->SetSearchText(m_search->text());
    storeTextOptions(true);
}

void TFramePowerSearchParamSimpleSearch::ConvertToRegularExpression()
{
    // Worked out before the pages change, because it reads this page's text and both of its option
    // boxes, and this page is then passed on to the switch.
    const QString expression = TOraclePowerSearch::ConvertToRegSearchExpression(
        m_search->text(), cbSmartWhitespace()->isChecked(), cbIgnoreWildcardSeparators()->isChecked(), true);
    auto *advanced = SearchModule()->ShowAdvancedSearchParam(this);
    // Written after the advanced page has been obtained, so that the converted expression replaces
    // any text that page loaded from the settings.
    advanced->meSearch()->setPlainText(expression);
}

// --- TFramePowerSearchParamMultiSearch ----------------------------------------------

TFramePowerSearchParamMultiSearch::TFramePowerSearchParamMultiSearch(TApplicationModule *owner)
    : TFramePowerSearchParamPage(owner)
{
    HelpContext = helpcontext::MultiSearch;
    QWidget *panel = SearchPanel();
    auto *label = new QLabel(QStringLiteral("Search for"), panel);
    m_search = new QPlainTextEdit(panel);
    m_search->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // StartButtonSpan derives the button height from this value.
    m_search->setFixedHeight(100);

    QGridLayout *grid = createSearchGrid();
    grid->addWidget(label, 0, 0, Qt::AlignTop);
    grid->addWidget(m_search, 0, 1);
    grid->addWidget(noteLabel(QStringLiteral("(1 item a line)"), panel), 1, 1);
    grid->addLayout(createTextOptions(panel), 2, 1);
}

void TFramePowerSearchParamMultiSearch::LoadPageSettings()
{
    m_search->setPlainText(QvarSettings().PowerSearchMultiSearch());
    loadTextOptions(true);
}

// The edit box returns lines separated by a single line feed, so "EMP\nDEPT" is stored as
// "EMP\r\nDEPT". The settings and the module receive the same converted text.
void TFramePowerSearchParamMultiSearch::StorePageValues()
{
    // One term a line, in the line breaks the engine splits at.
    const QString terms = m_search->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
    QvarSettings().setPowerSearchMultiSearch(terms);
    SearchModule()->SetSearchText(terms);
    storeTextOptions(true);
}

// The button starts level with the edit box and covers three quarters of it: 75 of 100 pixels. A
// position in the search panel can be used for the button panel, because both sit side by side in
// a row without margins and share the same top.
void TFramePowerSearchParamMultiSearch::StartButtonSpan(int &top, int &bottom) const
{
    top = m_search->y();
    bottom = top + m_search->height() * 3 / 4;
}

// --- TFramePowerSearchParamAdvancedSearch -------------------------------------------

TFramePowerSearchParamAdvancedSearch::TFramePowerSearchParamAdvancedSearch(TApplicationModule *owner)
    : TFramePowerSearchParamPage(owner)
{
    HelpContext = helpcontext::RegexSearch;
    QWidget *panel = SearchPanel();
    auto *label = new QLabel(QStringLiteral("Regex Search"), panel);
    m_search = new QPlainTextEdit(panel);
    m_search->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_search->setFixedHeight(100);
    auto makeButton = [panel](const QString &caption) {
        auto *b = new TVistaButton(panel);
        b->setCaption(caption);
        b->setFlat(false);
        b->setTextAlign(taCenter);
        b->setFixedSize(180, 25);
        return b;
    };
    m_validate = makeButton(QStringLiteral("Validate Expression"));
    m_test = makeButton(QStringLiteral("Test Expression"));
    connect(m_validate, &TVistaButton::OnClick, this, &TFramePowerSearchParamAdvancedSearch::ValidateExpression);
    connect(m_test, &TVistaButton::OnClick, this, &TFramePowerSearchParamAdvancedSearch::TestExpression);
    // The question for the sample sits in a replaceable function. The sample is both the text
    // offered and the text returned, and it may be used only if the result is true; false means
    // the user cancelled.
    m_askSample = [this](QString &sample) {
        bool ok = false;
        sample = QInputDialog::getMultiLineText(this, QStringLiteral("Test Expression"),
            QStringLiteral("Sample text:"), sample, &ok);
        return ok;
    };

    // This page does not call createTextOptions, so the two text option boxes do not exist here
    // and its load and store methods must not call loadTextOptions or storeTextOptions.
    QGridLayout *grid = createSearchGrid();
    grid->addWidget(label, 0, 0, Qt::AlignTop);
    grid->addWidget(m_search, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 5, 0, 0);
    buttons->setSpacing(10);
    buttons->addWidget(m_validate);
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1);
}

namespace {

// The expression as a run compiles it: extended syntax, the case option of the
// shared options page.
QRegularExpression pageExpression(const QString &pattern, const TPowerSearchApplicationModule *module)
{
    QRegularExpression::PatternOptions options = QRegularExpression::ExtendedPatternSyntaxOption;
    const TFramePowerSearchCommonParams *common = module->ExistingCommonParamFrame();
    // While the options widget exists, its box decides, even if the change has not been applied to
    // the module yet. Without the widget the module's own flag is used. The box says "case
    // sensitive" and the flag "ignore case", hence the negation.
    if (common ? !common->cbCaseSensitive()->isChecked() : module->IgnoreCase())
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}

} // namespace

void TFramePowerSearchParamAdvancedSearch::ValidateExpression()
{
    ClearMessages();
    const QString pattern = m_search->toPlainText();
    // Tested first, because an empty pattern is a valid regular expression and would be reported
    // as a success.
    if (pattern.isEmpty()) {
        ShowFrameMessage(fmtWarning, QStringLiteral("Validate Expression"), QStringLiteral("Enter a search text"), 0);
        return;
    }
    const QRegularExpression expression = pageExpression(pattern, SearchModule());
    if (expression.isValid()) {
        ShowFrameMessage(fmtSuccess, QStringLiteral("Validate Expression"),
            QStringLiteral("The regular expression is valid."), 3000);
        return;
    }
    // Shows the error text and offset as Qt reports them for the pattern.
    ShowFrameMessage(fmtError, QStringLiteral("Validate Expression"),
        expression.errorString() + QStringLiteral(" at offset ") + QString::number(expression.patternErrorOffset()), 0);
}

void TFramePowerSearchParamAdvancedSearch::TestExpression()
{
    ClearMessages();
    const QRegularExpression expression = pageExpression(m_search->toPlainText(), SearchModule());
    // Lets ValidateExpression show the fitting message, a warning for an empty pattern or the
    // error for an invalid one, before the user is asked for a sample.
    if (!expression.isValid() || expression.pattern().isEmpty()) {
        ValidateExpression();
        return;
    }
    QString sample;
    if (!m_askSample(sample))
        return;
    QStringList matches;
    // Walks the matches from left to right, without overlaps. Empty matches are left out: "x*" on
    // "axb" also matches nothing at several places, but only "x" is listed, with "(at 2)", since
    // the zero-based start 1 is shown counting from 1.
    for (auto it = expression.globalMatch(sample); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() == 0)
            continue;
        matches << QStringLiteral("\u25B8 ") + match.captured() + QStringLiteral(" (at ")
                + QString::number(match.capturedStart() + 1) + QLatin1Char(')');
    }
    // Also reached when there were only empty matches, as with "x*" on "abc".
    if (matches.isEmpty()) {
        ShowFrameMessage(fmtWarning, QStringLiteral("Test Expression"),
            QStringLiteral("The expression does not match the sample text."), 0);
        return;
    }
    ShowFrameMessage(fmtSuccess, QStringLiteral("Test Expression: ") + QString::number(matches.size())
            + QStringLiteral(" match(es)"), matches.join(QStringLiteral("\r\n")), 0);
}

void TFramePowerSearchParamAdvancedSearch::LoadPageSettings()
{
    m_search->setPlainText(QvarSettings().PowerSearchAdvancedSearch());
}

void TFramePowerSearchParamAdvancedSearch::StorePageValues()
{
    // Unlike the multi search page, this one leaves the line breaks as they are. Extended syntax
    // ignores them outside character classes, so an expression can be spread over several lines.
    const QString text = m_search->toPlainText();
    QvarSettings().setPowerSearchAdvancedSearch(text);
    SearchModule()->SetSearchText(text);
}

// --- TFramePowerSearchParamSearchReplace --------------------------------------------

TFramePowerSearchParamSearchReplace::TFramePowerSearchParamSearchReplace(TApplicationModule *owner)
    : TFramePowerSearchParamPage(owner)
{
    HelpContext = helpcontext::SearchReplace;
    QWidget *panel = SearchPanel();
    auto *searchLabel = new QLabel(QStringLiteral("Search for"), panel);
    m_search = new QLineEdit(panel);
    searchLabel->setBuddy(m_search);
    auto *replaceLabel = new QLabel(QStringLiteral("Replace with"), panel);
    m_replace = new QLineEdit(panel);
    replaceLabel->setBuddy(m_replace);
    auto *targetLabel = new QLabel(QStringLiteral("Target &Folder"), panel);
    m_target = new QLineEdit(panel);
    targetLabel->setBuddy(m_target);
    m_browse = new QToolButton(panel);
    m_browse->setText(QStringLiteral("..."));
    connect(m_browse, &QToolButton::clicked, this, [this] {
        // The dialog starts in the current target folder. An empty answer means it was cancelled,
        // and the field then keeps its text.
        const QString dir = browseFolder(QStringLiteral("Select target directory ..."), m_target->text());
        if (!dir.isEmpty())
            m_target->setText(QDir::toNativeSeparators(dir));
    });

    QGridLayout *grid = createSearchGrid();
    grid->addWidget(searchLabel, 0, 0);
    grid->addWidget(m_search, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(m_replace, 1, 1);
    grid->addWidget(targetLabel, 2, 0);
    grid->addLayout(boxWithButton(m_target, m_browse), 2, 1);
    grid->addWidget(noteLabel(QStringLiteral("(leave empty to save changes in the source module without making a "
                                             "backup in the target folder)"),
                        panel),
        3, 1);
    // Has to run before the lines below, because it creates the check box they switch off.
    grid->addLayout(createTextOptions(panel), 4, 1);
    // A replace search has no wildcards: the option never applies here.
    cbIgnoreWildcardSeparators()->setChecked(false);
    cbIgnoreWildcardSeparators()->setEnabled(false);
}

void TFramePowerSearchParamSearchReplace::LoadPageSettings()
{
    const TQvarSettings &settings = QvarSettings();
    m_search->setText(settings.PowerSearchReplaceSearch());
    m_replace->setText(settings.PowerSearchReplaceWith());
    m_target->setText(settings.PowerSearchTargetDirectory());
    loadTextOptions(false);
}

void TFramePowerSearchParamSearchReplace::StorePageValues()
{
    TQvarSettings &settings = QvarSettings();
    TPowerSearchApplicationModule *module = SearchModule();
    settings.setPowerSearchReplaceSearch(m_search->text());
    module->SetSearchText(m_search->text());
    settings.setPowerSearchReplaceWith(m_replace->text());
    module->SetReplaceWith(m_replace->text());
    // An empty folder is stored and passed on unchanged, as it has the meaning given in the note
    // on the page: changes go into the source module.
    settings.setPowerSearchTargetDirectory(m_target->text());
    module->SetTargetDirectory(m_target->text());
    storeTextOptions(false);
}

// Makes the button as tall as the search and replace fields together. With the search field at 10
// and the replace field at 40 and 24 high, it runs from 10 to 64; the target folder row stays
// below it.
void TFramePowerSearchParamSearchReplace::StartButtonSpan(int &top, int &bottom) const
{
    top = m_search->y();
    bottom = m_replace->y() + m_replace->height();
}
