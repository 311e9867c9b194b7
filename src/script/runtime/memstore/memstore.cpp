#include "script/runtime/memstore/memstore.h"

#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/text/stringcollection.h"
#include "core/text/texterror.h"
#include "script/engine/hostlimits.h"
#include "script/runtime/libraries/libraryargs.h"
#include "script/engine/nodes.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <variant>

namespace {

const QString ColumnOutOfRange = QStringLiteral("Column index out of range");
const QString RowOutOfRange = QStringLiteral("Row index out of range");
const QString TooManyValues = QStringLiteral("Too many values");
const QString TooManyColumns = QStringLiteral("Too many columns");

bool isUnassigned(const QVariant &v)
{
    return !v.isValid();
}

bool isNull(const QVariant &v)
{
    return v.isValid() && v.typeId() == QMetaType::Nullptr;
}

bool isFloatKind(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QString asciiUpper(QString s)
{
    for (QChar &c : s) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return s;
}

// Compares by UTF-16 code units with a to z folded to upper case; a text
// that is a prefix of the other sorts first.
int compareAsciiUpper(const QString &a, const QString &b)
{
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t cx = fold(x[i].unicode());
        const char16_t cy = fold(y[i].unicode());
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

QString cellText(const QVariant &v)
{
    return script::variantToString(v);
}

// A number as the sort and the lookups compare it: 64-bit integers exactly,
// anything with a fraction as a double.
using Number = std::variant<qint64, double>;

[[noreturn]] void conversionError(const QString &target)
{
    throw script::HostError(QStringLiteral("Could not convert variant of type (String) into type (%1)").arg(target),
                            QStringLiteral("EVariantError"));
}

std::optional<Number> parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 i = t.toLongLong(&ok);
    if (ok)
        return Number(i);
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = t.toDouble(&ok);
    if (ok)
        return Number(d);
    return std::nullopt;
}

Number toNumber(const QVariant &v)
{
    if (!v.isValid() || isNull(v))
        return Number(qint64(0));
    if (v.typeId() == QMetaType::Bool)
        return Number(qint64(v.toBool() ? -1 : 0));
    if (isFloatKind(v))
        return Number(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        if (std::optional<Number> n = parseNumber(v.toString()))
            return *n;
        conversionError(QStringLiteral("Double"));
    }
    return Number(v.toLongLong());
}

int compareNumbers(const Number &a, const Number &b)
{
    if (std::holds_alternative<qint64>(a) && std::holds_alternative<qint64>(b)) {
        const qint64 x = std::get<qint64>(a);
        const qint64 y = std::get<qint64>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const auto asLong = [](const Number &n) {
        return std::holds_alternative<qint64>(n) ? (long double)std::get<qint64>(n) : (long double)std::get<double>(n);
    };
    const long double x = asLong(a);
    const long double y = asLong(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool isNumberKind(const QVariant &v)
{
    return IsIntegerVariant(v) || isFloatKind(v) || v.typeId() == QMetaType::Bool;
}

// Unassigned equals only Unassigned, Null only Null; other values compare
// as the script's = does: numbers by value, texts exactly, a text and a
// number as numbers when the text is one.
bool valuesEqual(const QVariant &a, const QVariant &b)
{
    if (isUnassigned(a) || isUnassigned(b))
        return isUnassigned(a) && isUnassigned(b);
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    if (isNumberKind(a) && isNumberKind(b))
        return compareNumbers(toNumber(a), toNumber(b)) == 0;
    if (isNumberKind(a) != isNumberKind(b)) {
        const QVariant &text = isNumberKind(a) ? b : a;
        const QVariant &number = isNumberKind(a) ? a : b;
        if (std::optional<Number> n = parseNumber(text.toString()))
            return compareNumbers(*n, toNumber(number)) == 0;
        return false;
    }
    return cellText(a) == cellText(b);
}

} // namespace

// ---- columns

void TMemStoreColumn::ClearValues()
{
    const int k = Column();
    for (int r = 0; r < fOwner->RowCount(); ++r)
        fOwner->cell(r, k) = TMemStore::nullValue();
}

QVariant TMemStoreColumn::GetRow(int row) const
{
    return fOwner->GetCell(row, Column());
}

void TMemStoreColumn::SetRow(int row, const QVariant &value)
{
    fOwner->SetCell(row, Column(), value);
}

int TMemStoreColumn::RowCount() const
{
    return fOwner->RowCount();
}

int TMemStoreColumn::Column() const
{
    return fOwner->IndexOfColumn(this);
}

// ---- table

TMemStore::~TMemStore() = default;

int TMemStore::FindColumnByName(const QString &name) const
{
    const QString key = asciiUpper(name);
    for (std::size_t i = 0; i < fColumns.size(); ++i) {
        if (asciiUpper(fColumns[i]->Name()) == key)
            return int(i);
    }
    return -1;
}

int TMemStore::ResolveColumn(const QVariant &col) const
{
    qint64 k = -1;
    if (IsIntegerVariant(col)) {
        k = col.toLongLong();
    } else if (isFloatKind(col)) {
        const double d = std::trunc(col.toDouble());
        k = std::isfinite(d) && std::fabs(d) < 1e18 ? qint64(d) : -1;
    } else {
        k = FindColumnByName(cellText(col));
    }
    if (k < 0 || k >= ColumnCount())
        throw EMemStore(ColumnOutOfRange);
    return int(k);
}

int TMemStore::IndexOfColumn(const TMemStoreColumn *column) const
{
    for (std::size_t i = 0; i < fColumns.size(); ++i) {
        if (fColumns[i].get() == column)
            return int(i);
    }
    throw EMemStore(QStringLiteral("Column index not found"));
}

TMemStoreColumn &TMemStore::AddColumn(const QString &name)
{
    return InsertColumn(ColumnCount(), name);
}

TMemStoreColumn &TMemStore::InsertColumn(int idx, const QString &name)
{
    const int c = ColumnCount();
    if (idx < 0 || idx > c)
        throw EMemStore(ColumnOutOfRange);
    // Re-lay the cells from stride c to c + 1 in place, from the end toward
    // the start, so no cell is overwritten before it has moved.
    const std::size_t rows = std::size_t(fRowCount);
    script::RequireHeldElements(qint64(rows * std::size_t(c + 1)));
    fcells.resize(rows * std::size_t(c + 1));
    for (std::size_t r = rows; r-- > 0;) {
        for (int k = c; k-- > 0;) {
            const std::size_t to = r * std::size_t(c + 1) + std::size_t(k >= idx ? k + 1 : k);
            fcells[to] = std::move(fcells[r * std::size_t(c) + std::size_t(k)]);
        }
        fcells[r * std::size_t(c + 1) + std::size_t(idx)] = nullValue();
    }
    fColumns.insert(fColumns.begin() + idx, std::make_unique<TMemStoreColumn>(this, name));
    return *fColumns[std::size_t(idx)];
}

void TMemStore::DeleteColumn(const QVariant &col)
{
    const int k = ResolveColumn(col);
    const int c = ColumnCount();
    const std::size_t rows = std::size_t(fRowCount);
    for (std::size_t r = 0; r < rows; ++r) {
        for (int j = 0; j < c; ++j) {
            if (j == k)
                continue;
            const std::size_t to = r * std::size_t(c - 1) + std::size_t(j > k ? j - 1 : j);
            fcells[to] = std::move(fcells[r * std::size_t(c) + std::size_t(j)]);
        }
    }
    fcells.resize(rows * std::size_t(c - 1));
    fColumns.erase(fColumns.begin() + k);
}

TMemStoreColumn &TMemStore::GetColumn(int idx) const
{
    if (idx < 0 || idx >= ColumnCount())
        throw EMemStore(ColumnOutOfRange);
    return *fColumns[std::size_t(idx)];
}

std::unique_ptr<TMemStore> TMemStore::ExtractColumns(const QVariant &leftcol, const QVariant &rightcol) const
{
    return ExtractCells(leftcol, 0, rightcol, RowCount() - 1);
}

void TMemStore::checkRow(int row) const
{
    if (row < 0 || row >= fRowCount)
        throw EMemStore(RowOutOfRange);
}

void TMemStore::checkSource(const TMemStore *src) const
{
    if (!src)
        throw EMemStore(QStringLiteral("Source table is nil"));
}

void TMemStore::SetRowCount(int count)
{
    if (count < 0)
        throw EMemStore(RowOutOfRange);
    if (count == 0) {
        std::vector<QVariant>().swap(fcells);
        fRowCount = 0;
        return;
    }
    // A size beyond the script host's limits is refused before any memory is
    // taken; the count changes only once the cells are there, so that a failed
    // resize leaves the table as it was.
    script::RequireHeldElements(count);
    const std::size_t needed = std::size_t(count) * fColumns.size();
    script::RequireHeldElements(qint64(needed));
    if (fcells.capacity() < needed) {
        // Room for 100 more rows at least, and geometric growth beyond, so
        // that rows appended one by one reallocate rarely and in linear time.
        const std::size_t limit = std::size_t(script::MaxElementCount);
        fcells.reserve(std::max(needed, std::min(std::max(std::size_t(count + 100) * fColumns.size(),
                                                          fcells.capacity() * 2),
                                                 limit)));
    }
    // The array always holds exactly RowCount x ColumnCount cells, so the
    // cells a larger count brings in are new, Unassigned ones.
    fcells.resize(needed);
    fRowCount = count;
}

void TMemStore::SetColumnCount(int count)
{
    if (count < 0)
        throw EMemStore(ColumnOutOfRange);
    while (ColumnCount() < count)
        AddColumn(QString());
    while (ColumnCount() > count)
        DeleteColumn(ColumnCount() - 1);
}

int TMemStore::AddRow(const QVariantList &values)
{
    if (values.size() > ColumnCount())
        throw EMemStore(TooManyValues);
    const int row = fRowCount;
    SetRowCount(row + 1);
    for (int c = 0; c < values.size(); ++c)
        cell(row, c) = values.at(c);
    return row;
}

int TMemStore::AddRowFromSource(const TMemStore *src, int row)
{
    checkSource(src);
    if (src->ColumnCount() > ColumnCount())
        throw EMemStore(TooManyColumns);
    src->checkRow(row);
    const int dst = fRowCount;
    CopyRowFromSource(src, row, dst);
    return dst;
}

int TMemStore::AddRowsFromSource(const TMemStore *src, int topRow, int bottomRow)
{
    checkSource(src);
    if (bottomRow < topRow)
        return -1;
    if (src->ColumnCount() > ColumnCount())
        throw EMemStore(TooManyColumns);
    src->checkRow(topRow);
    src->checkRow(bottomRow);
    const int first = fRowCount;
    // src may be this table: its rows top..bottom do not move while rows are appended.
    for (int r = topRow; r <= bottomRow; ++r)
        CopyRowFromSource(src, r, fRowCount);
    return first;
}

int TMemStore::InsertRow(int row, const QVariantList &values)
{
    if (row < 0 || row > fRowCount)
        throw EMemStore(RowOutOfRange);
    if (values.size() > ColumnCount())
        throw EMemStore(TooManyValues);
    const int c = ColumnCount();
    SetRowCount(fRowCount + 1);
    // Every row from row on moves down one; the inserted row starts as a copy
    // of the row now below it.
    for (int r = fRowCount - 1; r > row; --r) {
        for (int k = 0; k < c; ++k)
            cell(r, k) = cell(r - 1, k);
    }
    for (int k = 0; k < values.size(); ++k)
        cell(row, k) = values.at(k);
    return row;
}

void TMemStore::CopyRowFromSource(const TMemStore *src, int srcrow, int dstrow)
{
    checkSource(src);
    if (src->ColumnCount() > ColumnCount())
        throw EMemStore(TooManyColumns);
    src->checkRow(srcrow);
    if (dstrow < 0)
        throw EMemStore(RowOutOfRange);
    if (dstrow >= fRowCount)
        SetRowCount(dstrow + 1);
    if (src == this && srcrow == dstrow)
        return;
    for (int k = 0; k < src->ColumnCount(); ++k)
        cell(dstrow, k) = src->cell(srcrow, k);
}

void TMemStore::DeleteRow(int row)
{
    checkRow(row);
    const int c = ColumnCount();
    for (int r = row; r + 1 < fRowCount; ++r) {
        for (int k = 0; k < c; ++k)
            cell(r, k) = std::move(cell(r + 1, k));
    }
    SetRowCount(fRowCount - 1);
}

std::unique_ptr<TMemStore> TMemStore::ExtractRows(int toprow, int bottomrow) const
{
    return ExtractCells(0, toprow, ColumnCount() - 1, bottomrow);
}

void TMemStore::SwapRow(int r1, int r2)
{
    checkRow(r1);
    checkRow(r2);
    for (int k = 0; k < ColumnCount(); ++k)
        std::swap(cell(r1, k), cell(r2, k));
}

void TMemStore::SortRows(const QVariant &col, TMemStoreSortType sorttype, TMemStoreDirection direction)
{
    const int k = ResolveColumn(col);
    if (fRowCount < 2)
        return;
    // Every key is converted before any row moves, so a value that does not
    // convert raises with the table unchanged.
    std::vector<int> order(static_cast<std::size_t>(fRowCount));
    std::iota(order.begin(), order.end(), 0);
    const auto sortBy = [&](auto keys, auto compare) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compare(keys[std::size_t(a)], keys[std::size_t(b)]);
            return direction == sdDescending ? c > 0 : c < 0;
        });
    };
    switch (sorttype) {
    case stNumeric: {
        std::vector<Number> keys;
        keys.reserve(order.size());
        for (int r = 0; r < fRowCount; ++r)
            keys.push_back(toNumber(cell(r, k)));
        sortBy(std::move(keys), compareNumbers);
        break;
    }
    case stMixed: {
        std::vector<QString> keys;
        keys.reserve(order.size());
        for (int r = 0; r < fRowCount; ++r)
            keys.push_back(cellText(cell(r, k)));
        sortBy(std::move(keys), [](const QString &a, const QString &b) { return StringCollection->CompareStrNat(a, b); });
        break;
    }
    case stString:
    default: {
        std::vector<QString> keys;
        keys.reserve(order.size());
        for (int r = 0; r < fRowCount; ++r)
            keys.push_back(cellText(cell(r, k)));
        sortBy(std::move(keys), compareAsciiUpper);
        break;
    }
    }
    // Move whole rows into their new order.
    const std::size_t c = fColumns.size();
    std::vector<QVariant> sorted;
    sorted.reserve(fcells.capacity());
    for (std::size_t r = 0; r < order.size(); ++r) {
        for (std::size_t j = 0; j < c; ++j)
            sorted.push_back(std::move(fcells[std::size_t(order[r]) * c + j]));
    }
    fcells.swap(sorted);
}

QList<std::pair<QString, qint64>> TMemStore::RowsToStrings(const QVariant &colstring, const QVariant &colobject,
                                                           bool &withObjects) const
{
    const int s = ResolveColumn(colstring);
    withObjects = !valuesEqual(colobject, QStringLiteral("-1"));
    const int o = withObjects ? ResolveColumn(colobject) : -1;
    QList<std::pair<QString, qint64>> entries;
    entries.reserve(fRowCount);
    for (int r = 0; r < fRowCount; ++r) {
        qint64 tag = 0;
        if (withObjects) {
            const Number n = toNumber(cell(r, o));
            tag = std::holds_alternative<qint64>(n) ? qint64(qint32(std::get<qint64>(n)))
                                                    : qint64(qint32(std::llround(std::get<double>(n))));
        }
        entries.append({cellText(cell(r, s)), tag});
    }
    return entries;
}

int TMemStore::LookupRow(int col, const QVariant &value) const
{
    if (col < 0 || col >= ColumnCount())
        throw EMemStore(ColumnOutOfRange);
    for (int r = 0; r < fRowCount; ++r) {
        if (valuesEqual(cell(r, col), value))
            return r;
    }
    return -1;
}

QVariant TMemStore::LookupValue(int searchCol, const QVariant &searchValue, const QVariant &resultColumn) const
{
    const int result = ResolveColumn(resultColumn);
    const int row = LookupRow(searchCol, searchValue);
    return row < 0 ? nullValue() : cell(row, result);
}

std::unique_ptr<TMemStore> TMemStore::LookupRows(const QVariant &col, const QVariant &value) const
{
    const int k = ResolveColumn(col);
    auto table = std::make_unique<TMemStore>();
    for (const auto &column : fColumns)
        table->AddColumn(column->Name());
    for (int r = 0; r < fRowCount; ++r) {
        if (valuesEqual(cell(r, k), value))
            table->CopyRowFromSource(this, r, table->RowCount());
    }
    return table;
}

int TMemStore::LookupRowsCount(const QVariant &col, const QVariant &value) const
{
    const int k = ResolveColumn(col);
    int count = 0;
    for (int r = 0; r < fRowCount; ++r)
        count += valuesEqual(cell(r, k), value) ? 1 : 0;
    return count;
}

std::unique_ptr<TMemStore> TMemStore::ExtractCells(const QVariant &leftcol, int toprow, const QVariant &rightcol,
                                                   int bottomrow) const
{
    const int l = ResolveColumn(leftcol);
    const int r = ResolveColumn(rightcol);
    const qint64 rows = qint64(bottomrow) - toprow + 1;
    if (rows < 0)
        throw EMemStore(RowOutOfRange);
    auto table = std::make_unique<TMemStore>();
    table->SetRowCount(int(rows));
    if (r < l)
        return table;
    if (rows > 0) {
        checkRow(toprow);
        checkRow(bottomrow);
    }
    for (int c = l; c <= r; ++c) {
        table->AddColumn(fColumns[std::size_t(c)]->Name());
        for (int row = 0; row < rows; ++row)
            table->cell(row, c - l) = cell(toprow + row, c);
    }
    return table;
}

void TMemStore::CopyCellsFromSource(const TMemStore *src, const QVariant &srcleftcol, int srctoprow,
                                    const QVariant &srcrightcol, int srcbottomrow, const QVariant &dstcolumn,
                                    int dstrow)
{
    checkSource(src);
    const int b = src->ResolveColumn(srcleftcol);
    const int e = src->ResolveColumn(srcrightcol);
    const int a = ResolveColumn(dstcolumn);
    if (qint64(a) + (e - b + 1) > ColumnCount())
        throw EMemStore(TooManyColumns);
    if (qint64(dstrow) + (qint64(srcbottomrow) - srctoprow + 1) > fRowCount)
        throw EMemStore(QStringLiteral("Too many rows"));
    if (srcbottomrow < srctoprow || e < b)
        return;
    src->checkRow(srctoprow);
    src->checkRow(srcbottomrow);
    if (dstrow < 0)
        throw EMemStore(RowOutOfRange);
    // Reading the whole block before writing makes overlapping copies within
    // one table come out as if the source had been copied first.
    const int width = e - b + 1;
    std::vector<QVariant> block;
    block.reserve(std::size_t(srcbottomrow - srctoprow + 1) * std::size_t(width));
    for (int s = srctoprow; s <= srcbottomrow; ++s) {
        for (int c = b; c <= e; ++c)
            block.push_back(src->cell(s, c));
    }
    std::size_t i = 0;
    for (int s = srctoprow; s <= srcbottomrow; ++s) {
        for (int c = b; c <= e; ++c)
            cell(dstrow + s - srctoprow, a + c - b) = std::move(block[i++]);
    }
}

void TMemStore::Clear()
{
    ClearRows();
    fColumns.clear();
}

QVariant TMemStore::GetCell(int row, const QVariant &column) const
{
    checkRow(row);
    return cell(row, ResolveColumn(column));
}

void TMemStore::SetCell(int row, const QVariant &column, const QVariant &value)
{
    checkRow(row);
    cell(row, ResolveColumn(column)) = value;
}

// ---- CSV

namespace {

// The file's text as the text toolkit reads it. A file of ASCII bytes only
// (no byte-order mark, nothing above 0x7F) reads the same in every ANSI code
// page, so it is taken directly, without the code-page conversion.
QString loadText(const QString &fn)
{
    QByteArray bytes;
    try {
        bytes = ReadFileChecked(fn);
    } catch (const FileReadError &e) {
        throw TextFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fn, e.reason()), fn);
    }
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (unsigned char)c < 0x80; });
    if (ascii)
        return QString::fromLatin1(bytes);
    return StringCollection->DecodeStr(bytes);
}

void checkSeparators(const QString &separator, const QString &lineSeparator)
{
    if (separator.isEmpty() || lineSeparator.isEmpty())
        throw EMemStore(QStringLiteral("Separator must not be empty"));
}

void appendField(QString &out, const QString &text, const QString &separator, const QString &lineSeparator)
{
    // A field with a quote, a line break or the first character of either
    // separator is quoted: with a separator of several characters, "|" before
    // or after "||" would otherwise read as part of a separator.
    const QChar sep0 = separator.at(0);
    const QChar line0 = lineSeparator.at(0);
    const bool quote = std::any_of(text.cbegin(), text.cend(), [&](QChar c) {
        return c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == sep0 || c == line0;
    });
    if (!quote) {
        out += text;
        return;
    }
    out += QLatin1Char('"');
    for (QChar ch : text) {
        if (ch == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += ch;
    }
    out += QLatin1Char('"');
}

} // namespace

QString TMemStore::CSVText(bool includeHeaders, const QString &separator, const QString &lineSeparator) const
{
    checkSeparators(separator, lineSeparator);
    QString out;
    const int c = ColumnCount();
    if (includeHeaders) {
        for (int k = 0; k < c; ++k) {
            if (k > 0)
                out += separator;
            appendField(out, fColumns[std::size_t(k)]->Name(), separator, lineSeparator);
        }
        out += lineSeparator;
    }
    for (int r = 0; r < fRowCount; ++r) {
        for (int k = 0; k < c; ++k) {
            if (k > 0)
                out += separator;
            appendField(out, cellText(cell(r, k)), separator, lineSeparator);
        }
        out += lineSeparator;
    }
    return out;
}

void TMemStore::SaveAsCSV(const QString &fn, bool includeHeaders, const QString &separator,
                          const QString &lineSeparator) const
{
    const QString text = CSVText(includeHeaders, separator, lineSeparator);
    // ASCII text is the same in every ANSI code page: a new file gets it
    // directly, without the code-page round trip; an existing one keeps its
    // encoding through SaveStr.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QFileInfo existing(fn);
    if (ascii && !text.isEmpty() && !(existing.isFile() && existing.size() > 0)) {
        try {
            WriteWholeFile(fn, text.toLatin1());
        } catch (const FileWriteError &e) {
            throw TextFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fn, e.reason()), fn);
        }
        return;
    }
    StringCollection->SaveStr(text, fn, emAutodetect);
}

void TMemStore::LoadAsCSV(const QString &fn, bool headersFirstLine, const QString &separator,
                          const QString &lineSeparator)
{
    checkSeparators(separator, lineSeparator);
    LoadCSVText(loadText(fn), headersFirstLine, separator, lineSeparator);
}

void TMemStore::LoadCSVText(const QString &text, bool headersFirstLine, const QString &separator,
                            const QString &lineSeparator)
{
    checkSeparators(separator, lineSeparator);
    Clear();
    const QStringView all(text);
    const qsizetype n = all.size();
    const QChar sep0 = separator.at(0);
    const QChar line0 = lineSeparator.at(0);
    // Where CR LF is asked for, a record may also end with LF alone: the line
    // end is decided per record, so a file with LF line ends reads the same
    // when one quoted field holds CR LF.
    const bool lfToo = lineSeparator == QLatin1String("\r\n");
    // The length of the line end at q, 0 when there is none.
    const auto lineEndAt = [&](qsizetype q) -> qsizetype {
        if (all.at(q) == line0 && all.sliced(q).startsWith(lineSeparator))
            return lineSeparator.size();
        return lfToo && all.at(q) == QLatin1Char('\n') ? 1 : 0;
    };
    qsizetype p = 0;
    int i = 0;
    int r = 0;
    bool header = headersFirstLine;
    bool fieldSeen = false; // a field was read for column i of this line
    bool lineHasSeparator = false;
    // An empty header field still names a column (with an empty name), so the
    // later columns keep their places.
    const auto closeHeaderField = [&] {
        if (header && !fieldSeen && i >= ColumnCount())
            AddColumn(QString());
    };
    // Room for every line's row at once, so that reading does not regrow the array.
    const qsizetype lines = (lfToo ? all.count(QLatin1Char('\n')) : all.count(lineSeparator)) + 1;
    bool reserved = false;
    const auto storeField = [&](QString field) {
        fieldSeen = true;
        if (header) {
            AddColumn(std::move(field));
            return;
        }
        while (i >= ColumnCount())
            AddColumn(QString::number(ColumnCount() + 1));
        if (!reserved) {
            fcells.reserve(std::size_t(lines) * fColumns.size());
            reserved = true;
        }
        if (r >= fRowCount)
            SetRowCount(r + 1);
        cell(r, i) = std::move(field);
    };
    while (p < n) {
        if (all.at(p) == sep0 && all.sliced(p).startsWith(separator)) {
            closeHeaderField();
            ++i;
            fieldSeen = false;
            lineHasSeparator = true;
            p += separator.size();
        } else if (const qsizetype lineEnd = lineEndAt(p)) {
            if (lineHasSeparator)
                closeHeaderField();
            i = 0;
            fieldSeen = false;
            lineHasSeparator = false;
            if (header)
                header = false;
            else
                ++r;
            p += lineEnd;
        } else if (all.at(p) == QLatin1Char('"')) {
            // A quoted field; doubled quotes stand for one. Without its closing
            // quote the field runs to the end of the text.
            QString field;
            qsizetype q = p + 1;
            while (q < n) {
                const qsizetype close = all.indexOf(QLatin1Char('"'), q);
                if (close < 0) {
                    field += all.sliced(q);
                    q = n;
                    break;
                }
                field += all.sliced(q, close - q);
                if (close + 1 < n && all.at(close + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    q = close + 2;
                    continue;
                }
                q = close + 1;
                break;
            }
            p = q;
            if (!field.isEmpty())
                storeField(std::move(field));
        } else {
            qsizetype q = p;
            while (q < n && !(all.at(q) == sep0 && all.sliced(q).startsWith(separator)) && !lineEndAt(q))
                ++q;
            storeField(all.sliced(p, q - p).toString());
            p = q;
        }
    }
    if (lineHasSeparator)
        closeHeaderField();
}
