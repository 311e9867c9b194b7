// The build tool that writes the generated part of the help: the script
// reference from what the script libraries register, and the page of the
// script language from its Markdown description.
//
//   scripthelpgen <help folder> <script-language.md>

#include "core/startup/startuporder.h"
#include "script/page/scriptreference.h"
#include "script/runtime/scriptmodule.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/settings/qvarsettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace {

// Inline Markdown: `code`, **strong** and *emphasis*, on escaped text.
QString inlineHtml(const QString &text)
{
    // Splitting at backticks puts code at the odd indexes: "a `b` c" gives "a ", "b" and " c". An
    // odd part that is also the last has no closing backtick, so "a `b" gets its backtick back and
    // is treated as text. Each part is escaped before tags are added, as escaping afterwards would
    // destroy the tags.
    QString html;
    const QStringList parts = text.split(QLatin1Char('`'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i).toHtmlEscaped();
        if (i % 2 == 1 && i + 1 < parts.size()) {
            // Code skips the replacement below, so asterisks inside it stay as written.
            html += QStringLiteral("<code>") + part + QStringLiteral("</code>");
            continue;
        }
        if (i % 2 == 1)
            part.prepend(QLatin1Char('`'));
        static const QRegularExpression strong(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
        part.replace(strong, QStringLiteral("<strong>\\1</strong>"));
        html += part;
    }
    return html;
}

QStringList tableCells(const QString &row)
{
    QString inner = row.trimmed();
    if (inner.startsWith(QLatin1Char('|')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char('|')))
        inner.chop(1);
    // A "|" inside `code` belongs to the cell.
    QStringList cells;
    QString cell;
    // The backticks stay in the cell for inlineHtml to handle later. "| a | `x|y` |" therefore
    // gives the two cells "a" and "`x|y`".
    bool inCode = false;
    for (QChar c : inner) {
        if (c == QLatin1Char('`'))
            inCode = !inCode;
        if (c == QLatin1Char('|') && !inCode) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no "|" left after it, so it is added here. This also means the result has
    // at least one cell, which lets the caller use first() even for a row that is just "|".
    cells << cell.trimmed();
    return cells;
}

// The Markdown subset of the project's documents: headings, paragraphs,
// lists (with indented continuation lines), tables and fenced code. A
// section whose level-2 heading is in skipped is left out.
QString markdownToHtml(const QString &markdown, const QStringList &skipped, QString &title)
{
    // Works line by line, with the open paragraph, list item and list kept as pending state. Each
    // kind of block first flushes what is pending, so that the output keeps the order of the text
    // and tags are closed before new ones open.
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    QString html;
    QString paragraph;
    QString listItem;
    QString listTag;
    bool skipping = false;
    const auto flushParagraph = [&] {
        if (!paragraph.isEmpty())
            html += QStringLiteral("<p>") + inlineHtml(paragraph) + QStringLiteral("</p>\n");
        paragraph.clear();
    };
    const auto flushItem = [&] {
        if (!listItem.isEmpty())
            html += QStringLiteral("<li>") + inlineHtml(listItem) + QStringLiteral("</li>\n");
        listItem.clear();
    };
    const auto closeList = [&] {
        flushItem();
        if (!listTag.isEmpty())
            html += QStringLiteral("</") + listTag + QStringLiteral(">\n");
        listTag.clear();
    };
    static const QRegularExpression numbered(QStringLiteral("^\\d+\\.\\s+"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i);
        const QString trimmed = line.trimmed();
        if (line.startsWith(QLatin1Char('#'))) {
            // Flushing comes before the test for skipping, so the text in front of a skipped
            // section is still written.
            flushParagraph();
            closeList();
            // The level is the position of the first space: "## Types" gives 2 and the text
            // "Types".
            const qsizetype level = line.indexOf(QLatin1Char(' '));
            const QString text = line.mid(level + 1).trimmed();
            // Level-2 headings alone switch skipping on or off, so the deeper headings of a
            // skipped section are left out with it.
            if (level == 2)
                skipping = skipped.contains(text);
            if (skipping)
                continue;
            if (level == 1 && title.isEmpty())
                title = text;
            html += QStringLiteral("<h%1>%2</h%1>\n").arg(level).arg(inlineHtml(text));
            continue;
        }
        if (skipping)
            continue;
        if (trimmed.startsWith(QLatin1String("```"))) {
            flushParagraph();
            closeList();
            html += QStringLiteral("<pre>");
            // Stops on the closing fence, which the outer loop's increment then steps over. A
            // fence that is not closed takes the rest of the text.
            for (++i; i < lines.size() && !lines.at(i).trimmed().startsWith(QLatin1String("```")); ++i)
                html += lines.at(i).toHtmlEscaped() + QLatin1Char('\n');
            html += QStringLiteral("</pre>\n");
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('|'))) {
            flushParagraph();
            closeList();
            html += QStringLiteral("<table>\n");
            bool header = true;
            for (; i < lines.size() && lines.at(i).trimmed().startsWith(QLatin1Char('|')); ++i) {
                const QStringList cells = tableCells(lines.at(i));
                // The row of dashes under the header only separates and is not output.
                if (cells.first().startsWith(QLatin1String("---")))
                    continue;
                const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
                html += QStringLiteral("<tr>");
                for (const QString &cell : cells)
                    html += QStringLiteral("<%1>%2</%1>").arg(tag, inlineHtml(cell));
                html += QStringLiteral("</tr>\n");
                header = false;
            }
            // The inner loop has stopped on the first line after the table. Stepping back lets the
            // outer loop's increment land on that line instead of passing it by.
            --i;
            html += QStringLiteral("</table>\n");
            continue;
        }
        // A dash indented by two or more spaces starts no item of its own; inside a list it is
        // joined to the current item below.
        const bool bullet = trimmed.startsWith(QLatin1String("- ")) && !line.startsWith(QLatin1String("  "));
        const QRegularExpressionMatch number = numbered.match(line);
        if (bullet || number.hasMatch()) {
            flushParagraph();
            const QString tag = bullet ? QStringLiteral("ul") : QStringLiteral("ol");
            // Changing from bullets to numbers, or starting a list, needs a new tag. closeList
            // clears listTag, so the new value is set after it.
            if (listTag != tag) {
                closeList();
                listTag = tag;
                html += QLatin1Char('<') + tag + QStringLiteral(">\n");
            }
            // Writes the previous item, which could still have grown by continuation lines until
            // now. For the first item of a list nothing is pending.
            flushItem();
            // The marker is cut off: two characters for a bullet, the matched length for a number,
            // so "12. Text" loses four and leaves "Text".
            listItem = bullet ? trimmed.mid(2) : line.mid(number.capturedLength());
            continue;
        }
        if (trimmed.isEmpty()) {
            flushParagraph();
            closeList();
            continue;
        }
        if (!listTag.isEmpty() && line.startsWith(QLatin1Char(' '))) {
            listItem += QLatin1Char(' ') + trimmed;
            continue;
        }
        // Text without indentation ends an open list and starts or continues a paragraph; its
        // lines are joined by a space.
        closeList();
        paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + trimmed;
    }
    // The text may end without a blank line, so whatever is still pending is written here.
    flushParagraph();
    closeList();
    return html;
}

bool writeLanguagePage(const QString &markdownFile, const QString &target)
{
    QFile in(markdownFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString title;
    // How the engine binds host code is for the program's developers.
    const QString body =
        markdownToHtml(QString::fromUtf8(in.readAll()), {QStringLiteral("Host binding")}, title);
    // The title is filled in by markdownToHtml, so the body has to be made before this head is put
    // together.
    const QString html =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + title.toHtmlEscaped()
        + QStringLiteral("</title>\n<link rel=\"stylesheet\" href=\"help.css\">\n</head>\n<body>\n"
                         "<p class=\"nav\"><a href=\"index.htm\">Help contents</a> | "
                         "<a href=\"reference/index.htm\">Script reference</a></p>\n")
        + body + QStringLiteral("</body>\n</html>\n");
    // QSaveFile replaces the target at commit, so a failed write leaves an earlier page as it was.
    QSaveFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(html.toUtf8()) >= 0 && out.commit();
}

} // namespace

// Returns 0 when both parts were written, 1 when either failed and 2 for a wrong number of
// arguments.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: scripthelpgen <help folder> <script-language.md>\n", stderr);
        return 2;
    }
    // The libraries are made by a script module as the program makes them,
    // with settings of their own that nothing keeps.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the folder is removed after the application is gone. The
    // variables are set this early because they must be in place before anything reads them.
    QTemporaryDir scratch;
    qputenv("QUELVAR_REGISTRY_DIR", scratch.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", scratch.path().toLocal8Bit());
    // The core's process-wide objects (the string toolkit the libraries read while
    // they register) exist before the application object, so that the command-line
    // parser among them takes none of this tool's arguments.
    const StartupOrder startup;
    QApplication app(argc, argv);
    const QString helpFolder = QString::fromLocal8Bit(argv[1]);
    int result = 0;
    // Creating and destroying the settings encloses the try block: the manager inside it is gone
    // before DestroyQvarSettings runs, also after an exception.
    CreateQvarSettings();
    try {
        TApplicationManager manager;
        auto *module = TApplicationModule::create<TScriptApplicationModule>(&manager);
        const QStringList names = WriteScriptReference(module->ScriptUnit(), helpFolder + QStringLiteral("/reference"));
        module->dispose();
        // The tool runs no event loop, so deletions deferred until now are carried out here by
        // hand, while the manager still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (names.isEmpty()) {
            std::fputs("scripthelpgen: the libraries registered nothing\n", stderr);
            result = 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "scripthelpgen: %s\n", e.what());
        result = 1;
    }
    DestroyQvarSettings();
    // The language page is written only after the reference succeeded, so the first failure
    // decides the result.
    if (result == 0 && !writeLanguagePage(QString::fromLocal8Bit(argv[2]), helpFolder + QStringLiteral("/scriptlanguage.htm"))) {
        std::fputs("scripthelpgen: cannot write the language page\n", stderr);
        result = 1;
    }
    return result;
}
