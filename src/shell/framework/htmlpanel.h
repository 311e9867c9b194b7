#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

class TApplicationFrame;

// The HTML panel of pages and viewers. It opens no link itself: a click goes to
// the page's link handler. Pictures come from the shared image links and then
// from the page's LoadHTMLResource.
class THTMLPanel : public QTextBrowser
{
    Q_OBJECT

public:
    explicit THTMLPanel(QWidget *parent = nullptr);

    // The page the panel lies in, nullptr when it lies in none.
    TApplicationFrame *page() const;
    QVariant loadResource(int type, const QUrl &name) override;
};

// The text of a picture link as the document wrote it.
QString HtmlResourceName(const QUrl &name);

// The picture an HTML document of a page names: the shared image links first,
// then the page's LoadHTMLResource when there is a page. Empty when none has it.
QVariant LoadFramePicture(TApplicationFrame *page, const QUrl &name);
