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

const QString MemStoreName = QStringLiteral("TMemStore");
const QString ColumnName = QStringLiteral("TMemStoreColumn");

TMemStore &table(const HostCall &call)
{
    return call.self<TMemStore>();
}

int intArg(const HostCall &call, const QString &name)
{
    return IntArgument(call, name);
}

// A table argument; nil stays nil for the table to refuse.
const TMemStore *source(const HostCall &call)
{
    script::HostObject *object = call.asHostObject(QStringLiteral("src"));
    if (!object)
        return nullptr;
    const auto *store = dynamic_cast<const TMemStore *>(object);
    if (!store)
        throw script::HostError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    return store;
}

void returnTable(HostCall &call, std::unique_ptr<TMemStore> store)
{
    call.setResultObject(call.wrapOwned(std::move(store)));
}

void returnColumn(HostCall &call, TMemStoreColumn &column)
{
    call.setResultObject(call.wrapNotOwned(column));
}

} // namespace scriptmemstore

void TScriptFunctions_MemStore::Init()
{
    using namespace scriptmemstore;
    SetScriptUnitName(QStringLiteral("MemStore"));
    ExposeEnumeration(QMetaEnum::fromType<MemStoreEnums::TMemStoreSortType>());
    ExposeEnumeration(QMetaEnum::fromType<MemStoreEnums::TMemStoreDirection>());

    const auto constIndexes = [](HostFunction &f, std::initializer_list<std::pair<QString, QString>> list) -> HostFunction & {
        for (const auto &[name, type] : list)
            f.param(name, type, ParamMode::Const);
        return f;
    };

    script::HostClass &column = ScriptUnit().hostClass(ColumnName);
    ExposeMethod(column, QStringLiteral("ClearValues"), [](HostCall &call) { call.self<TMemStoreColumn>().ClearValues(); },
                 Visibility::Public);
    constIndexes(ExposeMethod(column, QStringLiteral("_GetValues"), Variant, [](HostCall &call) {
        call.setResult(call.self<TMemStoreColumn>().GetRow(intArg(call, QStringLiteral("row"))));
    }, Visibility::Private), {{QStringLiteral("row"), Integer}});
    AddParams(constIndexes(ExposeMethod(column, QStringLiteral("_SetValues"), [](HostCall &call) {
        call.self<TMemStoreColumn>().SetRow(intArg(call, QStringLiteral("row")), call.asVariant(QStringLiteral("Value")));
    }, Visibility::Private), {{QStringLiteral("row"), Integer}}), {{QStringLiteral("Value"), Variant}});
    ExposeParam(ExposeProperty(column, QStringLiteral("Values"), Variant, QStringLiteral("_GetValues"),
                               QStringLiteral("_SetValues"), Visibility::Published),
                QStringLiteral("row"), Integer);
    ExposeMethod(column, QStringLiteral("_GetColumn"), Integer, [](HostCall &call) {
        call.setResult(qint64(call.self<TMemStoreColumn>().Column()));
    }, Visibility::Private);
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
    const auto method = [&](const QString &name, const QString &resultType, script::HostHandler handler,
                            std::initializer_list<std::pair<QString, QString>> list) -> HostFunction & {
        return AddParams(ExposeMethod(store, name, resultType, std::move(handler), Visibility::Public), list);
    };
    ExposeConstructor(store, QStringLiteral("Create"), [](HostCall &call) { call.setConstructed(std::make_unique<TMemStore>()); });
    ExposeDestructor(store, QStringLiteral("Destroy"), [](HostCall &call) { table(call).Clear(); });
    method(QStringLiteral("AddColumn"), ColumnName, [](HostCall &call) {
        returnColumn(call, table(call).AddColumn(call.asString(QStringLiteral("Name"))));
    }, {{QStringLiteral("Name"), String}});
    method(QStringLiteral("InsertColumn"), ColumnName, [](HostCall &call) {
        returnColumn(call, table(call).InsertColumn(intArg(call, QStringLiteral("idx")), call.asString(QStringLiteral("Name"))));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Name"), String}});
    method(QStringLiteral("DeleteColumn"), QString(), [](HostCall &call) {
        table(call).DeleteColumn(call.asVariant(QStringLiteral("col")));
    }, {{QStringLiteral("col"), Variant}});
    method(QStringLiteral("GetColumnIndex"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).GetColumnIndex(call.asVariant(QStringLiteral("col")))));
    }, {{QStringLiteral("col"), Variant}});
    method(QStringLiteral("ExtractColumns"), MemStoreName, [](HostCall &call) {
        returnTable(call, table(call).ExtractColumns(call.asVariant(QStringLiteral("leftcol")), call.asVariant(QStringLiteral("rightcol"))));
    }, {{QStringLiteral("leftcol"), Variant}, {QStringLiteral("rightcol"), Variant}});
    method(QStringLiteral("AddRow"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).AddRow(ConvertArrayOfConstParam(call, QStringLiteral("values")))));
    }, {{QStringLiteral("values"), ArrayOfConst}});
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
    method(QStringLiteral("CopyRowFromSource"), QString(), [](HostCall &call) {
        table(call).CopyRowFromSource(source(call), intArg(call, QStringLiteral("srcrow")), intArg(call, QStringLiteral("dstrow")));
    }, {{QStringLiteral("src"), MemStoreName}, {QStringLiteral("srcrow"), Integer}, {QStringLiteral("dstrow"), Integer}});
    method(QStringLiteral("DeleteRow"), QString(), [](HostCall &call) { table(call).DeleteRow(intArg(call, QStringLiteral("row"))); },
           {{QStringLiteral("row"), Integer}});
    method(QStringLiteral("ExtractRows"), MemStoreName, [](HostCall &call) {
        returnTable(call, table(call).ExtractRows(intArg(call, QStringLiteral("toprow")), intArg(call, QStringLiteral("bottomrow"))));
    }, {{QStringLiteral("toprow"), Integer}, {QStringLiteral("bottomrow"), Integer}});
    HostFunction &sort = method(QStringLiteral("SortRows"), QString(), [](HostCall &call) {
        table(call).SortRows(call.asVariant(QStringLiteral("col")), TMemStoreSortType(call.asInteger(QStringLiteral("sorttype"))),
                             TMemStoreDirection(call.asInteger(QStringLiteral("direction"))));
    }, {{QStringLiteral("col"), Variant}});
    ExposeParam(sort, QStringLiteral("sorttype"), QStringLiteral("TMemStoreSortType"), qint64(stString));
    ExposeParam(sort, QStringLiteral("direction"), QStringLiteral("TMemStoreDirection"), qint64(sdAscending));
    method(QStringLiteral("SwapRow"), QString(), [](HostCall &call) {
        table(call).SwapRow(intArg(call, QStringLiteral("r1")), intArg(call, QStringLiteral("r2")));
    }, {{QStringLiteral("r1"), Integer}, {QStringLiteral("r2"), Integer}});
    // Needs the script class of the StringList library, which registers
    // before this one when it is built.
    if (ScriptUnit().findClass(QStringLiteral("TStringList"))) {
        method(QStringLiteral("RowsToStringList"), QStringLiteral("TStringList"), [](HostCall &call) {
            bool withObjects = false;
            const auto entries = table(call).RowsToStrings(call.asVariant(QStringLiteral("colstring")),
                                                           call.asVariant(QStringLiteral("colobject")), withObjects);
            auto list = std::make_unique<TStringList>();
            for (const auto &[text, tag] : entries) {
                if (withObjects)
                    list->AddObject(text, tag);
                else
                    list->Add(text);
            }
            SetStringListResult(call, std::move(list));
        }, {{QStringLiteral("colstring"), Variant}, {QStringLiteral("colobject"), Variant}});
    }
    method(QStringLiteral("LookupRow"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).LookupRow(intArg(call, QStringLiteral("col")), call.asVariant(QStringLiteral("value")))));
    }, {{QStringLiteral("col"), Integer}, {QStringLiteral("value"), Variant}});
    method(QStringLiteral("LookupValue"), Variant, [](HostCall &call) {
        call.setResult(table(call).LookupValue(intArg(call, QStringLiteral("SearchCol")), call.asVariant(QStringLiteral("SearchValue")),
                                               call.asVariant(QStringLiteral("ResultColumn"))));
    }, {{QStringLiteral("SearchCol"), Integer}, {QStringLiteral("SearchValue"), Variant}, {QStringLiteral("ResultColumn"), Variant}});
    method(QStringLiteral("LookupRowsCount"), Integer, [](HostCall &call) {
        call.setResult(qint64(table(call).LookupRowsCount(call.asVariant(QStringLiteral("col")), call.asVariant(QStringLiteral("value")))));
    }, {{QStringLiteral("col"), Variant}, {QStringLiteral("value"), Variant}});
    method(QStringLiteral("LookupRows"), MemStoreName, [](HostCall &call) {
        returnTable(call, table(call).LookupRows(call.asVariant(QStringLiteral("col")), call.asVariant(QStringLiteral("value"))));
    }, {{QStringLiteral("col"), Variant}, {QStringLiteral("value"), Variant}});
    method(QStringLiteral("ExtractCells"), MemStoreName, [](HostCall &call) {
        returnTable(call, table(call).ExtractCells(call.asVariant(QStringLiteral("leftcol")), intArg(call, QStringLiteral("toprow")),
                                                   call.asVariant(QStringLiteral("rightcol")), intArg(call, QStringLiteral("bottomrow"))));
    }, {{QStringLiteral("leftcol"), Variant}, {QStringLiteral("toprow"), Integer}, {QStringLiteral("rightcol"), Variant},
        {QStringLiteral("bottomrow"), Integer}});
    method(QStringLiteral("CopyCells"), QString(), [](HostCall &call) {
        table(call).CopyCells(call.asVariant(QStringLiteral("srcleftcol")), intArg(call, QStringLiteral("srctoprow")),
                              call.asVariant(QStringLiteral("srcrightcol")), intArg(call, QStringLiteral("srcbottomrow")),
                              call.asVariant(QStringLiteral("dstcolumn")), intArg(call, QStringLiteral("dstrow")));
    }, {{QStringLiteral("srcleftcol"), Variant}, {QStringLiteral("srctoprow"), Integer}, {QStringLiteral("srcrightcol"), Variant},
        {QStringLiteral("srcbottomrow"), Integer}, {QStringLiteral("dstcolumn"), Variant}, {QStringLiteral("dstrow"), Integer}});
    method(QStringLiteral("CopyCellsFromSource"), QString(), [](HostCall &call) {
        table(call).CopyCellsFromSource(source(call), call.asVariant(QStringLiteral("srcleftcol")), intArg(call, QStringLiteral("srctoprow")),
                                        call.asVariant(QStringLiteral("srcrightcol")), intArg(call, QStringLiteral("srcbottomrow")),
                                        call.asVariant(QStringLiteral("dstcolumn")), intArg(call, QStringLiteral("dstrow")));
    }, {{QStringLiteral("src"), MemStoreName}, {QStringLiteral("srcleftcol"), Variant}, {QStringLiteral("srctoprow"), Integer},
        {QStringLiteral("srcrightcol"), Variant}, {QStringLiteral("srcbottomrow"), Integer}, {QStringLiteral("dstcolumn"), Variant},
        {QStringLiteral("dstrow"), Integer}});
    method(QStringLiteral("SaveToFile"), QString(), [](HostCall &call) { table(call).SaveToFile(call.asString(QStringLiteral("fn"))); },
           {{QStringLiteral("fn"), String}});
    HostFunction &save = method(QStringLiteral("SaveAsCSV"), QString(), [](HostCall &call) {
        table(call).SaveAsCSV(call.asString(QStringLiteral("fn")), call.asBoolean(QStringLiteral("IncludeHeaders")),
                              call.asString(QStringLiteral("Seperator")), call.asString(QStringLiteral("LineSeperator")));
    }, {{QStringLiteral("fn"), String}});
    ExposeParam(save, QStringLiteral("IncludeHeaders"), Boolean, true);
    ExposeParam(save, QStringLiteral("Seperator"), String, QStringLiteral(","));
    ExposeParam(save, QStringLiteral("LineSeperator"), String, QStringLiteral("\r\n"));
    method(QStringLiteral("LoadFromFile"), QString(), [](HostCall &call) { table(call).LoadFromFile(call.asString(QStringLiteral("fn"))); },
           {{QStringLiteral("fn"), String}});
    HostFunction &load = method(QStringLiteral("LoadAsCSV"), QString(), [](HostCall &call) {
        table(call).LoadAsCSV(call.asString(QStringLiteral("fn")), call.asBoolean(QStringLiteral("HeadersFirstLine")),
                              call.asString(QStringLiteral("Seperator")), call.asString(QStringLiteral("LineSeperator")));
    }, {{QStringLiteral("fn"), String}});
    ExposeParam(load, QStringLiteral("HeadersFirstLine"), Boolean, true);
    ExposeParam(load, QStringLiteral("Seperator"), String, QStringLiteral(","));
    ExposeParam(load, QStringLiteral("LineSeperator"), String, QStringLiteral("\r\n"));
    method(QStringLiteral("Clear"), QString(), [](HostCall &call) { table(call).Clear(); }, {});
    method(QStringLiteral("ClearRows"), QString(), [](HostCall &call) { table(call).ClearRows(); }, {});

    const auto accessor = [&](const QString &name, const QString &resultType, script::HostHandler handler,
                              std::initializer_list<std::pair<QString, QString>> indexes,
                              std::initializer_list<std::pair<QString, QString>> values) {
        AddParams(constIndexes(ExposeMethod(store, name, resultType, std::move(handler), Visibility::Private), indexes), values);
    };
    const auto property = [&](const QString &name, const QString &type, bool writable,
                              std::initializer_list<std::pair<QString, QString>> indexes) {
        script::HostProperty &p = ExposeProperty(store, name, type, QStringLiteral("_Get") + name,
                                                 writable ? QStringLiteral("_Set") + name : QString(), Visibility::Published);
        for (const auto &[indexName, indexType] : indexes)
            ExposeParam(p, indexName, indexType);
    };
    const auto row = [](const HostCall &call) { return intArg(call, QStringLiteral("Row")); };
    const std::initializer_list<std::pair<QString, QString>> byIndex{{QStringLiteral("Row"), Integer}, {QStringLiteral("Column"), Integer}};
    const std::initializer_list<std::pair<QString, QString>> byName{{QStringLiteral("Row"), Integer}, {QStringLiteral("Column"), String}};
    accessor(QStringLiteral("_GetCells"), Variant, [row](HostCall &call) {
        call.setResult(table(call).GetCell(row(call), QVariant(call.asInteger(QStringLiteral("Column")))));
    }, byIndex, {});
    accessor(QStringLiteral("_SetCells"), QString(), [row](HostCall &call) {
        table(call).SetCell(row(call), QVariant(call.asInteger(QStringLiteral("Column"))), call.asVariant(QStringLiteral("Value")));
    }, byIndex, {{QStringLiteral("Value"), Variant}});
    property(QStringLiteral("Cells"), Variant, true, byIndex);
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
    property(QStringLiteral("Columns"), ColumnName, false, {{QStringLiteral("Index"), Integer}});
    accessor(QStringLiteral("_GetRowCount"), Integer, [](HostCall &call) { call.setResult(qint64(table(call).RowCount())); }, {}, {});
    accessor(QStringLiteral("_SetRowCount"), QString(), [](HostCall &call) {
        table(call).SetRowCount(intArg(call, QStringLiteral("Value")));
    }, {}, {{QStringLiteral("Value"), Integer}});
    property(QStringLiteral("RowCount"), Integer, true, {});
    accessor(QStringLiteral("_GetColumnCount"), Integer, [](HostCall &call) { call.setResult(qint64(table(call).ColumnCount())); }, {}, {});
    accessor(QStringLiteral("_SetColumnCount"), QString(), [](HostCall &call) {
        table(call).SetColumnCount(intArg(call, QStringLiteral("Value")));
    }, {}, {{QStringLiteral("Value"), Integer}});
    property(QStringLiteral("ColumnCount"), Integer, true, {});
}
