// What the text, file, conversion, date, variant and INI libraries register:
// the names scripts compile against, their defaults and marks.
#include "textlibraries_test_support.h"

#include "script/runtime/scriptfunctionsunit.h"

#include <QMap>

using textlibtest::TextLibrariesTest;

namespace {

const script::HostFunction *findFunction(const TScriptGlobalUnit &unit, const QString &name, int overload = 0)
{
    for (const script::HostFunction &f : unit.functions()) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0 && overload-- == 0)
            return &f;
    }
    return nullptr;
}

QVariant defaultOf(const script::HostFunction *f, const QString &param)
{
    for (const script::HostParam &p : f->params) {
        if (p.name == param)
            return p.hasDefault ? p.defaultValue : QVariant(QStringLiteral("<none>"));
    }
    return QStringLiteral("<no parameter>");
}

} // namespace

TEST_F(TextLibrariesTest, RegistrationsCarryTheirUnitsDefaultsAndMarks)
{
    const TScriptGlobalUnit &unit = m_module->ScriptUnit();
    struct Owner
    {
        const char *element;
        const char *unitName;
    };
    for (const Owner &o : {Owner{"SubStr", "String Handling"}, Owner{"To_Char", "Conversion"},
                           Owner{"CreateCOMObject", "OLE/COM/COM+"}, Owner{"IncMonth", "Date/Time"},
                           Owner{"VarCast", "Variants"}, Owner{"FileCreate", "File Handling"},
                           Owner{"n____xFormat", "Conversion"}, Owner{"n____xVarToStr", "Variants"}}) {
        const TScriptFunctionsUnit *owner = unit.FunctionOwner(QString::fromLatin1(o.element));
        ASSERT_NE(owner, nullptr) << o.element;
        EXPECT_EQ(owner->ScriptUnitName(), QString::fromLatin1(o.unitName)) << o.element;
    }
    EXPECT_EQ(unit.EnumerationOwner(QStringLiteral("TSaveEncodingMode"))->ScriptUnitName(), QStringLiteral("StringList"));
    EXPECT_EQ(unit.ConstantOwner(QStringLiteral("faAnyFile"))->ScriptUnitName(), QStringLiteral("File Handling"));

    struct Default
    {
        const char *function;
        const char *param;
        QVariant value;
    };
    for (const Default &d : {Default{"SubStr", "count", qint64(999999999)}, Default{"Instr", "n", qint64(1)},
                             Default{"Lpad", "c", QStringLiteral(" ")}, Default{"Rtrim", "c", QStringLiteral(" ")},
                             Default{"IndentBlock", "indentsize", qint64(2)}, Default{"NormalizeTabs", "tabsize", qint64(0)},
                             Default{"SaveString", "SaveMode", qint64(2)}, Default{"Replace", "ignorecase", false},
                             Default{"IncMonth", "NumberOfMonths", qint64(1)}, Default{"IncMilliSecond", "NumberOfMilliSeconds", qint64(1)},
                             Default{"RemoveDirectory", "ignorefile", false}, Default{"SubStr", "s", QStringLiteral("<none>")}}) {
        const script::HostFunction *f = findFunction(unit, QString::fromLatin1(d.function));
        ASSERT_NE(f, nullptr) << d.function;
        EXPECT_EQ(defaultOf(f, QString::fromLatin1(d.param)), d.value) << d.function << " " << d.param;
    }
    EXPECT_EQ(findFunction(unit, QStringLiteral("PLSQL_Replace"))->deprecated, QStringLiteral("use Replace_PLSQL_Word()"));
    EXPECT_EQ(findFunction(unit, QStringLiteral("Replace_PLSQL_word"))->params.first().mode, script::ParamMode::Var);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(findFunction(unit, QStringLiteral("To_Char"), i)->overloaded) << i;
    EXPECT_EQ(findFunction(unit, QStringLiteral("To_Char"), 3), nullptr);
    EXPECT_EQ(findFunction(unit, QStringLiteral("VarArrayValue"), 1)->params.first().mode, script::ParamMode::Var);
    EXPECT_EQ(findFunction(unit, QStringLiteral("VarArrayValue"), 0)->params.first().mode, script::ParamMode::Const);
    EXPECT_EQ(unit.findConstant(QStringLiteral("C_PLSQL_DELIMITERS"))->value.toString().size(), 24);

    const script::HostClass *regex = unit.findClass(QStringLiteral("TRegExpr"));
    ASSERT_NE(regex, nullptr);
    EXPECT_EQ(regex->findMethod(QStringLiteral("Create"))->params.first().defaultValue, QString());
    EXPECT_TRUE(regex->findMethod(QStringLiteral("Destroy"))->isOverride);
    EXPECT_EQ(regex->findMethod(QStringLiteral("_GetMatch"))->visibility, script::Visibility::Private);
    const script::HostClass *ini = unit.findClass(QStringLiteral("TIniFile"));
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(ini->findMethod(QStringLiteral("ReadSubSections"))->params.last().defaultValue, false);
    EXPECT_EQ(ini->findMethod(QStringLiteral("ReadDateTime"))->params.last().type, QStringLiteral("float"));
    EXPECT_EQ(ini->findMethod(QStringLiteral("WriteFloat"))->params.last().type, QStringLiteral("tdatetime"));
    const script::HostClass *list = unit.findClass(QStringLiteral("TStringList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->operators.size(), 3u);
    EXPECT_EQ(list->findMethod(QStringLiteral("Find"))->params.last().mode, script::ParamMode::Var);

    // The engine's own routines each library lists for the workbench.
    QMap<QString, int> internals;
    for (const script::HostFunction &f : unit.functions()) {
        if (f.name.startsWith(InternalElementPrefix))
            internals[unit.FunctionOwner(f.name)->ScriptUnitName()] += 1;
    }
    EXPECT_EQ(internals.value(QStringLiteral("Conversion")), 19);
    EXPECT_EQ(internals.value(QStringLiteral("String Handling")), 6);
    EXPECT_EQ(internals.value(QStringLiteral("Date/Time")), 7);
    EXPECT_EQ(internals.value(QStringLiteral("Variants")), 6);
}
