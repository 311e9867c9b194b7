#pragma once

#include "reporting/templates/templatemanager.h"

#include <QString>
#include <QStringList>

class TCLIParser;

// Option reading that the command-line runs of the task modules share. Every
// check here runs before a module reads or writes a file, and every refusal is
// an InvalidParameterException, which ends the run with the usage exit code.

// The files to process: "DIRECTORY" with "FILEMASK" ("*.*" when absent; masks
// separated by ";") and switch "INCSUBDIR"; else "FILELIST" (a text file of one
// path a line); else "FILES" (paths separated by ","). Each file once, in
// first-found order; blank entries are skipped. A "DIRECTORY" that is not an
// existing folder, a "FILELIST" that cannot be read and a command line without
// any of the three are refused, naming the folder, the file or the options.
QStringList ReadCommandLineFiles(const TCLIParser &parser);

// The same file whether named relatively, absolutely or through a link: its
// canonical path, else its clean absolute path. Compared in its letter case.
QString FileIdentity(const QString &path);

enum class TChoiceCase { Upper, Lower };

// The value of a choice option in the given case, defaultValue when it was not
// given. A value that is not one of choices raises
// `<invalidText> <"/NAME=VALUE">` with the value in that case.
QString ReadCommandLineChoice(const TCLIParser &parser, const QString &name, const QString &defaultValue,
                              const QStringList &choices, const QString &invalidText,
                              TChoiceCase valueCase = TChoiceCase::Upper);

// The whole number of an option, defaultValue when it was not given; any other
// text raises `Invalid whole number <"/NAME=VALUE">`.
int ReadCommandLineWholeNumber(const TCLIParser &parser, const QString &name, int defaultValue);
// The same within lowest to highest; a number outside raises the problem
// `Whole number outside LOWEST to HIGHEST <"/NAME=VALUE">`.
int ReadCommandLineWholeNumber(const TCLIParser &parser, const QString &name, int defaultValue, int lowest,
                               int highest);
// "ADJOININGLINES", the unchanged lines shown around a hit or a change: 0 to 10,
// 2 when not given; any other value raises as ReadCommandLineWholeNumber does.
int ReadCommandLineAdjoiningLines(const TCLIParser &parser);

// Why the write rule refuses the report file (a file without a write bit, one
// the user may not write, a device or pipe, a link to a missing file), or
// empty when it may be written or created (or is a folder, which
// CheckCommandLineReport refuses on its own).
QString ReportFileRefusal(const QString &out);

// Checks the report file of a run and returns its format:
// - the extension must be one of ".htm", ".html", ".txt", ".xml", ".xlsx" and
//   ".json" (any case), else `Export failed, unhandled file extension <".CSV">`;
// - an HTML or text report's templateFile, when given, must read and hold every
//   part of templateParts;
// - its folder must exist and take a new file, and the write rule must let the
//   file be written (ReportFileRefusal);
// - the report must not be one of inputFiles, which it would overwrite.
TOutputFormat CheckCommandLineReport(const QString &out, const QString &templateFile,
                                     const QStringList &templateParts, const QStringList &inputFiles);
