#pragma once

// INI files: "[section]" lines start a section, "ident=value" lines belong to
// the section above them, ";" lines are comments.
//
// Reading: section names lose the blanks inside their brackets; an ident line
// splits at its first "="; names and values are trimmed; a value wholly in
// matching single or double quotes loses them; names compare ignoring case;
// the first of duplicate sections or idents counts; lines without "=" are
// kept but not listed; there are no inline comments.
//
// Writing changes only the lines concerned: a new value replaces its ident's
// line by "Ident=Value", a new ident follows the section's last ident, a new
// section goes to the end. Every other line, the line ends and the encoding
// stay as they were (as LoadTextFile finds it and SaveTextFile writes it
// back). New files get CR LF line ends.

#include "core/text/textfileencoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class IniDocument
{
public:
    // The file's lines; a missing or unreadable file gives an empty document.
    static IniDocument read(const QString &fileName);

    QStringList sections() const;
    // The idents of the first section of that name, in file order.
    QStringList idents(const QString &section) const;
    std::optional<QString> value(const QString &section, const QString &ident) const;

    void setValue(const QString &section, const QString &ident, const QString &value);
    // True when something was removed.
    bool eraseSection(const QString &section);
    bool deleteKey(const QString &section, const QString &ident);

    // Writes by the one write rule (core/system/filewriting.h); false when
    // the file cannot be written, with the reason in reason.
    bool write(const QString &fileName, QString *reason = nullptr) const;

private:
    struct Line
    {
        QString text;
        QString end; // the line end that followed it, empty for the last line
    };

    qsizetype sectionLine(const QString &section) const;
    // The line of the ident in the section that starts at sectionAt, -1 when none.
    qsizetype identLine(qsizetype sectionAt, const QString &ident) const;
    // One past the section's last line.
    qsizetype sectionEnd(qsizetype sectionAt) const;
    QString newLineEnd() const;

    QList<Line> m_lines;
    TTextFileEncoding m_encoding = TTextFileEncoding::Ansi;
};

// Runs the step while no other thread of the process works on the same file
// through this function, so that read-change-write steps lose no write.
void WithIniFileLock(const QString &fileName, const std::function<void()> &step);
