/*
 * Tests the file selection panel together with its model and its mask parser. The fixture pairs a
 * temporary folder of real files with a panel; paths go in as text, through AddFiles, a drop or a
 * dialog, and are read back from the model, the selection and the joined text. Facts about a file
 * are read from disk when first needed and then kept, so the moment a test deletes or changes a
 * file decides what the panel shows. Runner callbacks stand in for the dialogs, so no test waits
 * for a user.
 */
#include "test_support.h"

#include "modules/common/fileselection/fileselectionframe.h"
#include "shared_resources/tcolor.h"
#include "shell/controls/vistabutton.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;

// A panel over a folder of small files, with helpers to read its rows as shown.
class FileSelectionTest : public ::testing::Test
{
protected:
    // The file holds exactly this many bytes, which the sorting by size relies on. Returns the
    // path that the tests pass to the panel.
    QString make(const QString &name, int bytes = 10)
    {
        return dir.write(name, QByteArray(bytes, 'x'));
    }

    // The file names of the rows as the tree shows them, top to bottom.
    QStringList shownNames() const
    {
        QStringList names;
        // The tree's own model gives the rows in sorted order, whereas frame.Model() keeps them in
        // the order they were added.
        QAbstractItemModel *model = frame.Tree()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names.append(QFileInfo(model->index(r, 0).data().toString()).fileName());
        return names;
    }

    QStringList selectedNames() const
    {
        QStringList names;
        for (const QString &path : frame.SelectedFiles())
            names.append(QFileInfo(path).fileName());
        return names;
    }

    // Members are destroyed in reverse order, so the panel goes before the folder object.
    TempDir dir;
    TFrameFileSelection frame;
};

TEST_F(FileSelectionTest, FilesTextListsEveryLineWithNothingSelected)
{
    const QString a = make(QStringLiteral("a.fmb"));
    const QString b = make(QStringLiteral("b.pll"));
    const QString c = make(QStringLiteral("c.rdf"));
    // Mixes both line ends and closes with a blank line: neither a stray carriage return nor an
    // empty row may come of it.
    frame.setFiles(a + "\r\n" + b + "\n" + c + "\r\n\r\n");
    EXPECT_EQ(frame.Model()->count(), 3);
    EXPECT_TRUE(frame.SelectedFiles().isEmpty());
    // Reading back puts CR LF after every path, the last one included, whatever line ends came in.
    EXPECT_EQ(frame.Files(), a + "\r\n" + b + "\r\n" + c + "\r\n");
    EXPECT_EQ(frame.GetAllFilenames(), (QStringList{a, b, c}));
}

TEST_F(FileSelectionTest, SameFileIsListedOnceButOtherCaseIsAnotherFile)
{
    const QString lower = make(QStringLiteral("order.fmb"));
    const QString upper = make(QStringLiteral("ORDER.fmb"));
    // The folder has to exist for "sub/.." to resolve to a real path.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString viaDotDot = dir.path() + QStringLiteral("/sub/../order.fmb");
    const QString link = dir.file(QStringLiteral("link.fmb"));
    ASSERT_TRUE(QFile::link(lower, link));

    frame.AddFiles({lower});
    // AddFiles selects what it adds, so the selection is emptied here; the one checked below can
    // then only come from the second call.
    frame.Tree()->selectionModel()->clearSelection();
    // The same file by another way (a link, "..") selects its row and adds nothing.
    frame.AddFiles({viaDotDot, link});
    EXPECT_EQ(frame.Model()->count(), 1);
    // The row keeps the path it was first listed with, so the name is order.fmb and not link.fmb.
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("order.fmb")});
    // Another letter case names another file on this system.
    frame.AddFiles({upper});
    EXPECT_EQ(frame.Model()->count(), 2);
}

TEST_F(FileSelectionTest, DropAddsEveryLocalFileAndSelectsAllDroppedRows)
{
    const QString a = make(QStringLiteral("a.fmb"));
    const QString b = make(QStringLiteral("b.fmb"));
    const QString c = make(QStringLiteral("c.fmb"));
    const QString d = make(QStringLiteral("d.fmb"));
    frame.setFiles(a + "\r\n" + d);
    frame.AddFiles({d}); // selected before the drop: stays selected
    frame.resize(600, 300);
    frame.show();

    QMimeData mime;
    // The web address has no local path and must be skipped without spoiling the rest of the drop:
    // a and d are listed already, b and c are new, which makes four rows.
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl(QStringLiteral("https://x/y.fmb")),
        QUrl::fromLocalFile(c)});
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport, since that is the widget of an item view that receives the mouse and
    // drag events.
    QCoreApplication::sendEvent(frame.Tree()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.Tree()->viewport(), &drop);

    EXPECT_EQ(frame.Model()->count(), 4);
    // Selected files come in the order they were added, a and d from the text and then b and c
    // from the drop; sorted by name they would read a, b, c, d.
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("a.fmb"), QStringLiteral("d.fmb"),
                                   QStringLiteral("b.fmb"), QStringLiteral("c.fmb")}));
}

TEST_F(FileSelectionTest, RemoveAndDeleteKeyTakeOutSelectedRows)
{
    const QString a = make(QStringLiteral("a.fmb"));
    const QString b = make(QStringLiteral("b.fmb"));
    const QString c = make(QStringLiteral("c.fmb"));
    frame.setFiles(QStringList{a, b, c}.join("\n"));
    // Both paths are listed already, so this adds no row and serves just to select them.
    frame.AddFiles({a, c});
    frame.RemoveButton()->Click();
    EXPECT_EQ(frame.Files(), b + "\r\n");

    frame.AddFiles({b});
    frame.show();
    frame.Tree()->setFocus();
    QTest::keyClick(frame.Tree(), Qt::Key_Delete);
    EXPECT_EQ(frame.Model()->count(), 0);

    // Text input leaves nothing selected, so the Clear button has to empty the list without the
    // help of a selection.
    frame.setFiles(a);
    frame.ClearButton()->Click();
    EXPECT_EQ(frame.Files(), QString());
}

TEST_F(FileSelectionTest, SortsByNaturalNameDateAndWholeSize)
{
    // The sizes run against the names, so an order by size cannot be mistaken for one by name.
    const QString f10 = make(QStringLiteral("f10.fmb"), 3000);
    const QString f9 = make(QStringLiteral("f9.fmb"), 2000);
    const QString f100 = make(QStringLiteral("f100.fmb"), 1000);
    const QString gone = make(QStringLiteral("gone.fmb"), 5000);
    frame.setFiles(QStringList{f10, f9, f100, gone}.join("\n"));
    // Has to come after listing but before the size, date or state of the row is first asked for;
    // once read, the facts would still describe an existing file. The same goes for the
    // permissions below.
    ASSERT_TRUE(QFile::remove(gone));
    QFile::setPermissions(f9, QFileDevice::ReadOwner | QFileDevice::ReadUser);

    // Digits in a name compare as numbers, 9 before 10 before 100. A plain text comparison would
    // put f10 and f100 before f9.
    EXPECT_EQ(shownNames(), (QStringList{"f9.fmb", "f10.fmb", "f100.fmb", "gone.fmb"}));
    QHeaderView *header = frame.Tree()->header();
    // The sort column's header reverses it; another column sorts ascending.
    frame.resize(700, 300);
    // The header needs its real geometry before the clicks below can hit a section.
    frame.show();
    // Clicks 5 pixels inside the left edge of the column, at half height, in viewport coordinates.
    // This keeps clear of the border to the previous column, where a press would start a resize.
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    // The list starts out ascending by file name, so the first click on this column already turns
    // it round.
    clickHeader(TFileSelectionModel::colFilename);
    EXPECT_EQ(shownNames(), (QStringList{"gone.fmb", "f100.fmb", "f10.fmb", "f9.fmb"}));
    clickHeader(TFileSelectionModel::colSize);
    // A deleted file sorts as size 0.
    EXPECT_EQ(shownNames(), (QStringList{"gone.fmb", "f100.fmb", "f9.fmb", "f10.fmb"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // The deleted file in button-face colour, the read-only one marked for its note.
    const TFileSelectionModel *model = frame.Model();
    // Rows count here in the order of adding: f10 is 0, f9 is 1, f100 is 2 and gone is 3, although
    // the tree now shows gone first.
    EXPECT_EQ(model->index(3, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(SystemColorRgb(15)));
    // An invalid value means no colour of its own, so an existing file is drawn in the view's
    // normal text colour.
    EXPECT_FALSE(model->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model->file(1).ReadOnly());
    EXPECT_EQ(model->index(3, TFileSelectionModel::colSize).data().toString(), QStringLiteral("0.0 KB"));
    EXPECT_EQ(model->index(3, TFileSelectionModel::colDate).data().toString(), QString());
    QFile::setPermissions(f9, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(FileSelectionFileTest, SizeTextAndFactsReadOnce)
{
    TempDir dir;
    // 1536 * 1024 + 512 is 1,573,376 bytes, or 1536.5 when divided by 1024, which tests the
    // decimal and the thousands comma together.
    const QString path = dir.write(QStringLiteral("big.fmb"), QByteArray(1536 * 1024 + 512, 'x'));
    TFileSelectionModel model;
    model.append(path);
    // This first request also makes the model read the facts, so it must stand before the removal.
    EXPECT_EQ(model.index(0, TFileSelectionModel::colSize).data().toString(), QStringLiteral("1,536.5 KB"));
    // The facts stay as first read, though the file changes afterwards.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(model.file(0).Fileexists());
    // A new object for the same path has nothing kept from before and finds the file gone, with
    // size 0.
    TFileSelectionFile renamed(path);
    EXPECT_FALSE(renamed.Fileexists());
    EXPECT_EQ(renamed.Filesize(), 0);
}

TEST_F(FileSelectionTest, PlaceholderMaskReadsEmptyAndSelectsByDefaultMask)
{
    make(QStringLiteral("a.fmb"));
    // Lies one level down, so it is found only while subfolders are included.
    make(QStringLiteral("sub/b.pll"));
    make(QStringLiteral("c.txt"));
    // The mask equals the default mask, so the panel treats it as not set: the field reads empty,
    // the default appears as placeholder and still decides which files match. That gives a.fmb and
    // b.pll but not c.txt.
    frame.Init(false, QString(), dir.path(), true, QStringLiteral("*.fmb;*.pll;"), QStringLiteral("*.fmb;*.pll;"));
    EXPECT_FALSE(frame.FileSelectionMode());
    EXPECT_EQ(frame.TabBar()->currentIndex(), 1);
    EXPECT_EQ(frame.DirectoryFileMask(), QString());
    EXPECT_EQ(frame.MaskEdit()->placeholderText(), QStringLiteral("*.fmb;*.pll;"));
    QStringList names;
    for (const QString &path : frame.GetAllFilenames())
        names.append(QFileInfo(path).fileName());
    EXPECT_EQ(names, (QStringList{"a.fmb", "b.pll"}));

    frame.setIncludeSubdirs(false);
    frame.setDirectoryFileMask(QStringLiteral("*.txt"));
    // An own mask now overrides the default, and with subfolders off just c.txt in the top folder
    // matches.
    EXPECT_EQ(frame.GetAllFilenames().size(), 1);
    // A folder that does not exist gives an empty list and no exception.
    frame.setDirectory(dir.file(QStringLiteral("missing")));
    EXPECT_TRUE(frame.GetAllFilenames().isEmpty());

    frame.TabBar()->setCurrentIndex(0);
    EXPECT_TRUE(frame.FileSelectionMode());
}

TEST(FileSelectionMaskTest, OpenDialogKindsOfDefaultMask)
{
    using K = TFileType;
    // The cases fix the parsing rules. Blank parts are skipped, spaces and letter case do not
    // matter, and two extensions of one kind give that kind once. An extension must match whole,
    // so "*.fm" is refused. The error quotes the part untrimmed, hence the two spaces before
    // "*.htmx".
    const struct
    {
        const char *mask;
        TFileTypes kinds;
        // Null when the mask is valid and kinds is to be compared; otherwise the exact message
        // expected, and kinds is not looked at.
        const char *error;
    } cases[] = {
        {"*.fmb;*.mmb;*.pll;*.rdf;", {K::ftFormsModule, K::ftFormsMenuModule, K::ftFormsPLSQLLibrary, K::ftReportsModule},
            nullptr},
        {"*.htm;*.html", {K::ftHTML}, nullptr},
        {"*.html", {K::ftHTML}, nullptr},
        {" *.SQL ; ;*.txt", {K::ftSQL, K::ftText}, nullptr},
        {"", {}, nullptr},
        {"*.fmb;*.zip", {}, "unhandled extension *.zip"},
        {"*.fmb; *.htmx", {}, "unhandled extension  *.htmx"},
        {"*.fm", {}, "unhandled extension *.fm"},
    };
    for (const auto &c : cases) {
        const QString mask = QString::fromLatin1(c.mask);
        if (c.error) {
            testsupport::expectRaises<EFileSelectionError>([&] { FileSelectionMaskKinds(mask); },
                QString::fromLatin1(c.error), c.mask);
        } else {
            EXPECT_EQ(FileSelectionMaskKinds(mask), c.kinds) << c.mask;
        }
    }
}

TEST_F(FileSelectionTest, InitPreparesTheOpenDialogAndAddsItsChoice)
{
    frame.Init(true, QString(), QString(), true, QString(), QStringLiteral("*.fmb;*.mmb;*.pll;*.rdf;"));
    QFileDialog *dialog = frame.OpenDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select the files"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    const QStringList filters = dialog->nameFilters();
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.last(), QStringLiteral("All Files (*.*)"));
    const QString all = filters.join(' ');
    for (const char *ext : {"*.fmb", "*.mmb", "*.pll", "*.rdf"})
        EXPECT_TRUE(all.contains(QLatin1String(ext))) << ext;
    // Only kinds named in the default mask are offered, and "*.olb" is not among them.
    EXPECT_FALSE(all.contains(QLatin1String("*.olb")));

    // One unknown extension makes the whole Init fail, even after valid ones. The panel remains
    // usable: the steps below go on with the same object.
    testsupport::expectRaises<EFileSelectionError>(
        [&] { frame.Init(true, QString(), QString(), true, QString(), QStringLiteral("*.fmb;*.html;*.exe")); },
        QStringLiteral("unhandled extension *.exe"));

    const QString a = make(QStringLiteral("a.fmb"));
    const QString b = make(QStringLiteral("b.fmb"));
    frame.setFiles(a);
    frame.AddFiles({a});
    // Returning false stands for a cancelled dialog, which must leave both the rows and the
    // selection as they were.
    frame.setOpenDialogRunner([&](QFileDialog &) { return false; });
    frame.AddButton()->Click();
    EXPECT_EQ(frame.Model()->count(), 1);
    EXPECT_EQ(frame.SelectedFiles(), QStringList{a});
    // A confirmed choice replaces the selection with the chosen rows.
    frame.setOpenDialogRunner([&](QFileDialog &d) {
        // The runner returns just a bool, so the choice travels through the dialog object itself,
        // from which the panel takes the files afterwards.
        d.setDirectory(dir.path());
        d.selectFile(QStringLiteral("b.fmb"));
        return true;
    });
    frame.AddButton()->Click();
    EXPECT_EQ(frame.Model()->count(), 2);
    // Row a was selected before and no longer is, unlike after a drop, which keeps the earlier
    // selection.
    EXPECT_EQ(frame.SelectedFiles(), QStringList{b});
}

TEST_F(FileSelectionTest, DirectoryBrowseAndDefaults)
{
    // These are the values of a panel on which Init has not been called.
    EXPECT_TRUE(frame.IncludeSubdirs());
    EXPECT_EQ(frame.DefaultFileMask(), QStringLiteral("*.frm;*.rdf"));
    // Takes the place of the folder dialog; the returned path becomes the panel's directory.
    frame.setDirectoryDialogRunner([&](const QString &caption, const QString &) {
        EXPECT_EQ(caption, QStringLiteral("Select the directory ..."));
        return dir.path();
    });
    frame.setFileSelectionMode(false);
    frame.BrowseButton()->click();
    // Both sides are cleaned first, so a trailing or doubled separator makes no difference.
    EXPECT_EQ(QDir::cleanPath(frame.Directory()), QDir::cleanPath(dir.path()));
    // The three buttons share one size and left edge and stand 40 pixels apart, 30 for the button
    // and 10 for the gap.
    EXPECT_EQ(frame.AddButton()->geometry(), QRect(10, 20, 150, 30));
    EXPECT_EQ(frame.RemoveButton()->geometry(), QRect(10, 60, 150, 30));
    EXPECT_EQ(frame.ClearButton()->geometry(), QRect(10, 100, 150, 30));
}

} // namespace
