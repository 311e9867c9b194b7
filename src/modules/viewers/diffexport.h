#pragma once

#include "model/diff/diffitems.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// The place of an editor in the difference viewer.
enum TDiffMemoPosition : quint8 { dmLeft, dmRight, dmCenter };

// One compared text as the difference viewer shows it.
struct TDiffExportSide
{
    TDiffMemoPosition Position = dmLeft;
    QString Text;       // the editor's current text, unsaved edits included
    QString FilePath;   // the module file the text belongs to
    qint64 FileSize = 0;
    QDateTime FileTime;
};

// Everything an export of the difference viewer writes, free of any widget.
struct TDiffExportSource
{
    // Page order: left, centre (with three editors), right.
    std::vector<TDiffExportSide> Sides;
    // Full display path of the property's parent object, "\" and the property's name.
    QString ObjectPath;
    bool IgnoreCase = false;
    QDateTime Now;
    // The data folder whose "HTMLPictures/" the HTML page takes as its base.
    QString MetadataDirectory;
    // Blanks per tab in the text export.
    int TabSize = 2;
};

// The lines of the sides as items, which the rows' columns point to.
struct TDiffExportLines;

// The sides aligned row by row: every list has the same count, nullptr is a gap.
// Lists follow the order of the source's sides.
struct TDiffExportRows
{
    std::vector<TDiffItemList> Columns;
    // The items of the columns, whose texts share the characters of the sides'
    // texts (a copy of each text is kept with them).
    std::shared_ptr<TDiffExportLines> Lines;
    int Count() const { return Columns.empty() ? 0 : Columns.front().Count(); }
};

// Aligns two or three sides (the centre as base); only the case option applies.
// Throws DiffException for another number of sides.
TDiffExportRows AlignDiffExportRows(const TDiffExportSource &source);

// The HTML page (lines ended by CR LF), every text escaped.
QString DiffExportHTML(const TDiffExportSource &source);
// The plain text document with the sides in columns (lines ended by CR LF).
QString DiffExportText(const TDiffExportSource &source);

// The texts of the two exports' task panels.
inline constexpr const char *C_DIFF_EXPORT_HTML_STEP = "Exporting results in HTML format";
inline constexpr const char *C_DIFF_EXPORT_HTML_DONE = "Exported results in HTML format to ";
inline constexpr const char *C_DIFF_EXPORT_HTML_FAILED = "Export as HTML failed.";
inline constexpr const char *C_DIFF_EXPORT_TEXT_STEP = "Exporting results in plain text format";
inline constexpr const char *C_DIFF_EXPORT_TEXT_DONE = "Exported results in plain text format to ";
inline constexpr const char *C_DIFF_EXPORT_TEXT_FAILED = "Export as plain text failed.";
inline constexpr const char *C_DIFF_EXPORT_SUCCESS_TITLE = "Export successfully completed";

// Writes the HTML page to fname as UTF-8 with byte-order mark (the page declares
// UTF-8), and the text document in the automatically chosen encoding. Both replace
// the file only once it is complete. Raise the text file errors of the core.
void SaveDiffExportHTML(const TDiffExportSource &source, const QString &fname);
void SaveDiffExportText(const TDiffExportSource &source, const QString &fname);
