#include "shell/startup/commandtable.h"

#include "core/system/systemexception.h"

#include <QSet>

namespace shellcommandtable {

QString column(const QString &name, int width)
{
    return name.size() < width ? name.leftJustified(width) : name + QLatin1Char(' ');
}

// The name of an option row: "OUT" of "OUT=file".
QString optionName(const TCommandOption &option)
{
    return option.name.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
}

void appendRows(QString &text, const QList<TCommandOption> &rows, const QString &indent, int width)
{
    for (const TCommandOption &row : rows)
        text += indent + column(row.name, width) + row.description + QLatin1Char('\n');
}

} // namespace shellcommandtable

QString TCommandEntry::notAvailableText() const
{
    return (word.isEmpty() ? synopsis : word) + QStringLiteral(" is not available in this build");
}

TCommandTable TCommandTable::standard()
{
    TCommandTable table;
    table.m_entries = {
        {cmdScriptRun, QStringLiteral("SCRIPT"), QStringLiteral("SCRIPT [NAME=value ...]"),
         QStringLiteral("Runs a script."), {}, {}, {}, {}},
        {cmdDevCompare, QStringLiteral("COMPARE"), QStringLiteral("COMPARE [NAME=value ...]"),
         QStringLiteral("Compares two or three modules or folders."), {}, {}, {}, {}},
        {cmdModExplorer, QStringLiteral("EXPLORE"), QStringLiteral("EXPLORE [NAME=value ...]"),
         QStringLiteral("Lists the objects and properties of a module."), {}, {}, {}, {}},
        {cmdBatch, QStringLiteral("BATCH"), QStringLiteral("BATCH [NAME=value ...]"),
         QStringLiteral("Processes many modules at once."), {}, {}, {}, {}},
        {cmdPowerSearch, QStringLiteral("SEARCH"), QStringLiteral("SEARCH [NAME=value ...]"),
         QStringLiteral("Searches modules for a text or for property values."), {}, {}, {}, {}},
        {cmdFile, QString(), QStringLiteral("FILE"),
         QStringLiteral("Opens a script (.p2s) or a Forms or Reports module; any other file ends with exit code 1."),
         {}, {}, {}, {}},
        {cmdHelp, QStringLiteral("HELP"), QStringLiteral("HELP | H | ?"),
         QStringLiteral("Prints this text and opens the command-line help."), {}, {}, {}, {}},
    };
    return table;
}

const TCommandEntry *TCommandTable::find(TCLICommand command) const
{
    for (const TCommandEntry &entry : m_entries) {
        if (entry.command == command)
            return &entry;
    }
    return nullptr;
}

TCommandEntry *TCommandTable::find(TCLICommand command)
{
    for (TCommandEntry &entry : m_entries) {
        if (entry.command == command)
            return &entry;
    }
    return nullptr;
}

void TCommandTable::setFactory(TCLICommand command, TCommandEntry::Factory factory)
{
    TCommandEntry *entry = find(command);
    if (!entry)
        throw SystemException(QStringLiteral("The command table has no entry for command %1").arg(int(command)));
    entry->factory = std::move(factory);
}

void TCommandTable::addOptions(TCLICommand command, const QList<TCommandOption> &options)
{
    TCommandEntry *entry = find(command);
    if (!entry)
        throw SystemException(QStringLiteral("The command table has no entry for command %1").arg(int(command)));
    entry->options += options;
}

QList<TCommandOption> TCommandTable::globalOptions()
{
    return {
        {QStringLiteral("API=version"), QStringLiteral("Forms version of the installation to use: 50, 60, 6i, 9i, 10g, 10gR2, 11g or 12c.")},
        {QStringLiteral("APILOCATION=folder"), QStringLiteral("Oracle home of the installation to use.")},
        {QStringLiteral("HOMES=folder;folder"), QStringLiteral("Further Oracle homes to look for installations in.")},
        {QStringLiteral("DEBUGLOG=file"), QStringLiteral("Writes a debug log into the file.")},
        {QStringLiteral("BASEDIR=location"), QStringLiteral("Location that HTML reports put in front of their pictures.")},
        {QStringLiteral("FORMS_PATH=path"), QStringLiteral("Search path of the Forms modules, for FORMS_PATH and its older names.")},
    };
}

QStringList TCommandTable::unknownOptions(const TCLIParser &parser) const
{
    QList<TCommandOption> known = globalOptions();
    if (const TCommandEntry *entry = find(parser.Command())) {
        if (entry->anyOptionName)
            return {};
        known += entry->options;
    }
    QSet<QString> names;
    for (const TCommandOption &option : std::as_const(known))
        names.insert(shellcommandtable::optionName(option));
    QStringList unknown;
    for (const QString &given : parser.GivenOptionNames())
        if (!names.contains(given.toUpper()) && !unknown.contains(given))
            unknown << given;
    return unknown;
}

QList<TCommandOption> TCommandTable::exitCodes()
{
    return {
        {QStringLiteral("0"), QStringLiteral("success")},
        {QStringLiteral("1"), QStringLiteral("FILE is neither a script nor a Forms or Reports module")},
        {QStringLiteral("2"), QStringLiteral("invalid parameters or usage")},
        {QStringLiteral("3"), QStringLiteral("the run failed")},
        {QStringLiteral("4"), QStringLiteral("the run completed and wrote its report, but some items failed")},
        {QStringLiteral("129, 130, 143"),
         QStringLiteral("the run was stopped by SIGHUP, Ctrl+C (SIGINT) or SIGTERM; no report was written")},
    };
}

QString TCommandTable::usage() const
{
    constexpr int Width = 26;
    const QString indent = QStringLiteral("  ");
    QString text = QStringLiteral("Usage: quelvar [COMMAND] [NAME=value ...]\n\nCommands:\n");
    for (const TCommandEntry &entry : m_entries) {
        QString description = entry.description;
        if (!entry.factory && entry.command != cmdHelp && entry.command != cmdFile)
            description += QStringLiteral(" (not available in this build)");
        text += indent + shellcommandtable::column(entry.synopsis, Width) + description + QLatin1Char('\n');
        shellcommandtable::appendRows(text, entry.options, indent + indent, Width - indent.size());
    }
    text += QStringLiteral("\nGlobal options (any command):\n");
    shellcommandtable::appendRows(text, globalOptions(), indent, Width);
    text += QStringLiteral("\nExit codes:\n");
    shellcommandtable::appendRows(text, exitCodes(), indent, Width);
    return text;
}
