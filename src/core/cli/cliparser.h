#pragma once

#include "core/system/systemexception.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The command a command line asks for, by its first command word.
enum TCLICommand {
    cmdNone,
    cmdUnknown,
    cmdScriptRun,
    cmdFile,
    cmdAnalyzer,
    cmdDevCompare,
    cmdModExplorer,
    cmdChromium,
    cmdBatch,
    cmdHelp,
    cmdPowerSearch,
};

// An "API" option the parser does not know.
class InvalidCLIException : public SystemException
{
public:
    using SystemException::SystemException;
};

// The whole command line of a program, parsed once at start-up and read-only
// afterwards (so any thread may read it).
//
// Every argument is a bare word or NAME=value; names are stored upper-cased,
// without one leading "/", values without surrounding blanks and double quotes.
// The first bare word sets the command: a command word, else an existing file
// (stored as "FILE"), else cmdUnknown. A NAME=value before it sets cmdChromium
// when the name is "--TYPE" or "--RENDERER".
class TCLIParser
{
public:
    TCLIParser() = default;
    // The arguments without the program name. Raises InvalidCLIException for an
    // unknown "API" value.
    explicit TCLIParser(const QStringList &arguments);

    TCLICommand Command() const { return m_command; }
    // API version code of the "API" option, -1 when absent.
    int APIVersion() const { return m_apiVersion; }
    // The upper-cased first bare word, which chose the command; empty when none.
    QString CommandWord() const { return m_commandWord; }
    // The same word as it was given (without surrounding blanks).
    QString GivenCommandWord() const { return m_givenCommandWord; }
    // The names of the NAME=value and bare-name arguments but the command word
    // and the file, as they were given (blanks and one leading "/" removed), in
    // their order.
    const QStringList &GivenOptionNames() const { return m_givenOptionNames; }
    QString OracleHomes() const { return m_oracleHomes; }
    QString APILocation() const { return m_apiLocation; }
    QString ConsoleFile() const { return m_consoleFile; }
    QString BaseDir() const { return m_baseDir; }
    QString FormsPath() const { return m_formsPath; }
    // Upper-cased name to value (empty for a bare name).
    const QMap<QString, QString> &Parameters() const { return m_parameters; }

    // The value of the name (upper-cased), or defaultValue when it was not given.
    // Nothing is removed: the parser stays read-only.
    QString GetAndRemoveParameter(const QString &paramName, const QString &defaultValue) const;
    // Raises InvalidParameterException "Command line parameter NAME= is required but
    // was not found" when the name was not given; the name is shown upper-cased with
    // "=", as a person types the option.
    QString GetAndRemoveRequiredParameter(const QString &paramName) const;
    // The value of the first of the names that was given. When none was, raises
    // InvalidParameterException naming each of them, as "Command line parameter A=,
    // B= or C= is required but was not found".
    QString GetAndRemoveRequiredParameter(const QStringList &paramNames) const;
    // Whether the name was given, with or without a value.
    bool GetAndRemoveSwitchParameter(const QString &paramName) const;

private:
    void addArgument(const QString &argument);
    void readGlobalOptions();

    TCLICommand m_command = cmdNone;
    QString m_commandWord;
    QString m_givenCommandWord;
    QStringList m_givenOptionNames;
    int m_apiVersion = -1;
    QString m_oracleHomes;
    QString m_apiLocation;
    QString m_consoleFile;
    QString m_baseDir;
    QString m_formsPath;
    QMap<QString, QString> m_parameters;
};

// The process-wide parser; an empty one until CreateCLIParser has run.
const TCLIParser &CLIParser();
// Parses the program's arguments (without the program name) into the
// process-wide parser. On InvalidCLIException the previous parser stays.
void CreateCLIParser(const QStringList &arguments);
// The same over main()'s arguments (argv[0], the program, is skipped).
void CreateCLIParser(int argc, const char *const *argv);
void DestroyCLIParser();
