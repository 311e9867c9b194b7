#pragma once

#include <QString>

// Text for a person at a console, written and flushed at once.
void WriteStandardOutput(const QString &text);
void WriteStandardError(const QString &text);

// The one line a command-line run tells a person about a mistake or a failure:
// "quelvar: " and the message, its lines joined by "; " (the "▸ " marks of a
// list of problems dropped).
QString UserErrorLine(const QString &message);
// Writes UserErrorLine of the message to standard error.
void WriteUserError(const QString &message);
