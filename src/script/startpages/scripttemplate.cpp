/*
 * Expands the wizard template by plain text search, without a parse tree: a pass takes the first
 * opening marker, finds its closing marker and removes either the two markers or the whole block,
 * until no opening marker is left.
 */
#include "script/startpages/scripttemplate.h"

#include "core/system/quelvarexception.h"

#include <QLatin1String>

namespace {

const QLatin1String openingStart("{<");
const QLatin1String cursorMarker("{#CURSORMARKER}");

} // namespace

QStringList ScriptTemplateTags(const QString &tagList)
{
    QStringList tags;
    for (const QString &tag : tagList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = tag.trimmed().toUpper();
        if (!trimmed.isEmpty())
            tags.append(trimmed);
    }
    return tags;
}

QString ExpandScriptTemplate(const QString &source, const QStringList &selectedTags)
{
    QStringList selected;
    for (const QString &tag : selectedTags)
        selected.append(tag.toUpper());
    selected.sort();
    selected.removeDuplicates();

    QString text = source;
    // Each pass shortens the text or throws, so the loop ends. With only A selected,
    // "{<A}x{<B}y{B>}{A>}" becomes "x{<B}y{B>}" and then "x".
    for (;;) {
        const qsizetype open = text.indexOf(openingStart);
        if (open < 0)
            break;
        const qsizetype tagStart = open + openingStart.size();
        const qsizetype tagEnd = text.indexOf(QLatin1Char('}'), tagStart);
        const QString tag = tagEnd < 0 ? text.mid(tagStart) : text.mid(tagStart, tagEnd - tagStart);
        // Without a "}" the tag runs to the end of the text, so no closing marker can follow and
        // the throw below is reached.
        const qsizetype openEnd = tagEnd < 0 ? text.size() : tagEnd + 1;
        // The closing marker is looked for after the opening one and with its
        // "{", so that a tag that ends another tag's name ("FILES" in
        // "{PFILES>}") or a marker before the block never closes it.
        const QString closing = QLatin1Char('{') + tag + QStringLiteral(">}");
        const qsizetype close = text.indexOf(closing, openEnd);
        if (close < 0)
            throw QuelvarException(QStringLiteral("template closing tag not found ") + closing);
        if (selected.contains(tag.toUpper())) {
            // The closing marker goes first, since removing the opening one would shift the
            // position in close.
            text.remove(close, closing.size());
            text.remove(open, openEnd - open);
        } else {
            text.remove(open, close + closing.size() - open);
        }
    }
    text.remove(cursorMarker, Qt::CaseInsensitive);
    return text;
}
