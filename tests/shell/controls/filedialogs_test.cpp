// File dialogs prepared for file kinds: titles, modes and filters that Qt applies to
// the files of a folder.
#include "controls_test_support.h"

#include "shell/resources/filedialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QModelIndex>
#include <QTest>
#include <QTreeView>

namespace {

// Gives each test a folder with six empty files of different extensions and a dialog that points
// at it. A test prepares the dialog and then asks shownFiles() which names get through the chosen
// filter.
class FileDialogs : public ::testing::Test
{
protected:
    FileDialogs()
    {
        for (const char *name : {"a.fmb", "b.fmx", "c.rdf", "d.xml", "e.jsp", "f.txt"}) {
            QFile f(m_dir.file(QLatin1String(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The tests look up the dialog's child widgets and its file system model, which exist only
        // in Qt's own dialog, not in a native one.
        m_dialog.setOption(QFileDialog::DontUseNativeDialog);
        m_dialog.setDirectory(m_dir.path());
    }

    // The files of the folder that the chosen filter shows.
    QStringList shownFiles()
    {
        const QFileSystemModel *model = m_dialog.findChild<QFileSystemModel *>();
        EXPECT_NE(model, nullptr);
        // Applies the model's current patterns to the folder directly, so there is no need to wait
        // until the model has read it. Without QDir::CaseSensitive the match ignores case, and
        // QDir::Name gives a fixed order for comparing.
        return model ? QDir(m_dir.path()).entryList(model->nameFilters(), QDir::Files, QDir::Name) : QStringList();
    }

    // Declared before the dialog and so destroyed after it: the folder stays in place as long as
    // the dialog looks at it.
    testsupport::TempDir m_dir;
    QFileDialog m_dialog;
};

TEST_F(FileDialogs, OpenDialog)
{
    // The last argument adds the joined "Default" entry in front and "All Files" at the end; with
    // false, as in OpenDialogKeepsMultiSelection, only the entries of the kinds remain.
    InitOpenDialog(m_dialog, {TFileType::ftFormsModule, TFileType::ftReportsModule}, true);
    EXPECT_EQ(m_dialog.windowTitle(), QLatin1String("Select file ..."));
    EXPECT_EQ(m_dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(m_dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(m_dialog.nameFilters(),
              (QStringList{QStringLiteral("Default (*.fmb *.FMB *.rdf *.RDF *.xml *.XML *.jsp *.JSP)"),
                           QStringLiteral("Forms Module (*.fmb *.FMB)"),
                           QStringLiteral("Reports Module (*.rdf *.RDF *.xml *.XML *.jsp *.JSP)"),
                           QStringLiteral("All Files (*.*)")}));
    // The first filter is in force without being selected. It joins the patterns of both kinds, so
    // b.fmx and f.txt drop out.
    EXPECT_EQ(shownFiles(), (QStringList{"a.fmb", "c.rdf", "d.xml", "e.jsp"}));
    m_dialog.selectNameFilter(QStringLiteral("Forms Module (*.fmb *.FMB)"));
    EXPECT_EQ(shownFiles(), QStringList{"a.fmb"});
    m_dialog.selectNameFilter(QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(shownFiles().size(), 6);
}

// The dialog's detail view names each file's module kind and shows the size,
// type and date texts whole.
TEST_F(FileDialogs, DetailViewShowsModuleKindsAndWholeSizesAndDates)
{
    {
        // The block closes the file, so that its bytes are written before the dialog reads the
        // size. With 469 bytes here and none in the other files, the size column gets texts of
        // different lengths.
        QFile module(m_dir.file(QStringLiteral("a.fmb")));
        ASSERT_TRUE(module.open(QIODevice::WriteOnly));
        module.write(QByteArray(469, 'x'));
    }
    InitOpenDialog(m_dialog, {TFileType::ftFormsModule}, true);
    // The default filter would show just a.fmb, and the wait below needs all six rows.
    m_dialog.selectNameFilter(QStringLiteral("All Files (*.*)"));
    m_dialog.setViewMode(QFileDialog::Detail);
    m_dialog.resize(700, 400);
    m_dialog.show();
    auto *model = m_dialog.findChild<QFileSystemModel *>();
    auto *view = m_dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_TRUE(model && view);
    const QModelIndex folder = model->index(m_dir.path());
    const auto typeOf = [&](const char *name) { return model->type(model->index(m_dir.file(QLatin1String(name)))); };
    // QFileSystemModel reads a folder in the background, so rows and types arrive later. The wait
    // ends as soon as six rows and the type of f.txt are there, or fails after 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) == 6 && !typeOf("f.txt").isEmpty(); }, 20000));
    // Besides module kinds the table has a plain text file, which must still get a type text of
    // its own.
    const struct
    {
        const char *file;
        const char *type;
    } kinds[] = {{"a.fmb", "Forms Module"}, {"b.fmx", "Forms Module Executable"},
                 {"c.rdf", "Reports Module"}, {"f.txt", "Text"}};
    for (const auto &k : kinds)
        EXPECT_EQ(typeOf(k.file), QLatin1String(k.type)) << k.file;
    QCoreApplication::processEvents();
    const QFontMetrics metrics(view->font());
    // Columns 1 to 3 hold size, type and date. The name in column 0 is left out, as only the other
    // three are expected to show whole.
    for (int row = 0; row < model->rowCount(folder); ++row)
        for (const int column : {1, 2, 3}) {
            const QString text = model->index(row, column, folder).data().toString();
            EXPECT_GE(view->header()->sectionSize(column), metrics.horizontalAdvance(text)) << text.toStdString();
        }
}

TEST_F(FileDialogs, OpenDialogKeepsMultiSelection)
{
    // Set before the call, because the point is that InitOpenDialog() leaves this mode alone; in
    // the OpenDialog test the result is ExistingFile.
    m_dialog.setFileMode(QFileDialog::ExistingFiles);
    InitOpenDialog(m_dialog, {TFileType::ftFormsModule}, false);
    EXPECT_EQ(m_dialog.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(m_dialog.nameFilters(), QStringList{"Forms Module (*.fmb *.FMB)"});
}

TEST_F(FileDialogs, SaveDialog)
{
    m_dialog.selectFile(QStringLiteral("old.txt"));
    InitSaveDialog(m_dialog, {TFileType::ftReportsModule, TFileType::ftReportsModuleExec}, true);
    EXPECT_EQ(m_dialog.windowTitle(), QLatin1String("Save file as .. "));
    EXPECT_EQ(m_dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(m_dialog.testOption(QFileDialog::DontConfirmOverwrite));
    // Two kinds were asked for, but the list has no entry for the executable one: "Default" and
    // the reports entry hold the same patterns.
    EXPECT_EQ(m_dialog.nameFilters(),
              (QStringList{QStringLiteral("Default (*.rdf *.RDF *.xml *.XML *.jsp *.JSP)"),
                           QStringLiteral("Reports Module (*.rdf *.RDF *.xml *.XML *.jsp *.JSP)"),
                           QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(m_dialog.selectedNameFilter(), QLatin1String("Default (*.rdf *.RDF *.xml *.XML *.jsp *.JSP)"));
    EXPECT_EQ(shownFiles(), (QStringList{"c.rdf", "d.xml", "e.jsp"}));
}

// A name typed without an extension gets the extension of the filter chosen;
// the dialog opens on the filter of its default extension.
TEST_F(FileDialogs, SaveDialogExtensionFollowsTheChosenFilter)
{
    // Set by hand, since this test does not go through InitSaveDialog().
    m_dialog.setAcceptMode(QFileDialog::AcceptSave);
    SetDialogNameFilters(m_dialog, {QStringLiteral("JPEG Files(*.jpg) (*.jpg)"),
                                    QStringLiteral("Portable Network Graphics(*.png) (*.png)"),
                                    QStringLiteral("Graphics Interchange Format(*.gif) (*.gif)"),
                                    QStringLiteral("All Files (*.*)")});
    // The suffix also picks the starting filter: "png" matches the second entry, not the first.
    FollowFilterSuffix(m_dialog, QStringLiteral("png"));
    EXPECT_TRUE(m_dialog.selectedNameFilter().startsWith(QLatin1String("Portable Network Graphics")));
    auto *types = m_dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    auto *name = m_dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(types && name);
    // The order of the cases matters. "All Files" has no suffix of its own and comes straight
    // after gif, so getting "picture.png" shows a return to the default suffix rather than the
    // last one being kept.
    const struct
    {
        int filter;
        const char *file;
    } cases[] = {{1, "picture.png"}, {0, "picture.jpg"}, {2, "picture.gif"}, {3, "picture.png"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Chosen as a person does, so that the dialog hears of it.
        types->setCurrentIndex(c.filter);
        // QComboBox emits this signal for a user's choice but not for setCurrentIndex(), so it has
        // to be sent by hand.
        emit types->textActivated(types->currentText());
        // Typed anew for each filter, so each round starts from a name without an extension.
        name->setText(QStringLiteral("picture"));
        ASSERT_EQ(m_dialog.selectedFiles().size(), 1);
        EXPECT_EQ(QFileInfo(m_dialog.selectedFiles().constFirst()).fileName(), QLatin1String(c.file));
    }
}

TEST(FileDialogFilters, SuffixOfAFilter)
{
    // The first pattern decides, so "*.htm *.html" gives "htm". A filter without parentheses is
    // read as bare patterns, and an extension with a wildcard, such as "*.*" or "*.fm?", gives an
    // empty suffix.
    const struct
    {
        const char *filter;
        const char *suffix;
    } cases[] = {
        {"Portable Network Graphics(*.png) (*.png)", "png"},
        {"HTML Webpage(*.htm, *.html) (*.htm *.html)", "htm"},
        {"Forms Module (*.fmb *.FMB)", "fmb"},
        {"Text Files(*.txt)", "txt"},
        {"*.sql", "sql"},
        {"All Files (*.*)", ""},
        {"All Files (*)", ""},
        {"Backups (*.fm?)", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameFilterSuffix(QLatin1String(c.filter)), QLatin1String(c.suffix)) << c.filter;
}

// Dialogs that match names as written on the file system (native dialogs do)
// still show modules whose extensions are in upper case.
TEST(FileDialogFilters, MatchModuleExtensionsInEitherCase)
{
    testsupport::TempDir dir;
    // Pairs such as LIB.PLL and lib.pll are two files only on a file system that tells case apart.
    for (const char *name : {"UPPER.FMB", "lower.fmb", "LIB.PLL", "lib.pll", "REPORT.RDF", "report.rdf", "menu.MMB",
                             "notes.txt", "NOTES.TXT"}) {
        QFile f(dir.file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char *name;
        TFileTypes kinds;
        bool save;
        QStringList expected;
    };
    const Case cases[] = {
        {"open forms", {TFileType::ftFormsModule}, false, {"UPPER.FMB", "lower.fmb"}},
        {"open libraries", {TFileType::ftFormsPLSQLLibrary}, false, {"LIB.PLL", "lib.pll"}},
        {"open reports", {TFileType::ftReportsModule}, false, {"REPORT.RDF", "report.rdf"}},
        {"open menus", {TFileType::ftFormsMenuModule}, false, {"menu.MMB"}},
        {"save forms", {TFileType::ftFormsModule}, true, {"UPPER.FMB", "lower.fmb"}},
        {"save reports", {TFileType::ftReportsModule}, true, {"REPORT.RDF", "report.rdf"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (c.save)
            InitSaveDialog(dialog, c.kinds, false);
        else
            InitOpenDialog(dialog, c.kinds, false);
        // With false as the last argument no "Default" entry comes first, so the first filter is
        // that of the kind itself.
        const QString chosen = dialog.nameFilters().first();
        // Takes what follows the last "(" and cuts the closing bracket: "Forms Module (*.fmb
        // *.FMB)" becomes "*.fmb *.FMB".
        const QString patterns = chosen.mid(chosen.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
        // QDir::CaseSensitive makes each pattern match exactly as written, so UPPER.FMB appears
        // only if the filter itself holds "*.FMB".
        QStringList shown = QDir(dir.path()).entryList(patterns.split(QLatin1Char(' ')),
                                                       QDir::Files | QDir::CaseSensitive, QDir::Name);
        // Both lists are sorted by the same rule, so the order in the table need not be that of
        // the folder.
        shown.sort(Qt::CaseInsensitive);
        QStringList expected = c.expected;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(shown, expected);
    }
}

// Every dialog that sets its own filters goes through one helper: the chosen
// filter lists files whatever the case of their names' extensions.
TEST(FileDialogFilters, DialogFiltersShowNamesInEitherCase)
{
    testsupport::TempDir dir;
    for (const char *name : {"page.htm", "PAGE.HTML", "Notes.TXT", "notes.txt", "query.SQL", "SAVED.PSX", "x.bin"}) {
        QFile f(dir.file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char *name;
        QStringList filters;
        qsizetype selected;
        QStringList shown;
    };
    const Case cases[] = {
        {"html export", {"HTML Webpage(*.htm, *.html) (*.htm *.html)", "All Files (*.*) (*)"}, 0,
         {"page.htm", "PAGE.HTML"}},
        {"editor contents, second filter", {"Text Files(*.txt)", "SQL Files(*.sql)", "All Files (*.*)"}, 1,
         {"query.SQL"}},
        {"property search", {"Property Search(*.psx)", "All Files (*.*)"}, 0, {"SAVED.PSX"}},
        {"text files", {"Text Files(*.txt)"}, 0, {"Notes.TXT", "notes.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The index chooses the filter to start with: 1 in the second case selects the SQL entry,
        // so query.SQL is listed and the text files are not.
        SetDialogNameFilters(dialog, c.filters, c.selected);
        ASSERT_EQ(dialog.nameFilters().size(), c.filters.size());
        const QString chosen = dialog.selectedNameFilter();
        // Compared with the dialog's own list rather than with c.filters, because the patterns
        // have gained their other case forms by now.
        EXPECT_EQ(chosen, dialog.nameFilters().at(c.selected));
        const QString patterns = chosen.mid(chosen.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
        QStringList shown = QDir(dir.path()).entryList(patterns.split(QLatin1Char(' ')),
                                                       QDir::Files | QDir::CaseSensitive, QDir::Name);
        // The expected names are already written in an order that ignores case, so only the found
        // list is sorted.
        shown.sort(Qt::CaseInsensitive);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(FileDialogFilters, PatternsGainTheirUpperAndLowerCaseForms)
{
    // The pattern as written stays first, followed by its lower-case and upper-case forms where
    // these are not there yet: "*.Rdf" gives "*.Rdf *.rdf *.RDF", while "*.fmb *.FMB" gains
    // nothing. Only the last bracket group is changed, so a description such as "(*.xml)" before
    // it keeps its text.
    const std::pair<const char *, const char *> cases[] = {
        {"Forms Module (*.fmb)", "Forms Module (*.fmb *.FMB)"},
        {"Libraries (*.PLL *.pld)", "Libraries (*.PLL *.pll *.pld *.PLD)"},
        {"Mixed (*.Rdf)", "Mixed (*.Rdf *.rdf *.RDF)"},
        {"Twice (*.fmb *.FMB)", "Twice (*.fmb *.FMB)"},
        {"All Files (*.*)", "All Files (*.*)"},
        {"All (*)", "All (*)"},
        {"Described (*.xml) (*.XML)", "Described (*.xml) (*.XML *.xml)"},
        {"*.sql *.txt", "*.sql *.SQL *.txt *.TXT"},
        {"", ""},
    };
    for (const auto &[filter, expected] : cases)
        EXPECT_EQ(CaseInsensitiveNameFilter(QLatin1String(filter)), QLatin1String(expected)) << filter;
    EXPECT_EQ(CaseInsensitiveNameFilters({"A (*.a)", "B (*.b)"}), (QStringList{"A (*.a *.A)", "B (*.b *.B)"}));
}

} // namespace
