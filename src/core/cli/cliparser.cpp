/*
 * Turns the argument list into one command, a map of upper-cased option names to values, and a few
 * options read out in advance. The constructor feeds each argument through addArgument, whose
 * treatment of a word depends on whether a command has been set yet, so the order of arguments
 * matters. readGlobalOptions runs after the last argument, so its options may stand before or
 * after the command word. The process-wide parser lives in processParser and is replaced as a
 * whole, while readers reach it through CLIParser.
 */
#include "core/cli/cliparser.h"

#include <QFileInfo>

#include <memory>

namespace cliparsing {

// Blanks, then double quotes, then blanks trimmed from both ends.
QString trimValue(const QString &raw)
{
    QString value = raw.trimmed();
    qsizetype first = 0;
    qsizetype last = value.size();
    // Both loops stop where the ends meet, so a value made of quotes alone becomes empty. The
    // final trim removes blanks that stood inside the quotes: "  C:\x " in quotes gives C:\x.
    while (first < last && value.at(first) == QLatin1Char('"'))
        ++first;
    while (last > first && value.at(last - 1) == QLatin1Char('"'))
        --last;
    return value.mid(first, last - first).trimmed();
}

// Blanks trimmed, one leading "/" removed, blanks trimmed again.
QString givenName(const QString &raw)
{
    QString name = raw.trimmed();
    // One slash goes, not all: "/api" gives "api", but "//api" gives "/api".
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return name.trimmed();
}

// The options as a person types them: "A=", "A= or B=", "A=, B= or C=".
QString optionNames(const QStringList &names)
{
    QStringList typed;
    for (const QString &name : names)
        typed.append(givenName(name).toUpper() + QLatin1Char('='));
    // Handles no name and one name alike, and guarantees that takeLast below has an element to
    // take.
    if (typed.size() < 2)
        return typed.join(QString());
    const QString last = typed.takeLast();
    return typed.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// The given name upper-cased.
QString normaliseName(const QString &raw)
{
    return givenName(raw).toUpper();
}

// The lookup is case-sensitive, so the name must already be upper-cased. cmdNone means "not a
// command word" and makes addArgument try the argument as a file.
TCLICommand commandOfWord(const QString &name)
{
    static const QMap<QString, TCLICommand> words{
        {QStringLiteral("COMPARE"), cmdDevCompare}, {QStringLiteral("EXPLORE"), cmdModExplorer},
        {QStringLiteral("REPORT"), cmdAnalyzer},    {QStringLiteral("SCRIPT"), cmdScriptRun},
        {QStringLiteral("BATCH"), cmdBatch},        {QStringLiteral("SEARCH"), cmdPowerSearch},
        {QStringLiteral("HELP"), cmdHelp},          {QStringLiteral("H"), cmdHelp},
        {QStringLiteral("?"), cmdHelp},
    };
    return words.value(name, cmdNone);
}

int apiVersionCode(const QString &upperValue)
{
    static const QMap<QString, int> codes{
        {QStringLiteral("50"), 0},  {QStringLiteral("60"), 2},    {QStringLiteral("6I"), 3},
        {QStringLiteral("9I"), 4},  {QStringLiteral("10G"), 5},   {QStringLiteral("10GR2"), 6},
        {QStringLiteral("11G"), 7}, {QStringLiteral("12C"), 8},
    };
    // -2 marks an unknown value and stays distinct from -1, which means that no API option was
    // given.
    return codes.value(upperValue, -2);
}

std::unique_ptr<TCLIParser> &processParser()
{
    static std::unique_ptr<TCLIParser> parser;
    return parser;
}

} // namespace cliparsing

TCLIParser::TCLIParser(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        addArgument(argument);
    readGlobalOptions();
}

// Sorts one argument into command, file or option. For "/API=10g compare", the first argument has
// a value and is stored as API without setting a command; "compare" then sets cmdDevCompare and is
// stored under COMPARE with an empty value. Later bare words are stored as options.
void TCLIParser::addArgument(const QString &argument)
{
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    const QString rawName = eq < 0 ? argument : argument.left(eq);
    const QString value = eq < 0 ? QString() : cliparsing::trimValue(argument.mid(eq + 1));
    QString name = cliparsing::normaliseName(rawName);

    if (m_command == cmdNone) {
        if (!value.isEmpty()) {
            if (name == QLatin1String("--TYPE") || name == QLatin1String("--RENDERER"))
                m_command = cmdChromium;
        } else {
            m_command = cliparsing::commandOfWord(name);
            m_commandWord = name;
            m_givenCommandWord = rawName.trimmed();
            if (m_command == cmdNone) {
                // The file is looked for by the text as given: a leading "/"
                // belongs to an absolute path here.
                const QString fileName = rawName.trimmed();
                // A folder or a missing path fails this test and ends as cmdUnknown.
                if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
                    m_command = cmdFile;
                    m_parameters.insert(QStringLiteral("FILE"), fileName);
                    // Returns before the general insert, so the path does not become an
                    // upper-cased option name as well.
                    return;
                }
                m_command = cmdUnknown;
            }
            m_parameters.insert(name, value);
            return;
        }
    }
    m_givenOptionNames.append(cliparsing::givenName(rawName));
    // Inserting replaces an earlier value, so the last of several equal names counts, although
    // m_givenOptionNames lists each of them.
    m_parameters.insert(name, value);
}

void TCLIParser::readGlobalOptions()
{
    m_oracleHomes = m_parameters.value(QStringLiteral("HOMES"));
    m_apiLocation = m_parameters.value(QStringLiteral("APILOCATION"));
    m_consoleFile = m_parameters.value(QStringLiteral("DEBUGLOG"));
    m_baseDir = m_parameters.value(QStringLiteral("BASEDIR"));
    m_formsPath = m_parameters.value(QStringLiteral("FORMS_PATH"));

    const QString api = m_parameters.value(QStringLiteral("API")).toUpper();
    // An API option without a value is treated like an absent one.
    if (api.isEmpty()) {
        m_apiVersion = -1;
        return;
    }
    // Upper-cased above to match the table: "10gR2" becomes "10GR2" and gives 6, while "7" gives
    // -2 and raises the exception below.
    m_apiVersion = cliparsing::apiVersionCode(api);
    if (m_apiVersion < -1) {
        throw InvalidCLIException(QStringLiteral("Invalid/Unknown Forms API version specified in <\"/API=") + api
                                  + QStringLiteral("\">!"));
    }
}

QString TCLIParser::GetAndRemoveParameter(const QString &paramName, const QString &defaultValue) const
{
    const auto it = m_parameters.constFind(paramName.toUpper());
    // A name given without a value is found and returns its empty text; defaultValue stands in
    // just for a name that is absent.
    return it == m_parameters.constEnd() ? defaultValue : *it;
}

QString TCLIParser::GetAndRemoveRequiredParameter(const QString &paramName) const
{
    return GetAndRemoveRequiredParameter(QStringList{paramName});
}

QString TCLIParser::GetAndRemoveRequiredParameter(const QStringList &paramNames) const
{
    // The order of paramNames decides, not the order on the command line: with A and B both given,
    // a call for {A, B} returns A's value.
    for (const QString &name : paramNames) {
        const auto it = m_parameters.constFind(name.toUpper());
        if (it != m_parameters.constEnd())
            return *it;
    }
    throw InvalidParameterException(QStringLiteral("Command line parameter %1 is required but was not found")
                                        .arg(cliparsing::optionNames(paramNames)));
}

bool TCLIParser::GetAndRemoveSwitchParameter(const QString &paramName) const
{
    return m_parameters.contains(paramName.toUpper());
}

const TCLIParser &CLIParser()
{
    static const TCLIParser empty;
    const auto &parser = cliparsing::processParser();
    // The reference points into the current parser, so it must not be kept across CreateCLIParser
    // or DestroyCLIParser.
    return parser ? *parser : empty;
}

void CreateCLIParser(const QStringList &arguments)
{
    // The new parser is complete before the assignment destroys the old one, so an exception
    // during parsing leaves the old one in place.
    cliparsing::processParser() = std::make_unique<TCLIParser>(arguments);
}

void CreateCLIParser(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CreateCLIParser(arguments);
}

void DestroyCLIParser()
{
    cliparsing::processParser().reset();
}
