#pragma once

#include "core/cli/cliparser.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TApplicationFrame;
class TApplicationManager;
class TApplicationModule;

// One option of a command (or of every command) as the usage text lists it.
struct TCommandOption
{
    QString name;         // "OUT=file"
    QString description;  // one line
};

// How a command word is answered: the module that runs it (made with the
// manager as owner) and what the usage text says about it.
struct TCommandEntry
{
    using Factory = std::function<TApplicationModule *(TApplicationManager *manager)>;

    TCLICommand command = cmdUnknown;
    QString word;          // the command word ("SEARCH"); empty for a file argument
    QString synopsis;      // what follows the program name in the usage line
    QString description;
    QList<TCommandOption> options;
    Factory factory;       // unset while no module of this build runs the command

    // Opens a file named on the command line (a script or a module) in the
    // module's pages; the program then stays open. Unset while no module of
    // this build opens files.
    std::function<void(TApplicationManager *manager, const QString &file)> openFile;
    // Opens dropped files in the tab of the page they were dropped on (a new
    // tab for nullptr). The property explorer and the compare module read the
    // dropped names from the settings and get no files here.
    std::function<void(TApplicationManager *manager, const QStringList &files, TApplicationFrame *frame)> openDropped;
    // Whether every NAME=value is the command's (a script's fields): no name is unknown.
    bool anyOptionName = false;

    // "<WORD> is not available in this build"
    QString notAvailableText() const;
};

// The commands of the program, their modules and their usage. The table starts
// with every command word and no module; each task module registers its
// factory and options when the program is put together.
class TCommandTable
{
public:
    // The words of the command-line parser with their descriptions.
    static TCommandTable standard();

    // The entry of a command; nullptr when the table has none.
    const TCommandEntry *find(TCLICommand command) const;
    TCommandEntry *find(TCLICommand command);

    // Makes the module that runs the command; raises SystemException for a
    // command the table does not hold.
    void setFactory(TCLICommand command, TCommandEntry::Factory factory);
    void addOptions(TCLICommand command, const QList<TCommandOption> &options);

    const QList<TCommandEntry> &entries() const { return m_entries; }

    // The options every command accepts.
    static QList<TCommandOption> globalOptions();
    // The option names of the parsed command line, as given, that neither its
    // command nor every command takes (a start without a command or with a
    // file takes the options of every command only).
    QStringList unknownOptions(const TCLIParser &parser) const;
    // The exit codes with their meaning.
    static QList<TCommandOption> exitCodes();

    // The usage text printed by HELP: commands, their options, the global
    // options and the exit codes.
    QString usage() const;

private:
    QList<TCommandEntry> m_entries;
};
