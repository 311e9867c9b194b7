/*
 * Reads the XML list of demo scripts into records and writes the HTML of two start pages, the
 * script list and the getting-started text. LoadDemoScripts cuts out processing instructions,
 * parses the rest and returns a list that owns its scripts, while the categories point at them.
 * DemoScriptListHTML walks the categories through those pointers, so a category must not be used
 * after its list is gone. Both pages link a script as "script:" plus its full file name, which the
 * start pages' link handling opens. Nothing is remembered between calls.
 */
#include "script/startpages/tutorialscripts.h"

#include "core/system/quelvarexception.h"
#include "core/xml/xmlfile.h"
#include "core/xml/xmlnode.h"
#include "core/xml/xmlparser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QRegularExpression>

namespace {

const QString crlf = QStringLiteral("\r\n");

// The text without its processing instructions, the leading XML declaration
// kept: the document reader would take one for an element.
QString withoutProcessingInstructions(const QString &text)
{
    // The lookahead spares "<?xml " and "<?xml?" but not "<?xml-stylesheet ...?>", where a hyphen
    // follows the name. [\s\S] also matches line breaks, and the lazy *? stops at the first "?>",
    // so the text between two instructions survives.
    static const QRegularExpression instruction(QStringLiteral("<\\?(?!xml[\\s?])[\\s\\S]*?\\?>"));
    QString result = text;
    result.remove(instruction);
    return result;
}

// An absent element gives an empty string, so a category or script without a description still
// loads. The true argument makes the search go below the direct children.
QString descendantText(const TXMLNode &node, const QString &name)
{
    const TXMLNode *found = node.getChildByName(name, true);
    return found ? found->text() : QString();
}

// The text escaped, each occurrence of the filter (ignoring case) wrapped in a
// highlight span. The marks are placed on the plain text, so a filter never
// matches inside an entity or the markup.
QString highlighted(const QString &text, const QString &filter)
{
    // An empty filter has to leave here: it would be found at every position with length 0, and
    // the loop below would never move on.
    if (filter.isEmpty())
        return text.toHtmlEscaped();
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype hit = text.indexOf(filter, from, Qt::CaseInsensitive);
        if (hit < 0)
            break;
        // The marked text is cut from the original, so its own case is kept: filter "ab" in
        // "Abcab" hits at 0 and 3 and marks "Ab" and "ab" with a plain "c" between them.
        result += text.mid(from, hit - from).toHtmlEscaped() + QStringLiteral("<span class=\"hl\">")
            + text.mid(hit, filter.size()).toHtmlEscaped() + QStringLiteral("</span>");
        // The search goes on behind the hit, so marks never overlap: "aa" in "aaa" is marked once,
        // at 0.
        from = hit + filter.size();
    }
    // What follows the last hit; without any hit from is still 0 and this is the whole text.
    return result + text.mid(from).toHtmlEscaped();
}

// Tests the same three texts that scriptEntry highlights, so under a filter every listed script
// carries at least one mark. Keep the two in step when a searched field is added.
bool shown(const TDemoScript &script, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    // Only the bare file name counts. The folder is the same for the whole list and is not
    // displayed, so a match there would list scripts for no visible reason.
    return QFileInfo(script.Filename).fileName().contains(filter, Qt::CaseInsensitive)
        || script.Description.contains(filter, Qt::CaseInsensitive)
        || script.Features.contains(filter, Qt::CaseInsensitive);
}

// Name and description are escaped but not highlighted, since the filter does not look at them.
QString categoryHeader(const TDemoScriptCategory &category)
{
    return QStringLiteral("<div class=\"funkyheader\"><span class=\"subheader\">") + category.Name.toHtmlEscaped()
        + QStringLiteral("</span><br>") + category.Description.toHtmlEscaped() + QStringLiteral("</div>")
        + QStringLiteral("<br><br>");
}

// One script of the list. The widgets' rich text floats no text, so the title
// and the "Open Script" button stand in two cells of one row, the button's
// right-aligned; the table's bottom margin keeps the features line off the next
// script's title.
QString scriptEntry(const TDemoScript &script, const QString &filter)
{
    // The title shows the bare file name while the link carries the full one, so whoever handles
    // the link need not know the scripts folder. Escaping also turns double quotes into entities,
    // which keeps a file name from ending the href attribute early.
    return QStringLiteral("<table class=\"grayhover\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" "
                          "style=\"margin-bottom:16px\"><tr><td><span class=\"subheader\">")
        + highlighted(QFileInfo(script.Filename).fileName(), filter) + QStringLiteral(" </span>")
        + QStringLiteral("<span class=\"mgray\">(Version ") + script.Version.toHtmlEscaped() + QStringLiteral(" from ")
        + script.VersionDate.toHtmlEscaped() + QStringLiteral(")</span></td>")
        + QStringLiteral("<td align=\"right\" valign=\"top\" style=\"padding-left:12px\"><a href=\"script:")
        + script.Filename.toHtmlEscaped() + QStringLiteral("\" class=\"button\">Open Script</a></td></tr>")
        + QStringLiteral("<tr><td colspan=\"2\">") + highlighted(script.Description, filter)
        + QStringLiteral("</td></tr><tr><td colspan=\"2\"><table cellspacing=\"0\" cellpadding=\"2\"><tr>")
        + QStringLiteral("<td class=\"mgray\">Features:</td>") + QStringLiteral("<td class=\"mgray\">")
        + highlighted(script.Features, filter) + QStringLiteral("</td>")
        + QStringLiteral("</tr></table></td></tr></table>") + crlf;
}

} // namespace

// The list is built locally and returned only when complete. An exception on the way frees what
// was read so far, so a caller gets the whole list or none.
TDemoScriptList LoadDemoScripts(const QString &listFile, const QString &baseDir)
{
    TXMLParser document;
    document.Setxml(withoutProcessingInstructions(xmlfile::readText(listFile)));
    // A failed parse is reported through parseError, not by an exception, so it has to be asked
    // for before the nodes are walked. The message names the file without its folder.
    if (!document.parseError().isEmpty())
        throw QuelvarException(QFileInfo(listFile).fileName() + QStringLiteral(": ") + document.parseError());

    TDemoScriptList list;
    for (const TXMLNode *element : document.nodes()) {
        // The names are compared with their case, so "category" is refused like any unknown
        // element.
        if (element->name() != QLatin1String("Category"))
            throw QuelvarException(QStringLiteral("unknown nodetype in p2files.xml!"));
        auto category = std::make_unique<TDemoScriptCategory>(element->getAttribute(QStringLiteral("Text")),
                                                               descendantText(*element, QStringLiteral("CategoryDesc")));
        for (const TXMLNode *file : element->nodes()) {
            // Skipped rather than refused, because the category's own CategoryDesc may be one of
            // these children.
            if (file->name() != QLatin1String("File"))
                continue;
            // The parts are joined as they are, so baseDir must end with a separator: "C:/app/"
            // and "a.p2s" give "C:/app/Scripts/a.p2s".
            auto script = std::make_unique<TDemoScript>(
                baseDir + QStringLiteral("Scripts/") + file->getAttribute(QStringLiteral("Text")),
                descendantText(*file, QStringLiteral("Desc")));
            // An attribute that is missing leaves its field an empty string, here and for the two
            // below.
            if (file->hasAttribute(QStringLiteral("Features")))
                script->Features = file->getAttribute(QStringLiteral("Features"));
            if (file->hasAttribute(QStringLiteral("Version")))
                script->Version = file->getAttribute(QStringLiteral("Version"));
            if (file->hasAttribute(QStringLiteral("VersionDate")))
                script->VersionDate = file->getAttribute(QStringLiteral("VersionDate"));
            // The pointer is taken before the move, which leaves script null. The object itself
            // stays where it is on the heap, so the pointer holds even when the vector grows or
            // the list is returned.
            category->Scripts.append(script.get());
            list.Scripts.push_back(std::move(script));
        }
        list.ScriptCategories.push_back(std::move(category));
    }
    return list;
}

QString DemoScriptListHTML(const TDemoScriptList &list, const QString &filter)
{
    QString html;
    // These lines go through QLatin1String, so a style added here must stay within Latin-1.
    // Classes such as "subheader", "mgray" and "button" are used below but not defined here; they
    // have to come from the style sheet of the panel.
    for (const char *line :
         {"<html>", "<header>", "<style>",
          "  .funkyheader { border:1px solid #c0c0c0; padding:1em; border-radius: 4px; background-image: "
          "linear-gradient(to bottom, #ffffff ,#eaeaea ,#ffffff ); }",
          "  .grayhover {padding: 1em;}", "  .hl {background-color: #EFE410;}",
          "  .grayhover:hover {background-color: #f8f8f8;}", "</style>", "</header>", "<body>"})
        html += QLatin1String(line) + crlf;
    for (const auto &category : list.ScriptCategories) {
        // Becomes true with the first shown script. The header waits for that moment, so a
        // category whose scripts are all filtered out leaves neither a header nor blank lines.
        bool any = false;
        for (const TDemoScript *script : category->Scripts) {
            if (!shown(*script, filter))
                continue;
            if (!any)
                html += categoryHeader(*category);
            any = true;
            html += scriptEntry(*script, filter);
        }
        if (any)
            html += QStringLiteral("<br><br>");
    }
    return html + QStringLiteral("</body>") + crlf + QStringLiteral("</html>") + crlf;
}

namespace {

// The program's name with its major and minor version, as the running program has it.
QString programTitle()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    if (parts.size() < 2 || parts[0].isEmpty())
        return QStringLiteral("Quelvar");
    return QStringLiteral("Quelvar V%1.%2").arg(parts[0], parts[1]);
}

} // namespace

QString GettingStartedHTML(const QString &baseDir)
{
    // A heading of its own line, above its paragraph.
    const auto sectionHeading = [](const QString &title) {
        // The title goes in as markup, so a heading with & or < must be written with entities.
        return QStringLiteral("<p><span class=\"subheader\">") + title + QStringLiteral("</span></p>") + crlf;
    };
    // File name and link are escaped here; the description is not and may hold markup. As in
    // LoadDemoScripts, baseDir must end with a separator.
    const auto scriptRow = [&baseDir](const QString &file, const QString &description) {
        return QStringLiteral("<tr><td width=\"160\" valign=\"top\"><a href=\"script:")
            + (baseDir + QStringLiteral("Scripts/") + file).toHtmlEscaped() + QStringLiteral("\" class=\"button\"><b>")
            + file.toHtmlEscaped() + QStringLiteral("</b><br>Open Script</a></td><td align=\"justify\">")
            + description + QStringLiteral("</td></tr>") + crlf;
    };
    // All three arguments go in unescaped, so they must be fixed texts. The links used below are
    // no "script:" links and so reach the page's own link handler. The width of 33% counts on
    // three columns in a row.
    const auto column = [](const QString &button, const QString &link, const QString &text) {
        return QStringLiteral("<td width=\"33%\" valign=\"top\"><a href=\"") + link
            + QStringLiteral("\" class=\"button\">") + button + QStringLiteral("</a><p align=\"justify\">") + text
            + QStringLiteral("</p></td>") + crlf;
    };
    // Only the program title and the script links vary; the rest is fixed text. The script names
    // given to scriptRow must exist below the scripts folder, as nothing here looks for the files.
    QString html = QStringLiteral("<html>") + crlf + QStringLiteral("<head>") + crlf + QStringLiteral("<style>") + crlf
        + QStringLiteral("  .header2 { font-size:200%; font-weight: bold; }") + crlf + QStringLiteral("</style>") + crlf
        + QStringLiteral("</head>") + crlf + QStringLiteral("<body>") + crlf + QStringLiteral("<br><br>") + crlf
        + QStringLiteral("<div class=\"center header2\">Getting Started with</div>") + crlf
        + QStringLiteral("<div class=\"center header\">") + programTitle() + QStringLiteral(" Scripting</div>") + crlf
        + QStringLiteral("<br><br>") + crlf
        + QStringLiteral("<p>Scripts automate the work on Oracle Forms and Reports modules that would take hours by "
                         "hand: they open modules, find and change objects and their properties, search and rewrite "
                         "PL/SQL code, write reports and run the same steps over whole folders of modules, from the "
                         "script page or unattended from the command line.</p>")
        + crlf + sectionHeading(QStringLiteral("Introduction to scripting"))
        + QStringLiteral("<p>The quickest way in is a working script: open one of these tutorials, run it with F9 and "
                         "follow its comments. Each asks for a module on its parameter screen and never changes the "
                         "module it reads.</p>")
        + crlf + QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\">") + crlf
        + scriptRow(QStringLiteral("Simple_QVAR.p2s"),
                    QStringLiteral("Opens an Oracle Forms module, sets the module name and saves it under a new file "
                                   "name."))
        + scriptRow(QStringLiteral("ListBlocks.p2s"),
                    QStringLiteral("Lists the blocks of a Forms module in two ways: as a string list and by "
                                   "following the chain of block objects."))
        + scriptRow(QStringLiteral("FontSizes.p2s"),
                    QStringLiteral("Loads a module, walks all objects and changes the font size of the boilerplate "
                                   "text objects."))
        + QStringLiteral("</table>") + crlf
        + QStringLiteral("<p>More tutorial scripts, on texts and lists, files and XML, the module log and parameter "
                         "screens, are listed on the page \"Tutorial Scripts\".</p>")
        + crlf + sectionHeading(QStringLiteral("Learning the basics"))
        + QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\"><tr>") + crlf
        + column(QStringLiteral("The Language"), QStringLiteral("help:21"),
                 QStringLiteral("The script language is Pascal, modified to be close to the PL/SQL grammar: "
                                "DECLARE, BEGIN and END, varchar2 and number, and the string operator ||."))
        + column(QStringLiteral("The Forms API"), QStringLiteral("help:20"),
                 QStringLiteral("Open Forms and Reports modules, find objects, read and write their properties, "
                                "create, delete, subclass and copy objects."))
        + column(QStringLiteral("The Built-ins"), QStringLiteral("help:12"),
                 QStringLiteral("The built-in functions and classes, such as TPLSQLParser for PL/SQL code and "
                                "TStringList for lists of texts."))
        + QStringLiteral("</tr></table>") + crlf + sectionHeading(QStringLiteral("Getting help"))
        + QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\"><tr>") + crlf
        + column(QStringLiteral("Online Forums"), QStringLiteral("https://forum.example.com/quelvar"),
                 QStringLiteral("Ask other users and share your scripts in the forums."))
        + column(QStringLiteral("By Email"), QStringLiteral("mailto:support@example.com"),
                 QStringLiteral("Write to the support team about a problem with a script."))
        + column(QStringLiteral("Consulting"), QStringLiteral("mailto:sales@example.com"),
                 QStringLiteral("Have scripts written for your own migration or clean-up project."))
        + QStringLiteral("</tr></table>") + crlf;
    return html + QStringLiteral("</body>") + crlf + QStringLiteral("</html>") + crlf;
}
