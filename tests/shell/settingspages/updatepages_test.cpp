// The update and about pages: the change log, the newest build and a failed fetch.
#include "settingspages_test_support.h"

#include "localhttpserver.h"

#include "core/system/registry.h"
#include "core/tasks/tasklist.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/helptopics.h"
#include "shell/framework/htmlpanel.h"
#include "shell/settingspages/startpagehook.h"
#include "shell/update/updatemodules.h"
#include "shell/update/versionchecker.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <cstdlib>

#include <gtest/gtest.h>

namespace updatepagestest {

// Only the build of the outer element varies; the log below it stays at builds 1250 and 1234. Its
// first build links to a foreign host and its second to a path on the maker's site, and one entry
// holds escaped markup, so one answer serves the link and the escaping checks.
QByteArray answer(int build)
{
    return "<?xml version=\"1.0\"?>\n<Quelvar build=\"" + QByteArray::number(build)
        + "\" downloadlink=\"/download/q.zip\" version=\"4.2\">\n <ChangeLog>\n"
          "  <Build version=\"4.2\" date=\"3/11/2026\" build=\"1250\" downloadlink=\"https://evil.example/x.exe\">\n"
          "   <Entry change=\"Compare, faster for big folders\"/>\n"
          "   <Entry change=\"&lt;script&gt;alert(1)&lt;/script&gt;\"/>\n"
          "  </Build>\n"
          "  <Build version=\"4.1\" date=\"20/1/2026\" build=\"1234\" downloadlink=\"/download/q41.zip\"/>\n"
          " </ChangeLog>\n</Quelvar>\n";
}

class UpdatePages : public settingspagestest::ShellPageFixture
{
protected:
    UpdatePages()
    {
        // The address must be in the registry before a page starts, because starting the update
        // page begins the fetch.
        RegWriteString(QvarSettings().RegistryKey() + QStringLiteral("OnlineCheckURL"), server.base());
    }

    TFrameUpdate *startUpdate()
    {
        // Queue the server's answer before calling this. The result is null if the module starts
        // with a page of another type, and the tests use it without a check of their own.
        auto *module = TApplicationModule::create<TUpdateApplicationModule>(&manager);
        return dynamic_cast<TFrameUpdate *>(module->Start());
    }
    static bool settled(TFrameUpdate *page)
    {
        // Waits up to 60 seconds while events are processed, so that the fetch can report back to
        // the page. Finished() is asked too, because a list that is not running need not have done
        // its work.
        return QTest::qWaitFor([page] { return !page->tasks()->Running() && page->tasks()->Finished(); }, 60000);
    }

    LocalHttpServer server;
};

} // namespace updatepagestest

using namespace updatepagestest;

TEST(ChangeLog, AFirstWordBeforeACommaIsBoldAndEveryTextIsEscaped)
{
    // The text before the first comma becomes bold if it has no blank: "Compare" does, "Two words"
    // does not, and an empty start gives an empty bold pair. The parts are escaped and the bold
    // tags are not, so "<i>x</i>,y" keeps its own tags as visible text inside real ones.
    const struct
    {
        const char *text;
        const char *html;
    } cases[] = {
        {"Compare, faster for big folders", "<b>Compare</b>, faster for big folders"},
        {"Two words, not bold", "Two words, not bold"},
        {"No comma at all", "No comma at all"},
        {",leading comma", "<b></b>,leading comma"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"<i>x</i>,y", "<b>&lt;i&gt;x&lt;/i&gt;</b>,y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChangeEntryHTML(QString::fromUtf8(c.text)), QString::fromUtf8(c.html)) << c.text;
}

TEST_F(UpdatePages, ANewerBuildOffersItsDownloadAndTheChangeLog)
{
    // A number far above the running build, so the page has to offer the download.
    server.queue(200, answer(999999));
    TFrameUpdate *page = startUpdate();
    EXPECT_EQ(page->TabTitle(), QStringLiteral("Update"));
    // Before the answer is in, the panel stays hidden. isVisibleTo() tells whether a widget would
    // show if the page did, so the page itself need not be on the screen.
    EXPECT_FALSE(page->Panel1->isVisibleTo(page));
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(page->Panel1->isVisibleTo(page));
    EXPECT_TRUE(page->pnLatestBuild->isVisibleTo(page));
    EXPECT_FALSE(page->pnUpToDateHTML->isVisibleTo(page));
    EXPECT_EQ(page->lbLatestText->text(), QStringLiteral("Build <b>999999</b> is the newest release available:"));
    EXPECT_TRUE(page->btnDownload->CaptionTitle().endsWith(QStringLiteral(" V4.2")));
    // The answer holds only a path; the page puts it below the maker's site, not below the server
    // that answered.
    EXPECT_EQ(page->DownloadAddress(), TZEMUVersionChecker::MakerWebSite() + QStringLiteral("/download/q.zip"));
    // The Y in the request asks for the change log; a check without the log sends N.
    EXPECT_TRUE(server.requests.at(0).contains("/checkversion/QUELVAR/Y/"));

    // Built from the checker the page has filled, so the log is tested with the data of this very
    // fetch.
    const QString log = ChangeLogHTML(*page->checker());
    EXPECT_TRUE(log.contains(QStringLiteral("<li><b>Compare</b>, faster for big folders</li>")));
    EXPECT_TRUE(log.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_FALSE(log.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(log.contains(QStringLiteral("evil.example"))) << "a foreign link is refused";
    EXPECT_TRUE(log.contains(TZEMUVersionChecker::MakerWebSite() + QStringLiteral("/download/q41.zip")));
    // The answer's 20/1/2026 is day, month, year and appears as 20-JAN-2026. The comparison
    // ignores case, so the spelling of the month's letters does not matter.
    EXPECT_TRUE(log.contains(QStringLiteral("<b>4.1 20-JAN-2026</b>"), Qt::CaseInsensitive)) << log.toStdString();
}

TEST_F(UpdatePages, TheRunningOrAnOlderBuildIsUpToDate)
{
    // Tries the border itself and the build just below it: an equal number must not count as
    // newer.
    for (const int build : {ShellBuildNumber(), ShellBuildNumber() - 1}) {
        // Replaces the whole list where queue() would add to it, so the second round cannot get
        // the answer of the first.
        server.answers = {{200, answer(build), {}}};
        TFrameUpdate *page = startUpdate();
        ASSERT_TRUE(settled(page));
        EXPECT_TRUE(page->pnUpToDateHTML->isVisibleTo(page)) << build;
        EXPECT_FALSE(page->pnLatestBuild->isVisibleTo(page)) << build;
        EXPECT_TRUE(page->pnUpToDateHTML->toPlainText().contains(QStringLiteral("You are using the latest version!")));
        // The module has to be gone before the next round, which starts a new one in the same
        // manager.
        page->Release();
        EXPECT_TRUE(modulesGone());
    }
}

TEST_F(UpdatePages, AFailedFetchShowsTheErrorAndHidesTheFooter)
{
    server.queue(500, "down");
    TFrameUpdate *page = startUpdate();
    ASSERT_TRUE(settled(page));
    // A wait of its own, as the message panel may appear only after the tasks have finished.
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->messagePanels().isEmpty(); }, 60000));
    EXPECT_EQ(page->messagePanels().first()->Title(), QStringLiteral("Error fetching details"));
    EXPECT_FALSE(page->fot->isVisibleTo(page));
    EXPECT_FALSE(page->Panel1->isVisibleTo(page));
}

TEST_F(UpdatePages, ClosingThePageDuringAFetchEndsIt)
{
    LocalHttpServer silent;
    // With its handlers cut off, the server still accepts the connection but nobody reads or
    // answers it, so the fetch stays open for as long as the test needs.
    QObject::disconnect(&silent, &QTcpServer::newConnection, nullptr, nullptr);
    RegWriteString(QvarSettings().RegistryKey() + QStringLiteral("OnlineCheckURL"), silent.base());
    TFrameUpdate *page = startUpdate();
    // The pending connection proves that the fetch is under way. Releasing the page earlier could
    // test a page that had not begun one.
    ASSERT_TRUE(QTest::qWaitFor([&silent] { return silent.hasPendingConnections(); }, 60000));
    page->Release();
    // The silent server lives until the end of the test, so the fetch ends through the page's
    // release and not through a dropped connection.
    EXPECT_TRUE(modulesGone());
}

TEST_F(UpdatePages, TheAboutPageLeadsToTheUpdatePage)
{
    // Build 1 is enough here: the test is about the way to the page, not about what it offers.
    server.queue(200, answer(1));
    ShowAboutModule(&manager);
    auto *about = manager.ContainsModuleClass<TAboutApplicationModule>();
    ASSERT_NE(about, nullptr);
    ShowAboutModule(&manager);
    // The second call found the module already there and showed its page instead of adding
    // another.
    EXPECT_EQ(about->Frames().size(), 1);
    auto *page = dynamic_cast<TFrameAbout *>(about->Frames().first());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->TabTitle(), QStringLiteral("About ... "));
    EXPECT_EQ(page->fot->height(), 71);
    const QString html = AboutHTML();
    EXPECT_TRUE(html.contains(QStringLiteral("<a class=\"button\" href=\"checkupdate\">Check for Update</a>")));
    EXPECT_TRUE(html.contains(QStringLiteral("QScintilla")));
    // Styled as the help pages are, the version line as the heading.
    ASSERT_FALSE(HelpStyleSheet().isEmpty());
    EXPECT_EQ(page->hp->document()->defaultStyleSheet(), HelpStyleSheet());
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>") + ShellProductName() + QLatin1Char(' ') + ShellVersionText()
                              + QStringLiteral("</h1>")));

    // Sent straight from the panel, without a mouse click. The spelling differs from the
    // "checkupdate" in the page's link, so the target must be recognised whatever its case.
    emit page->hp->anchorClicked(QUrl(QStringLiteral("CheckUpdate")));
    auto *update = manager.ContainsModuleClass<TUpdateApplicationModule>();
    ASSERT_NE(update, nullptr);
    auto *updatePage = update->ContainsFrameClass<TFrameUpdate>();
    ASSERT_NE(updatePage, nullptr);
    // Lets the first fetch finish, so the second request meets a page at rest.
    ASSERT_TRUE(settled(updatePage));
    // a second request shows the same update page
    about->CheckForUpdate(nullptr);
    EXPECT_EQ(update->Frames().size(), 1);
}

TEST_F(UpdatePages, F1OnTheAboutAndUpdatePagesOpensTheirOwnHelp)
{
    server.queue(200, answer(1));
    QStringList opened;
    // Takes the place of the browser and keeps just the path of each address. Returning true
    // reports the address as opened.
    SetFrameUrlOpener([&opened](const QUrl &url) {
        opened.append(url.path());
        return true;
    });
    ShowAboutModule(&manager);
    auto *about = manager.ContainsModuleClass<TAboutApplicationModule>();
    ASSERT_NE(about, nullptr);
    about->Frames().first()->Help();
    TFrameUpdate *update = startUpdate();
    ASSERT_TRUE(settled(update));
    update->Help();
    // The opener holds a reference to the local list and must be removed before the list goes out
    // of scope.
    SetFrameUrlOpener({});
    // Stops the test if a page was not opened, since the lines below index both entries.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/Help/about.htm"))) << opened[0].toStdString();
    EXPECT_TRUE(opened[1].endsWith(QStringLiteral("/Help/update.htm"))) << opened[1].toStdString();
}

// The footer's pictures carry the band's face (its top lines and ground), so
// they sit seamlessly in it, and show the maker's artwork at the left and the
// motto at the right.
TEST_F(UpdatePages, TheFooterShowsTheMakersArtworkInTheBandsFace)
{
    ShowAboutModule(&manager);
    auto *about = manager.ContainsModuleClass<TAboutApplicationModule>();
    ASSERT_NE(about, nullptr);
    auto *page = dynamic_cast<TFrameAbout *>(about->Frames().first());
    ASSERT_NE(page, nullptr);
    // Wide enough to leave a gap between the artwork, which ends at 420, and the motto, which is
    // looked for from 660 on.
    constexpr int width = 900;
    page->fot->resize(width, 71);
    const QImage band = page->fot->PanelImage();
    ASSERT_EQ(band.size(), QSize(width, 71));
    // Pictures are stored as JPEG: a colour may move by a few steps.
    const auto near = [](QRgb pixel, QColor colour) {
        return std::abs(qRed(pixel) - colour.red()) <= 4 && std::abs(qGreen(pixel) - colour.green()) <= 4
               && std::abs(qBlue(pixel) - colour.blue()) <= 4;
    };
    // The columns 419 and 420 lie on both sides of the left picture's edge, where a seam would
    // show; the others sample both ends and the middle. Rows 0 and 1 are the grey lines, row 2 the
    // white one and row 8 the ground.
    for (int x : {0, 5, 200, 419, 420, width - 100, width - 1}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(near(band.pixel(x, 0), QColor(0xD9, 0xD9, 0xD9)));
        EXPECT_TRUE(near(band.pixel(x, 1), QColor(0xD9, 0xD9, 0xD9)));
        EXPECT_TRUE(near(band.pixel(x, 2), Qt::white));
        EXPECT_TRUE(near(band.pixel(x, 8), QColor(0xFA, 0xFA, 0xFA)));
    }
    // Counts the pixels with a grey value below 160. QRect's bottom() and right() are the last row
    // and column inside the area, hence the <= in both loops.
    const auto darkPixels = [&band](const QRect &area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(band.pixel(x, y)) < 160;
        return count;
    };
    EXPECT_GT(darkPixels(QRect(0, 3, 420, 68)), 300);
    EXPECT_GT(darkPixels(QRect(width - 240, 17, 220, 40)), 100);
    // The area covers columns 440 to 639, between artwork and motto, and must hold nothing dark;
    // this also shows that the counts above come from the pictures and not from the ground.
    EXPECT_EQ(darkPixels(QRect(440, 3, width - 700, 68)), 0);
}
