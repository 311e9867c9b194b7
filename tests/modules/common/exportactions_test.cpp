/*
 * Checks how InitExportDialog prepares a save dialog for an output format. A table holds the
 * expected texts for five formats, and a loop sets up a dialog for each and reads its properties
 * back without showing it. A format that has no dialog must end in a QuelvarException.
 */
#include "modules/common/exportactions.h"

#include "core/system/quelvarexception.h"

#include <QFileDialog>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Every result page shows the same save dialog for a format: the users meet one
// title, extension and file type per format, whichever page they export from.
TEST(ExportDialogTest, EachFormatHasItsTitleExtensionAndFileType)
{
    const struct
    {
        TOutputFormat format;
        const char *title;
        const char *suffix;
        // Compared character by character, so the order of the patterns counts too: HTML has
        // "*.htm" before "*.HTM", XML has "*.XML" before "*.xml".
        const char *fileType;
    } cases[] = {
        {tofHTML, "Export to HTML", "htm", "HTML Webpage(*.htm, *.html) (*.htm *.HTM *.html *.HTML)"},
        {tofTXT, "Export to Text", "txt", "Text Files(*.txt) (*.txt *.TXT)"},
        {tofXML, "Export to XML", "xml", "XML Files(*.xml) (*.XML *.xml)"},
        {tofJSON, "Export to JSON", "json", "JSON Files(*.json) (*.JSON *.json)"},
        {tofExcel, "Export to Excel", "xlsx", "Excel Files(*.xlsx) (*.XLSX *.xlsx)"},
    };
    for (const auto &c : cases) {
        // A new dialog in each round, so no filter or title of the previous format can satisfy the
        // checks.
        QFileDialog dialog;
        InitExportDialog(dialog, c.format);
        EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.title));
        EXPECT_EQ(dialog.defaultSuffix(), QLatin1String(c.suffix));
        EXPECT_EQ(dialog.nameFilters(), (QStringList{QLatin1String(c.fileType), QStringLiteral("All Files (*.*)")}))
            << c.title;
        EXPECT_EQ(dialog.selectedNameFilter(), QLatin1String(c.fileType));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // With this option off, Qt asks before an existing file is replaced.
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite)) << c.title;
        EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("Save"));
    }
}

TEST(ExportDialogTest, AFormatWithoutADialogIsRefused)
{
    QFileDialog dialog;
    EXPECT_THROW(InitExportDialog(dialog, tofAutodetect), QuelvarException);
}

} // namespace
