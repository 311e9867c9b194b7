#pragma once

// The search report written as it goes: each file's part (its JSON, its XML
// item, its rows of an HTML or text report) is made as soon as the file is
// handed over, and waits in a spill for the head, whose counts and times are
// known only at the end. A command-line run hands each file as the engine
// finishes it and then lets go of the file's result, so neither the report
// nor the result ever grows with more than one file.

#include "reporting/templates/reportspill.h"
#include "reporting/templates/templatemanager.h"

#include <QString>

#include <exception>
#include <memory>

class TExportBuilder;
class TOraclePowerSearchModule;
class TPowerSearchApplicationModule;

namespace powersearchreport {
class JsonTextOut;
class RowWriter;
}

class TPowerSearchReportStream
{
public:
    // Whether a report of the format is written this way: HTML, text, JSON and XML.
    static bool Streams(TOutputFormat format);

    // Loads the template of an HTML or text report (raising when it cannot).
    TPowerSearchReportStream(TPowerSearchApplicationModule &module, TOutputFormat format);
    ~TPowerSearchReportStream();
    TPowerSearchReportStream(const TPowerSearchReportStream &) = delete;
    TPowerSearchReportStream &operator=(const TPowerSearchReportStream &) = delete;

    // The engine finished item: its part, and those of files before it in the
    // list not handed yet, are written, and then its result is let go of. A
    // failure is kept for WriteTo, so the run itself goes on.
    void FileSearched(TOraclePowerSearchModule *item);
    // Writes the parts of the files not handed yet, then the report fn: head,
    // parts, foot. Raises what FileSearched kept first.
    void WriteTo(const QString &fn);

private:
    void addFile(const TOraclePowerSearchModule *modobj);
    void addFilesBefore(const TOraclePowerSearchModule *item);

    TPowerSearchApplicationModule &m_module;
    TOutputFormat m_format;
    TReportSpill m_parts;
    std::unique_ptr<TExportBuilder> m_builder;
    std::unique_ptr<powersearchreport::RowWriter> m_rows;
    // The writer of a JSON report's entries, which keeps its room from one to the next.
    std::unique_ptr<powersearchreport::JsonTextOut> m_json;
    // The index in the engine's list of the first file not handed yet.
    qsizetype m_next = 0;
    qsizetype m_written = 0;
    // Time spent writing parts while the run went on.
    qint64 m_writingMs = 0;
    std::exception_ptr m_error;
};
