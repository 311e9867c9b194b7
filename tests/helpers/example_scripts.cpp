// Test helper: writes the example script of the first item of each location
// and kind met in a module's tree.
//   example_scripts MODULE OUTDIR
// The module is loaded on the home ORACLE_HOME names; each script goes to
// OUTDIR/LOCATION-KIND.p2s (OUTDIR is made when missing). Exits 0 when every
// script was written, 3 with the message on standard error when not, 2 on bad
// usage.
#include "core/startup/startuporder.h"
#include "model/loader/moduleloader.h"
#include "modules/explore/pages/examplescripts.h"
#include "oracleapi/install/formsapiactivation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <exception>
#include <functional>

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << message << '\n';
    return 3;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: example_scripts MODULE OUTDIR\n";
        return 2;
    }
    try {
        StartupOrder startup;
        ActivateFormsAPIByHome(qEnvironmentVariable("ORACLE_HOME"));
        const QDir out(args[2]);
        if (!out.mkpath(QStringLiteral(".")))
            return fail(QStringLiteral("Cannot create %1").arg(args[2]));
        TOracleModuleLoader loader;
        loader.Load(args[1]);
        if (!loader.ModuleObject())
            return fail(loader.LoadError());
        QSet<QString> written;
        QString error;
        const std::function<void(const TOracleModuleBase *)> walk = [&](const TOracleModuleBase *item) {
            const QString key = ExampleScriptKey(*item);
            if (!key.isEmpty() && !written.contains(key)) {
                const TApiInfoFields fields = ApiInfoFor(item);
                if (!fields.script.isEmpty()) {
                    QFile file(out.filePath(key + QStringLiteral(".p2s")));
                    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        error = QStringLiteral("Cannot write %1").arg(file.fileName());
                    else
                        file.write(fields.script.toUtf8());
                    written.insert(key);
                }
            }
            for (const TOracleModuleBase *child : item->GetAllChildObjects())
                walk(child);
        };
        walk(loader.ModuleObject());
        loader.Clear();
        if (!error.isEmpty())
            return fail(error);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}
