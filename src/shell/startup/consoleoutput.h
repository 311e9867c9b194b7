#pragma once

#include <QString>

// Text for a person at a console, written and flushed at once.
void WriteStandardOutput(const QString &text);
void WriteStandardError(const QString &text);
