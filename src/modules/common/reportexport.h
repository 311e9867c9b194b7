#pragma once

#include "core/system/runinterruption.h"
#include "reporting/templates/templatemanager.h"

#include <QString>

// Writes a task module's report through the module's export of the format.
// The format comes from CheckCommandLineReport, which refused every other
// extension before the run.
template <class Module>
void ExportReportAs(Module &module, const QString &filenm, TOutputFormat format)
{
    // A run stopped by Ctrl+C or SIGTERM writes no report of its half.
    ThrowIfRunInterrupted();
    switch (format) {
    case tofHTML:
        module.ExportToHTML(filenm);
        break;
    case tofTXT:
        module.ExportToTEXT(filenm);
        break;
    case tofXML:
        module.ExportToXML(filenm);
        break;
    case tofJSON:
        module.ExportToJSON(filenm);
        break;
    case tofExcel:
        module.ExportToExcel(filenm);
        break;
    case tofAutodetect:
        break;
    }
}
