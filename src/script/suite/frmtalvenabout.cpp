/*
 * Builds the suite's about page: static HTML text in an HTML panel, with a footer below it. DoInit
 * sets the titles, creates both widgets and fills the panel with the string from TalvenAboutHTML.
 * That string refers to its banner by a bare resource name, which LoadHTMLResource answers with
 * PNG bytes; other names go on to the base class.
 */
#include "script/suite/frmtalvenabout.h"

#include "core/system/quelvarexception.h"
#include "script/suite/appmoduletalven.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/ownerdrawpanel.h"
#include "shell/framework/htmlpanel.h"
#include "shell/settingspages/typedmodule.h"
#include "shell/update/updatemodules.h"

#include <QBuffer>
#include <QFrame>
#include <QImage>
#include <QIODevice>
#include <QVBoxLayout>

namespace frmtalvenabout {

// The libraries this build is made with, and their licences.
struct Library
{
    const char *name;
    const char *licence;
};
// Each entry becomes one two-cell row of the thanks table. The texts are inserted without HTML
// escaping, so an ampersand or angle bracket in a new entry has to be written as an entity.
constexpr Library libraries[] = {
    {"Qt 6 (Core, GUI, Widgets, SQL, Network, D-Bus)", "GNU Lesser General Public License v3"},
    {"QScintilla", "GNU General Public License v3"},
    {"ICU", "Unicode License"},
    {"pugixml", "MIT License"},
    {"libzip", "BSD 3-Clause License"},
    {"zlib", "zlib License"},
    {"nlohmann/json", "MIT License"},
    {"giflib", "MIT License"},
};

// Constructed during static initialization, so TalvenAboutHTML must not be called from another
// file's static initializer.
const QString crlf = QStringLiteral("\r\n");

} // namespace frmtalvenabout

QString TalvenAboutHTML()
{
    using frmtalvenabout::crlf;
    QString html = QStringLiteral("<html>") + crlf;
    html += QStringLiteral("<table width=\"100%\"><tr><td>") + crlf;
    html += QStringLiteral("<br><br><span class=\"header\">Talven Script Suite</span><br/>") + crlf;
    html += QStringLiteral("Ready-made scripts from our partner Talven, run by the script host of this program.<br>")
        + crlf;
    // The image source must stay identical to the name LoadHTMLResource compares with, including
    // its case, or the banner is not found there.
    html += QStringLiteral("</td><td style=\"vertical-align:top;\"><img src=\"KARVELBANNER\" /></td></tr></table>")
        + crlf;
    html += QStringLiteral("<br><p>Oracle, Oracle Forms and Oracle Reports are trademarks of their owner; Talven and "
                           "all other names are trademarks of their respective owners.</p>")
        + crlf;
    html += QStringLiteral("<p><b>Thanks</b><br>The suite runs on these libraries and components:<table>");
    for (const auto &library : frmtalvenabout::libraries)
        html += QStringLiteral("<tr><td>") + QString::fromUtf8(library.name) + QStringLiteral("</td><td>")
            + QString::fromUtf8(library.licence) + QStringLiteral("</td></tr>");
    html += QStringLiteral("</table></p>") + crlf;
    html += QStringLiteral("<p>The use of the suite is governed by the licence agreement at "
                           "<a href=\"https://www.karvel.example/licence\">www.karvel.example/licence</a>.</p>")
        + crlf;
    html += QStringLiteral("<p>The suite and its scripts are protected by copyright law. Copying or distributing "
                           "them, or any part of them, without permission is prohibited.</p>")
        + crlf;
    html += QStringLiteral("</html>");
    return html;
}

TFrameTalvenAbout::TFrameTalvenAbout(TApplicationModule *owner) : TApplicationFrame(owner)
{
    setObjectName(QStringLiteral("TFrameTalvenAbout"));
}

void TFrameTalvenAbout::DoInit()
{
    TApplicationFrame::DoInit();
    setIsWhite(true);
    m_module = TypedModuleOf<TTalvenApplicationModule>(this, "TTalvenApplicationModule");
    setTitle(QStringLiteral("About Talven Script Suite ..."));
    setTabTitle(QStringLiteral("About ... "));
    setTitle2(QString());
    setTitle3(QString());
    setSubTitle2(QString());

    // Qt accepts one layout per widget, so this setup can run only once for a page. The panel and
    // footer are children of the client widget, which deletes them.
    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(0);
    m_html = new THTMLPanel(ClientWidget());
    m_html->setObjectName(QStringLiteral("HTMLPanel"));
    m_html->setFont(font());
    m_html->setFrameShape(QFrame::NoFrame);
    m_html->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Has to precede setHtml: QTextDocument applies the default style sheet only to HTML set
    // afterwards, so the header class would otherwise stay unstyled.
    m_html->document()->setDefaultStyleSheet(TFormSharedComponents::DefaultCSSStyle());
    m_html->setHtml(TalvenAboutHTML());
    // Stretch 1 gives the panel all spare height, while the footer, added without stretch, keeps
    // its own.
    layout->addWidget(m_html, 1);
    m_footer = new TZEMUFooter(ClientWidget());
    layout->addWidget(m_footer);
}

void TFrameTalvenAbout::LoadHTMLResource(QObject *sender, const QString &resName, QByteArray &data)
{
    // The maker's banner is a compiled-in picture, served as PNG.
    if (resName == QLatin1String("KARVELBANNER")) {
        try {
            const QImage image = LoadJPGImageFromResource(resName);
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            // Only a complete PNG ends the request here. The buffer writes straight into data, so
            // a failed save may leave partial bytes, which are cleared before the base class gets
            // its turn.
            if (image.save(&buffer, "PNG"))
                return;
            data.clear();
        } catch (const QuelvarException &) {
            // A load that raises is not passed on to the caller; the request falls through to the
            // base class with empty data.
            data.clear();
        }
    }
    TApplicationFrame::LoadHTMLResource(sender, resName, data);
}
