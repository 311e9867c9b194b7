// Saving the module log as a text or HTML report from part templates, or as
// an XML document of every stored field.

#include "script/runtime/modulelog/modulelog.h"

#include "core/text/stringcollection.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "shell/settings/qvarsettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaEnum>
#include <QXmlStreamWriter>

namespace modulelogexport {

enum class Form { Text, Html, Xml };

// The extension is compared in upper case, so "report.Html" gives Html. A name without an
// extension, or with one not listed here, falls through to Text.
Form formOf(const QString &filename)
{
    const QString extension = QFileInfo(filename).suffix().toUpper();
    if (extension == QLatin1String("HTM") || extension == QLatin1String("HTML"))
        return Form::Html;
    if (extension == QLatin1String("XML"))
        return Form::Xml;
    return Form::Text;
}

// One entry as the export writes it, copied under the log's lock.
struct Row
{
    int level = 0;
    QString id;
    QString className;
    QString text;
    QString note;
    QString data[5];
    QString dataNote[5];
    int status = 0;
    int progress = 0;
    int reportedProgress = 0;
    TModuleLogIcon icon = mliNone;
    TModuleLogIcon statusIcon = mliNone;
    int iconCustomIndex = 0;
    quint32 statusIconCustomIndex = 0;
    QString statusText;
    QString statusNote;
};

// Walks the tree in pre-order: an entry's row goes in before its children's, one level lower.
// saveXml rebuilds the nesting from this order and the levels alone, so rows must not be sorted or
// filtered in between. Save calls this under the log's lock, so that the rows belong to one state
// of the tree.
void collect(const TModuleLogEntry &entry, int level, QList<Row> &rows)
{
    Row row;
    row.level = level;
    row.id = entry.ID();
    row.className = entry.hostClassName();
    row.text = entry.Text();
    row.note = entry.Note();
    for (int n = 1; n <= 5; ++n) {
        // Data columns count from 1 in the entry and from 0 in the row, so Data(1) lands in
        // data[0].
        row.data[n - 1] = entry.Data(n);
        row.dataNote[n - 1] = entry.DataNote(n);
    }
    row.status = entry.Status();
    row.progress = entry.StoredProgress();
    row.reportedProgress = entry.ReportedProgress();
    row.icon = entry.Icon();
    row.statusIcon = entry.StatusIcon();
    row.iconCustomIndex = entry.IconCustomIndex();
    row.statusIconCustomIndex = entry.StatusIconCustomIndex();
    row.statusText = entry.StatusText();
    row.statusNote = entry.StatusNote();
    rows.append(row);
    for (const std::unique_ptr<TModuleLogEntry> &child : entry.Items())
        collect(*child, level + 1, rows);
}

QString enumText(const QMetaEnum &type, int value)
{
    // valueToKey gives null for a value the enum does not name; the number is written then, so no
    // stored value is lost.
    const char *key = type.valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

void saveXml(const QList<Row> &rows, const QString &filename)
{
    // The document is built in memory and reaches the file in one SaveStr at the end.
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ModuleLog"));
    xml.writeAttribute(QStringLiteral("date"), QDateTime::currentDateTime().toString(Qt::ISODate));
    const QMetaEnum statuses = QMetaEnum::fromType<TModuleLogTaskStatus>();
    const QMetaEnum icons = QMetaEnum::fromType<TModuleLogIcon>();
    // Each entry's element stays open over its descendants.
    QList<int> open;
    for (const Row &row : rows) {
        // Closes the elements that cannot contain this row. For rows of levels 0, 1, 2, 1 the list
        // holds 0, 1, 2 when the last one comes; 2 and 1 are closed, 0 stays open, and the row
        // becomes a second child of the first entry.
        while (!open.isEmpty() && open.last() >= row.level) {
            xml.writeEndElement();
            open.removeLast();
        }
        xml.writeStartElement(QStringLiteral("Entry"));
        xml.writeAttribute(QStringLiteral("class"), row.className);
        xml.writeAttribute(QStringLiteral("ID"), row.id);
        // Texts are stored as HTML fragments, and writeTextElement escapes their markup, so a tag
        // in a text appears as character data and not as an element.
        xml.writeTextElement(QStringLiteral("Text"), row.text);
        xml.writeTextElement(QStringLiteral("Note"), row.note);
        xml.writeTextElement(QStringLiteral("Status"), enumText(statuses, row.status));
        xml.writeTextElement(QStringLiteral("StatusText"), row.statusText);
        xml.writeTextElement(QStringLiteral("StatusNote"), row.statusNote);
        xml.writeTextElement(QStringLiteral("Progress"), QString::number(row.progress));
        xml.writeTextElement(QStringLiteral("ReportedProgress"), QString::number(row.reportedProgress));
        xml.writeTextElement(QStringLiteral("Icon"), enumText(icons, row.icon));
        xml.writeTextElement(QStringLiteral("IconCustomIndex"), QString::number(row.iconCustomIndex));
        xml.writeTextElement(QStringLiteral("StatusIcon"), enumText(icons, row.statusIcon));
        xml.writeTextElement(QStringLiteral("StatusIconCustomIndex"), QString::number(row.statusIconCustomIndex));
        for (int n = 1; n <= 5; ++n) {
            xml.writeTextElement(QStringLiteral("Data%1").arg(n), row.data[n - 1]);
            xml.writeTextElement(QStringLiteral("Data%1Note").arg(n), row.dataNote[n - 1]);
        }
        open.append(row.level);
    }
    // The last row and its ancestors are still open here; they must be closed before the ModuleLog
    // element is.
    while (!open.isEmpty()) {
        xml.writeEndElement();
        open.removeLast();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    StringCollection->SaveStr(text, filename, emUnicode);
}

} // namespace modulelogexport

// Copies the tree into rows, then writes them by the file's form: XML straight from the rows, text
// and HTML through a template as one header, one content row per entry and one footer. The
// template name has no effect on XML.
void TModuleLog::Save(const QString &filename, const QString &templateName)
{
    using namespace modulelogexport;
    QList<Row> rows;
    {
        // Copied at once, so that the writing does not hold the lock.
        TModuleLogLocker lock(*this);
        // The log is itself the root entry but gets no row; its children start at level 0.
        for (const std::unique_ptr<TModuleLogEntry> &child : Items())
            collect(*child, 0, rows);
    }
    const Form form = formOf(filename);
    if (form == Form::Xml) {
        saveXml(rows, filename);
        return;
    }
    const bool html = form == Form::Html;
    TExportBuilder builder;
    if (!templateName.isEmpty())
        builder.LoadTemplate(templateName);
    else
        builder.LoadDefaultTemplate(html ? QStringLiteral("TalvenScriptSuite.htm") : QStringLiteral("TalvenScriptSuite.txt"));

    // Header and footer get the same parameters, so both carry the same date text.
    TExportBuilderParameters frame;
    frame.AddParameter(QStringLiteral("BASEDIRECTORY"), GetExportHTMLBaseLocation(), html);
    frame.AddParameter(QStringLiteral("CURRENTDATE"), StringCollection->DateTimeShortOracle(QDateTime::currentDateTime()),
                       html);
    builder.AddPart(QStringLiteral("HEADER"), frame);
    for (const Row &row : std::as_const(rows)) {
        TExportBuilderParameters params;
        // Stored texts are HTML fragments: an HTML report takes them as they
        // are, a text report their plain text.
        const auto value = [html](const QString &stored) { return html ? stored : ModuleLogPlainText(stored); };
        // Plain text shows the level by two spaces per step, so an entry of level 3 is indented by
        // six. HTML leaves that to the class set below, "lvl3" for the same entry.
        params.AddParameter(QStringLiteral("FILENAME"),
                            html ? row.text : QString(2 * row.level, QLatin1Char(' ')) + value(row.text));
        for (int n = 1; n <= 5; ++n)
            params.AddParameter(QStringLiteral("DATA%1").arg(n), value(row.data[n - 1]));
        params.AddParameter(QStringLiteral("ROWLEVELCLASS"), QStringLiteral("lvl") + QString::number(row.level));
        params.AddParameter(QStringLiteral("ROWCLASS"), QStringLiteral("obj"));
        // No picture of an entry's icon is shipped: the tokens are filled, never left standing.
        params.AddParameter(QStringLiteral("OBJECTIMAGE"), QString());
        params.AddParameter(QStringLiteral("OBJECTIMAGEURL"), QString());
        builder.AddPart(QStringLiteral("CONTENTROW"), params);
    }
    builder.AddPart(QStringLiteral("FOOTER"), frame);
    // The encoding mode depends on the form alone: HTML is saved with emUnicode, as the XML
    // document is, and text with emAutodetect.
    builder.SaveToFile(filename, html ? emUnicode : emAutodetect);
}
