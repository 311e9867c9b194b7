/*
 * Writes the built-in functions, classes, enumerations and constants as linked HTML pages with a
 * keyword index. A tree model is built from the unit and its top groups are walked in order; each
 * group collects its HTML in a string and writes it when complete. All rows pass through one
 * Writer, which remembers the anchors and keywords used so far, so the order of the walk decides
 * which entry a repeated word leads to. The index page and the keyword file come last, because
 * both are filled during the walk.
 */
#include "script/page/scriptreference.h"

#include "core/system/filewriting.h"
#include "core/system/systemexception.h"
#include "script/engine/compiler.h"
#include "script/page/builtinstree.h"
#include "script/runtime/scriptfunctionsunit.h"

#include <QDir>
#include <QSet>

#include <utility>
#include <variant>

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// The title is plain text and is escaped here, so callers must not escape it first. The links
// climb one level with "../", so the pages have to lie in a folder directly below the one with
// help.css and the language page.
QString pageHead(const QString &title)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>")
           + esc(title)
           + QStringLiteral("</title>\n<link rel=\"stylesheet\" href=\"../help.css\">\n</head>\n<body>\n"
                            "<p class=\"nav\"><a href=\"index.htm\">Script reference</a> | "
                            "<a href=\"../scriptlanguage.htm\">The script language</a> | "
                            "<a href=\"../index.htm\">Help contents</a></p>\n<h1>")
           + esc(title) + QStringLiteral("</h1>\n");
}

const QString PageEnd = QStringLiteral("</body>\n</html>\n");

void writeFile(const QString &path, const QString &text)
{
    WriteWholeFile(path, text.toUtf8());
}

// The child nodes of a node that the tree shows (not the search's flat list).
template <class F>
void forShown(const TBuiltinNode &node, F &&f)
{
    for (const auto &child : node.children)
        if (!child->flat)
            f(*child);
}

// Formats table rows and keeps what must be unique across all pages. One instance has to serve the
// whole run, or keywords would repeat and lead to different entries.
class Writer
{
public:
    explicit Writer(QString folder) : m_folder(std::move(folder)) {}

    // An entry: its row of a table, its anchor and its keyword.
    QString entry(const QString &page, const QString &anchor, const QString &name, const QString &keyword,
                  const QString &signature, const QString &description)
    {
        // The target is the page and the anchor joined, such as "library01.htm#f-Name"; it serves
        // both as the keyword's link and as the key that detects overloads.
        const QString target = page + QLatin1Char('#') + anchor;
        addKeyword(keyword, target);
        // Names are not made unique: three overloads add the same name three times, one for each
        // row.
        m_names << name;
        // Overloads share their name: the first row carries the anchor.
        const bool first = !m_anchors.contains(target);
        m_anchors.insert(target);
        // The texts are passed in one arg() call, which replaces the markers together. With
        // chained calls, a "%1" inside a description would be taken for a marker.
        return QStringLiteral("<tr%1><td class=\"name\">%2</td><td><code class=\"decl\">%3</code>%4</td></tr>\n")
            .arg(first ? QStringLiteral(" id=\"%1\"").arg(anchor) : QString(), esc(name), esc(signature),
                 description.isEmpty() ? QString()
                                       : QStringLiteral("<div class=\"desc\">") + esc(description)
                                             + QStringLiteral("</div>"));
    }

    // The first target given for a word wins and later ones are dropped without notice. Words are
    // compared in upper case, so "Foo" and "FOO" are one keyword. Callers therefore add the more
    // important meaning first.
    void addKeyword(const QString &word, const QString &target)
    {
        const QString key = word.toUpper();
        if (key.isEmpty() || m_keys.contains(key))
            return;
        m_keys.insert(key);
        m_keywords << key + QLatin1Char('=') + target;
    }

    void write(const QString &name, const QString &text) { writeFile(m_folder + QLatin1Char('/') + name, text); }
    const QStringList &keywords() const { return m_keywords; }
    const QStringList &names() const { return m_names; }

private:
    QString m_folder;
    QSet<QString> m_keys;
    QSet<QString> m_anchors;
    QStringList m_keywords;
    QStringList m_names;
};

const QString TableStart = QStringLiteral("<table>\n<tr><th>Name</th><th>Declaration</th></tr>\n");
const QString TableEnd = QStringLiteral("</table>\n");

// The element's description; a deprecated routine says so and what to use.
QString descriptionOf(const TBuiltinNode &node)
{
    QString text = BuiltinDescription(node);
    const script::HostFunction *routine = nullptr;
    // An element that is neither a function nor a method leaves routine null, and the description
    // then stays as it is.
    if (const auto *function = std::get_if<const script::HostFunction *>(&node.element))
        routine = *function;
    else if (const auto *method = std::get_if<const script::HostMethod *>(&node.element))
        routine = *method;
    // The blank is put in only after existing text: "Adds a row." with the note "use B" gives
    // "Adds a row. Deprecated: use B", and without a description the text starts at "Deprecated:".
    if (routine && !routine->deprecated.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("Deprecated: ")
                + routine->deprecated;
    return text;
}

// A paragraph with the element's description; empty without one.
QString descriptionParagraph(const TBuiltinNode &node)
{
    const QString text = BuiltinDescription(node);
    return text.isEmpty() ? QString() : QStringLiteral("<p>") + esc(text) + QStringLiteral("</p>\n");
}

// Counts from one and pads to two digits: index 0 gives "library01.htm", index 11 "library12.htm"
// and index 99 "library100.htm".
QString libraryPageName(int index)
{
    return QStringLiteral("library%1.htm").arg(index + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

// Exceptions are not caught here, so a failure midway leaves the pages written before it in the
// folder.
QStringList WriteScriptReference(const TScriptGlobalUnit &unit, const QString &folder)
{
    // mkpath also succeeds when the folder is already there, so a repeated run is no error.
    if (!QDir().mkpath(folder))
        throw SystemException(QStringLiteral("Cannot make the help folder \"%1\"").arg(folder));
    TScriptBuiltinsModel model;
    model.Build(unit);
    Writer out(folder);
    // Collects the index page's sections while the groups are written, so they appear there in the
    // tree's order.
    QString contents;

    // Groups are recognised by their caption. A caption that matches none of the branches below
    // gets no page and no section, so renaming a group in the tree needs the same change here.
    forShown(model.root(), [&](const TBuiltinNode &top) {
        const QString topName = BuiltinMainText(top);
        if (top.kind != TBuiltinKind::Group)
            return;
        if (topName == QLatin1String("Functions/Procedures")) {
            contents += QStringLiteral("<h2>Functions and procedures</h2>\n<p>By library:</p>\n<ul>\n");
            // Pages are numbered by the library's position in the tree, so a library inserted
            // before others shifts their file names.
            int index = 0;
            forShown(top, [&](const TBuiltinNode &library) {
                const QString page = libraryPageName(index++);
                const QString title = BuiltinMainText(library);
                QString html = pageHead(QStringLiteral("Library ") + title) + TableStart;
                forShown(library, [&](const TBuiltinNode &node) {
                    const QString name = BuiltinMainText(node);
                    html += out.entry(page, QStringLiteral("f-") + name, name, name, BuiltinHint(node),
                                      descriptionOf(node));
                });
                out.write(page, html + TableEnd + PageEnd);
                contents += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n").arg(page, esc(title));
            });
            contents += QStringLiteral("</ul>\n");
        } else if (topName == QLatin1String("Classes")) {
            const QString page = QStringLiteral("classes.htm");
            QString html = pageHead(QStringLiteral("Classes"));
            QString list;
            forShown(top, [&](const TBuiltinNode &cls) {
                const QString name = BuiltinMainText(cls);
                // std::get throws when the node holds something other than a class, so each shown
                // child of this group must be one.
                const auto *hostClass = std::get<const script::HostClass *>(cls.element);
                // The class takes its keyword before its members are written, so a member with the
                // same name cannot claim it first.
                out.addKeyword(name, page + QStringLiteral("#c-") + name);
                html += QStringLiteral("<h2 id=\"c-%1\">%2</h2>\n").arg(name, esc(name)) + descriptionParagraph(cls)
                        + QStringLiteral("<p>Class, descended from %1.</p>\n")
                              .arg(esc(hostClass->ancestor.isEmpty() ? QStringLiteral("TObject") : hostClass->ancestor))
                        + TableStart;
                list += QStringLiteral("<li><a href=\"%1#c-%2\">%3</a></li>\n").arg(page, name, esc(name));
                forShown(cls, [&](const TBuiltinNode &member) {
                    const QString memberName = BuiltinMainText(member);
                    QString signature = BuiltinHint(member);
                    // For a property the hint is replaced by a declaration put together from its
                    // name and the tree's static text.
                    if (member.kind == TBuiltinKind::Property)
                        signature = QStringLiteral("property ") + memberName + QLatin1Char(' ') + BuiltinStaticText(member);
                    // The row shows "Class.Member" but the keyword is the member's name alone.
                    // When two classes have a member of the same name, the word leads to the class
                    // written first; the anchor contains the class name, so each still has its
                    // own.
                    html += out.entry(page, QStringLiteral("m-%1-%2").arg(name, memberName), name + QLatin1Char('.') + memberName,
                                      memberName, signature, descriptionOf(member));
                });
                html += TableEnd;
            });
            out.write(page, html + PageEnd);
            contents += QStringLiteral("<h2><a href=\"classes.htm\">Classes</a></h2>\n<ul class=\"columns\">\n") + list
                        + QStringLiteral("</ul>\n");
        } else if (topName == QLatin1String("Enumerations")) {
            const QString page = QStringLiteral("enumerations.htm");
            QString html = pageHead(QStringLiteral("Enumerations"));
            forShown(top, [&](const TBuiltinNode &enumeration) {
                const QString name = BuiltinMainText(enumeration);
                // As with classes, the type's own name is registered before its elements.
                out.addKeyword(name, page + QStringLiteral("#e-") + name);
                html += QStringLiteral("<h2 id=\"e-%1\">%2</h2>\n").arg(name, esc(name))
                        + descriptionParagraph(enumeration) + TableStart;
                forShown(enumeration, [&](const TBuiltinNode &element) {
                    const auto *value = std::get<const script::HostEnumElement *>(element.element);
                    const QString elementName = BuiltinMainText(element);
                    // The signature shows the element with its number, for example "Name = 3". The
                    // description is made from the type's name, since the element's own is not
                    // used here.
                    html += out.entry(page, QStringLiteral("k-") + elementName, elementName, elementName,
                                      QStringLiteral("%1 = %2").arg(elementName).arg(value->value),
                                      QStringLiteral("Element of ") + name);
                });
                html += TableEnd;
            });
            out.write(page, html + PageEnd);
            contents += QStringLiteral("<h2><a href=\"enumerations.htm\">Enumerations</a></h2>\n");
        } else if (topName == QLatin1String("Constants")) {
            const QString page = QStringLiteral("constants.htm");
            QString html = pageHead(QStringLiteral("Constants"));
            QString ungrouped;
            // Making a row also records its name and keyword in the Writer, so call this once for
            // each constant, in the order wanted.
            const auto constantRow = [&](const TBuiltinNode &node) {
                const QString name = BuiltinMainText(node);
                return out.entry(page, QStringLiteral("k-") + name, name, name,
                                 QStringLiteral("const ") + name + QLatin1Char(' ') + BuiltinStaticText(node),
                                 descriptionOf(node));
            };
            forShown(top, [&](const TBuiltinNode &node) {
                if (node.kind != TBuiltinKind::Group) {
                    // Constants outside a group are held back and follow the groups in a table of
                    // their own, even when the tree mixes them.
                    ungrouped += constantRow(node);
                    return;
                }
                QString rows;
                forShown(node, [&](const TBuiltinNode &constant) { rows += constantRow(constant); });
                html += QStringLiteral("<h2>%1</h2>\n<p>%2</p>\n")
                            .arg(esc(BuiltinMainText(node)), esc(BuiltinStaticText(node)))
                        + TableStart + rows + TableEnd;
            });
            if (!ungrouped.isEmpty())
                html += QStringLiteral("<h2>Other constants</h2>\n") + TableStart + ungrouped + TableEnd;
            out.write(page, html + PageEnd);
            contents += QStringLiteral("<h2><a href=\"constants.htm\">Constants</a></h2>\n");
        }
    });

    // Written after the walk, because contents is complete only then.
    out.write(QStringLiteral("index.htm"),
              pageHead(QStringLiteral("Script reference"))
                  + QStringLiteral("<p>Every function, class, enumeration and constant that scripts can use beyond "
                                   "the language itself, as the script libraries register them: the same list as "
                                   "the script editor's side bar \"Script Builtin Functions\". Parameters are shown "
                                   "in PL/SQL style: <code>in</code>, <code>out</code> (passed by reference) or "
                                   "<code>nocopy</code> (constant), the type, and a default value where the "
                                   "parameter may be left out. In the script editor, F1 on a word opens its entry "
                                   "here.</p>\n")
                  + contents + PageEnd);
    // The language's own words lead to the language's page.
    for (const QString &keyword : script::Compiler::keywordList())
        out.addKeyword(keyword, QStringLiteral("../scriptlanguage.htm"));
    // The language's words were added last, so a word that is also the name of an entry keeps the
    // entry's target. Each line ends with a line feed, the last one included.
    writeFile(folder + QStringLiteral("/keywords.txt"), out.keywords().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return out.names();
}
