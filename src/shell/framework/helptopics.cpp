/*
 * Finds help pages through two "key=value" tables in the help folder and turns them into file
 * URLs. A context number or a script word is looked up by tableValue, which reads the file afresh
 * on each call, and a failed lookup falls back to an index page. HelpTopicUrl then makes the
 * result a URL that can be opened.
 */
#include "shell/framework/helptopics.h"

#include "core/system/applicationbasedir.h"
#include "shell/framework/applicationframe.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <functional>

namespace {

// The value of the first "key=value" line of a table whose key matches; empty
// when the table is missing or has no such line.
QString tableValue(const QString &file, const std::function<bool(const QString &key)> &matches)
{
    QFile table(file);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" or with nothing before it. The split is at the first "=", so
        // "10=a=b" has the value "a=b".
        if (eq > 0 && matches(line.left(eq).trimmed())) {
            const QString value = line.mid(eq + 1).trimmed();
            // A matching key with an empty value does not end the search; a later line may still
            // supply one.
            if (!value.isEmpty())
                return value;
        }
    }
    return {};
}

} // namespace

QString HelpFolder()
{
    return GetApplicationBaseDir() + QStringLiteral("Help/");
}

QString HelpStyleSheet()
{
    QFile file(HelpFolder() + QStringLiteral("help.css"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString HelpTopicOfContext(int context)
{
    const QString topic = context == helpcontext::Contents
                              ? QString()
                              : tableValue(HelpFolder() + QStringLiteral("helpcontexts.txt"), [context](const QString &key) {
                                    bool ok = false;
                                    // toInt returns 0 for text that is no number, so ok, set by
                                    // the call on the left, has to be tested too.
                                    return key.toInt(&ok) == context && ok;
                                });
    return topic.isEmpty() ? QStringLiteral("index.htm") : topic;
}

QString HelpTopicOfKeyword(const QString &word)
{
    // The word is put in upper case but the table's key is not, so the table must hold upper-case
    // keys.
    const QString key = word.trimmed().toUpper();
    const QString entry = key.isEmpty() ? QString()
                                        : tableValue(HelpFolder() + QStringLiteral("reference/keywords.txt"),
                                                     [&key](const QString &name) { return name == key; });
    return entry.isEmpty() ? QStringLiteral("reference/index.htm") : QStringLiteral("reference/") + entry;
}

QUrl HelpTopicUrl(const QString &topic)
{
    // The anchor is split off first, because fromLocalFile would take "#" as part of the file
    // name.
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    QUrl url = QUrl::fromLocalFile(QDir::cleanPath(HelpFolder() + (hash < 0 ? topic : topic.left(hash))));
    if (hash >= 0)
        url.setFragment(topic.mid(hash + 1));
    return url;
}

void OpenHelpKeyword(const QString &word)
{
    OpenFrameUrl(HelpTopicUrl(HelpTopicOfKeyword(word)));
}
