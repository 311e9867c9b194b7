#pragma once

// A small in-memory table for scripts: named columns and rows of variant
// cells in one row-major array. A cell is 16 bytes: texts live in one UTF-16
// buffer of the table and the cell holds where; numbers and booleans are held
// in the cell itself; only values of other kinds are kept as QVariants aside.
// Loading a file then takes no allocation per cell, and sorting moves cells
// of 16 bytes. Three kinds of missing value stay apart:
// cells of added rows are Unassigned (an invalid QVariant), cells a new column
// gives the existing rows are Null (a QVariant holding nullptr), and a lookup
// that finds nothing returns Null.

#include "script/engine/hostbinding.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

namespace MemStoreEnums {
Q_NAMESPACE
enum TMemStoreSortType { stString, stNumeric, stMixed };
Q_ENUM_NS(TMemStoreSortType)
enum TMemStoreDirection { sdAscending, sdDescending };
Q_ENUM_NS(TMemStoreDirection)
} // namespace MemStoreEnums

using MemStoreEnums::TMemStoreDirection;
using MemStoreEnums::TMemStoreSortType;
using enum MemStoreEnums::TMemStoreDirection;
using enum MemStoreEnums::TMemStoreSortType;

// The errors of the table; scripts see them as plain exceptions.
class EMemStore : public script::HostError
{
public:
    explicit EMemStore(const QString &message) : script::HostError(message) {}
};

class TMemStore;

// One column: its name and its table. Its cells live in the table; its index
// is found by searching the table's columns for the object.
class TMemStoreColumn : public script::HostObject
{
public:
    TMemStoreColumn(TMemStore *owner, QString name) : fOwner(owner), fName(std::move(name)) {}
    QString hostClassName() const override { return QStringLiteral("TMemStoreColumn"); }

    TMemStore *Owner() const { return fOwner; }
    const QString &Name() const { return fName; }
    void SetName(const QString &name) { fName = name; }
    // Every cell of the column becomes Null.
    void ClearValues();
    QVariant GetRow(int row) const;
    void SetRow(int row, const QVariant &value);
    int RowCount() const;
    // The column's index; raises "Column index not found" when it left its table.
    int Column() const;

private:
    TMemStore *fOwner;
    QString fName;
};

class TMemStore : public script::HostObject
{
public:
    TMemStore() = default;
    ~TMemStore() override;
    QString hostClassName() const override { return QStringLiteral("TMemStore"); }

    static QVariant nullValue() { return QVariant::fromValue(nullptr); }

    // A column reference: integer kinds are the index, floats truncated,
    // anything else a name compared upper-cased in ASCII only.
    int ResolveColumn(const QVariant &col) const;
    int FindColumnByName(const QString &name) const;
    int IndexOfColumn(const TMemStoreColumn *column) const;

    TMemStoreColumn &AddColumn(const QString &name);
    TMemStoreColumn &InsertColumn(int idx, const QString &name);
    void DeleteColumn(const QVariant &col);
    int GetColumnIndex(const QVariant &col) const { return ResolveColumn(col); }
    TMemStoreColumn &GetColumn(int idx) const;
    std::unique_ptr<TMemStore> ExtractColumns(const QVariant &leftcol, const QVariant &rightcol) const;

    int AddRow(const QVariantList &values);
    int AddRowFromSource(const TMemStore *src, int row);
    int AddRowsFromSource(const TMemStore *src, int topRow, int bottomRow);
    int InsertRow(int row, const QVariantList &values);
    void CopyRow(int srcrow, int dstrow) { CopyRowFromSource(this, srcrow, dstrow); }
    void CopyRowFromSource(const TMemStore *src, int srcrow, int dstrow);
    void DeleteRow(int row);
    std::unique_ptr<TMemStore> ExtractRows(int toprow, int bottomrow) const;
    void SortRows(const QVariant &col, TMemStoreSortType sorttype, TMemStoreDirection direction);
    void SwapRow(int r1, int r2);
    // The texts of the colstring cells, each with its colobject cell as a
    // 32-bit tag; colobject -1 or "-1" gives texts without tags.
    QList<std::pair<QString, qint64>> RowsToStrings(const QVariant &colstring, const QVariant &colobject,
                                                    bool &withObjects) const;

    int LookupRow(int col, const QVariant &value) const;
    QVariant LookupValue(int searchCol, const QVariant &searchValue, const QVariant &resultColumn) const;
    std::unique_ptr<TMemStore> LookupRows(const QVariant &col, const QVariant &value) const;
    int LookupRowsCount(const QVariant &col, const QVariant &value) const;

    std::unique_ptr<TMemStore> ExtractCells(const QVariant &leftcol, int toprow, const QVariant &rightcol,
                                            int bottomrow) const;
    void CopyCells(const QVariant &srcleftcol, int srctoprow, const QVariant &srcrightcol, int srcbottomrow,
                   const QVariant &dstcolumn, int dstrow)
    {
        CopyCellsFromSource(this, srcleftcol, srctoprow, srcrightcol, srcbottomrow, dstcolumn, dstrow);
    }
    void CopyCellsFromSource(const TMemStore *src, const QVariant &srcleftcol, int srctoprow,
                             const QVariant &srcrightcol, int srcbottomrow, const QVariant &dstcolumn, int dstrow);

    void SaveToFile(const QString &fn) const { SaveAsCSV(fn, true, QStringLiteral(","), QStringLiteral("\r\n")); }
    void SaveAsCSV(const QString &fn, bool includeHeaders, const QString &separator, const QString &lineSeparator) const;
    QString CSVText(bool includeHeaders, const QString &separator, const QString &lineSeparator) const;
    void LoadFromFile(const QString &fn) { LoadAsCSV(fn, true, QStringLiteral(","), QStringLiteral("\r\n")); }
    // Where CR LF line ends are asked for (the default), each record may end with CR LF or LF alone.
    void LoadAsCSV(const QString &fn, bool headersFirstLine, const QString &separator, const QString &lineSeparator);
    void LoadCSVText(const QString &text, bool headersFirstLine, const QString &separator, const QString &lineSeparator);

    void Clear();
    void ClearRows() { SetRowCount(0); }

    QVariant GetCell(int row, const QVariant &column) const;
    void SetCell(int row, const QVariant &column, const QVariant &value);
    // The cell's value by index, unchecked: callers have checked row and column.
    QVariant cell(int row, int column) const { return valueOf(fcells[index(row, column)]); }

    int RowCount() const { return fRowCount; }
    void SetRowCount(int count);
    int ColumnCount() const { return int(fColumns.size()); }
    void SetColumnCount(int count);

private:
    friend class TMemStoreColumn;

    // One cell. A zeroed cell is Unassigned. A text cell owns its range of the
    // text buffer unless it was copied within the table: then both share it.
    struct Cell
    {
        enum Kind : std::uint16_t { Unassigned, Null, Text, Plain, Boxed };
        std::uint64_t bits = 0; // Text: offset; Plain: the value's bytes; Boxed: slot
        std::uint32_t size = 0; // Text: length in UTF-16 units
        std::uint16_t kind = Unassigned;
        std::uint16_t typeId = 0; // Plain: the value's meta type
    };
    static_assert(sizeof(Cell) == 16);

    std::size_t index(int row, int column) const { return std::size_t(row) * fColumns.size() + std::size_t(column); }
    void checkRow(int row) const;
    void checkSource(const TMemStore *src) const;

    QVariant valueOf(const Cell &c) const;
    QStringView textOf(const Cell &c) const;
    // The text a cell shows, as the script's string conversion gives it.
    QString cellString(const Cell &c) const;
    bool cellEquals(const Cell &c, const QVariant &value) const;
    // Gives up what the cell holds, leaving it Unassigned.
    void release(Cell &c);
    // Replaces the cell's value; the cell must be one of this table's.
    void assign(Cell &c, const QVariant &value);
    void assignText(Cell &c, QStringView text);
    // Replaces the cell's value by a copy of src's cell from.
    void assignCopy(Cell &c, const TMemStore &src, const Cell &from);
    void setCell(int row, int column, const QVariant &value) { assign(fcells[index(row, column)], value); }
    // Appends text to the buffer, first dropping the ranges no cell uses when
    // they have grown to half of it.
    std::uint64_t appendText(QStringView text);
    void compactText();
    // Drops every cell from row count on (releasing them) and every text and
    // boxed value once no row is left.
    void truncateRows(int count);

    std::vector<Cell> fcells;
    std::vector<char16_t> fText;
    std::size_t fDeadText = 0; // units of fText no cell may use any more
    std::vector<QVariant> fBoxed;
    std::vector<std::uint32_t> fFreeBoxes;
    int fRowCount = 0;
    std::vector<std::unique_ptr<TMemStoreColumn>> fColumns;
};
