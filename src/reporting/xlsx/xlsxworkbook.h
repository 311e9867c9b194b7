#pragma once

// A small OOXML workbook layer: it reads an XLSX file's sheets, cell texts and
// formats, lets the report filling write cell texts, insert and delete rows
// and columns (moving cells, merged ranges, row and column formats), merge
// cells, copy formats, make fonts bold and delete sheets, and writes the
// workbook again. Rows and columns count from 0.

#include "reporting/mustache/synmustache.h"

#include <QString>

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TXlsxCell
{
    std::string style; // the "s" attribute: index into the format list
    std::string type;  // the "t" attribute
    std::string value; // the <v> text
    std::string text;  // the text of string cells (shared or inline)
    std::string formula;
    std::vector<std::pair<std::string, std::string>> formulaAttributes;
};

struct TXlsxRow
{
    std::vector<std::pair<std::string, std::string>> attributes; // without "r" and "spans"
    std::map<int, TXlsxCell> cells;
};

struct TXlsxRange
{
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;
};

class TXlsxWorkbook
{
public:
    TXlsxWorkbook();
    ~TXlsxWorkbook();
    TXlsxWorkbook(const TXlsxWorkbook &) = delete;
    TXlsxWorkbook &operator=(const TXlsxWorkbook &) = delete;

    // Raises EReportError when the file is no workbook.
    void Load(const QString &fn);
    // Written through a temporary file beside fn, part by part: a sheet's rows
    // are compressed into the file as they are written out.
    void Save(const QString &fn);

    // A workbook made from a readable description:
    // {"sheets":[{"name":..., "columns":{"A":width}, "merge":["A1:C1"],
    //   "cells":{"A1":"text" | number | {"text":..., "bold":true, "italic":true,
    //   "fill":"RRGGBB", "color":"RRGGBB"}}}], "activeTab":index,
    //   "names":[{"name":..., "localSheetId":index, "ref":"'Sheet'!$A$1:$B$2"}]}
    static std::unique_ptr<TXlsxWorkbook> FromDescription(const TJson &description);

    int SheetCount() const { return static_cast<int>(m_sheets.size()); }
    QString SheetName(int sheet) const;
    // -1 when there is no such sheet.
    int SheetIndex(const QString &name) const;
    void DeleteSheet(int sheet);

    // The cells that exist, row by row and column by column.
    const std::map<int, TXlsxRow> &Rows(int sheet) const;
    // Shared and inline strings, numbers and other values as their text.
    QString CellText(int sheet, int row, int col) const;
    void SetCellText(int sheet, int row, int col, const QString &text);
    void ClearCellText(int sheet, int row, int col);

    // Writing a sheet's rows as they come, for sheets too large to hold: the
    // rows before row are final. They go out (into a spill until the save)
    // and are no longer kept; a change to one of them raises.
    void WriteOutRowsBefore(int sheet, int row);
    // Rows made below row, one after the other: the rows after row are set
    // aside until EndRowStream, which brings them back count rows further
    // down (with the merged ranges and references of the sheet that existed
    // at the start), as InsertRows(sheet, row, count) at the start would have
    // moved them. Rows cannot be inserted or deleted meanwhile.
    void BeginRowStream(int sheet, int row);
    void EndRowStream(int sheet, int row, int count);

    void InsertRows(int sheet, int row, int count);
    void DeleteRows(int sheet, int row, int count);
    void DeleteColumns(int sheet, int col, int count);
    void MergeCells(int sheet, int row, int col1, int col2);
    const std::vector<TXlsxRange> &MergedRanges(int sheet) const;
    // Gives the cell the format of another cell.
    void CopyFormat(int fromSheet, int fromRow, int fromCol, int sheet, int row, int col);
    void MakeBold(int sheet, int row, int col);

    // "AB12" as row 11, column 27; false when it is no cell reference.
    static bool ParseCellReference(const std::string &ref, int &row, int &col);
    static std::string CellReference(int row, int col);
    static std::string ColumnLetters(int col);
    // "A" is 0, "AB" is 27; -1 when s holds other characters or more than three.
    static int ColumnIndex(const QString &letters);

private:
    struct Sheet;
    struct Part;

    Sheet &sheet(int index);
    const Sheet &sheet(int index) const;
    TXlsxCell &cell(int sheet, int row, int col);
    // Raises when rows of the sheet were written out or are being streamed.
    static void requireAllRows(const Sheet &s);
    pugi::xml_document &partXml(const std::string &name);
    void parsePackage();
    void parseSheet(Sheet &s);
    // The sheet's part without its rows, and the rows' place in it (npos
    // when the sheet has none).
    std::string sheetFrame(Sheet &s, size_t &rowsAt);
    std::string relsPathOf(const std::string &part) const;

    std::vector<std::string> m_entryOrder;
    std::map<std::string, std::string> m_entries;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> m_xml; // parsed parts, written back on save
    std::string m_workbookPath;
    std::string m_stylesPath;
    std::vector<std::string> m_sharedStrings;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::map<std::string, std::string> m_boldStyles; // format index -> its bold twin
};
