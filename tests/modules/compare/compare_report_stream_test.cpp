#include "compare_module_test_support.h"

#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "reporting/xlsx/xlsxworkbook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <limits>
#include <string>

namespace comparemoduletest {
namespace {

using comparetest::kNewForm;
using comparetest::kOldForm;
using comparetest::kOldSide;

// The report time is the one part that may differ between two writes.
std::string withoutTimes(const QByteArray &bytes)
{
    static const QRegularExpression time(QStringLiteral(R"(\d\d[-./]\w+[-./]\d{2,4}[ T]?[\d:]*( [AP]M)?|\d{1,2}:\d\d [AP]M)"));
    return QString::fromUtf8(bytes).replace(time, QStringLiteral("TIME")).toStdString();
}

// A workbook's cells, row by row: its file is a zip archive with times in it.
std::string workbookCells(const QString &file)
{
    TXlsxWorkbook workbook;
    workbook.Load(file);
    std::string cells;
    for (int sheet = 0; sheet < workbook.SheetCount(); ++sheet) {
        cells += "sheet " + workbook.SheetName(sheet).toStdString() + "\n";
        for (const auto &[row, content] : workbook.Rows(sheet)) {
            cells += std::to_string(row) + ":";
            for (const auto &[col, cell] : content.cells)
                cells += " [" + std::to_string(col) + "] " + workbook.CellText(sheet, row, col).toStdString();
            cells += "\n";
        }
    }
    return withoutTimes(QByteArray::fromStdString(cells));
}

// A report written row by row, each row going on by itself (a spill on disk at once),
// reads as the report written whole: the text reports held whole in memory, the data
// reports from the report data made at once, as the framework writes them.
class CompareReportStreamTest : public CompareModuleTest
{
protected:
    // The compares of the table; a folder compare lets go of every file's content
    // (keeping the rows of the report's format, or not) so that the report reads them.
    enum class Compare { Files2Way, Files3Way, FoldersKeptRows, FoldersReadAgain, Folders3Way };

    void runCompare(Compare compare, TOutputFormat format)
    {
        switch (compare) {
        case Compare::Files2Way:
            compareFiles(QLatin1String(kOldForm), QLatin1String(kNewForm));
            return;
        case Compare::Files3Way:
            compareFiles(QLatin1String(kOldSide), QLatin1String(kNewForm), QLatin1String(kOldForm));
            return;
        case Compare::FoldersKeptRows:
        case Compare::FoldersReadAgain:
        case Compare::Folders3Way:
            break;
        }
        const bool threeWay = compare == Compare::Folders3Way;
        for (const char *name : {"a.fmb", "b.fmb", "sub/c.fmb"}) {
            write(QStringLiteral("one/") + QLatin1String(name), QLatin1String(threeWay ? kOldSide : kOldForm));
            write(QStringLiteral("two/") + QLatin1String(name), QLatin1String(kNewForm));
            if (threeWay)
                write(QStringLiteral("base/") + QLatin1String(name), QLatin1String(kOldForm));
        }
        write(QStringLiteral("one/gone.fmb"), QLatin1String(kOldForm));
        write(QStringLiteral("two/sub/new.fmb"), QLatin1String(kNewForm));
        module->setDirectoryOld(dir.file(QStringLiteral("one")));
        module->setDirectoryNew(dir.file(QStringLiteral("two")));
        module->setDirectoryBase(threeWay ? dir.file(QStringLiteral("base")) : QString());
        module->setCompareMode(threeWay ? mcmDirectory3Way : mcmDirectory2Way);
        module->setKeptByteBudget(0);
        module->RunCompare(compare == Compare::FoldersKeptRows ? format : tofAutodetect);
    }

    int releasedFiles() const
    {
        const auto *root = dynamic_cast<const TOracleModuleComparerDirectory *>(module->ModuleComparer()->ModuleObject());
        if (!root)
            return 0;
        const std::function<int(const TOracleModuleComparerDirectory &)> count =
            [&](const TOracleModuleComparerDirectory &folder) {
                int released = 0;
                for (const auto &file : folder.Files())
                    released += file->IsContentReleased() ? 1 : 0;
                for (const auto &sub : folder.Directories())
                    released += count(*sub);
                return released;
            };
        return count(*root);
    }

    // The report of the format written as it goes, every row by itself.
    QString streamed(TOutputFormat format)
    {
        module->setReportHeldBytes(0);
        return exportTo(format, QStringLiteral("streamed"));
    }

    // The same report written whole.
    QString whole(TOutputFormat format)
    {
        const QString file = dir.file(QStringLiteral("whole") + extension(format));
        switch (format) {
        case tofHTML:
        case tofTXT:
            module->setReportHeldBytes(std::numeric_limits<qsizetype>::max() / 2);
            return exportTo(format, QStringLiteral("whole"));
        case tofJSON:
        case tofXML:
        case tofExcel:
            module->RunExportToFile(file, format);
            return file;
        case tofAutodetect:
            break;
        }
        return QString();
    }

    static QString extension(TOutputFormat format)
    {
        switch (format) {
        case tofHTML: return QStringLiteral(".htm");
        case tofTXT: return QStringLiteral(".txt");
        case tofJSON: return QStringLiteral(".json");
        case tofXML: return QStringLiteral(".xml");
        case tofExcel: return QStringLiteral(".xlsx");
        case tofAutodetect: break;
        }
        return QString();
    }

    QString exportTo(TOutputFormat format, const QString &name)
    {
        const QString file = dir.file(name + extension(format));
        switch (format) {
        case tofHTML: module->ExportToHTML(file); break;
        case tofTXT: module->ExportToTEXT(file); break;
        case tofJSON: module->ExportToJSON(file); break;
        case tofXML: module->ExportToXML(file); break;
        case tofExcel: module->ExportToExcel(file); break;
        case tofAutodetect: break;
        }
        return file;
    }

    static std::string content(const QString &file, TOutputFormat format)
    {
        if (format == tofExcel)
            return workbookCells(file);
        return withoutTimes(testsupport::readAll(file));
    }
};

TEST_F(CompareReportStreamTest, EveryFormatWrittenRowByRowReadsAsWrittenWhole)
{
    const struct
    {
        const char *name;
        Compare compare;
        int released;
    } compares[] = {
        {"files 2-way", Compare::Files2Way, 0},
        {"files 3-way", Compare::Files3Way, 0},
        {"folders, rows kept of released files", Compare::FoldersKeptRows, 3},
        {"folders, released files read again", Compare::FoldersReadAgain, 3},
        {"folders 3-way", Compare::Folders3Way, 3},
    };
    const struct
    {
        const char *name;
        TOraclePropertyFilterMode mode;
        bool showUnchanged;
    } filters[] = {
        {"all", efmAll, false},
        {"changed", efmChangedPropsOnly, false},
        {"objects", efmObjectsOnly, false},
        {"unchanged shown", efmAll, true},
    };
    for (const TOutputFormat format : {tofTXT, tofHTML, tofJSON, tofXML, tofExcel}) {
        for (const auto &compare : compares) {
            for (const auto &filter : filters) {
                SCOPED_TRACE(extension(format).toStdString() + ", " + compare.name + ", " + filter.name);
                module->setFilterMode(filter.mode);
                module->setShowUnchangedObjAndProps(filter.showUnchanged);
                runCompare(compare.compare, format);
                ASSERT_EQ(releasedFiles(), compare.released);
                const QString rowByRow = streamed(format);
                // The report lets go of each file it read again.
                EXPECT_EQ(releasedFiles(), compare.released);
                const QString atOnce = whole(format);
                const std::string expected = content(atOnce, format);
                EXPECT_GT(expected.size(), 200u);
                EXPECT_EQ(content(rowByRow, format), expected);
                // The default pieces write the same report.
                module->setReportHeldBytes(4 << 20);
                EXPECT_EQ(content(exportTo(format, QStringLiteral("default")), format), expected);
                for (const QString &file : {rowByRow, atOnce})
                    QFile::remove(file);
            }
        }
    }
}

// A text report that fails part way, its head written, leaves the file it would
// have replaced as it was, and nothing beside it.
TEST_F(CompareReportStreamTest, ATextReportFailingPartWayLeavesTheFileItWouldReplace)
{
    compareFiles(QLatin1String(kOldForm), QLatin1String(kNewForm));
    module->setReportHeldBytes(0);
    // A template without the row part fails at the first row, after the head.
    module->setTemplateFilename(
        write(QStringLiteral("t/broken.txt"), QStringLiteral("===#HEADER#===\nhead\n===#FOOTER#===\nfoot\n")));
    for (const TOutputFormat format : {tofTXT, tofHTML}) {
        SCOPED_TRACE(extension(format).toStdString());
        const QString file = write(QStringLiteral("out/kept") + extension(format), QStringLiteral("before"));
        EXPECT_ANY_THROW(format == tofHTML ? module->ExportToHTML(file) : module->ExportToTEXT(file));
        EXPECT_EQ(testsupport::readAll(file), QByteArray("before"));
        EXPECT_EQ(QDir(dir.file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("kept") + extension(format)});
        QFile::remove(file);
    }
}

} // namespace
} // namespace comparemoduletest
