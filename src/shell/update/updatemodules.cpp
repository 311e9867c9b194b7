/*
 * Builds the update and about pages, their modules and the HTML they show. The update page starts
 * in a waiting state, fetches the version data through a task list and then fills itself in
 * displayData, or shows an error text if a task fails. The about page is static, and its
 * "checkupdate" link leads through its module to the update module. Both pages share the footer,
 * the HTML panel set-up and the maker's pictures, which they supply by overriding
 * LoadHTMLResource.
 */
#include "shell/update/updatemodules.h"

#include "core/tasks/tasklist.h"
#include "core/text/stringcollection.h"
#include "core/system/quelvarexception.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/helptopics.h"
#include "shell/framework/htmlpanel.h"
#include "shell/settingspages/startpagehook.h"
#include "shell/update/versionchecker.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <any>
#include <cmath>

namespace updatepages {

const QString crlf = QStringLiteral("\r\n");

THTMLPanel *htmlPanel(QWidget *parent, const QFont &font)
{
    auto *panel = new THTMLPanel(parent);
    panel->setFont(font);
    panel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    panel->setFrameShape(QFrame::NoFrame);
    // QTextDocument applies a default style sheet only to HTML set afterwards, so it has to be in
    // place before a page calls setHtml.
    panel->document()->setDefaultStyleSheet(TFormSharedComponents::DefaultCSSStyle());
    return panel;
}

// The product name and version are escaped here because the result is inserted into the page as
// markup.
QString headerLine()
{
    return QStringLiteral("<span class=\"header\">") + ShellProductName().toHtmlEscaped() + QLatin1Char(' ')
        + ShellVersionText().toHtmlEscaped() + QStringLiteral("</span><br/>");
}

// The libraries the program is built on, with their licences.
struct Credit
{
    const char *name;
    const char *licence;
};
// LibraryCreditRowsHTML makes one table row from each entry, so a library added here appears on
// the about page with no other change. The texts are read as UTF-8.
constexpr Credit credits[] = {
    {"Qt 6 (Core, GUI, Widgets, SQL, Network, D-Bus)", "GNU Lesser General Public License v3"},
    {"QScintilla", "GNU General Public License v3"},
    {"ICU", "Unicode License"},
    {"pugixml", "MIT License"},
    {"libzip", "BSD 3-Clause License"},
    {"zlib", "zlib License"},
    {"nlohmann/json", "MIT License"},
    {"giflib", "MIT License"},
};

// The maker's pictures the documents name ("KARVELLOGO", "KARVELBANNER"), as PNG.
bool makerPicture(const QString &name, QByteArray &data)
{
    if (!name.startsWith(QLatin1String("KARVEL")))
        return false;
    try {
        const QImage image = LoadJPGImageFromResource(name);
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        // The buffer writes straight into the caller's array. If the picture cannot be saved the
        // answer is false, and the caller tries the base class just as for an unknown name.
        return image.save(&buffer, "PNG");
    } catch (const QuelvarException &) {
        return false;
    }
}

} // namespace updatepages

// The dotted line between the update page's columns.
class TDottedLineBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter canvas(this);
        // The line keeps 30 pixels away from the top and the bottom, so it follows the height of
        // the page when the window is resized.
        DrawDottedLine(canvas, QPoint(5, 30), QPoint(5, height() - 30));
    }
};

QString MakerCopyrightLine()
{
    // The year comes from the system clock at each call, so the line changes with the year without
    // a new build.
    return QStringLiteral("Copyright \u00A9 %1 Karvel. All rights reserved.").arg(QDate::currentDate().year());
}

QString ChangeEntryHTML(const QString &text)
{
    // A first word directly followed by a comma is taken as the topic and set in bold: "Editor,
    // faster start" gives "<b>Editor</b>, faster start". In "Fixed a crash, again" the part before
    // the comma contains blanks, so the entry stays plain. The parts are escaped one by one, so
    // that only the tags added here act as markup.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0 && !text.left(comma).contains(QLatin1Char(' ')))
        return QStringLiteral("<b>") + text.left(comma).toHtmlEscaped() + QStringLiteral("</b>")
            + text.mid(comma).toHtmlEscaped();
    return text.toHtmlEscaped();
}

// Writes the heading and then one block per build, in the order in which the checker holds them;
// nothing is sorted here. The checker must have finished fetching, since its builds are read
// directly. With no builds only the heading remains.
QString ChangeLogHTML(const TZEMUVersionChecker &checker)
{
    using updatepages::crlf;
    QString html;
    for (const char *piece : {"<html>", "<br>", "<br>", "<img src=\"KARVELLOGO\" /><br>"})
        html += QString::fromLatin1(piece) + crlf;
    html += updatepages::headerLine() + crlf;
    html += MakerCopyrightLine().toHtmlEscaped() + crlf;
    html += QStringLiteral("<br>") + crlf + QStringLiteral("<br>") + crlf;
    for (int i = 0; i < checker.GetBuildCount(); ++i) {
        const TZEMUVersionBuild &build = checker.GetBuild(i);
        // The date formatter takes a QDateTime while a build has only a date. Qt turns a null
        // QTime beside a valid date into midnight, so the day is kept.
        html += QStringLiteral("<b>") + build.Version.toHtmlEscaped() + QLatin1Char(' ')
            + StringCollection->DateShortOracle(QDateTime(build.Date, QTime())).toHtmlEscaped() + QStringLiteral("</b>");
        // Only links below the maker's site are offered.
        if (const QString link = TZEMUVersionChecker::DownloadAddress(build.DownloadLink); !link.isEmpty())
            html += QStringLiteral("(<a href=\"") + link.toHtmlEscaped() + QStringLiteral("\">download</a>)<br/>") + crlf;
        html += QStringLiteral("<ul>") + crlf;
        for (const TZEMUVersionBuildEntry &entry : build.Items)
            html += QStringLiteral("<li>") + ChangeEntryHTML(entry.Text) + QStringLiteral("</li>");
        for (const char *piece : {"</ul>", "<br>", "<br>"})
            html += QString::fromLatin1(piece) + crlf;
    }
    html += QStringLiteral("</html>") + crlf;
    return html;
}

// Puts the page together from fixed markup, the version line and the credit rows. The order of the
// pieces matters: the second cell is opened in the middle of the list that also closes the first.
// The "checkupdate" address is no real link but a word that the click handler of TFrameAbout looks
// for.
QString AboutHTML()
{
    using updatepages::crlf;
    QString html = QStringLiteral("<html>") + crlf;
    for (int i = 0; i < 3; ++i)
        html += QStringLiteral("<br>") + crlf;
    // The table only places the logo and the banner: its cells have no frame.
    for (const char *piece : {"<table width=\"100%\">", "<tr><td style=\"border: none;\">", "<br>", "<br>",
                              "<img src=\"KARVELLOGO\" /><br>"})
        html += QString::fromLatin1(piece) + crlf;
    // The version line is the page's heading.
    html += QStringLiteral("<h1>") + ShellProductName().toHtmlEscaped() + QLatin1Char(' ')
        + ShellVersionText().toHtmlEscaped() + QStringLiteral("</h1>") + crlf;
    html += MakerCopyrightLine().toHtmlEscaped() + crlf;
    for (const char *piece : {"<br>", "<br>", "<br>", "<a class=\"button\" href=\"checkupdate\">Check for Update</a><br>",
                              "</td><td style=\"vertical-align:top; border: none;\">", "<img src=\"KARVELBANNER\" />", "</td></tr>",
                              "</table>"})
        html += QString::fromLatin1(piece) + crlf;
    for (int i = 0; i < 3; ++i)
        html += QStringLiteral("<br>") + crlf;
    html += QStringLiteral("<p>Oracle, Oracle Forms and Oracle Reports are trademarks of their owner; all other names "
                           "are trademarks of their respective owners.</p><br>")
        + crlf;
    html += QStringLiteral("<p><b>Credits</b><br>This program is built with these libraries:<table>");
    html += LibraryCreditRowsHTML();
    html += QStringLiteral("</table></p><br>") + crlf;
    html += QStringLiteral("<p>The use of this program is governed by the licence agreement at "
                           "<a href=\"https://www.karvel.example/licence\">www.karvel.example/licence</a>.</p><br>")
        + crlf;
    html += QStringLiteral("<p>This program is protected by copyright law. Copying or distributing it, or any part of "
                           "it, without permission is prohibited.</p><br>")
        + crlf;
    html += QStringLiteral("<br>") + crlf + QStringLiteral("<br>") + crlf + QStringLiteral("</html>");
    return html;
}

QString LibraryCreditRowsHTML()
{
    QString rows;
    for (const auto &credit : updatepages::credits)
        rows += QStringLiteral("<tr><td>") + QString::fromUtf8(credit.name) + QStringLiteral("</td><td>")
            + QString::fromUtf8(credit.licence) + QStringLiteral("</td></tr>");
    return rows;
}

// An about module that is already open is brought up again, so repeated calls do not pile up
// modules; a new one is created and started only when the manager has none.
void ShowAboutModule(TApplicationManager *manager)
{
    if (auto *about = manager->ContainsModuleClass<TAboutApplicationModule>())
        about->ShowAbout();
    else
        TApplicationModule::create<TAboutApplicationModule>(manager)->Start();
}

void ShowUpdateModule(TApplicationManager *manager)
{
    // No page is handed over, so ShowUpdate shows its page without replacing another one.
    if (auto *update = manager->ContainsModuleClass<TUpdateApplicationModule>())
        update->ShowUpdate(nullptr);
    else
        TApplicationModule::create<TUpdateApplicationModule>(manager)->Start();
}

// --- Footer ----------------------------------------------------------------------

TZEMUFooter::TZEMUFooter(QWidget *parent) : TOwnerDrawPanel(parent)
{
    setFixedHeight(71);
    // Both pictures are loaded in one try block, so a failure of the first leaves the second
    // unloaded as well. DrawPanel tests each for null before it draws.
    try {
        m_footer = LoadJPGImageFromResource(QStringLiteral("KARVELFOOTER"));
        m_makeChangeWork = LoadJPGImageFromResource(QStringLiteral("KARVELMAKECHANGEWORK"));
    } catch (const QuelvarException &) {
        // A build without the pictures paints the plain band.
    }
}

// Paints from back to front: two grey lines, a white one, then the light band from y = 3, which
// fills the remaining 68 of the 71 pixels. The pictures come last because the fill would cover
// them. The right one is placed from the current width, 20 pixels from the edge, and so moves with
// it.
void TZEMUFooter::DrawPanel(QPainter &canvas)
{
    canvas.setPen(QColor(0xD9, 0xD9, 0xD9));
    canvas.drawLine(0, 0, width() - 1, 0);
    canvas.drawLine(0, 1, width() - 1, 1);
    canvas.setPen(Qt::white);
    canvas.drawLine(0, 2, width() - 1, 2);
    canvas.fillRect(0, 3, width(), height() - 3, QColor(0xFA, 0xFA, 0xFA));
    if (!m_footer.isNull())
        canvas.drawImage(0, 0, m_footer);
    if (!m_makeChangeWork.isNull())
        canvas.drawImage(width() - 20 - m_makeChangeWork.width(), 17, m_makeChangeWork);
}

// --- Update module ---------------------------------------------------------------

TUpdateApplicationModule::TUpdateApplicationModule(TApplicationManager *owner) : TApplicationModule(owner) {}

void TUpdateApplicationModule::DoInit()
{
    setTitle(QStringLiteral("New version available"));
}

TApplicationFrame *TUpdateApplicationModule::GetStartFrame()
{
    return TApplicationFrame::create<TFrameUpdate>(this);
}

// Reuses the module's update page if there is one, else makes it. The page takes the place of
// oldFrame when one is given; the test against page keeps it from being replaced by itself.
TApplicationFrame *TUpdateApplicationModule::ShowUpdate(TApplicationFrame *oldFrame)
{
    TFrameUpdate *page = CreateFindFrameClass<TFrameUpdate>();
    if (oldFrame && oldFrame != page)
        ApplicationManager()->ReplaceFrame(page, oldFrame, true);
    else
        ShowFrame(page);
    return page;
}

// --- About module ----------------------------------------------------------------

TAboutApplicationModule::TAboutApplicationModule(TApplicationManager *owner) : TApplicationModule(owner) {}

void TAboutApplicationModule::DoInit()
{
    setTitle(QStringLiteral("About..."));
}

TApplicationFrame *TAboutApplicationModule::GetStartFrame()
{
    return TApplicationFrame::create<TFrameAbout>(this);
}

void TAboutApplicationModule::ShowAbout()
{
    ShowFrame(CreateFindFrameClass<TFrameAbout>());
}

// Frame is the page that an open update module should replace; null only shows the update page. It
// is not used when the module has to be created first.
void TAboutApplicationModule::CheckForUpdate(TApplicationFrame *Frame)
{
    if (auto *update = ApplicationManager()->ContainsModuleClass<TUpdateApplicationModule>())
        update->ShowUpdate(Frame);
    else
        TApplicationModule::create<TUpdateApplicationModule>(ApplicationManager())->Start();
}

// --- Update page -----------------------------------------------------------------

TFrameUpdate::~TFrameUpdate() = default;

// Builds the page in its waiting state and starts the fetch as the last step, when the widgets
// that displayData and the error handler touch already exist. Both result panels and the left
// column stay hidden until the answer is known.
void TFrameUpdate::DoInit()
{
    TApplicationFrame::DoInit();
    const QString product = ShellProductName();
    setIsWhite(true);
    HelpContext = helpcontext::Update;
    // The title claims a new version only once one was fetched.
    setTitle(QStringLiteral("Checking for a new version of ") + product);
    setTabTitle(QStringLiteral("Update"));
    setTitle2(QString());
    setTitle3(QString());
    setSubTitle(MakerCopyrightLine());
    setSubTitle2(QString());

    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *body = new QWidget(ClientWidget());
    auto *columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    Panel1 = new QWidget(body);
    Panel1->setFixedWidth(445);
    auto *left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    pnLatestBuild = new QWidget(Panel1);
    pnLatestBuild->setFixedHeight(200);
    lbLatestText = new QLabel(pnLatestBuild);
    lbLatestText->setTextFormat(Qt::RichText);
    // This panel has no layout, so its children are placed by hand: 20 pixels of margin on each
    // side and 405 of label make up the 445 of Panel1.
    lbLatestText->setGeometry(20, 30, 405, 20);
    pnUpToDateHTML = updatepages::htmlPanel(Panel1, font());
    pnUpToDateHTML->setHtml(QStringLiteral("<br/><br/><center> <img src=\"frmicon://90\" />You are using the latest "
                                           "version! </center>"));
    left->addWidget(pnLatestBuild);
    left->addWidget(pnUpToDateHTML, 1);
    // When only the fixed-height build panel is visible, this stretch takes the remaining space
    // and keeps the panel at the top of the column.
    left->addStretch(1);
    pnLatestBuild->hide();
    pnUpToDateHTML->hide();
    auto *dots = new TDottedLineBox(body);
    dots->setFixedWidth(37);
    auto *pnAbout = new QWidget(body);
    auto *aboutLayout = new QVBoxLayout(pnAbout);
    aboutLayout->setContentsMargins(0, 2, 0, 0);
    hp = updatepages::htmlPanel(pnAbout, font());
    aboutLayout->addWidget(hp);
    columns->addWidget(Panel1);
    columns->addWidget(dots);
    columns->addWidget(pnAbout, 1);
    layout->addWidget(body, 1);
    fot = new TZEMUFooter(ClientWidget());
    layout->addWidget(fot);

    QString waiting = QStringLiteral("<html>");
    for (int i = 0; i < 10; ++i)
        waiting += QStringLiteral("<br>");
    waiting += QStringLiteral("<center><span class=\"header\">Fetching data from the web server ...</span></center></html>");
    hp->setHtml(waiting);
    // The choice between the two result panels is made in displayData, which then shows this
    // column again.
    Panel1->hide();

    // The download button, placed against the label as the page lays it out.
    const QRect label = lbLatestText->geometry();
    btnDownload = new TVistaButton(pnLatestBuild);
    const int buttonLeft = 4 * label.left();
    // With the label at (20, 30) and 405 by 20 in size, the button's left edge is 4 * 20 = 80 and
    // its top 30 + 34 = 64. Its width is 445 - 160 = 285 and its height max(60, 48) + 8 = 68. It
    // ends at 132, inside the 200 pixels of the panel.
    btnDownload->setGeometry(buttonLeft, label.top() + int(std::nearbyint(1.7 * label.height())),
                             Panel1->width() - 2 * buttonLeft, std::max(3 * label.height(), 48) + 8);
    btnDownload->setFlat(false);
    btnDownload->setImages(&FormSharedComponents().ilBigButtons());
    btnDownload->setImageIndex(2);
    btnDownload->setGlyphPos(gpLeft);
    btnDownload->setTabStop(true);
    btnDownload->setCaptionTitle(product);
    // The address is read at the time of the click, because it is still empty here and is set only
    // in displayData.
    connect(btnDownload, &TPaintedButton::OnClick, this, [this] {
        if (!m_downloadAddress.isEmpty())
            OpenFrameUrl(QUrl(m_downloadAddress));
    });

    m_tasks = new TTaskList(this);
    m_checker = new TZEMUVersionChecker(m_tasks);
    // Replaces the waiting text by a short notice and shows the details as a frame message. A call
    // without an exception is ignored, so the page then stays as it is.
    m_tasks->OnError = [this](TTaskList *, TTaskItem *, const std::exception *error) {
        if (!error)
            return;
        const auto *known = dynamic_cast<const QuelvarException *>(error);
        fot->hide();
        setTitle(QStringLiteral("No version information of ") + ShellProductName());
        hp->setHtml(QStringLiteral("<html><br><br><center>The version information could not be fetched.</center></html>"));
        ShowFrameMessage(fmtError, QStringLiteral("Error fetching details"),
                         known ? known->message() : QString::fromUtf8(error->what()), 0);
    };
    m_tasks->AddTask([](TTaskItem *, const std::any &) {}, QStringLiteral("Preparing connection ... "), 100);
    // The local copy lets the fetch task capture the checker alone and not the page, whose widgets
    // it must not touch.
    TZEMUVersionChecker *checker = m_checker;
    // The argument true asks for the change log too, which ChangeLogHTML needs; the check at
    // program start passes false.
    m_tasks->AddTask([checker](TTaskItem *, const std::any &) { checker->FetchDetails(true); },
                     QStringLiteral("Checking version information ... "), 100);
    // This step works on widgets, so it is added with AddTaskNoAsync, and it stands after the
    // fetch because it reads the checker's results.
    m_tasks->AddTaskNoAsync([this](TTaskItem *, const std::any &) { displayData(); }, QStringLiteral("Display data ... "),
                            100);
    m_tasks->StartAsync();
}

void TFrameUpdate::LoadHTMLResource(QObject *sender, const QString &resName, QByteArray &data)
{
    if (!updatepages::makerPicture(resName, data))
        TApplicationFrame::LoadHTMLResource(sender, resName, data);
}

void TFrameAbout::LoadHTMLResource(QObject *sender, const QString &resName, QByteArray &data)
{
    if (!updatepages::makerPicture(resName, data))
        TApplicationFrame::LoadHTMLResource(sender, resName, data);
}

void TFrameUpdate::DoCleanup()
{
    // A fetch under way ends here; nothing of it reaches the page afterwards.
    if (m_tasks) {
        // The handler is removed first, so that an error raised by the cancelled fetch no longer
        // reaches a page that is closing. The checker is created directly after the list in
        // DoInit, so testing the list covers both.
        m_tasks->OnError = nullptr;
        m_checker->Cancel();
        m_tasks->Stop();
    }
    TApplicationFrame::DoCleanup();
}

void TFrameUpdate::displayData()
{
    const QString product = ShellProductName();
    // Only a higher build number counts as new: running 1234 with 1240 available offers the
    // download, while 1240 or a later build of one's own is reported as up to date.
    if (ShellBuildNumber() < m_checker->LatestBuild) {
        lbLatestText->setText(QStringLiteral("Build <b>") + QString::number(m_checker->LatestBuild)
                              + QStringLiteral("</b> is the newest release available:"));
        // The address may come back empty. The button is then disabled and has no caption, while
        // the new version and the change log are still shown.
        m_downloadAddress = TZEMUVersionChecker::DownloadAddress(m_checker->DownloadPath);
        btnDownload->setCaptionTitle(product + QStringLiteral(" V") + m_checker->LatestVersion);
        btnDownload->setCaption(m_downloadAddress);
        btnDownload->setEnabled(!m_downloadAddress.isEmpty());
        pnLatestBuild->show();
        setTitle(QStringLiteral("New version of ") + product + QStringLiteral(" is available"));
    } else {
        pnUpToDateHTML->show();
        setTitle(product + QStringLiteral(" is up to date"));
    }
    hp->setHtml(ChangeLogHTML(*m_checker));
    Panel1->show();
}

// --- About page ------------------------------------------------------------------

void TFrameAbout::DoInit()
{
    TApplicationFrame::DoInit();
    const QString product = ShellProductName();
    setIsWhite(true);
    HelpContext = helpcontext::About;
    setTitle(QStringLiteral("About ") + product + QStringLiteral(" ..."));
    setTabTitle(QStringLiteral("About ... "));
    setTitle2(QString());
    setTitle3(QString());
    setSubTitle(MakerCopyrightLine());

    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(0);
    hp = updatepages::htmlPanel(ClientWidget(), font());
    // The page looks like the help: the help's style sheet.
    hp->document()->setDefaultStyleSheet(HelpStyleSheet());
    // The page follows its own links: "checkupdate" opens the update page.
    disconnect(hp, &QTextBrowser::anchorClicked, nullptr, nullptr);
    // This takes over from the handlers removed above, so each click is dealt with once. The word
    // is compared in lower case; other links, such as the licence address, go to followLink. If
    // the page belongs to a different kind of module, the update link does nothing.
    connect(hp, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        if (link.toString().toLower() == QLatin1String("checkupdate")) {
            if (auto *module = dynamic_cast<TAboutApplicationModule *>(Module()))
                module->CheckForUpdate(nullptr);
            return;
        }
        followLink(link.toString());
    });
    // Set only after the style sheet and the click handler are in place, since a style sheet set
    // later would not change text already loaded.
    hp->setHtml(AboutHTML());
    layout->addWidget(hp, 1);
    fot = new TZEMUFooter(ClientWidget());
    layout->addWidget(fot);
}
