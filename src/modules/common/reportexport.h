#pragma once

#include "reporting/templates/templatemanager.h"

#include <QString>

#include <functional>

// Writes the report of a command-line run by write, which writes the report
// to the file it is given: out itself, or for a workbook (written whole by its
// writer, which cannot stop half way) a hidden file of the run beside out,
// which becomes out only when no stop was asked for. A run stopped before (or
// while) the report is written writes none and raises RunInterruptedException.
// A report that cannot be written (the write rule refuses it, the disk is
// full, a template cannot be read) raises UserErrorException naming the file
// and the reason, which ends the run with one line and the run-failed exit code.
void WriteCommandLineReport(const QString &out, const std::function<void(const QString &file)> &write);

// Writes a task module's report through the module's export of the format.
// The format comes from CheckCommandLineReport, which refused every other
// extension before the run.
template <class Module>
void ExportReportAs(Module &module, const QString &filenm, TOutputFormat format)
{
    WriteCommandLineReport(filenm, [&](const QString &file) {
        switch (format) {
        case tofHTML:
            module.ExportToHTML(file);
            break;
        case tofTXT:
            module.ExportToTEXT(file);
            break;
        case tofXML:
            module.ExportToXML(file);
            break;
        case tofJSON:
            module.ExportToJSON(file);
            break;
        case tofExcel:
            module.ExportToExcel(file);
            break;
        case tofAutodetect:
            break;
        }
    });
}
