#pragma once

#include "reporting/templates/templatemanager.h"

#include <QString>

#include <functional>

// Writes the report of a command-line run by write, which writes it to out.
// A run stopped before (or while) the report is written writes none and
// raises RunInterruptedException. A report that cannot be written (the write
// rule refuses it, the disk is full, a template cannot be read) raises
// UserErrorException naming the file and the reason, which ends the run with
// one line and the run-failed exit code.
void WriteCommandLineReport(const QString &out, const std::function<void()> &write);

// Writes a task module's report through the module's export of the format.
// The format comes from CheckCommandLineReport, which refused every other
// extension before the run.
template <class Module>
void ExportReportAs(Module &module, const QString &filenm, TOutputFormat format)
{
    WriteCommandLineReport(filenm, [&] {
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
    });
}
