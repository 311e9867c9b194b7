/*
 * Makes an in-memory table and its columns available to scripts as two classes. Init declares the
 * enumerations, the column class and then the table class, and gives each declared method a small
 * handler. A handler finds the native object behind the script object, reads its arguments by
 * name, calls the native method and passes the result back, so the handlers themselves hold no
 * table state. New tables go to the script as owned objects, columns as references without
 * ownership. Since arguments and accessors are found by their text names, a declaration and its
 * handler must spell them alike.
 */
#include "script/runtime/libraries/memstorelibrary.h"

#include "script/runtime/libraries/libraryargs.h"
#include "script/runtime/libraries/stringlist.h"
#include "script/runtime/memstore/memstore.h"

#include <QMetaEnum>

namespace scriptmemstore {

using script::HostCall;
using script::HostFunction;
using script::ParamMode;
using script::Visibility;
using namespace ScriptTypeNames;

// These names serve both to create the classes and as parameter and result types in the
// declarations of Init, so one constant keeps the two uses the same.
const QString MemStoreName = QStringLiteral("TMemStore");
const QString ColumnName = QStringLiteral("TMemStoreColumn");

// Gives a reference to the native table of the object the script called the method on. Nothing is
// copied, so a change made through it is a change to the script's table.
TMemStore &table(const HostCall &call)
{
    return call.self<TMemStore>();
}

// Rows and integer-only columns are read through this helper, which yields an int. The cell
// accessors read their column with asInteger or asString instead, because they pass it on in a
// QVariant.
int intArg(const HostCall &call, const QString &name)
{
    return IntArgument(call, name);
}

// A table argument; nil stays nil for the table to refuse.
const TMemStore *source(const HostCall &call)
{
    // The parameter name is fixed here, so a method that uses this helper has to declare its table
    // parameter as src.
    script::HostObject *object = call.asHostObject(QStringLiteral("src"));
    if (!object)
        return nullptr;
    // The object arrives as the general host type, and the cast finds out whether it is a table.
    // An object of another class gives null, which must not be mistaken for nil, so it raises
    // EInvalidCast instead of being passed on.
    const auto *store = dynamic_cast<const TMemStore *>(object);
    if (!store)
        throw script::HostError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    // The pointer is borrowed: this helper takes no ownership, and const keeps the called method
    // from changing the source table through it.
    return store;
}

// For methods that build a new table. The pointer is moved into the wrapper, so the table has one
// owner throughout and the caller must not use its own pointer afterwards.
void returnTable(HostCall &call, std::unique_ptr<TMemStore> store)
{
    call.setResultObject(call.wrapOwned(std::move(store)));
}

// The column is a reference the table handed out, so the wrapper is made without ownership: when
// the script drops its object, the column is not deleted with it.
void returnColumn(HostCall &call, TMemStoreColumn &column)
{
    call.setResultObject(call.wrapNotOwned(column));
}

} // namespace scriptmemstore

namespace scriptmemstore {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TMemStoreSortType", "How SortRows compares cells: as texts, as whole numbers, or in natural order (digit runs as numbers)."},
    {"TMemStoreDirection", "The direction SortRows sorts in: ascending or descending."},
    {"TMemStoreColumn", "A column of an in-memory table: its name, its index and its values."},
    {"TMemStoreColumn.ClearValues", "Empties every cell of the column."},
    {"TMemStoreColumn.Values", "The column's cell in the row row."},
    {"TMemStoreColumn.Column", "The column's index in its table, from 0."},
    {"TMemStoreColumn.Name", "The column's name."},
    {"TMemStore", "An in-memory table of variant cells in named columns, with sorting, lookups, copying and CSV files."},
    {"TMemStore.Create", "Makes an empty table, without columns or rows."},
    {"TMemStore.AddColumn", "Appends a column named Name and returns it."},
    {"TMemStore.InsertColumn", "Inserts a column named Name at the index idx and returns it."},
    {"TMemStore.DeleteColumn", "Removes the column col (an index or a name) with its cells."},
    {"TMemStore.GetColumnIndex", "The index of the column col (an index or a name)."},
    {"TMemStore.ExtractColumns", "A new table with the columns leftcol to rightcol of every row."},
    {"TMemStore.AddRow", "Appends a row holding the values in column order and returns its index."},
    {"TMemStore.AddRowFromSource", "Appends a copy of the row Row of the table src and returns its index."},
    {"TMemStore.AddRowsFromSource", "Appends copies of the rows TopRow to BottomRow of src; returns the index of the first, -1 when none was added."},
    {"TMemStore.InsertRow", "Inserts a row holding the values at the index row and returns it."},
    {"TMemStore.CopyRow", "Copies the cells of the row srcrow into the row dstrow."},
    {"TMemStore.CopyRowFromSource", "Copies the cells of the row srcrow of the table src into the row dstrow."},
    {"TMemStore.DeleteRow", "Removes the row row; the rows after it move up."},
    {"TMemStore.ExtractRows", "A new table with the rows toprow to bottomrow."},
    {"TMemStore.SortRows", "Sorts the rows by the column col, comparing as sorttype says, in direction."},
    {"TMemStore.SwapRow", "Exchanges the rows r1 and r2."},
    {"TMemStore.RowsToStringList", "A new string list with a line per row from the column colstring, tagged from colobject (-1 for no tags)."},
    {"TMemStore.LookupRow", "The first row whose cell in the column col equals value; -1 when none does."},
    {"TMemStore.LookupValue", "The cell in ResultColumn of the first row whose SearchCol cell equals SearchValue; Null when none does."},
    {"TMemStore.LookupRowsCount", "The number of rows whose cell in the column col equals value."},
    {"TMemStore.LookupRows", "A new table with copies of the rows whose cell in the column col equals value."},
    {"TMemStore.ExtractCells", "A new table with the cells from leftcol, toprow to rightcol, bottomrow."},
    {"TMemStore.CopyCells", "Copies the block of cells from srcleftcol, srctoprow to srcrightcol, srcbottomrow to dstcolumn, dstrow."},
    {"TMemStore.CopyCellsFromSource", "Copies a block of cells of the table src to dstcolumn, dstrow of this table."},
    {"TMemStore.SaveToFile", "Writes the table to the file fn as comma-separated values with a header line."},
    {"TMemStore.SaveAsCSV", "Writes the table to the file fn as separated values, with or without a header line."},
    {"TMemStore.LoadFromFile", "Reads the table from the comma-separated file fn whose first line names the columns."},
    {"TMemStore.LoadAsCSV", "Reads the table from the separated-values file fn, its column names from the first line or not; with the default CR LF line end a record may also end with LF alone."},
    {"TMemStore.Clear", "Removes every row and every column."},
    {"TMemStore.ClearRows", "Removes every row; the columns stay."},
    {"TMemStore.Cells", "The cell in the row Row and the column of index Column."},
    {"TMemStore.CellsByName", "The cell in the row Row and the column named Column."},
    {"TMemStore.Columns", "The column at Index."},
    {"TMemStore.RowCount", "The number of rows; setting it adds empty rows or removes the last ones."},
    {"TMemStore.ColumnCount", "The number of columns; setting it adds unnamed columns or removes the last ones."},
};

} // namespace scriptmemstore

void TScriptFunctions_MemStore::Init()
{
    using namespace scriptmemstore;
    SetScriptUnitName(QStringLiteral("MemStore"));
    // The enumeration values come from Qt's meta-object data and so match the C++ declarations.
    // SortRows relies on this when it casts the integers it receives back to these types.
    ExposeEnumeration(QMetaEnum::fromType<MemStoreEnums::TMemStoreSortType>());
    ExposeEnumeration(QMetaEnum::fromType<MemStoreEnums::TMemStoreDirection>());

    // Adds index parameters in const mode and returns the same function, so that calls can be
    // nested and further parameters appended after the indexes.
    const auto constIndexes = [](HostFunction &f, std::initializer_list<std::pair<QString, QString>> list) -> HostFunction & {
        for (const auto &[name, type] : list)
            f.param(name, type, ParamMode::Const);
        return f;
    };

    // No constructor is declared for columns: a script gets one from a table, through AddColumn,
    // InsertColumn or the Columns property.
    script::HostClass &column = ScriptUnit().hostClass(ColumnName);
    ExposeMethod(column, QStringLiteral("ClearValues"), [](HostCall &call) { call.self<TMemStoreColumn>().ClearValues(); },
                 Visibility::Public);
    // The accessor is private; scripts reach it through the Values property below, whose index
    // must agree with this one in name and type.
    constIndexes(ExposeMethod(column, QStringLiteral("_GetValues"), Variant, [](HostCall &call) {
        call.setResult(call.self<TMemStoreColumn>().GetRow(intArg(call, QStringLiteral("row"))));
    }, Visibility::Private), {{QStringLiteral("row"), Integer}});
    // Read from the inside out: ExposeMethod creates the setter, constIndexes appends row,
    // AddParams appends Value. Writing 'x' to Values at index 3 thus arrives as row 3 and Value
    // 'x'.
    AddParams(constIndexes(ExposeMethod(column, QStringLiteral("_SetValues"), [](HostCall &call) {
        call.self<TMemStoreColumn>().SetRow(intArg(call, QStringLiteral("row")), call.asVariant(QStringLiteral("Value")));
    }, Visibility::Private), {{QStringLiteral("row"), Integer}}), {{QStringLiteral("Value"), Variant}});
    // The property is tied to its accessors by their names alone, so renaming one of the methods
    // above means changing the text here as well.
    ExposeParam(ExposeProperty(column, QStringLiteral("Values"), Variant, QStringLiteral("_GetValues"),
                               QStringLiteral("_SetValues"), Visibility::Published),
                QStringLiteral("row"), Integer);
    // The int is widened to qint64 before it becomes a result, as the counts and indexes of the
    // table methods are, so that integer results share one type.
    ExposeMethod(column, QStringLiteral("_GetColumn"), Integer, [](HostCall &call) {
        call.setResult(qint64(call.self<TMemStoreColumn>().Column()));
    }, Visibility::Private);
    // The empty setter name leaves the property without a write accessor; a column's index changes
    // through inserting or deleting columns.
    ExposeProperty(column, QStringLiteral("Column"), Integer, QStringLiteral("_GetColumn"), QString(), Visibility::Published);
    ExposeMethod(column, QStringLiteral("_GetName"), String, [](HostCall &call) {
        call.setResult(call.self<TMemStoreColumn>().Name());
    }, Visibility::Private);
    AddParams(ExposeMethod(column, QStringLiteral("_SetName"), [](HostCall &call) {
        call.self<TMemStoreColumn>().SetName(call.asString(QStringLiteral("Value")));
    }, Visibility::Private), {{QStringLiteral("Value"), String}});
    ExposeProperty(column, QStringLiteral("Name"), String, QStringLiteral("_GetName"), QStringLiteral("_SetName"),
                   Visibility::Published);

    script::HostClass &store = ScriptUnit().hostClass(MemStoreName);
    // Captures the locals of Init by reference, which holds because it is called only while Init
    // runs. The handlers passed to it are called later, so they must capture nothing or capture by
    // value.
    const auto method = [&](const QString &name, const QString &resultType, script::HostHandler handler,
                            std::initializer_list<std::pair<QString, QString>> list) -> HostFunction & {
        // An empty result type declares a procedure, as for DeleteColumn or SwapRow. The listed
        // parameters are required ones; optional ones are added afterwards on the returned
        // function.
        return AddParams(ExposeMethod(store, name, resultType, std::move(handler), Visibility::Public), list);
    };
    // The new native table is moved to the engine here, and table(call) finds it again in the
    // later calls on the same script object.
    ExposeConstructor(store, QStringLiteral("Create"), [](HostCall &call) { call.setConstructed(std::make_unique<TMemStore>()); });
    // Destroy only empties the table. It must not delete the native object, because setConstructed
    // has already given the engine ownership of it.
    ExposeDestructor(store, QStringLiteral("Destroy"), [](HostCall &call) { table(call).Clear(); });
    method(QStringLiteral("AddColumn"), ColumnName, [](HostCall &call) {
        returnColumn(call, table(call).AddColumn(call.asString(QStringLiteral("Name"))));
    }, {{QStringLiteral("Name"), String}});
    method(QStringLiteral("InsertColumn"), ColumnName, [](HostCall &call) {
        returnColumn(call, table(call).InsertColumn(intArg(call, QStringLiteral("idx")), call.asString(QStringLiteral("Name"))));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Name"), String}});
    // The column is a variant because it may be given as an index or as a name: 2 stands for the
    // third column, 'Price' for the column of that name. The handler passes it on as it is, and
    // the table resolves it.
    method(QStringLiteral("DeleteColumn"), QString(), [](HostCall &call) {
        table(call).DeleteColumn(call.asVariant(QStringLiteral("col")));
    }, {{QStringLiteral("col"), Variant}});
    // Gives scripts the index for a column name, which they need for methods that accept an
    // integer column only, such as LookupRow and LookupValue.
    method(QStringLiteral("GetColumnIndex"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).GetColumnIndex(call.asVariant(QStringLiteral("col")))));
    }, {{QStringLiteral("col"), Variant}});
    // Each bound is a variant of its own, so a range may mix both forms, for example from index 0
    // to the column 'Total'.
    method(QStringLiteral("ExtractColumns"), MemStoreName, [](HostCall &call) {
        returnTable(call, table(call).ExtractColumns(call.asVariant(QStringLiteral("leftcol")), call.asVariant(QStringLiteral("rightcol"))));
    }, {{QStringLiteral("leftcol"), Variant}, {QStringLiteral("rightcol"), Variant}});
    // The script passes an open array, which ConvertArrayOfConstParam turns into the values for
    // the row. They are matched to columns by position, so 'a' and 1 are meant for the columns 0
    // and 1.
    method(QStringLiteral("AddRow"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).AddRow(ConvertArrayOfConstParam(call, QStringLiteral("values")))));
    }, {{QStringLiteral("values"), ArrayOfConst}});
    // The arguments are worked out before AddRowFromSource is entered, so a src of the wrong class
    // raises its error while the table is still unchanged.
    method(QStringLiteral("AddRowFromSource"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).AddRowFromSource(source(call), intArg(call, QStringLiteral("Row")))));
    }, {{QStringLiteral("src"), MemStoreName}, {QStringLiteral("Row"), Integer}});
    method(QStringLiteral("AddRowsFromSource"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).AddRowsFromSource(source(call), intArg(call, QStringLiteral("TopRow")),
                                                            intArg(call, QStringLiteral("BottomRow")))));
    }, {{QStringLiteral("src"), MemStoreName}, {QStringLiteral("TopRow"), Integer}, {QStringLiteral("BottomRow"), Integer}});
    method(QStringLiteral("InsertRow"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).InsertRow(intArg(call, QStringLiteral("row")),
                                                    ConvertArrayOfConstParam(call, QStringLiteral("values")))));
    }, {{QStringLiteral("row"), Integer}, {QStringLiteral("values"), ArrayOfConst}});
    method(QStringLiteral("CopyRow"), QString(), [](HostCall &call) {
        table(call).CopyRow(intArg(call, QStringLiteral("srcrow")), intArg(call, QStringLiteral("dstrow")));
    }, {{QStringLiteral("srcrow"), Integer}, {QStringLiteral("dstrow"), Integer}});
    // The two row numbers belong to different tables: srcrow counts in src, dstrow in the table
    // the method is called on. With srcrow 5 and dstrow 0, row 5 of src overwrites row 0 here.
    method(QStringLiteral("CopyRowFromSource"), QString(), [](HostCall &call) {
        table(call).CopyRowFromSource(source(call), intArg(call, QStringLiteral("srcrow")), intArg(call, QStringLiteral("dstrow")));
    }, {{QStringLiteral("src"), MemStoreName}, {QStringLiteral("srcrow"), Integer}, {QStringLiteral("dstrow"), Integer}});
    // Because later rows move up, a script that deletes several rows by index has to go from the
    // highest to the lowest: once row 2 is gone, the former row 3 is row 2.
    method(QStringLiteral("DeleteRow"), QString(), [](HostCall &call) { table(call).DeleteRow(intArg(call, QStringLiteral("row"))); },
           {{QStringLiteral("row"), Integer}});
    method(QStringLiteral("ExtractRows"), MemStoreName, [](HostCall &call) {
        returnTable(call, table(call).ExtractRows(intArg(call, QStringLiteral("toprow")), intArg(call, QStringLiteral("bottomrow"))));
    }, {{QStringLiteral("toprow"), Integer}, {QStringLiteral("bottomrow"), Integer}});
    // The function is kept in a reference because the two parameters added below have defaults,
    // which the name and type list cannot carry. The resulting order is col, sorttype, direction.
    HostFunction &sort = method(QStringLiteral("SortRows"), QString(), [](HostCall &call) {
        table(call).SortRows(call.asVariant(QStringLiteral("col")), TMemStoreSortType(call.asInteger(QStringLiteral("sorttype"))),
                             TMemStoreDirection(call.asInteger(QStringLiteral("direction"))));
    }, {{QStringLiteral("col"), Variant}});
    // A call with col alone sorts with stString and sdAscending. The defaults are stored as qint64
    // because enumeration arguments are read back with asInteger.
    ExposeParam(sort, QStringLiteral("sorttype"), QStringLiteral("TMemStoreSortType"), qint64(stString));
    ExposeParam(sort, QStringLiteral("direction"), QStringLiteral("TMemStoreDirection"), qint64(sdAscending));
    method(QStringLiteral("SwapRow"), QString(), [](HostCall &call) {
        table(call).SwapRow(intArg(call, QStringLiteral("r1")), intArg(call, QStringLiteral("r2")));
    }, {{QStringLiteral("r1"), Integer}, {QStringLiteral("r2"), Integer}});
    // Needs the script class of the StringList library, which registers
    // before this one when it is built.
    if (ScriptUnit().findClass(QStringLiteral("TStringList"))) {
        // The result type names a class of another library. If that class is not there, the method
        // is not declared at all, rather than declared with a result type the unit does not know.
        method(QStringLiteral("RowsToStringList"), QStringLiteral("TStringList"), [](HostCall &call) {
            // Filled in by RowsToStrings, which reports through it whether the entries carry tags,
            // so it may be read only after that call.
            bool withObjects = false;
            const auto entries = table(call).RowsToStrings(call.asVariant(QStringLiteral("colstring")),
                                                           call.asVariant(QStringLiteral("colobject")), withObjects);
            auto list = std::make_unique<TStringList>();
            for (const auto &[text, tag] : entries) {
                // Tags are attached only when they were asked for; with a colobject of -1 each
                // line goes in as plain text.
                if (withObjects)
                    list->AddObject(text, tag);
                else
                    list->Add(text);
            }
            // Ownership of the list passes to the script result here, so the pointer must not be
            // used after this call.
            SetStringListResult(call, std::move(list));
        }, {{QStringLiteral("colstring"), Variant}, {QStringLiteral("colobject"), Variant}});
    }
    // The search column is an integer here, while LookupRowsCount and LookupRows take a variant. A
    // script that knows only the name has to call GetColumnIndex first.
    method(QStringLiteral("LookupRow"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).LookupRow(intArg(call, QStringLiteral("col")), call.asVariant(QStringLiteral("value")))));
    }, {{QStringLiteral("col"), Integer}, {QStringLiteral("value"), Variant}});
    // SearchCol must be an index, but ResultColumn may be an index or a name. As Null stands for
    // no match, a matching row whose result cell is Null gives the same answer; LookupRow can tell
    // the two cases apart by its -1.
    method(QStringLiteral("LookupValue"), Variant, [](HostCall &call) {
        call.setResult(table(call).LookupValue(intArg(call, QStringLiteral("SearchCol")), call.asVariant(QStringLiteral("SearchValue")),
                                               call.asVariant(QStringLiteral("ResultColumn"))));
    }, {{QStringLiteral("SearchCol"), Integer}, {QStringLiteral("SearchValue"), Variant}, {QStringLiteral("ResultColumn"), Variant}});
    // Answers with a number alone, so a script that needs only the count is spared the table that
    // LookupRows builds.
    method(QStringLiteral("LookupRowsCount"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).LookupRowsCount(call.asVariant(QStringLiteral("col")), call.asVariant(QStringLiteral("value")))));
    }, {{QStringLiteral("col"), Variant}, {QStringLiteral("value"), Variant}});
    method(QStringLiteral("LookupRows"), MemStoreName, [](HostCall &call) {
        returnTable(call, table(call).LookupRows(call.asVariant(QStringLiteral("col")), call.asVariant(QStringLiteral("value"))));
    }, {{QStringLiteral("col"), Variant}, {QStringLiteral("value"), Variant}});
    // The corners are given with the column before the row: leftcol, toprow, rightcol, bottomrow.
    // The Cells property has them the other way round, Row before Column.
    method(QStringLiteral("ExtractCells"), MemStoreName, [](HostCall &call) {
        returnTable(call, table(call).ExtractCells(call.asVariant(QStringLiteral("leftcol")), intArg(call, QStringLiteral("toprow")),
                                                   call.asVariant(QStringLiteral("rightcol")), intArg(call, QStringLiteral("bottomrow"))));
    }, {{QStringLiteral("leftcol"), Variant}, {QStringLiteral("toprow"), Integer}, {QStringLiteral("rightcol"), Variant},
        {QStringLiteral("bottomrow"), Integer}});
    // The first four arguments are the corners of the source block and the last two its target
    // cell. The size is given once, by the source corners, so the target needs no second corner.
    method(QStringLiteral("CopyCells"), QString(), [](HostCall &call) {
        table(call).CopyCells(call.asVariant(QStringLiteral("srcleftcol")), intArg(call, QStringLiteral("srctoprow")),
                              call.asVariant(QStringLiteral("srcrightcol")), intArg(call, QStringLiteral("srcbottomrow")),
                              call.asVariant(QStringLiteral("dstcolumn")), intArg(call, QStringLiteral("dstrow")));
    }, {{QStringLiteral("srcleftcol"), Variant}, {QStringLiteral("srctoprow"), Integer}, {QStringLiteral("srcrightcol"), Variant},
        {QStringLiteral("srcbottomrow"), Integer}, {QStringLiteral("dstcolumn"), Variant}, {QStringLiteral("dstrow"), Integer}});
    // Takes src and then the same six arguments as CopyCells. The source corners count in src, the
    // target cell in the table the method is called on.
    method(QStringLiteral("CopyCellsFromSource"), QString(), [](HostCall &call) {
        table(call).CopyCellsFromSource(source(call), call.asVariant(QStringLiteral("srcleftcol")), intArg(call, QStringLiteral("srctoprow")),
                                        call.asVariant(QStringLiteral("srcrightcol")), intArg(call, QStringLiteral("srcbottomrow")),
                                        call.asVariant(QStringLiteral("dstcolumn")), intArg(call, QStringLiteral("dstrow")));
    }, {{QStringLiteral("src"), MemStoreName}, {QStringLiteral("srcleftcol"), Variant}, {QStringLiteral("srctoprow"), Integer},
        {QStringLiteral("srcrightcol"), Variant}, {QStringLiteral("srcbottomrow"), Integer}, {QStringLiteral("dstcolumn"), Variant},
        {QStringLiteral("dstrow"), Integer}});
    method(QStringLiteral("SaveToFile"), QString(), [](HostCall &call) { table(call).SaveToFile(call.asString(QStringLiteral("fn"))); },
           {{QStringLiteral("fn"), String}});
    // Only fn is required; the three optional parameters follow below in the order a script passes
    // them. Seperator and LineSeperator are spelled this way both in the handler and in the
    // declaration and have to stay equal, because the handler asks for them by name.
    HostFunction &save = method(QStringLiteral("SaveAsCSV"), QString(), [](HostCall &call) {
        table(call).SaveAsCSV(call.asString(QStringLiteral("fn")), call.asBoolean(QStringLiteral("IncludeHeaders")),
                              call.asString(QStringLiteral("Seperator")), call.asString(QStringLiteral("LineSeperator")));
    }, {{QStringLiteral("fn"), String}});
    // A call with fn alone therefore writes a header line, commas between the cells and CR LF at
    // the line ends.
    ExposeParam(save, QStringLiteral("IncludeHeaders"), Boolean, true);
    ExposeParam(save, QStringLiteral("Seperator"), String, QStringLiteral(","));
    ExposeParam(save, QStringLiteral("LineSeperator"), String, QStringLiteral("\r\n"));
    method(QStringLiteral("LoadFromFile"), QString(), [](HostCall &call) { table(call).LoadFromFile(call.asString(QStringLiteral("fn"))); },
           {{QStringLiteral("fn"), String}});
    // The defaults are those of SaveAsCSV, so a file saved with defaults is also read with
    // defaults. Other settings have to be repeated: a file saved without headers and with ';' must
    // be loaded with False and ';'.
    HostFunction &load = method(QStringLiteral("LoadAsCSV"), QString(), [](HostCall &call) {
        table(call).LoadAsCSV(call.asString(QStringLiteral("fn")), call.asBoolean(QStringLiteral("HeadersFirstLine")),
                              call.asString(QStringLiteral("Seperator")), call.asString(QStringLiteral("LineSeperator")));
    }, {{QStringLiteral("fn"), String}});
    ExposeParam(load, QStringLiteral("HeadersFirstLine"), Boolean, true);
    ExposeParam(load, QStringLiteral("Seperator"), String, QStringLiteral(","));
    ExposeParam(load, QStringLiteral("LineSeperator"), String, QStringLiteral("\r\n"));
    // Clear takes the columns away too, so a script has to add columns again before it fills new
    // rows; after ClearRows it can go on adding rows at once.
    method(QStringLiteral("Clear"), QString(), [](HostCall &call) { table(call).Clear(); }, {});
    method(QStringLiteral("ClearRows"), QString(), [](HostCall &call) { table(call).ClearRows(); }, {});

    // Declares a private accessor with the const indexes first and the value parameters after
    // them. Getters pass an empty value list, and accessors of plain properties such as RowCount
    // pass an empty index list.
    const auto accessor = [&](const QString &name, const QString &resultType, script::HostHandler handler,
                              std::initializer_list<std::pair<QString, QString>> indexes,
                              std::initializer_list<std::pair<QString, QString>> values) {
        AddParams(constIndexes(ExposeMethod(store, name, resultType, std::move(handler), Visibility::Private), indexes), values);
    };
    // Derives the accessor names from the property name: Cells gives _GetCells and, if writable,
    // _SetCells. The accessors must be declared under exactly these names.
    const auto property = [&](const QString &name, const QString &type, bool writable,
                              std::initializer_list<std::pair<QString, QString>> indexes) {
        script::HostProperty &p = ExposeProperty(store, name, type, QStringLiteral("_Get") + name,
                                                 writable ? QStringLiteral("_Set") + name : QString(), Visibility::Published);
        // The property repeats the indexes of its accessors. Cells and CellsByName take both from
        // one shared list, so the two cannot drift apart.
        for (const auto &[indexName, indexType] : indexes)
            ExposeParam(p, indexName, indexType);
    };
    // The handlers copy this helper with [row], since they are called after Init has returned and
    // its locals are gone.
    const auto row = [](const HostCall &call) { return intArg(call, QStringLiteral("Row")); };
    // The two lists differ only in the type of Column. Their arrays live until Init ends, so they
    // may be used for declarations here but must not be captured by a handler.
    const std::initializer_list<std::pair<QString, QString>> byIndex{{QStringLiteral("Row"), Integer}, {QStringLiteral("Column"), Integer}};
    const std::initializer_list<std::pair<QString, QString>> byName{{QStringLiteral("Row"), Integer}, {QStringLiteral("Column"), String}};
    // GetCell takes the column as a variant, so one native method serves both properties: a number
    // in the QVariant is an index, a text is a name.
    accessor(QStringLiteral("_GetCells"), Variant, [row](HostCall &call) {
        call.setResult(table(call).GetCell(row(call), QVariant(call.asInteger(QStringLiteral("Column")))));
    }, byIndex, {});
    accessor(QStringLiteral("_SetCells"), QString(), [row](HostCall &call) {
        table(call).SetCell(row(call), QVariant(call.asInteger(QStringLiteral("Column"))), call.asVariant(QStringLiteral("Value")));
    }, byIndex, {{QStringLiteral("Value"), Variant}});
    property(QStringLiteral("Cells"), Variant, true, byIndex);
    // Here the QVariant holds a text, so even a Column of '2' reaches GetCell as a text and not as
    // a number.
    accessor(QStringLiteral("_GetCellsByName"), Variant, [row](HostCall &call) {
        call.setResult(table(call).GetCell(row(call), QVariant(call.asString(QStringLiteral("Column")))));
    }, byName, {});
    accessor(QStringLiteral("_SetCellsByName"), QString(), [row](HostCall &call) {
        table(call).SetCell(row(call), QVariant(call.asString(QStringLiteral("Column"))), call.asVariant(QStringLiteral("Value")));
    }, byName, {{QStringLiteral("Value"), Variant}});
    property(QStringLiteral("CellsByName"), Variant, true, byName);
    accessor(QStringLiteral("_GetColumns"), ColumnName, [](HostCall &call) {
        returnColumn(call, table(call).GetColumn(intArg(call, QStringLiteral("Index"))));
    }, {{QStringLiteral("Index"), Integer}}, {});
    // The property has no setter, but the column it returns can still be changed through its own
    // Name and Values.
    property(QStringLiteral("Columns"), ColumnName, false, {{QStringLiteral("Index"), Integer}});
    accessor(QStringLiteral("_GetRowCount"), Integer, [](HostCall &call) { call.setResult(qint64(table(call).RowCount())); }, {}, {});
    // Value is the total wanted, not a difference: with 5 rows, writing 3 removes the last two and
    // writing 8 adds three empty ones.
    accessor(QStringLiteral("_SetRowCount"), QString(), [](HostCall &call) {
        table(call).SetRowCount(intArg(call, QStringLiteral("Value")));
    }, {}, {{QStringLiteral("Value"), Integer}});
    property(QStringLiteral("RowCount"), Integer, true, {});
    accessor(QStringLiteral("_GetColumnCount"), Integer, [](HostCall &call) { call.setResult(qint64(table(call).ColumnCount())); }, {}, {});
    // Columns added this way have no name yet, so a script reaches them by index, for example
    // through Columns, and can set their Name there.
    accessor(QStringLiteral("_SetColumnCount"), QString(), [](HostCall &call) {
        table(call).SetColumnCount(intArg(call, QStringLiteral("Value")));
    }, {}, {{QStringLiteral("Value"), Integer}});
    property(QStringLiteral("ColumnCount"), Integer, true, {});
    // Comes last, when the elements the texts belong to have been declared. The keys are a class
    // name or class and member joined by a dot, so a renamed member needs its key changed too.
    Describe(scriptmemstore::Descriptions);
}
