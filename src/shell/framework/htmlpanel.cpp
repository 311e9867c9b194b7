/*
 * Shows HTML whose pictures and link clicks are served by the surrounding page. THTMLPanel looks
 * up its parents for the nearest TApplicationFrame, passes clicked links to it and asks it for
 * pictures through LoadFramePicture. HtmlResourceName first restores picture addresses that QUrl
 * has rewritten.
 */
#include "shell/framework/htmlpanel.h"

#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/applicationframe.h"

#include <QImage>
#include <QStringList>
#include <QTextDocument>

QString HtmlResourceName(const QUrl &name)
{
    // QUrl reads the number of "appicon://12" as an IPv4 host ("0.0.0.12"): the
    // picture links of the program take it back as the number that was written.
    const QString scheme = name.scheme().toLower();
    const QStringList numbered = {QStringLiteral("appicon"), QStringLiteral("apppicto"), QStringLiteral("frmicon"),
                                  QStringLiteral("fileicon")};
    const QStringList octets = name.host().split(QLatin1Char('.'));
    if (numbered.contains(scheme) && octets.size() == 4) {
        quint64 number = 0;
        bool ok = true;
        for (const QString &octet : octets) {
            bool octetOk = false;
            number = number * 256 + octet.toUInt(&octetOk);
            ok = ok && octetOk;
        }
        if (ok)
            return name.scheme() + QStringLiteral("://") + QString::number(number) + name.path();
    }
    return name.toString();
}

QVariant LoadFramePicture(TApplicationFrame *page, const QUrl &name)
{
    const QString url = HtmlResourceName(name);
    // With a page, its answer is final: empty data does not fall back to the shared images.
    if (page) {
        const QByteArray data = page->HTMLPanelGetURL(url);
        return data.isEmpty() ? QVariant() : QVariant(data);
    }
    QImage image;
    if (FormSharedComponents().GetImageForURL(url, image))
        return image;
    return {};
}

THTMLPanel::THTMLPanel(QWidget *parent)
    : QTextBrowser(parent)
{
    // Keeps the browser from loading a clicked link itself; anchorClicked is still emitted.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        if (TApplicationFrame *frame = page())
            frame->followLink(link.toString());
    });
}

TApplicationFrame *THTMLPanel::page() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<TApplicationFrame *>(w))
            return frame;
    }
    return nullptr;
}

QVariant THTMLPanel::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource) {
        const QVariant picture = LoadFramePicture(page(), name);
        if (picture.isValid())
            return picture;
    }
    // The base class loader is not called, so style sheets and pictures not found above stay
    // unloaded.
    return {};
}
