// Test helper: writes a report the way a reportable module does.
//   report_export BASE KIND TEMPLATE DATA.json OUT
// BASE is the base folder holding "Templates/", KIND a report kind's folder
// name ("Batch"), TEMPLATE a template name. Exits 0 when the report was
// written, 3 with the message on standard error when not, 2 on bad usage.
#include "report_data_module.h"

#include "core/startup/startuporder.h"
#include "core/text/stringcollection.h"
#include "reporting/templates/templatemanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <exception>
#include <optional>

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
    QCoreApplication::setApplicationName(QStringLiteral("Quelvar"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        QTextStream(stderr) << "usage: report_export BASE KIND TEMPLATE DATA.json OUT\n";
        return 2;
    }
    std::optional<TTemplateType> kind;
    for (int k = ttAnalyzer; k <= ttSearch; ++k) {
        if (TemplateTypeFolder(static_cast<TTemplateType>(k)) == args[2])
            kind = static_cast<TTemplateType>(k);
    }
    if (!kind) {
        QTextStream(stderr) << "unknown report kind " << args[2] << '\n';
        return 2;
    }
    try {
        StartupOrder startup;
        CreateTemplateManager(args[1]);
        // The format is decided before anything is read or written.
        OutputFormatOfFileName(args[5]);
        QFile data(args[4]);
        if (!data.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Cannot read %1").arg(args[4]));
        const TJson json = TTemplateManager::ParseReportJSON(QString::fromUtf8(data.readAll()));
        auto *module = TApplicationModule::create<TReportDataModule>(nullptr, json, *kind);
        module->setReportTemplate(args[3]);
        try {
            module->RunExportToFile(args[5], tofAutodetect);
        } catch (...) {
            module->dispose();
            DestroyTemplateManager();
            throw;
        }
        module->dispose();
        DestroyTemplateManager();
    } catch (const std::exception &e) {
        DestroyTemplateManager();
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}
