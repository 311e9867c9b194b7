/*
 * Runs the settings pages on a private copy of the settings. The module creates the copy in DoInit
 * and lists the pages in the side bar; a page builds the shared scroll box and button band in its
 * own DoInit and loads its controls from that copy. On cleanup a page writes its values back, so a
 * page opened later starts from them. OK gathers the values of the module's pages in a second,
 * fresh settings object, saves it and reloads the process-wide one, while Cancel goes straight to
 * finish().
 */
#include "shell/settingspages/settingsmodule.h"

#include "core/system/quelvarexception.h"
#include "shell/framework/helptopics.h"
#include "shell/settingspages/settingspages.h"
#include "shell/settingspages/startpagehook.h"
#include "shell/settingspages/typedmodule.h"

#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

TSettingsApplicationModule::TSettingsApplicationModule(TApplicationManager *owner) : TApplicationModule(owner) {}

TSettingsApplicationModule::~TSettingsApplicationModule() = default;

void TSettingsApplicationModule::DoInit()
{
    // Settings() dereferences this pointer, so the copy has to exist before a page loads from it.
    m_settings = std::make_unique<TQvarSettings>();
    setTitle(QStringLiteral("Settings..."));
    AddSidebarItem(QStringLiteral("General"), TFrameClass::of<TFrameSettings>(), 19);
    AddSidebarItem(QStringLiteral("Script"), TFrameClass::of<TFrameSettingsScript>(), 20);
    AddSidebarItem(QStringLiteral("Editor"), TFrameClass::of<TFrameSettingsEditor>(), 21);
    AddSidebarItem(QStringLiteral("Compare"), TFrameClass::of<TFrameSettingsDevCompare>(), 23);
    AddSidebarItem(QStringLiteral("Export"), TFrameClass::of<TFrameSettingsExports>(), 24);
}

void TSettingsApplicationModule::DoCleanup()
{
    // The pages are gone by now; the copy goes with the module.
}

TApplicationFrame *TSettingsApplicationModule::GetStartFrame()
{
    return TApplicationFrame::create<TFrameSettings>(this);
}

void TSettingsApplicationModule::BtnOkClick()
{
    // Filled in the first pass, which also updates the module's copy, and used again for the
    // object that is saved. Frames that are not settings pages fail the cast and are left out.
    QList<const ISettingsApplicationFrame *> pages;
    for (TApplicationFrame *frame : Frames()) {
        if (auto *page = dynamic_cast<ISettingsApplicationFrame *>(frame)) {
            page->ApplySettings();
            pages.append(page);
        }
    }
    // The values as stored now, with only what the pages show replaced.
    try {
        TQvarSettings stored;
        for (const ISettingsApplicationFrame *page : std::as_const(pages))
            page->ApplySettingsTo(stored);
        stored.SaveSettings();
    } catch (const QuelvarException &error) {
        // Nothing was written: the pages stay open with what the user entered.
        if (!Frames().isEmpty())
            Frames().first()->ShowFrameMessage(fmtError, QStringLiteral("Settings not saved"), error.message(), 0);
        return;
    }
    // Reached only after a successful save, and done before finish() so that the reload precedes
    // the new start page.
    QvarSettings().ReLoadSettings();
    finish();
}

void TSettingsApplicationModule::BtnCancelClick()
{
    finish();
}

void TSettingsApplicationModule::finish()
{
    // The start page takes the place of an existing frame, so this has to happen before the frames
    // are closed.
    if (!Frames().isEmpty())
        ReplaceWithNewStartPage(Frames().first());
    CloseAllForced();
}

TSettingsApplicationModule *SettingsModuleOf(const TApplicationFrame *frame)
{
    return TypedModuleOf<TSettingsApplicationModule>(frame, "TSettingsApplicationModule");
}

TSettingsButtonPanel::TSettingsButtonPanel(QWidget *parent) : TOwnerDrawPanel(parent)
{
    setFixedHeight(60);
    fokbutton = new QPushButton(QStringLiteral("OK"), this);
    fcancelbutton = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton *button : {fokbutton, fcancelbutton})
        button->setFixedWidth(90);
    placeButtons();
}

void TSettingsButtonPanel::DrawPanel(QPainter &canvas)
{
    canvas.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    canvas.setPen(QColor(0x70, 0x70, 0x70));
    canvas.drawLine(0, 0, width() - 1, 0);
    // Also called while painting; placeButtons() moves a button only when its position differs, so
    // a repaint with the buttons in place causes no further move.
    placeButtons();
}

void TSettingsButtonPanel::resizeEvent(QResizeEvent *event)
{
    TOwnerDrawPanel::resizeEvent(event);
    placeButtons();
}

void TSettingsButtonPanel::placeButtons()
{
    // Both buttons are 90 wide and keep their distance from the right edge. In a band 800 wide OK
    // starts at 560 and Cancel at 660, which leaves 10 pixels between them and 50 to the right.
    if (fokbutton->pos() != QPoint(width() - 240, 20))
        fokbutton->move(width() - 240, 20);
    if (fcancelbutton->pos() != QPoint(width() - 140, 20))
        fcancelbutton->move(width() - 140, 20);
}

TSettingsFrameBase::TSettingsFrameBase(TApplicationModule *owner, QString subtitle)
    : TApplicationFrame(owner), m_subtitle(std::move(subtitle))
{
}

TSettingsFrameBase::~TSettingsFrameBase() = default;

// ApplySettings() reads controls that exist only after LoadSettings() and needs the module, so a
// page whose DoInit did not get to its end writes nothing.
void TSettingsFrameBase::DoCleanup()
{
    // The copy keeps what a page showed until its end.
    if (m_initialised && fModule)
        ApplySettings();
}

void TSettingsFrameBase::ApplySettings()
{
    ApplySettingsTo(fModule->Settings());
}

void TSettingsFrameBase::InitFrame()
{
    setTitle(QStringLiteral("Settings for ") + ShellProductName());
    setTabTitle(QStringLiteral("Settings ... "));
    setTitle2(QString());
    setTitle3(QString());
    setSubTitle(QString());
    setSubTitle2(QString());
    setShowSidebar(true);

    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll = new QScrollArea(ClientWidget());
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content keeps its own size instead of following the viewport, because its controls sit
    // at fixed positions; scroll bars appear when the window is smaller.
    m_scroll->setWidgetResizable(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_scroll->setWidget(m_content);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    m_buttons = new TSettingsButtonPanel(ClientWidget());
    layout->addWidget(m_buttons);
    connect(m_buttons->fokbutton, &QPushButton::clicked, this, [this] { fModule->BtnOkClick(); });
    connect(m_buttons->fcancelbutton, &QPushButton::clicked, this, [this] { fModule->BtnCancelClick(); });
}

// The order matters: the button handlers and LoadSettings() use fModule, and LoadSettings() puts
// its controls into the m_content that InitFrame() creates.
void TSettingsFrameBase::DoInit()
{
    TApplicationFrame::DoInit();
    setIsWhite(true);
    // The five pages share one help page that describes every setting.
    HelpContext = helpcontext::Settings;
    fModule = SettingsModuleOf(this);
    InitFrame();
    setSubTitle(m_subtitle);
    setSubTitle2(QString());
    LoadSettings(fModule->Settings());
    // The content has no layout, so it takes the size of its children, which is why this follows
    // LoadSettings().
    m_content->adjustSize();
    m_initialised = true;
}
