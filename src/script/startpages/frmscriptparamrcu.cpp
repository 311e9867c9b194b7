/*
 * Shows the recently used script files and folders side by side under three buttons. DoInit builds
 * the widgets, fills both lists from the settings and connects their handlers, which write each
 * change back. A clicked file goes straight to LoadScript, while a clicked folder or the open
 * button goes there through the open dialog. LoadScript loads into the module this page belongs to
 * and then has the script page take this page's place. Standard exceptions on these ways are shown
 * as a message on this page.
 */
#include "script/startpages/frmscriptparamrcu.h"

#include "script/runtime/scriptmodule.h"
#include "script/startpages/frmscriptparamtemplates.h"
#include "script/startpages/startpagecommon.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"
#include "shell/recentfiles/rcufilelist.h"
#include "shell/settings/qvarsettings.h"
#include "shell/framework/helptopics.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int buttonWidth = 180;
constexpr int buttonHeight = 35;
constexpr int topPanelHeight = 75;

// The dotted line between the two lists, 30 pixels from its left edge.
class TDottedSeparator : public QWidget
{
public:
    explicit TDottedSeparator(QWidget *parent) : QWidget(parent) { setFixedWidth(60); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(QColor(0xC0, 0xC0, 0xC0));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(30, 0, 30, height());
    }
};

// A button of the top panel. The painted button shows no access keys: the
// caption goes without its "&" and the key the "&" marks clicks the button.
TVistaButton *topButton(QWidget *parent, const QString &name, const QString &caption, int glyph)
{
    auto *button = new TVistaButton(parent);
    button->setObjectName(name);
    button->setCaption(QString(caption).remove(QLatin1Char('&')));
    // Made from the caption that still has its "&": "New &Empty Script" gives Alt+E, while the
    // button shows "New Empty Script". As a child of the button the shortcut is freed with it.
    auto *accessKey = new QShortcut(QKeySequence::mnemonic(caption), button);
    accessKey->setContext(Qt::WindowShortcut);
    QObject::connect(accessKey, &QShortcut::activated, button, [button] {
        if (button->isVisible() && button->isEnabled())
            button->Click();
    });
    button->setImages(&FormSharedComponents().ilApplicationGlyphs());
    button->setImageIndex(glyph);
    button->setFixedSize(buttonWidth, buttonHeight);
    return button;
}

// Gives back the whole column for the layout and, through box, the scroll area below the heading,
// which the caller keeps as the place for the list's entries.
QWidget *listColumn(QWidget *parent, const QString &heading, QScrollArea *&box)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(heading, column);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    box = new QScrollArea(column);
    box->setFrameShape(QFrame::NoFrame);
    box->setWidgetResizable(true);
    layout->addWidget(box, 1);
    return column;
}

} // namespace

TFrameScriptParamRCU::TFrameScriptParamRCU(TApplicationModule *owner) : TApplicationFrame(owner)
{
    setMinimumSize(700, 320);
}

// Defined here because deleting the two lists needs the full type TRCUFileList, which this source
// includes.
TFrameScriptParamRCU::~TFrameScriptParamRCU() = default;

void TFrameScriptParamRCU::DoInit()
{
    HelpContext = helpcontext::ScriptStartPages;
    fmodule = ScriptModuleOf(this);
    setShowSidebar(true);
    setIsWhite(true);
    setTitle(QStringLiteral("Recently used scripts"));
    setSubTitle(QStringLiteral("Here you can find and open scripts that you have recently used."));
    // Comes before the lists are shown, because it makes the scroll areas scFiles and
    // scDirectories that ShowEntries is given.
    createLayout();

    ffiles = std::make_unique<TRCUFileList>();
    // Both lists get their text before OnFilesChange is set, so filling them cannot write the
    // settings back.
    ffiles->SetText(QvarSettings().ScriptRCUFiles());
    fDirectories = std::make_unique<TRCUFileList>();
    fDirectories->SetText(QvarSettings().ScriptRCUDirs());
    // Every change (pinning, removing, clearing) is stored at once.
    ffiles->OnFilesChange = [this] {
        QvarSettings().setScriptRCUFiles(ffiles->Text());
        QvarSettings().SaveSettings();
    };
    fDirectories->OnFilesChange = [this] {
        QvarSettings().setScriptRCUDirs(fDirectories->Text());
        QvarSettings().SaveSettings();
    };
    ffiles->OnFileClick = [this](TRCUFileList *sender, TRCUFileEntry *entry) { FileClicked(sender, entry); };
    fDirectories->OnFileClick = [this](TRCUFileList *sender, TRCUFileEntry *entry) { DirClicked(sender, entry); };
    ffiles->ShowEntries(scFiles);
    fDirectories->ShowEntries(scDirectories);
}

void TFrameScriptParamRCU::createLayout()
{
    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    m_topPanel = new QWidget(ClientWidget());
    m_topPanel->setObjectName(QStringLiteral("Panel5"));
    m_topPanel->setFixedHeight(topPanelHeight);
    // The buttons are placed by hand and not by a layout, so the page has to learn of each resize
    // of the panel.
    m_topPanel->installEventFilter(this);
    layout->addWidget(m_topPanel);
    // The glyphs of a script page, an opening folder and a star.
    btnEmpty = topButton(m_topPanel, QStringLiteral("btnEmpty"), QStringLiteral("New &Empty Script"), 35);
    btnLoad = topButton(m_topPanel, QStringLiteral("btnLoad"), QStringLiteral("&Open Script"), 3);
    btnNew = topButton(m_topPanel, QStringLiteral("btnNew"), QStringLiteral("&New Script Wizard"), 45);
    connect(btnEmpty, &TVistaButton::OnClick, this, [this] { newEmptyScript(); });
    connect(btnLoad, &TVistaButton::OnClick, this, [this] { openScript(QString()); });
    connect(btnNew, &TVistaButton::OnClick, this, [this] { newScriptWizard(); });

    auto *lists = new QHBoxLayout;
    lists->setContentsMargins(8, 0, 8, 8);
    lists->setSpacing(0);
    // Both columns have stretch 1 and the separator a fixed width, so the columns share the
    // remaining width equally.
    lists->addWidget(listColumn(ClientWidget(), QStringLiteral("      Recent Files ..."), scFiles), 1);
    lists->addWidget(new TDottedSeparator(ClientWidget()));
    lists->addWidget(listColumn(ClientWidget(), QStringLiteral("  Recent Directories ..."), scDirectories), 1);
    layout->addLayout(lists, 1);
}

void TFrameScriptParamRCU::DoShow()
{
    Panel5Resize();
}

bool TFrameScriptParamRCU::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_topPanel && event->type() == QEvent::Resize)
        Panel5Resize();
    // The event is passed on in any case; the filter only watches and never swallows a resize.
    return TApplicationFrame::eventFilter(watched, event);
}

void TFrameScriptParamRCU::Panel5Resize()
{
    // Four equal gaps around the three buttons and at the edges.
    const int a = (m_topPanel->width() - 3 * buttonWidth) / 8;
    const int top = (m_topPanel->height() - buttonHeight) / 2;
    btnEmpty->move(3 * a, top);
    btnLoad->move(4 * a + buttonWidth, top);
    btnNew->move(5 * a + 2 * buttonWidth, top);
}

void TFrameScriptParamRCU::saveLists() const
{
    // Only hands the texts to the settings object; unlike the change handlers it does not call
    // SaveSettings.
    QvarSettings().setScriptRCUFiles(ffiles->Text());
    QvarSettings().setScriptRCUDirs(fDirectories->Text());
}

void TFrameScriptParamRCU::showError(const std::exception &e)
{
    ShowFrameMessage(fmtError, QStringLiteral("Error"), QString::fromUtf8(e.what()), 0);
}

void TFrameScriptParamRCU::newEmptyScript()
{
    try {
        // Nothing is loaded or cleared here: the page opens on the script text the module holds at
        // this moment.
        fmodule->ShowScript(this);
    } catch (const std::exception &e) {
        showError(e);
    }
}

void TFrameScriptParamRCU::openScript(const QString &folder)
{
    const QString fileName = RunScriptOpenDialog(this, folder);
    // An empty name means that no file was chosen, and the page stays as it is.
    if (!fileName.isEmpty())
        LoadScript(fileName);
}

void TFrameScriptParamRCU::newScriptWizard()
{
    try {
        // The wizard page gets the same module, so it works on the script this page would have
        // loaded into.
        ReplaceWith(TApplicationFrame::create<TFrameScriptParamTemplates>(fmodule), true);
    } catch (const std::exception &e) {
        showError(e);
    }
}

void TFrameScriptParamRCU::FileClicked(TRCUFileList *, TRCUFileEntry *fileentry)
{
    if (fileentry)
        LoadScript(fileentry->FileName);
}

void TFrameScriptParamRCU::DirClicked(TRCUFileList *, TRCUFileEntry *fileentry)
{
    // In this list FileName holds a folder, which the open dialog is given; nothing is loaded
    // until a file is chosen there.
    if (fileentry)
        openScript(fileentry->FileName);
}

void TFrameScriptParamRCU::LoadScript(const QString &fn)
{
    try {
        // The second test runs only when the first is false, so a script that is shown elsewhere
        // does not raise the matter of replacing this module's script. Either way out leaves
        // settings and module untouched by the lines below.
        if (ShowScriptHeldElsewhere(this, fn) || !StartPageMayReplaceScript(this))
            return;
        // The settings receive the lists as this page has them before the module loads the file
        // and adds it to the recent ones.
        saveLists();
        fmodule->LoadAndAddRecent(fn);
        // Comes last: if loading throws, this page is still in place and can show the error.
        fmodule->ShowScript(this);
    } catch (const std::exception &e) {
        showError(e);
    }
}
