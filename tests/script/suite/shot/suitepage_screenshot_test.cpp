// The partner suite page as its user sees it: a small suite in its tree with
// a script chosen, its description and its long description; written to
// "screenshots/suite-page.png" below the build folder.

#include "script/suite/appmoduletalven.h"
#include "script/suite/frmtalven.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE leaves the function by a plain return, so the helper has to return void. The file is
// closed, and its bytes written out, when it goes out of scope.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The texts go into the header unescaped, so the <b> of a description arrives there as markup.
// Each line starts with "/// " and a blank, the form in which the header is recognised.
QByteArray scriptText(const char *title, const char *id, const char *description, const char *version)
{
    return QByteArray("/// <title>") + title + "</title>\r\n/// <uniqueid>" + id + "</uniqueid>\r\n"
        + "/// <description>" + description + "</description>\r\n/// <history><v version=\"" + version
        + "\"/></history>\r\nbegin\r\nend.\r\n";
}

} // namespace

TEST(SuitePageScreenshot, ASuiteWithAScriptChosen)
{
    QTemporaryDir dir;
    qputenv("QUELVAR_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toUtf8());
    const QString root = dir.filePath(QStringLiteral("suite"));
    // The module is given only the "meta" folder; this file in it names the suite's root.
    write(dir.filePath(QStringLiteral("meta/talvendevloc.txt")), (root + QStringLiteral("\n")).toUtf8());
    write(root + QStringLiteral("/Forms/index.xml"),
          "<folder><title>Forms Modules</title><description>Scripts that change Forms modules.</description></folder>");
    write(root + QStringLiteral("/Forms/RenameItems.p2s"),
          scriptText("Rename Items", "RENAMEITEMS", "Renames the items of every block by a <b>pattern</b>.", "1.2"));
    // The long description belongs to the script through its name: RenameItems.rtf beside
    // RenameItems.p2s.
    write(root + QStringLiteral("/Forms/RenameItems.rtf"),
          "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue160;}{\\b\\fs28\\cf1 Rename Items}\\par\\par "
          "Renames the items of every block of a module by a pattern such as {\\i BLOCK_ITEM}.\\par "
          "\\bullet\\tab Works on forms, menus and object libraries.\\par "
          "\\bullet\\tab Writes the renamed module beside the original.\\par\\par "
          "See {\\field{\\*\\fldinst HYPERLINK \"https://www.example.com/suite\"}{\\fldrslt the suite's site}} for more.}");
    write(root + QStringLiteral("/Forms/FontSizes.p2s"),
          scriptText("Font Sizes", "FONTSIZES", "Sets the font size of all texts.", "1.0"));
    write(root + QStringLiteral("/Reports/index.xml"), "<folder><title>Reports</title></folder>");
    write(root + QStringLiteral("/Reports/ListQueries.p2s"),
          scriptText("List Queries", "LISTQUERIES", "Lists the queries of a report.", "2.0"));
    write(root + QStringLiteral("/ModuleInfo.p2s"), scriptText("Module Info", "MODULEINFO", "Shows module facts.", "1.0"));

    // The settings exist before the manager and outlive it: the inner block ends the window and
    // then the manager, in reverse order of their making, before DestroyQvarSettings runs.
    CreateQvarSettings();
    {
        TApplicationManager manager;
        TPageTestFrontEnd window(&manager);
        window.resize(1000, 600);
        // A QPointer does not own the module and turns null if the module is deleted elsewhere, so
        // the module is disposed of by hand below.
        QPointer<TTalvenApplicationModule> module =
            TApplicationModule::create<TTalvenApplicationModule>(&manager, dir.filePath(QStringLiteral("meta")));
        auto *page = static_cast<TFrameTalven *>(module->Start());
        window.show();
        // The limit of -1 asks for every hit, and MatchRecursive is needed because the script lies
        // below its folder's row.
        const QModelIndexList hits = page->Tree()->model()->match(page->Tree()->model()->index(0, 0), Qt::DisplayRole,
                                                                  QStringLiteral("Rename Items"), -1,
                                                                  Qt::MatchExactly | Qt::MatchRecursive);
        // Rows of the search are passed over, so the script's row in the tree itself becomes the
        // current one.
        for (const QModelIndex &hit : hits) {
            if (!TFrameTalven::IsSearchRow(hit))
                page->Tree()->setCurrentIndex(hit);
        }
        // The choice must have reached the page before the picture is taken; otherwise the test
        // stops without writing one.
        ASSERT_EQ(page->ScriptLabel()->text(), QStringLiteral("Rename Items"));
        // Layout and paint events still waiting are handled first, so the picture shows the page
        // in its settled state.
        QApplication::processEvents();

        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The suffix chooses the PNG format, and a picture of an earlier run is overwritten.
        ASSERT_TRUE(window.grab().save(folder + QStringLiteral("/suite-page.png")));
        module->dispose();
    }
    DestroyQvarSettings();
}
