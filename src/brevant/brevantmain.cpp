#include "brevant/brevantmain.h"

#include "core/system/quelvarexception.h"
#include "core/system/systemexception.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/convert/conversiontimeout.h"
#include "oracleapi/convert/toolrunfolder.h"
#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/install/formsapidetecter.h"
#include "oracleapi/metadata/apiexceptions.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cstdio>
#include <exception>
#include <memory>

namespace brevant {

// The name under which an escaped error is reported, most specific kind first.
QString errorKindName(const std::exception &e)
{
    if (dynamic_cast<const FormsAPIException *>(&e))
        return QStringLiteral("FormsAPIException");
    if (dynamic_cast<const ReportsAPIException *>(&e))
        return QStringLiteral("ReportsAPIException");
    if (dynamic_cast<const MetadataError *>(&e))
        return QStringLiteral("MetadataError");
    if (dynamic_cast<const SystemException *>(&e))
        return QStringLiteral("SystemException");
    return QStringLiteral("Exception");
}

void printError(const std::exception &e)
{
    // Messages of several lines (a text and its status line) are joined into one.
    QString message = QString::fromUtf8(e.what());
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray line = (errorKindName(e) + QStringLiteral(": ") + message).toLocal8Bit();
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

// One line on standard error saying why the run failed (or warning of what the
// person should know); standard output stays for the line of an escaped error.
void printFailure(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "brevant: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString messageOf(const std::exception &e)
{
    if (auto *own = dynamic_cast<const QuelvarException *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// Why a module file cannot be converted before either road is tried; empty
// when nothing stands in the way.
QString obstacleOf(TFormsAPI &api, const QString &filename)
{
    const QFileInfo input(filename);
    if (!input.exists())
        return filename + QStringLiteral(": no such file");
    if (input.isDir())
        return filename + QStringLiteral(": is a folder, not a module file");
    QString target;
    try {
        target = api.GetConversionTargetName(filename);
    } catch (const std::exception &) {
        return filename + QStringLiteral(": unknown file extension for conversion");
    }
    const QString folder = input.absolutePath();
    if (IsReadOnlyFile(folder))
        return folder + QStringLiteral(": the folder is read-only");
    if (IsReadOnlyFile(target))
        return target + QStringLiteral(": the existing output is read-only");
    return {};
}

// The limit of each tool run: below the sixty seconds after which Quelvar gives
// up on the whole conversion, unless BREVANT_TOOL_TIMEOUT_MS sets another.
int toolTimeout()
{
    bool numeric = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("BREVANT_TOOL_TIMEOUT_MS", &numeric);
    return numeric && fromEnvironment > 0 ? fromEnvironment : 50000;
}

} // namespace brevant

void SelectConsoleAPI(int &code, bool &dontAsk)
{
    // The scan lists both 5.x versions under 0; activation tells them apart.
    if (code == 1)
        code = 0;
    FormsAPILogAdd(QStringLiteral("Check for version started"));
    const int requested = code;
    code = -1;

    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    const int count = detecter.Count();
    if (count == 0) {
        FormsAPILogAdd(QStringLiteral("No supported Oracle Forms Open API's have been found! Please check your Oracle "
                                      "installation and make sure a supported API is installed."));
        return;
    }
    if (count == 1) {
        FormsAPILogAdd(QStringLiteral("only one API found - forcing user to use that!"));
        code = detecter.API(0).APIVersion();
        ActivateFormsAPIByVersion(code);
        return;
    }
    FormsAPILogAdd(QStringLiteral("Multiple APIs found..."));
    if (dontAsk) {
        FormsAPILogAdd(QStringLiteral("User decided not to get asked - trying to find the API asked for!"));
        if (detecter.IndexOf(requested) >= 0) {
            code = requested;
            ActivateFormsAPIByVersion(code);
        } else {
            dontAsk = false;
        }
    }
    // A console run has no selection screen: the code stays -1.
    if (!dontAsk)
        FormsAPILogAdd(QStringLiteral("bring up selection screen for choosing the API!"));
}

int BrevantMain(const QStringList &arguments)
{
    if (arguments.size() != 2) {
        brevant::printFailure(QStringLiteral("usage: brevant VERSION-CODE MODULE-FILE"));
        return BrevantInvalidArguments;
    }
    bool numeric = false;
    int code = arguments.at(0).trimmed().toInt(&numeric, 10);
    const QString filename = arguments.at(1);
    if (!numeric) {
        brevant::printFailure(QStringLiteral("the version code \"%1\" is not a number").arg(arguments.at(0)));
        return BrevantInvalidArguments;
    }
    if (filename.isEmpty()) {
        brevant::printFailure(QStringLiteral("no module file given"));
        return BrevantInvalidArguments;
    }
    bool dontAsk = true;
    ToolRunTimeoutMs = brevant::toolTimeout();

    std::unique_ptr<TFormsAPI> api;
    try {
        SelectConsoleAPI(code, dontAsk);
        if (code < 0) {
            brevant::printFailure(QStringLiteral("no usable Forms installation for the version code %1 "
                                                 "(0 to 8 name Forms 5.0 to 12c)")
                                      .arg(arguments.at(0).trimmed()));
            return BrevantNoInstallation;
        }
        api = std::make_unique<TFormsAPI>();
        // Forms whose libraries or subclassing sources are missing still convert.
        api->SetIgnoreMissingReferences(true);
        if (const QString obstacle = brevant::obstacleOf(*api, filename); !obstacle.isEmpty()) {
            brevant::printFailure(obstacle);
            return BrevantConversionFailed;
        }
        try {
            api->API_ConvertFileInt(filename);
        } catch (const std::exception &inProcess) {
            try {
                api->API_ConvertFileExt(filename);
            } catch (const std::exception &compiler) {
                brevant::printFailure(filename + QStringLiteral(": conversion failed: ") + brevant::messageOf(inProcess)
                                      + QStringLiteral("; with the Forms compiler: ") + brevant::messageOf(compiler));
                return BrevantConversionFailed;
            }
        }
        // A text form the conversion read in another character set than it was
        // written in has converted; the person is told (the installation's
        // character set is known once the conversion has run).
        if (const QString warning = api->TextFormCharacterSetWarning(filename); !warning.isEmpty())
            brevant::printFailure(QStringLiteral("warning: ") + warning);
    } catch (const std::exception &e) {
        // The caller reads only the exit code; the line is for a person at a console.
        brevant::printError(e);
        return BrevantSetupFailed;
    }
    return BrevantConverted;
}
