// The in-memory table and the MemStore library.
#include "datalibs_test_support.h"

#include "script/runtime/memstore/memstore.h"

#include <QDate>
#include <QFile>
#include <QStringList>

using datalibtest::DataLibraryTest;

namespace {

// A table with the columns and text rows given.
std::unique_ptr<TMemStore> table(const QStringList &columns, const QList<QVariantList> &rows)
{
    auto t = std::make_unique<TMemStore>();
    // Columns must exist before the rows, because AddRow refuses a list with more values than
    // there are columns. A column added after a row would also fill that row's cell with Null.
    for (const QString &c : columns)
        t->AddColumn(c);
    for (const QVariantList &r : rows)
        t->AddRow(r);
    return t;
}

// Renders each row as its cells joined by commas, so a whole table compares with one string list.
// The number 1 and the text "1" come out alike, so tests that care about a value's kind use
// expectSameValue instead.
QStringList rowsOf(const TMemStore &t)
{
    QStringList out;
    for (int r = 0; r < t.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.ColumnCount(); ++c) {
            const QVariant &v = t.cell(r, c);
            // toString() gives an empty text for an invalid variant and for a Null one, so both
            // get a marker of their own. Otherwise Unassigned, Null and an empty text could not be
            // told apart.
            cells.append(!v.isValid() ? QStringLiteral("<U>") : (v.typeId() == QMetaType::Nullptr ? QStringLiteral("<N>") : v.toString()));
        }
        out.append(cells.join(QLatin1Char(',')));
    }
    return out;
}

// The exception type is part of the check: the table's own range and argument errors are
// EMemStore. Failed value conversions arrive as script::HostError, and the tests expect those
// directly.
void expectTableError(const std::function<void()> &action, const QString &message)
{
    testsupport::expectRaises<EMemStore>(action, message);
}

} // namespace

// A number is taken as an index and a text as a name. The column named "2" sits at index 1, so the
// number 2 and the text "2" must lead to different columns.
TEST(MemStore, ColumnReferencesResolveByKind)
{
    auto t = table({QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("Name"), QStringLiteral("name")}, {});
    // Fractions are cut off towards zero, so 1.9 gives 1 and -0.5 gives 0 instead of an error.
    // Names ignore ASCII case and the first match wins: "NAME" fits both index 2 and index 3 and
    // gives 2.
    const QList<QPair<QVariant, int>> cases{
        {QVariant(qint64(2)), 2}, {QVariant(QStringLiteral("2")), 1}, {QVariant(1.9), 1}, {QVariant(-0.5), 0},
        {QVariant(QStringLiteral("NAME")), 2}, {QVariant(int(3)), 3}, {QVariant(QStringLiteral("A")), 0}};
    for (const auto &[ref, index] : cases)
        EXPECT_EQ(t->ResolveColumn(ref), index) << ref.toString().toStdString();
    // upper-casing is ASCII only: "ä" and "Ä" differ
    t->AddColumn(QStringLiteral("\u00e4"));
    expectTableError([&] { t->ResolveColumn(QStringLiteral("\u00c4")); }, QStringLiteral("Column index out of range"));
    // The table now has five columns, so 5 is the first index past the end.
    expectTableError([&] { t->ResolveColumn(qint64(5)); }, QStringLiteral("Column index out of range"));
    // 1e30 fits no integer type used for an index, so the range has to be checked before the value
    // is converted.
    expectTableError([&] { t->ResolveColumn(QVariant(1e30)); }, QStringLiteral("Column index out of range"));
}

TEST(MemStore, MissingValuesStayApart)
{
    auto t = table({QStringLiteral("a")}, {{1}, {2}});
    // A column added to existing rows gives them Null, while a row added with too few values
    // leaves the rest Unassigned. Rows 0 and 1 therefore end in <N> and row 2 in <U>.
    t->AddColumn(QStringLiteral("b"));
    t->AddRow({3});
    EXPECT_EQ(rowsOf(*t), (QStringList{QStringLiteral("1,<N>"), QStringLiteral("2,<N>"), QStringLiteral("3,<U>")}));
    // lowering the row count and adding again gives Unassigned cells, not the old ones
    t->SetRowCount(1);
    // The dropped row 1 held "2,<N>". An <N> in the second cell here would mean that old cells had
    // come back.
    t->AddRow({9});
    EXPECT_EQ(rowsOf(*t), (QStringList{QStringLiteral("1,<N>"), QStringLiteral("9,<U>")}));
    // Column b holds Null in row 0 and Unassigned in row 1. Each kind of missing value finds just
    // its own row, so a lookup must not treat the two as equal.
    EXPECT_EQ(t->LookupRow(1, QVariant()), 1);
    EXPECT_EQ(t->LookupRow(1, TMemStore::nullValue()), 0);
    // No cell in column 0 holds 42, and a failed LookupValue answers Null, not Unassigned.
    EXPECT_EQ(t->LookupValue(0, 42, 1).typeId(), QMetaType::Nullptr);
    // The cell holds the number 9 and the key is a text, so a lookup compares by value across
    // kinds.
    EXPECT_EQ(t->LookupRow(0, QStringLiteral("9")), 1);
    EXPECT_EQ(t->LookupRow(0, 7), -1);
}

TEST(MemStore, ColumnsAreInsertedAndDeletedInPlace)
{
    auto t = table({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {{1, 2, 3}, {4, 5, 6}});
    // An inserted column fills the existing rows with Null, just as an appended one does, and
    // moves the later cells one place to the right.
    t->InsertColumn(1, QStringLiteral("x"));
    EXPECT_EQ(rowsOf(*t), (QStringList{QStringLiteral("1,<N>,2,3"), QStringLiteral("4,<N>,5,6")}));
    t->DeleteColumn(QStringLiteral("a"));
    EXPECT_EQ(rowsOf(*t), (QStringList{QStringLiteral("<N>,2,3"), QStringLiteral("<N>,5,6")}));
    // The reference is kept across the deletion of another column. The column object must stay
    // alive and follow its data: its index drops from 2 to 1 and it still reads 6 in row 1.
    TMemStoreColumn &c = t->GetColumn(2);
    EXPECT_EQ(c.Column(), 2);
    t->DeleteColumn(0);
    EXPECT_EQ(c.Column(), 1);
    EXPECT_EQ(c.GetRow(1).toInt(), 6);
    expectTableError([&] { t->InsertColumn(5, QString()); }, QStringLiteral("Column index out of range"));
    expectTableError([&] { t->SetColumnCount(-1); }, QStringLiteral("Column index out of range"));
    // Both refused calls left the column count alone. Raising the count to 3 then adds a column
    // with an empty name.
    EXPECT_EQ(t->ColumnCount(), 2);
    t->SetColumnCount(3);
    EXPECT_EQ(t->GetColumn(2).Name().toStdString(), "");
}

TEST(MemStore, RowsAreInsertedCopiedAndCheckedBeforeAnyChange)
{
    auto t = table({QStringLiteral("a"), QStringLiteral("b")}, {{1, 2}, {3, 4}});
    // With no values given, InsertRow duplicates the row already at that position, so "1,2"
    // appears twice. The result is the index of the new row.
    EXPECT_EQ(t->InsertRow(0, {}), 0);
    EXPECT_EQ(rowsOf(*t), (QStringList{QStringLiteral("1,2"), QStringLiteral("1,2"), QStringLiteral("3,4")}));
    // An index equal to the row count is allowed and appends. The value not given stays
    // Unassigned.
    EXPECT_EQ(t->InsertRow(3, {7}), 3);
    EXPECT_EQ(rowsOf(*t).last(), QStringLiteral("7,<U>"));
    // Taken before the refused calls and compared after the last of them, so a call that changes
    // cells before it checks its arguments shows up.
    const QStringList before = rowsOf(*t);
    expectTableError([&] { t->InsertRow(1, {1, 2, 3}); }, QStringLiteral("Too many values"));
    expectTableError([&] { t->InsertRow(9, {}); }, QStringLiteral("Row index out of range"));
    // There are four rows, so 4 is one past the last.
    expectTableError([&] { t->SwapRow(0, 4); }, QStringLiteral("Row index out of range"));
    expectTableError([&] { t->CopyRow(-1, 0); }, QStringLiteral("Row index out of range"));
    expectTableError([&] { t->CopyRow(0, -1); }, QStringLiteral("Row index out of range"));
    expectTableError([&] { t->CopyRowFromSource(nullptr, 0, 0); }, QStringLiteral("Source table is nil"));
    expectTableError([&] { t->CopyCellsFromSource(nullptr, 0, 0, 0, 0, 0, 0); }, QStringLiteral("Source table is nil"));
    // The arguments are first column, first row, last column, last row, then the target column and
    // row. Row 3 exists but row 5 does not, so the end of the block is checked as well as its
    // start.
    expectTableError([&] { t->CopyCells(0, 3, 0, 5, 0, 0); }, QStringLiteral("Row index out of range"));
    expectTableError([&] { t->SetRowCount(-1); }, QStringLiteral("Row index out of range"));
    EXPECT_EQ(rowsOf(*t), before);
    // A range whose end lies before its start adds nothing and returns -1. The next call shows
    // this: its first new row lands at index 4, straight after the four existing ones.
    EXPECT_EQ(t->AddRowsFromSource(t.get(), 2, 1), -1);
    // The table is its own source here, so the rows read must stay intact while it grows. The two
    // copied rows raise the count from 4 to 6.
    EXPECT_EQ(t->AddRowsFromSource(t.get(), 0, 1), 4);
    EXPECT_EQ(t->RowCount(), 6);
    // A target row past the end makes the table grow. Six rows become nine: rows 6 and 7 are
    // Unassigned fillers and row 8 receives the copy of row 3.
    t->CopyRow(3, 8);
    EXPECT_EQ(rowsOf(*t).mid(6), (QStringList{QStringLiteral("<U>,<U>"), QStringLiteral("<U>,<U>"), QStringLiteral("7,<U>")}));
}

TEST(MemStore, BlocksCopyOverlapSafelyAndExtract)
{
    auto t = table({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {{1, 2, 3}, {4, 5, 6}});
    // Columns 0 to 1 move one place to the right onto columns 1 to 2. Copying cell by cell from
    // the left would read a cell already overwritten and give "1,1,1" instead of "1,1,2".
    t->CopyCells(0, 0, 1, 1, 1, 0);
    EXPECT_EQ(rowsOf(*t), (QStringList{QStringLiteral("1,1,2"), QStringLiteral("4,4,5")}));
    // Three columns placed at column 1 would need a column 3, and two rows placed at row 1 would
    // need a row 2. Unlike CopyRow, a block copy does not enlarge its target.
    expectTableError([&] { t->CopyCells(0, 0, 2, 1, 1, 0); }, QStringLiteral("Too many columns"));
    expectTableError([&] { t->CopyCells(0, 0, 0, 1, 0, 1); }, QStringLiteral("Too many rows"));
    // The first column lies after the last, so no columns are taken. The row range is still valid
    // and the result keeps its two rows.
    std::unique_ptr<TMemStore> none = t->ExtractCells(2, 0, 1, 1);
    EXPECT_EQ(none->RowCount(), 2);
    EXPECT_EQ(none->ColumnCount(), 0);
    // Columns may be given by name here too, and the extracted table takes over their names.
    std::unique_ptr<TMemStore> part = t->ExtractCells(QStringLiteral("b"), 1, QStringLiteral("c"), 1);
    EXPECT_EQ(rowsOf(*part), QStringList{QStringLiteral("4,5")});
    EXPECT_EQ(part->GetColumn(0).Name().toStdString(), "b");
    expectTableError([&] { t->ExtractRows(1, 5); }, QStringLiteral("Row index out of range"));
}

TEST(MemStore, SortsByKindAndDirectionAndChangesNothingOnFailure)
{
    // Each case fills a one-column table with the keys in the order given and compares the order
    // after sorting with the expected texts.
    struct Case
    {
        QVariantList keys;
        // stNumeric orders by value, so 1.2 comes before 1.4 and the text "2" counts as a number.
        // The two qint64 keys are 2^53 + 1 and 2^53, which are equal once turned into doubles, so
        // they must be compared as integers. stMixed compares runs of digits by value, which puts
        // x100 above x10 above x9.
        TMemStoreSortType type;
        TMemStoreDirection direction;
        QStringList expected;
    };
    // The underscore shows which way letters fold: its code 0x5F lies after "B" (0x42) but before
    // "a" (0x61). It sorts last only because letters are raised to upper case for the comparison.
    const QList<Case> cases{
        {{QStringLiteral("b"), QStringLiteral("B2"), QStringLiteral("a"), QStringLiteral("_")}, stString, sdAscending,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B2"), QStringLiteral("_")}},
        // Texts alike in their first eight units are told apart by the rest; a
        // prefix sorts first; texts equal but for case keep their order.
        {{QStringLiteral("prefix1234z"), QStringLiteral("PREFIX1234a"), QStringLiteral("prefix12"),
          QStringLiteral("prefix123"), QStringLiteral("Prefix12")},
         stString,
         sdAscending,
         {QStringLiteral("prefix12"), QStringLiteral("Prefix12"), QStringLiteral("prefix123"),
          QStringLiteral("PREFIX1234a"), QStringLiteral("prefix1234z")}},
        {{QStringLiteral("prefix1234z"), QStringLiteral("Prefix12"), QStringLiteral("PREFIX1234a"),
          QStringLiteral("prefix12")},
         stString,
         sdDescending,
         {QStringLiteral("prefix1234z"), QStringLiteral("PREFIX1234a"), QStringLiteral("Prefix12"),
          QStringLiteral("prefix12")}},
        // Only a to z fold; other letters sort by their code units.
        {{QString(QChar(0xFF21)), QStringLiteral("\u00e9"), QStringLiteral("z"), QStringLiteral("A")}, stString,
         sdAscending, {QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("\u00e9"), QString(QChar(0xFF21))}},
        {{1.4, 1.2, 10, QStringLiteral("2")}, stNumeric, sdAscending,
         {QStringLiteral("1.2"), QStringLiteral("1.4"), QStringLiteral("2"), QStringLiteral("10")}},
        {{QVariant(qint64(9007199254740993)), QVariant(qint64(9007199254740992))}, stNumeric, sdAscending,
         {QStringLiteral("9007199254740992"), QStringLiteral("9007199254740993")}},
        {{QStringLiteral("x10"), QStringLiteral("x9"), QStringLiteral("x100")}, stMixed, sdDescending,
         {QStringLiteral("x100"), QStringLiteral("x10"), QStringLiteral("x9")}},
    };
    for (const Case &c : cases) {
        auto t = table({QStringLiteral("k")}, {});
        for (const QVariant &key : c.keys)
            t->AddRow({key});
        t->SortRows(0, c.type, c.direction);
        EXPECT_EQ(rowsOf(*t), c.expected);
    }
    // The text in the middle row cannot become a number. The second column numbers the rows, so a
    // partly finished sort or a torn row would show in the comparison below.
    auto t = table({QStringLiteral("k"), QStringLiteral("n")}, {{3, 1}, {QStringLiteral("x"), 2}, {1, 3}});
    testsupport::expectRaises<script::HostError>([&] { t->SortRows(0, stNumeric, sdAscending); },
                                                  QStringLiteral("Could not convert variant of type (String) into type (Double)"));
    EXPECT_EQ(rowsOf(*t), (QStringList{QStringLiteral("3,1"), QStringLiteral("x,2"), QStringLiteral("1,3")}));
}

TEST(MemStore, RowsBecomeStringsWithOrWithoutTags)
{
    auto t = table({QStringLiteral("s"), QStringLiteral("o")}, {{QStringLiteral("a"), 7}, {QStringLiteral("b"), 2.6}});
    // A tag column of -1, as a number or as a text, means that no tags are wanted.
    for (const QVariant &plain : {QVariant(-1), QVariant(QStringLiteral("-1"))}) {
        // The flag is written by the call. It starts out as the opposite of the expected result
        // here and in the tagged case below, so a call that leaves it alone fails.
        bool withObjects = true;
        const auto entries = t->RowsToStrings(0, plain, withObjects);
        EXPECT_FALSE(withObjects);
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries.at(1).first, QStringLiteral("b"));
    }
    bool withObjects = false;
    const auto tagged = t->RowsToStrings(QStringLiteral("S"), QStringLiteral("o"), withObjects);
    EXPECT_TRUE(withObjects);
    EXPECT_EQ(tagged.at(0).second, 7);
    // Tags are whole numbers and fractions are rounded, so 2.6 becomes 3.
    EXPECT_EQ(tagged.at(1).second, 3);
    // A tag cell that is no number raises the conversion error; the row is not given a default
    // tag.
    t->AddRow({QStringLiteral("c"), QStringLiteral("x")});
    testsupport::expectRaises<script::HostError>([&] { t->RowsToStrings(0, 1, withObjects); },
                                                  QStringLiteral("Could not convert variant of type (String) into type (Double)"));
}

TEST(MemStore, CsvRoundTripsQuotedFieldsAndReadsItsEdgeCases)
{
    auto t = table({QStringLiteral("a"), QStringLiteral("b,c")}, {{QStringLiteral("say \"hi\""), QStringLiteral("x\r\ny")},
                                                                     {QStringLiteral("1|2"), QVariant()}});
    // The row separator is "|" here, so "1|2" needs quotes. The text with a line break is quoted
    // as well, although that break separates nothing in this file.
    const QString text = t->CSVText(true, QStringLiteral(","), QStringLiteral("|"));
    // Quotes inside a field are doubled, the Unassigned last cell is written as an empty field,
    // and the last row ends with the separator too.
    EXPECT_EQ(text, QStringLiteral("a,\"b,c\"|\"say \"\"hi\"\"\",\"x\r\ny\"|\"1|2\",|"));
    TMemStore back;
    back.LoadCSVText(text, true, QStringLiteral(","), QStringLiteral("|"));
    EXPECT_EQ(back.GetColumn(1).Name(), QStringLiteral("b,c"));
    EXPECT_EQ(back.cell(0, 0).toString(), QStringLiteral("say \"hi\""));
    EXPECT_EQ(back.cell(0, 1).toString(), QStringLiteral("x\r\ny"));
    EXPECT_EQ(back.cell(1, 0).toString(), QStringLiteral("1|2"));

    // A text to load, whether its first line is a header, and the column names and rows that must
    // result.
    struct Case
    {
        QString text;
        bool header;
        QStringList columns;
        QStringList rows;
    };
    // A row wider than the header adds a column named after its position counted from 1, here "3";
    // without a header all columns are named that way. In the headerless case the empty field
    // reads as Null in the first row, which brings the columns into being, and as Unassigned in
    // the later one. A quote left open runs to the end of the text, a last line without a line end
    // still counts, and a lone line break gives an empty table.
    const QList<Case> cases{
        {QStringLiteral("x,y\r\n1,2,3\r\n"), true, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("3")},
         {QStringLiteral("1,2,3")}},
        {QStringLiteral("a,,c\r\n1,2,3\r\n4,,6"), false, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
         {QStringLiteral("a,<N>,c"), QStringLiteral("1,2,3"), QStringLiteral("4,<U>,6")}},
        {QStringLiteral("a,,c\r\n1,2,3"), true, {QStringLiteral("a"), QString(), QStringLiteral("c")}, {QStringLiteral("1,2,3")}},
        {QStringLiteral("h\r\n\"open"), true, {QStringLiteral("h")}, {QStringLiteral("open")}},
        {QStringLiteral("h\r\nz"), true, {QStringLiteral("h")}, {QStringLiteral("z")}},
        {QStringLiteral("\r\n"), true, {}, {}},
    };
    for (const Case &c : cases) {
        TMemStore loaded;
        loaded.LoadCSVText(c.text, c.header, QStringLiteral(","), QStringLiteral("\r\n"));
        QStringList names;
        for (int i = 0; i < loaded.ColumnCount(); ++i)
            names.append(loaded.GetColumn(i).Name());
        EXPECT_EQ(names, c.columns) << c.text.toStdString();
        EXPECT_EQ(rowsOf(loaded), c.rows) << c.text.toStdString();
    }
    // A table without columns writes just the end of its empty header line. That is the same text
    // the last case above loads as an empty table.
    EXPECT_EQ(TMemStore().CSVText(true, QStringLiteral(","), QStringLiteral("\r\n")), QStringLiteral("\r\n"));
    EXPECT_EQ(table({QStringLiteral("a"), QStringLiteral("b")}, {})->CSVText(true, QStringLiteral(";"), QStringLiteral("\n")),
              QStringLiteral("a;b\n"));
    // One call checks the field separator on loading, the other the row separator on saving. The
    // loader must refuse before it clears the table, so the old row is still there.
    auto kept = table({QStringLiteral("a")}, {{1}});
    expectTableError([&] { kept->LoadCSVText(QStringLiteral("x"), true, QString(), QStringLiteral("\r\n")); },
                     QStringLiteral("Separator must not be empty"));
    expectTableError([&] { kept->CSVText(true, QStringLiteral(","), QString()); }, QStringLiteral("Separator must not be empty"));
    EXPECT_EQ(rowsOf(*kept), QStringList{QStringLiteral("1")});
}

// Values of every kind a script stores, each with the kind it must read back as.
const QList<QVariant> &valuesOfEveryKind()
{
    // The list holds neighbours that are easily confused: Unassigned, Null and a null QString,
    // which is still a valid text. The unsigned values do not fit the signed type of the same
    // width, so storing them as signed would change them.
    static const QList<QVariant> values{
        QVariant(),
        TMemStore::nullValue(),
        QVariant(QStringLiteral("text \u00e4")),
        QVariant(QString()),
        QVariant(int(-7)),
        QVariant(uint(4000000000u)),
        QVariant(qint64(1) << 40),
        QVariant(quint64(18000000000000000000ull)),
        QVariant(2.5),
        QVariant(true),
        QVariant(false),
        QVariant(QDate(2024, 2, 29)),
        QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}),
    };
    return values;
}

// QVariant's comparison converts between numeric kinds, so int 1 and qint64 1 count as equal.
// Validity and type are therefore compared separately.
void expectSameValue(const QVariant &got, const QVariant &expected, const std::string &where)
{
    EXPECT_EQ(got.isValid(), expected.isValid()) << where;
    EXPECT_EQ(got.typeId(), expected.typeId()) << where;
    EXPECT_EQ(got, expected) << where;
}

// Every value keeps its kind and value through each way cells move, within the
// table and into another one.
TEST(MemStoreCells, ValuesKeepTheirKindThroughEveryMove)
{
    const QList<QVariant> &values = valuesOfEveryKind();
    const int n = int(values.size());
    auto t = table({QStringLiteral("v"), QStringLiteral("i")}, {});
    // Column i stores the position in the value list. After any reordering, a row still tells
    // which value it should hold.
    for (int i = 0; i < n; ++i)
        t->AddRow({values[i], i});
    // Finds the expected value through column i and so does not depend on the order of the rows.
    // An ASSERT inside the lambda leaves only the lambda, not the test.
    const auto expectRows = [&](const TMemStore &table, const std::string &step) {
        ASSERT_EQ(table.RowCount(), n) << step;
        for (int r = 0; r < n; ++r) {
            const int i = table.GetCell(r, 1).toInt();
            expectSameValue(table.GetCell(r, 0), values[i], step + " row " + std::to_string(r));
        }
    };
    expectRows(*t, "added");
    t->SortRows(1, stNumeric, sdDescending);
    expectRows(*t, "sorted");
    t->InsertColumn(0, QStringLiteral("x"));
    t->DeleteColumn(0);
    expectRows(*t, "column inserted and deleted");
    // The copy goes in at row 0 and pushes its original to row 1, which is then deleted. The copy
    // must keep its value when the original gives its own up.
    t->InsertRow(0, {});
    t->DeleteRow(1);
    expectRows(*t, "row inserted as a copy of the next, which was deleted");
    // Neighbours change places in pairs. The list has 13 values, so the last row has no partner
    // and the bound r + 1 < n leaves it alone.
    for (int r = 0; r + 1 < n; r += 2)
        t->SwapRow(r, r + 1);
    expectRows(*t, "swapped");
    expectRows(*t->ExtractRows(0, n - 1), "extracted");
    auto other = table({QStringLiteral("v"), QStringLiteral("i")}, {});
    other->AddRowsFromSource(t.get(), 0, n - 1);
    // The source is emptied before the check, so a copy that still leaned on the source's storage
    // would fail.
    t->Clear();
    expectRows(*other, "copied to another table that outlives the source");
    other->CopyCells(0, 0, 1, n - 1, 0, 0);
    expectRows(*other, "block copied onto itself");
    // The expected row is looked up with the original value instead of being r, because lookups
    // compare across kinds and an earlier row may already match.
    for (int r = 0; r < n; ++r)
        EXPECT_EQ(other->LookupRow(0, other->GetCell(r, 0)), other->LookupRow(0, values[other->GetCell(r, 1).toInt()]))
            << r;
}

// Texts written over again and again, some of them shared by a copied row, read
// back as last written, as does every value beside them.
TEST(MemStoreCells, TextsReadBackAfterManyRewrites)
{
    auto t = table({QStringLiteral("a"), QStringLiteral("b")}, {});
    const int rows = 200;
    for (int r = 0; r < rows; ++r)
        t->AddRow({QStringLiteral("first %1").arg(r), QVariant(QDate(2000, 1, 1).addDays(r))});
    // Long texts make the rewrites add up: 200 rows over 20 rounds write about two million
    // characters, of which only the last round's texts are still in use.
    const QString filler(500, QLatin1Char('x'));
    // Column b gets a date in even rounds and a text in odd ones. The last round is 19, so it ends
    // up holding texts.
    for (int round = 0; round < 20; ++round) {
        for (int r = 0; r < rows; ++r) {
            t->SetCell(r, 0, QStringLiteral("%1 %2 %3").arg(round).arg(r).arg(filler));
            // Values kept aside are given up and taken again as the cell changes kind.
            t->SetCell(r, 1, round % 2 ? QVariant(QStringLiteral("b%1").arg(r)) : QVariant(QDate(2000, 1, 1).addDays(r)));
        }
        t->CopyRow(0, rows - 1); // the last row shares the first row's text
    }
    // Rewriting the first row's text must not reach the last row, which shared it since the copy.
    t->SetCell(0, 0, QStringLiteral("changed"));
    for (int r = 0; r < rows; ++r) {
        // The last row was copied from row 0 in every round, so it still reads "19 0 ..." and "b0"
        // while row 0 itself reads "changed".
        const int from = r == rows - 1 ? 0 : r;
        const QString expected = r == 0 ? QStringLiteral("changed") : QStringLiteral("19 %1 %2").arg(from).arg(filler);
        EXPECT_EQ(t->GetCell(r, 0).toString(), expected) << r;
        EXPECT_EQ(t->GetCell(r, 1), QVariant(QStringLiteral("b%1").arg(from))) << r;
    }
    const QString csv = t->CSVText(false, QStringLiteral(","), QStringLiteral("\n"));
    EXPECT_TRUE(csv.startsWith(QStringLiteral("changed,b0\n19 1 ")));
}

TEST_F(DataLibraryTest, ScriptsBuildSortSaveAndLoadTables)
{
    const QString file = m_files.file(QStringLiteral("t.csv"));
    // The column variable is local to AddName, yet the column stays in the table after the
    // procedure ends. The final load uses ";" and no header, so each line becomes one cell in a
    // column named "1" and the old header line is row 0.
    const Lines out = lines(QStringLiteral(
        "var t := TMemStore.Create;\r\n"
        "procedure AddName;\r\nvar c: TMemStoreColumn;\r\nbegin\r\n  c := t.AddColumn('name');\r\nend;\r\n"
        "AddName;\r\n"
        "t.AddColumn('age');\r\n"
        "t.AddRow(['carl', 30]); t.AddRow(['anna', 25.5]); t.AddRow(['Bert']);\r\n"
        "LogAdd(t.Columns[0].Name + '|' + IntToStr(t.Columns[1].Column));\r\n"
        "t.SortRows(0);\r\n"
        "LogAdd(t.Cells[0, 0] + ',' + t.Cells[1, 0] + ',' + t.CellsByName[2, 'NAME']);\r\n"
        "LogAdd(VarIsNull(t.LookupValue(0, 'zoe', 'age')));\r\n"
        "var part := t.ExtractRows(0, 1);\r\n"
        "LogAdd(part.RowCount);\r\n"
        "t.SaveAsCSV('%1');\r\n"
        "var u := TMemStore.Create;\r\n"
        "u.LoadFromFile('%1');\r\n"
        "LogAdd(u.CellsByName[1, 'age'] + '|' + IntToStr(u.RowCount) + '|' + IntToStr(u.LookupRowsCount('name', 'carl')));\r\n"
        "u.LoadAsCSV('%1', False, ';');\r\n"
        "LogAdd(u.CellsByName[0, '1']);\r\n"
        "u.Free;\r\n").arg(file));
    // The script logs True as -1. The default sort ignores case and so puts Bert between anna and
    // carl, and his missing age reads back as an empty text, which leaves nothing before the first
    // bar of "|3|1".
    EXPECT_EQ(out, (Lines{"name|1", "anna,Bert,carl", "-1",
                                "2", "|3|1", "name,age"}));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("name,age\r\nanna,25.5\r\nBert,\r\ncarl,30\r\n"));
}

TEST_F(DataLibraryTest, TableErrorsReachScripts)
{
    // The column is fetched into c before the statements run. After Clear, the script's reference
    // must report a freed object instead of reaching into a column that is gone.
    expectScriptErrors(QStringLiteral("var t := TMemStore.Create; t.AddColumn('a'); t.AddRow([1]);\r\n"
                                      "var c := t.Columns[0];"),
                       {{QStringLiteral("LogAdd(t.Cells[5, 0])"), QStringLiteral("Row index out of range")},
                        {QStringLiteral("LogAdd(t.Cells[0, 3])"), QStringLiteral("Column index out of range")},
                        {QStringLiteral("t.AddRow([1, 2])"), QStringLiteral("Too many values")},
                        {QStringLiteral("t.CopyRowFromSource(nil, 0, 0)"), QStringLiteral("Source table is nil")},
                        {QStringLiteral("t.SaveAsCSV('x.csv', True, '')"), QStringLiteral("Separator must not be empty")},
                        {QStringLiteral("t.Clear; LogAdd(c.Name)"), QStringLiteral("Object of class \"TMemStoreColumn\" was already freed")}});
}

TEST_F(DataLibraryTest, CsvFilesWithLfLineEndsReadTheirRows)
{
    // Both files hold the same table. The quoted field contains a bare LF, which must stay part of
    // the value whichever line end the file uses.
    const struct
    {
        const char *name;
        QByteArray text;
    } files[] = {
        {"lf.csv", "city,name\nBonn,Anna\nKiel,\"Bo\nB\"\n"},
        {"crlf.csv", "city,name\r\nBonn,Anna\r\nKiel,\"Bo\nB\"\r\n"},
    };
    for (const auto &f : files) {
        const QString file = m_files.write(QString::fromLatin1(f.name), f.text);
        // No separators are passed, so loading has to cope with either line end. A CR left over
        // from the second file would show in the column name or in "Bonn/Anna", and the comparison
        // with #10 shows that the inner LF is unchanged.
        EXPECT_EQ(lines(QStringLiteral("var t := TMemStore.Create; t.LoadFromFile('%1');\r\n"
                                       "LogAdd(t.ColumnCount); LogAdd(t.RowCount); LogAdd(t.Columns[1].Name);\r\n"
                                       "LogAdd(t.Cells[0, 0] + '/' + t.Cells[0, 1]); LogAdd(t.Cells[1, 1] = 'Bo'#10'B');")
                          .arg(file)),
                  (Lines{"2", "2", "name", "Bonn/Anna", "-1"}))
            << f.name;
    }
}
