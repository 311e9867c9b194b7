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
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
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

std::optional<Number> parseNumber(QStringView text)
{
    const QStringView t = text.trimmed();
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

// The values a cell holds in itself, as their meta type's bytes.
bool isPlainKind(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return true;
    default: return false;
    }
}

// Past this many unused units the text buffer is rebuilt from the cells once
// they are half of it.
constexpr std::size_t deadTextLimit = std::size_t(1) << 16;

} // namespace

// ---- cells

QVariant TMemStore::valueOf(const Cell &c) const
{
    switch (c.kind) {
    case Cell::Null: return nullValue();
    case Cell::Text: return textOf(c).toString();
    case Cell::Plain: return QVariant(QMetaType(c.typeId), &c.bits);
    case Cell::Boxed: return fBoxed[std::size_t(c.bits)];
    case Cell::Unassigned:
    default: return QVariant();
    }
}

QStringView TMemStore::textOf(const Cell &c) const
{
    return c.size == 0 ? QStringView() : QStringView(fText.data() + c.bits, qsizetype(c.size));
}

QString TMemStore::cellString(const Cell &c) const
{
    return c.kind == Cell::Text ? textOf(c).toString() : cellText(valueOf(c));
}

bool TMemStore::cellEquals(const Cell &c, const QVariant &value) const
{
    if (c.kind != Cell::Text)
        return valuesEqual(valueOf(c), value);
    // As valuesEqual does for a text, without making one.
    if (isUnassigned(value) || isNull(value))
        return false;
    if (isNumberKind(value)) {
        if (std::optional<Number> n = parseNumber(textOf(c)))
            return compareNumbers(*n, toNumber(value)) == 0;
        return false;
    }
    return textOf(c) == cellText(value);
}

void TMemStore::release(Cell &c)
{
    if (c.kind == Cell::Text) {
        fDeadText += c.size;
    } else if (c.kind == Cell::Boxed) {
        fBoxed[std::size_t(c.bits)] = QVariant();
        fFreeBoxes.push_back(std::uint32_t(c.bits));
    }
    c = Cell();
}

std::uint64_t TMemStore::appendText(QStringView text)
{
    if (fDeadText > deadTextLimit && fDeadText * 2 > fText.size())
        compactText();
    const std::uint64_t at = fText.size();
    fText.insert(fText.end(), text.utf16(), text.utf16() + text.size());
    return at;
}

void TMemStore::compactText()
{
    std::vector<char16_t> kept;
    kept.reserve(fText.size() - std::min(fDeadText, fText.size()));
    for (Cell &c : fcells) {
        if (c.kind != Cell::Text || c.size == 0)
            continue;
        const char16_t *from = fText.data() + c.bits;
        c.bits = kept.size();
        kept.insert(kept.end(), from, from + c.size);
    }
    fText.swap(kept);
    fDeadText = 0;
}

void TMemStore::assignText(Cell &c, QStringView text)
{
    release(c);
    c.kind = Cell::Text;
    c.size = std::uint32_t(text.size());
    c.bits = text.isEmpty() ? 0 : appendText(text);
}

void TMemStore::assign(Cell &c, const QVariant &value)
{
    const int typeId = value.typeId();
    if (typeId == QMetaType::QString) {
        // The value may be this cell's own: its text is taken before the cell lets it go.
        const QString text = value.toString();
        assignText(c, text);
        return;
    }
    release(c);
    if (!value.isValid())
        return;
    if (typeId == QMetaType::Nullptr) {
        c.kind = Cell::Null;
    } else if (isPlainKind(typeId)) {
        c.kind = Cell::Plain;
        c.typeId = std::uint16_t(typeId);
        std::memcpy(&c.bits, value.constData(), std::size_t(value.metaType().sizeOf()));
    } else {
        c.kind = Cell::Boxed;
        if (fFreeBoxes.empty()) {
            c.bits = fBoxed.size();
            fBoxed.push_back(value);
        } else {
            c.bits = fFreeBoxes.back();
            fFreeBoxes.pop_back();
            fBoxed[std::size_t(c.bits)] = value;
        }
    }
}

void TMemStore::assignCopy(Cell &c, const TMemStore &src, const Cell &from)
{
    if (&c == &from)
        return;
    if (from.kind == Cell::Text) {
        if (&src == this) {
            // Within the table the copy shares the text's range.
            const Cell shared = from;
            release(c);
            c = shared;
            return;
        }
        assignText(c, src.textOf(from));
        return;
    }
    if (from.kind == Cell::Boxed) {
        const QVariant value = src.fBoxed[std::size_t(from.bits)];
        assign(c, value);
        return;
    }
    const Cell plain = from;
    release(c);
    c = plain;
}

void TMemStore::truncateRows(int count)
{
    const std::size_t keep = std::size_t(count) * fColumns.size();
    if (count == 0) {
        std::vector<Cell>().swap(fcells);
        std::vector<char16_t>().swap(fText);
        std::vector<QVariant>().swap(fBoxed);
        std::vector<std::uint32_t>().swap(fFreeBoxes);
        fDeadText = 0;
        fRowCount = 0;
        return;
    }
    for (std::size_t i = keep; i < fcells.size(); ++i)
        release(fcells[i]);
    fcells.resize(keep);
    fRowCount = count;
}

// ---- columns

void TMemStoreColumn::ClearValues()
{
    const int k = Column();
    for (int r = 0; r < fOwner->RowCount(); ++r)
        fOwner->setCell(r, k, TMemStore::nullValue());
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
    // Cells are moved as they are: each slot is written once more below.
    for (std::size_t r = rows; r-- > 0;) {
        for (int k = c; k-- > 0;) {
            const std::size_t to = r * std::size_t(c + 1) + std::size_t(k >= idx ? k + 1 : k);
            fcells[to] = fcells[r * std::size_t(c) + std::size_t(k)];
        }
        Cell null;
        null.kind = Cell::Null;
        fcells[r * std::size_t(c + 1) + std::size_t(idx)] = null;
    }
    fColumns.insert(fColumns.begin() + idx, std::make_unique<TMemStoreColumn>(this, name));
    return *fColumns[std::size_t(idx)];
}

void TMemStore::DeleteColumn(const QVariant &col)
{
    const int k = ResolveColumn(col);
    const int c = ColumnCount();
    const std::size_t rows = std::size_t(fRowCount);
    for (std::size_t r = 0; r < rows; ++r)
        release(fcells[r * std::size_t(c) + std::size_t(k)]);
    for (std::size_t r = 0; r < rows; ++r) {
        for (int j = 0; j < c; ++j) {
            if (j == k)
                continue;
            const std::size_t to = r * std::size_t(c - 1) + std::size_t(j > k ? j - 1 : j);
            fcells[to] = fcells[r * std::size_t(c) + std::size_t(j)];
        }
    }
    // The slots past the new end hold moved cells: dropped without releasing.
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
    if (count <= fRowCount) {
        truncateRows(count);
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
        setCell(row, c, values.at(c));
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
    if (fRowCount - 1 > row)
        std::memmove(static_cast<void *>(&fcells[index(row + 1, 0)]), &fcells[index(row, 0)],
                     std::size_t(fRowCount - 1 - row) * std::size_t(c) * sizeof(Cell));
    for (int k = 0; k < c; ++k) {
        Cell &slot = fcells[index(row, k)];
        slot = Cell(); // moved down: the row below owns it now
        if (k < values.size())
            assign(slot, values.at(k));
        else if (row + 1 < fRowCount)
            assignCopy(slot, *this, fcells[index(row + 1, k)]);
    }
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
        assignCopy(fcells[index(dstrow, k)], *src, src->fcells[src->index(srcrow, k)]);
}

void TMemStore::DeleteRow(int row)
{
    checkRow(row);
    const int c = ColumnCount();
    for (int k = 0; k < c; ++k)
        release(fcells[index(row, k)]);
    if (row + 1 < fRowCount)
        std::memmove(static_cast<void *>(&fcells[index(row, 0)]), &fcells[index(row + 1, 0)],
                     std::size_t(fRowCount - 1 - row) * std::size_t(c) * sizeof(Cell));
    // The last row moved up: its old slots are dropped without releasing.
    for (int k = 0; k < c; ++k)
        fcells[index(fRowCount - 1, k)] = Cell();
    truncateRows(fRowCount - 1);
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
        std::swap(fcells[index(r1, k)], fcells[index(r2, k)]);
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
        for (int r = 0; r < fRowCount; ++r) {
            const Cell &c = fcells[index(r, k)];
            if (c.kind != Cell::Text) {
                keys.push_back(toNumber(valueOf(c)));
            } else if (std::optional<Number> n = parseNumber(textOf(c))) {
                keys.push_back(*n);
            } else {
                conversionError(QStringLiteral("Double"));
            }
        }
        sortBy(std::move(keys), compareNumbers);
        break;
    }
    case stMixed: {
        std::vector<QString> keys;
        keys.reserve(order.size());
        for (int r = 0; r < fRowCount; ++r)
            keys.push_back(cellString(fcells[index(r, k)]));
        sortBy(std::move(keys), [](const QString &a, const QString &b) { return StringCollection->CompareStrNat(a, b); });
        break;
    }
    case stString:
    default: {
        // The keys' texts, a to z folded to upper case, are copied next to each other:
        // the sort then reads a few megabytes rather than the whole table's text, and
        // compares plain code units; a text that is a prefix of another sorts first.
        std::vector<QStringView> texts;
        texts.reserve(order.size());
        std::vector<QString> made;
        std::size_t total = 0;
        for (int r = 0; r < fRowCount; ++r) {
            const Cell &c = fcells[index(r, k)];
            if (c.kind == Cell::Text) {
                texts.push_back(textOf(c));
            } else {
                // A QString's characters stay where they are when the vector grows.
                made.push_back(cellText(valueOf(c)));
                texts.push_back(made.back());
            }
            total += std::size_t(texts.back().size());
        }
        std::vector<char16_t> folded(total);
        std::vector<std::u16string_view> keys;
        keys.reserve(order.size());
        std::size_t at = 0;
        for (QStringView text : texts) {
            char16_t *out = folded.data() + at;
            const char16_t *in = text.utf16();
            for (qsizetype i = 0; i < text.size(); ++i)
                out[i] = in[i] >= u'a' && in[i] <= u'z' ? char16_t(in[i] - 32) : in[i];
            keys.emplace_back(out, std::size_t(text.size()));
            at += std::size_t(text.size());
        }
        std::vector<QStringView>().swap(texts);
        sortBy(std::move(keys), [](std::u16string_view a, std::u16string_view b) { return a.compare(b); });
        break;
    }
    }
    // Move whole rows into their new order.
    const std::size_t c = fColumns.size();
    std::vector<Cell> sorted(fcells.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
        std::memcpy(static_cast<void *>(&sorted[r * c]), &fcells[std::size_t(order[r]) * c], c * sizeof(Cell));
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
        entries.append({cellString(fcells[index(r, s)]), tag});
    }
    return entries;
}

int TMemStore::LookupRow(int col, const QVariant &value) const
{
    if (col < 0 || col >= ColumnCount())
        throw EMemStore(ColumnOutOfRange);
    for (int r = 0; r < fRowCount; ++r) {
        if (cellEquals(fcells[index(r, col)], value))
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
        if (cellEquals(fcells[index(r, k)], value))
            table->CopyRowFromSource(this, r, table->RowCount());
    }
    return table;
}

int TMemStore::LookupRowsCount(const QVariant &col, const QVariant &value) const
{
    const int k = ResolveColumn(col);
    int count = 0;
    for (int r = 0; r < fRowCount; ++r)
        count += cellEquals(fcells[index(r, k)], value) ? 1 : 0;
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
            table->assignCopy(table->fcells[table->index(row, c - l)], *this, fcells[index(toprow + row, c)]);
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
            setCell(dstrow + s - srctoprow, a + c - b, block[i++]);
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
    setCell(row, ResolveColumn(column), value);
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

void appendField(QString &out, QStringView text, const QString &separator, const QString &lineSeparator)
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
    // Room for the texts, the separators and a little quoting, so that the text is not
    // copied again and again as it grows.
    out.reserve(qsizetype(fText.size() - std::min(fDeadText, fText.size()))
                + qsizetype(fRowCount + 1) * (qsizetype(c) * (separator.size() + 8) + lineSeparator.size()));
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
            const Cell &cell = fcells[index(r, k)];
            if (cell.kind == Cell::Text)
                appendField(out, textOf(cell), separator, lineSeparator);
            else
                appendField(out, cellText(valueOf(cell)), separator, lineSeparator);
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
    const auto storeField = [&](QStringView field) {
        fieldSeen = true;
        if (header) {
            AddColumn(field.toString());
            return;
        }
        while (i >= ColumnCount())
            AddColumn(QString::number(ColumnCount() + 1));
        if (!reserved) {
            fcells.reserve(std::size_t(lines) * fColumns.size());
            // The fields' texts take at most the file's.
            fText.reserve(std::size_t(n));
            reserved = true;
        }
        if (r >= fRowCount)
            SetRowCount(r + 1);
        assignText(fcells[index(r, i)], field);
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
                storeField(field);
        } else {
            qsizetype q = p;
            while (q < n && !(all.at(q) == sep0 && all.sliced(q).startsWith(separator)) && !lineEndAt(q))
                ++q;
            storeField(all.sliced(p, q - p));
            p = q;
        }
    }
    if (lineHasSeparator)
        closeHeaderField();
}
