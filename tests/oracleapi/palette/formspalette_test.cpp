#include "../api/standin_fixture.h"

#include "core/system/environment.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/palette/oracleformscolorapi.h"
#include "oracleapi/palette/palettecache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

using standinfixture::StandinTest;

namespace palettetest {

// The module text without its palette blocks: what a palette edit must keep.
QString withoutPalette(const QByteArray &text)
{
    QStringList kept;
    bool inColor = false;
    for (const QString &line : QString::fromLatin1(text).split(QStringLiteral("\r\n"))) {
        if (line == QLatin1String("DEFINE  VG_COLOR"))
            inColor = true;
        if (!inColor && !line.isEmpty())
            kept.append(line);
        if (inColor && line == QLatin1String("END"))
            inColor = false;
    }
    return kept.join(QLatin1Char('\n'));
}

// A palette block as the converter writes it.
QString colorBlock(int cell, const QByteArray &name, int red, int green, int blue)
{
    QByteArray padded = name;
    while (padded.size() % 4 != 0)
        padded.append('\0');
    QStringList groups;
    for (int i = 0; i < padded.size(); i += 4)
        groups.append(QString::fromLatin1(padded.mid(i, 4).toHex().toUpper()));
    const QString hex = groups.join(QLatin1Char(' '));
    return QStringLiteral("DEFINE  VG_COLOR\r\n   CELLID = %1\r\n   NAME_LENGTH = %2\r\n   COLOR_NAME = (BINARY)\r\n"
                          "<<\"\r\n%3\r\n\">>\r\n   RED = %4\r\n   GREEN = %5\r\n   BLUE = %6\r\nEND\r\n\r\n")
        .arg(cell)
        .arg(name.size())
        .arg(hex)
        .arg(red)
        .arg(green)
        .arg(blue);
}

// Entries of the temporary folder that a palette's working files would leave.
QStringList workingFiles(const QString &base)
{
    return QDir(GetTempDirectory()).entryList({base + QStringLiteral("_*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

// The folders made right in the folder while the work runs, as inotify reports them.
QStringList foldersMadeIn(const QString &folder, const std::function<void()> &work)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_CREATE) < 0) {
        ADD_FAILURE() << "cannot watch " << folder.toStdString();
        if (fd >= 0)
            close(fd);
        return {};
    }
    work();
    QStringList made;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if ((event->mask & IN_ISDIR) && event->len > 0)
                made.append(QFile::decodeName(event->name));
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
        }
    close(fd);
    return made;
}

} // namespace palettetest

class FormsPaletteTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // A temporary folder of the test's own, so that working files are
        // told apart from those of tests running beside it.
        m_env.set("TMPDIR", m_temp.path().toLocal8Bit());
        activate(QStringLiteral("12c"));
        api = std::make_unique<TFormsAPI>();
        form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    }
    void TearDown() override
    {
        api.reset();
        StandinTest::TearDown();
    }

    // The form's text form as the library writes it.
    QByteArray textOf(const QString &module)
    {
        const QString copy = m_work.file(QStringLiteral("text_of.fmb"));
        QFile::remove(copy);
        QFile::copy(module, copy);
        const QByteArray text = testsupport::readAll(api->API_ConvertFileInt(copy));
        QFile::remove(m_work.file(QStringLiteral("text_of.fmt")));
        return text;
    }

    // A copy of the sample form whose palette blocks are the given text.
    QString formWithPalette(const QString &name, const QString &blocks)
    {
        const QByteArray text = textOf(form);
        const int first = int(text.indexOf("DEFINE  VG_COLOR"));
        const int after = int(text.indexOf("DEFINE  ", text.lastIndexOf("DEFINE  VG_COLOR") + 1));
        const QByteArray changed = text.left(first) + blocks.toLatin1() + text.mid(after);
        return api->API_ConvertFileInt(m_work.write(name + QStringLiteral(".fmt"), changed));
    }

    testsupport::TempDir m_temp;
    std::unique_ptr<TFormsAPI> api;
    QString form;
};

TEST_F(FormsPaletteTest, ReadsTheCellsAndFindsNamesIgnoringCase)
{
    const std::unique_ptr<TOracleFormsColorAPI> colors = api->API_GetFormsmoduleColors(form);
    EXPECT_EQ(colors->FileName(), form);
    ASSERT_EQ(colors->Count(), 8);
    EXPECT_EQ(colors->GetColorName(6), QStringLiteral("gray"));
    EXPECT_EQ(colors->GetColorRed(6), 49152);
    EXPECT_EQ(colors->GetColorBlue(7), 32768);
    EXPECT_EQ(colors->IndexOfColor(QStringLiteral("DarkBlue")), 7);
    EXPECT_EQ(colors->IndexOfColor(QStringLiteral("purple")), -1);
    EXPECT_EQ(colors->TryGetColorByName(QStringLiteral("YELLOW"), 0x123456), 0x00FFFFu);
    EXPECT_EQ(colors->TryGetColorByName(QStringLiteral("darkblue"), 0x123456), 0x800000u);
    EXPECT_EQ(colors->TryGetColorByName(QStringLiteral("purple"), 0x123456), 0x123456u);
    EXPECT_EQ(palettetest::workingFiles(QStringLiteral("orders")), QStringList());

    const QString plain = copySample(QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    EXPECT_EQ(api->API_GetFormsmoduleColors(plain)->Count(), 0);

    const FormsAPIException e = raisedBy([&] { api->API_GetFormsmoduleColors(m_work.file(QStringLiteral("gone.fmb"))); });
    EXPECT_EQ(e.ErrorCode, 1);
    EXPECT_EQ(e.message(), QStringLiteral("Error loading Forms module!"));
}

TEST_F(FormsPaletteTest, EditsOfCellsTheFormLacksAndMenusAreRefused)
{
    // a form without palette cells: an edit would be lost at the next save
    const QString plain = copySample(QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    const std::unique_ptr<TOracleFormsColorAPI> colors = api->API_GetFormsmoduleColors(plain);
    ASSERT_EQ(colors->Count(), 0);
    for (const auto &edit : std::vector<std::function<void()>>{[&] { colors->SetColorRed(1, 200); },
                                                               [&] { colors->SetColorGreen(0, 1); },
                                                               [&] { colors->SetColorBlue(0, 1); },
                                                               [&] { colors->SetColorName(0, QStringLiteral("x")); }}) {
        const FormsAPIException e = raisedBy(edit);
        EXPECT_EQ(e.ErrorCode, 1);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The palette has no cell "))) << e.message().toStdString();
    }
    // a form with 8 cells takes edits of those, not of a ninth
    const std::unique_ptr<TOracleFormsColorAPI> eight = api->API_GetFormsmoduleColors(form);
    eight->SetColorRed(7, 5);
    EXPECT_EQ(raisedBy([&] { eight->SetColorRed(8, 5); }).message(), QStringLiteral("The palette has no cell 8: it holds 8 cells"));

    const QString menu = copySample(QStringLiteral("12c"), QStringLiteral("orders_menu.mmb"));
    const FormsAPIException e = raisedBy([&] { api->API_GetFormsmoduleColors(menu); });
    EXPECT_EQ(e.message(), QStringLiteral("\"orders_menu.mmb\" is no form module (.fmb): only forms have a colour palette"));
}

TEST_F(FormsPaletteTest, CountEndsAtTheFirstMissingCell)
{
    QString hundred;
    for (int cell = 0; cell < 100; ++cell)
        hundred += palettetest::colorBlock(cell, "C" + QByteArray::number(cell), cell, 2 * cell, 3 * cell);
    TOracleFormsColorAPI colors(*api);
    colors.LoadForm(formWithPalette(QStringLiteral("hundred"), hundred));
    EXPECT_EQ(colors.Count(), 100);
    EXPECT_EQ(colors.GetColorGreen(99), 198);
    EXPECT_EQ(colors.IndexOfColor(QStringLiteral("c42")), 42);

    QString gap;
    for (const int cell : {0, 1, 2, 4})
        gap += palettetest::colorBlock(cell, "gap", 1, 1, 1);
    colors.LoadForm(formWithPalette(QStringLiteral("gap"), gap));
    EXPECT_EQ(colors.Count(), 3);
}

TEST_F(FormsPaletteTest, CellAccessors)
{
    TOracleFormsColorAPI colors(*api);
    colors.LoadForm(form);
    colors.SetColorRed(5, 70000);
    EXPECT_EQ(colors.GetColorRed(5), 4464);
    colors.SetColorName(2, QStringLiteral("  crimson "));
    EXPECT_EQ(colors.GetColorName(2), QStringLiteral("crimson"));
    // The name index follows loads only.
    EXPECT_EQ(colors.IndexOfColor(QStringLiteral("crimson")), -1);
    EXPECT_EQ(colors.IndexOfColor(QStringLiteral("red")), 2);
    colors.SetColorRed(1, 65535);
    colors.SetColorGreen(1, 0);
    colors.SetColorBlue(1, 32768);
    EXPECT_EQ(colors.TryGetColorByName(QStringLiteral("white"), 0), 0x8000FFu);

    for (const int idx : {-1, 256}) {
        const FormsAPIException e = raisedBy([&] { colors.SetColorRed(idx, 1); });
        EXPECT_EQ(e.ErrorCode, 1);
        EXPECT_EQ(e.message(), QStringLiteral("Color index out of range!"));
        EXPECT_EQ(raisedBy([&] { colors.GetColorName(idx); }).ErrorCode, 1);
    }
}

TEST_F(FormsPaletteTest, NamesAreWrittenAsPaddedHexadecimalGroups)
{
    const QString name33 = QString(33, QLatin1Char('A'));
    const struct
    {
        QString name;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("BLUE"), {QStringLiteral("424C5545 ")}},
        {QStringLiteral("RED"), {QStringLiteral("52454400")}},
        {QStringLiteral("GREENISH"), {QStringLiteral("47524545 4E495348 ")}},
        {name33, {QStringLiteral("41414141 ").repeated(7) + QStringLiteral("41414141"), QStringLiteral("41000000")}},
    };
    TOracleFormsColorAPI colors(*api);
    colors.LoadForm(form);
    for (int i = 0; i < int(std::size(cases)); ++i)
        colors.SetColorName(i, cases[i].name);
    const QString fmt = m_work.file(QStringLiteral("written.fmt"));
    colors.SaveAsFMT(fmt);
    const QString text = QString::fromLatin1(testsupport::readAll(fmt));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString expected = QStringLiteral("   NAME_LENGTH = %1\r\n   COLOR_NAME = (BINARY)\r\n<<\"\r\n%2\r\n\">>\r\n")
                                     .arg(c.name.size())
                                     .arg(c.lines.join(QStringLiteral("\r\n")));
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
    // The rewritten cell ends with an empty line before its END; the text reads back.
    EXPECT_TRUE(text.contains(QStringLiteral("   BLUE = 0\r\n\r\nEND\r\n")));
    TOracleFormsColorAPI reread(*api);
    reread.LoadForm(api->API_ConvertFileInt(fmt));
    EXPECT_EQ(reread.Count(), 8);
    EXPECT_EQ(reread.GetColorName(3), name33);
    EXPECT_EQ(reread.GetColorName(1), QStringLiteral("RED"));
}

TEST_F(FormsPaletteTest, SavedFormChangesOnlyItsPalette)
{
    const QByteArray before = textOf(form);
    TOracleFormsColorAPI colors(*api);
    colors.LoadForm(form);
    colors.SetColorName(0, QStringLiteral("ink"));
    colors.SetColorGreen(0, 1234);
    const QString saved = m_work.file(QStringLiteral("saved.fmb"));
    colors.SaveForm(saved);
    EXPECT_EQ(colors.FileName(), saved);
    EXPECT_EQ(palettetest::workingFiles(QStringLiteral("saved")), QStringList());

    TOracleFormsColorAPI reread(*api);
    reread.LoadForm(saved);
    EXPECT_EQ(reread.Count(), 8);
    EXPECT_EQ(reread.GetColorName(0), QStringLiteral("ink"));
    EXPECT_EQ(reread.GetColorGreen(0), 1234);
    EXPECT_EQ(reread.GetColorName(7), QStringLiteral("darkblue"));
    EXPECT_EQ(palettetest::withoutPalette(textOf(saved)), palettetest::withoutPalette(before));

    // A failed conversion leaves the target as it was and no working files.
    const QByteArray savedBytes = testsupport::readAll(saved);
    m_env.set("STANDIN_FAIL", "d2fctxcf_ConvertFile");
    m_env.set("STANDIN_NO_OUTPUT", "frmcmp");
    colors.SetColorName(0, QStringLiteral("lost"));
    const FormsAPIException e = raisedBy([&] { colors.SaveForm(saved); });
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Conversion failed!")));
    EXPECT_EQ(testsupport::readAll(saved), savedBytes);
    EXPECT_EQ(palettetest::workingFiles(QStringLiteral("saved")), QStringList());
}

TEST_F(FormsPaletteTest, PaletteFiles)
{
    TOracleFormsColorAPI colors(*api);
    colors.LoadForm(form);
    const QString ini = m_work.file(QStringLiteral("palette.ini"));
    colors.SaveColors(ini);
    const QString text = QString::fromLatin1(testsupport::readAll(ini));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[COLOR_0]\r\nName=black\r\nRed=0\r\nGreen=0\r\nBlue=0\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[COLOR_7]\r\nName=darkblue\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("[COLOR_8]")));

    m_work.write(QStringLiteral("other.ini"),
                 "[COLOR_1]\nname=snow\nRed=100\n[color_200]\nName=far\nBlue=7\n[COLOR_300]\nName=outside\n");
    colors.LoadColors(m_work.file(QStringLiteral("other.ini")));
    EXPECT_EQ(colors.Count(), 8);
    EXPECT_EQ(colors.GetColorName(1), QStringLiteral("snow"));
    EXPECT_EQ(colors.GetColorRed(1), 100);
    EXPECT_EQ(colors.GetColorGreen(1), 0);  // a key the section lacks is 0
    EXPECT_EQ(colors.IndexOfColor(QStringLiteral("SNOW")), 1);
    // Cells past Count are stored but stay invisible.
    EXPECT_EQ(colors.GetColorBlue(200), 7);
    EXPECT_EQ(colors.IndexOfColor(QStringLiteral("far")), -1);

    colors.LoadColors(ini);
    EXPECT_EQ(colors.GetColorName(1), QStringLiteral("white"));
    EXPECT_EQ(colors.GetColorGreen(1), 65535);
}

// What drawing reads: the same cells, converted through the library in this process
// (no converter process), with no text kept to save.
TEST_F(FormsPaletteTest, ReadingInTheProcessGivesTheCellsWithoutTheConvertersProcess)
{
    FormsAPILogClear();
    TOracleFormsColorAPI read(*api);
    read.ReadForm(form);
    EXPECT_FALSE(FormsAPILog().contains(QStringLiteral("in a process of its own"))) << FormsAPILog().toStdString();
    EXPECT_EQ(palettetest::workingFiles(QStringLiteral("orders")), QStringList());
    const std::unique_ptr<TOracleFormsColorAPI> loaded = api->API_GetFormsmoduleColors(form);
    ASSERT_EQ(read.Count(), 8);
    EXPECT_TRUE(read.SameColors(*loaded));
    EXPECT_EQ(read.TryGetColorByName(QStringLiteral("darkblue"), 0x123456), 0x800000u);

    const FormsAPIException e = raisedBy([&] { read.SaveAsFMT(m_work.file(QStringLiteral("read.fmt"))); });
    EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be saved"))) << e.message().toStdString();
    EXPECT_FALSE(QFile::exists(m_work.file(QStringLiteral("read.fmt"))));

    loaded->SetColorRed(7, 1);
    EXPECT_FALSE(read.SameColors(*loaded));
}

// A run's cache reads each file content once, shares one palette among files whose
// palettes are equal, and gives an empty palette for a file it cannot read.
TEST_F(FormsPaletteTest, TheCacheReadsEachContentOnce)
{
    TFormsPaletteCache cache;
    const QString copy = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"), QStringLiteral("copy.fmb"));
    const auto first = cache.palette(*api, form);
    EXPECT_EQ(cache.palette(*api, copy), first);
    EXPECT_EQ(cache.palette(*api, form), first);
    EXPECT_EQ(cache.readCount(), 1);
    EXPECT_EQ(first->Count(), 8);

    const QString other = formWithPalette(QStringLiteral("other"), palettetest::colorBlock(0, "ink", 1, 2, 3));
    const auto otherPalette = cache.palette(*api, other);
    EXPECT_NE(otherPalette, first);
    EXPECT_EQ(otherPalette->Count(), 1);
    EXPECT_EQ(cache.readCount(), 2);

    EXPECT_EQ(cache.palette(*api, m_work.file(QStringLiteral("gone.fmb")))->Count(), 0);
}

// A file asked for again is found without reading it, until it is written again: then
// its new palette is read, even with the same size at the same path and inode.
TEST_F(FormsPaletteTest, TheCacheReadsAFileWrittenAgain)
{
    TFormsPaletteCache cache;
    const QString first = formWithPalette(QStringLiteral("first"), palettetest::colorBlock(0, "ink", 1, 2, 3));
    const QString second = formWithPalette(QStringLiteral("second"), palettetest::colorBlock(0, "ink", 4, 5, 6));
    ASSERT_EQ(QFileInfo(first).size(), QFileInfo(second).size());
    const auto before = cache.palette(*api, first);
    EXPECT_EQ(cache.palette(*api, first), before);
    EXPECT_EQ(cache.readCount(), 1);

    QFile source(second);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile target(first);
    ASSERT_TRUE(target.open(QIODevice::ReadWrite));
    ASSERT_EQ(target.write(bytes), bytes.size());
    target.close();
    const auto after = cache.palette(*api, first);
    EXPECT_EQ(cache.readCount(), 2);
    EXPECT_FALSE(after->SameColors(*before));
    // The same bytes as the other file now: one palette for both.
    EXPECT_EQ(cache.palette(*api, second), after);
    EXPECT_EQ(cache.readCount(), 2);
}

// A run's cache reads every file in one private folder of its own, which holds no
// working file after a read (a failed one included) and goes with the cache.
TEST_F(FormsPaletteTest, TheCacheReadsInOneWorkingFolderOfItsOwn)
{
    auto cache = std::make_unique<TFormsPaletteCache>();
    const QString other = formWithPalette(QStringLiteral("other"), palettetest::colorBlock(0, "ink", 1, 2, 3));
    const QString broken = m_work.write(QStringLiteral("broken.fmb"), QByteArray("no module"));
    const QStringList made = palettetest::foldersMadeIn(GetTempDirectory(), [&] {
        EXPECT_EQ(cache->palette(*api, form)->Count(), 8);
        EXPECT_EQ(cache->palette(*api, other)->Count(), 1);
        EXPECT_EQ(cache->palette(*api, broken)->Count(), 0);
    });
    EXPECT_EQ(cache->readCount(), 3);
    ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
    const QString folder = GetTempDirectory() + made.first();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(palettetest::workingFiles(QStringLiteral("orders")), QStringList());
    cache.reset();
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
}

// A read converts its working copy where it lies, in the one private folder named after
// the module: the text is not converted in a second folder and moved over.
TEST_F(FormsPaletteTest, ReadingMakesOneWorkingFolder)
{
    TOracleFormsColorAPI read(*api);
    const QStringList made = palettetest::foldersMadeIn(GetTempDirectory(), [&] { read.ReadForm(form); });
    ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(made.first().startsWith(QLatin1String("orders_"))) << made.first().toStdString();
    EXPECT_EQ(read.Count(), 8);
    EXPECT_EQ(palettetest::workingFiles(QStringLiteral("orders")), QStringList());
}

// A working copy converts beside itself to the text any conversion gives; a copy the
// library cannot read raises and leaves no counterpart.
TEST_F(FormsPaletteTest, AWorkingCopyConvertsWhereItLies)
{
    const QString copy = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"), QStringLiteral("work.fmb"));
    const QString text = api->API_ConvertWorkingCopy(copy);
    EXPECT_EQ(QFileInfo(text).absoluteFilePath(), QFileInfo(copy).absolutePath() + QStringLiteral("/work.fmt"));
    EXPECT_EQ(testsupport::readAll(text), textOf(form));

    const QString broken = m_work.write(QStringLiteral("broken.fmb"), QByteArray("no module"));
    EXPECT_THROW(api->API_ConvertWorkingCopy(broken), FormsAPIException);
    EXPECT_FALSE(QFile::exists(m_work.file(QStringLiteral("broken.fmt"))));
}

// A palette read scans from a few lines before the first colour block to the line
// after the end line that stops the last block's scan, whole lines of either ending;
// everything else of the module's text is left out.
TEST_F(FormsPaletteTest, AReadScansOnlyThePaletteLines)
{
    const QString block = QStringLiteral("DEFINE  VG_COLOR\r\n   CELLID = 0\r\n   RED = 1\r\nEND\r\n");
    const QString twelve = QStringLiteral("L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10\r\nL11\r\nL12\r\n");
    const QString lastTen = QStringLiteral("L3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10\r\nL11\r\nL12\r\n");
    const QString canvas = QStringLiteral("DEFINE  F50CANVAS\r\n   NAME = C\r\nEND\r\n");
    const auto lf = [](QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
    struct Case
    {
        const char *name;
        QString text;
        QString scanned;
    };
    const Case cases[] = {
        {"no colour blocks", twelve + canvas, QString()},
        {"blocks first", block + block + QStringLiteral("\r\n") + canvas, block + block + QStringLiteral("\r\n")},
        {"blocks after many lines", twelve + block + canvas + canvas, lastTen + block + canvas.left(19)},
        {"line feeds only", lf(twelve + block + canvas), lf(lastTen + block + canvas.left(19))},
        // The scan of a block without its end line runs on to the next end line.
        {"last block unended", block + QStringLiteral("DEFINE  VG_COLOR\r\n   CELLID = 1\r\n") + canvas + canvas,
         block + QStringLiteral("DEFINE  VG_COLOR\r\n   CELLID = 1\r\n") + canvas + canvas.left(19)},
        {"an end line with more after it is none", block.chopped(2) + QStringLiteral(" \r\n") + canvas + canvas,
         block.chopped(2) + QStringLiteral(" \r\n") + canvas + canvas.left(19)},
        {"end line last", QStringLiteral("X\r\n") + block + QStringLiteral("Y"),
         QStringLiteral("X\r\n") + block + QStringLiteral("Y")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PaletteScanText(c.text), c.scanned) << c.name;
}
