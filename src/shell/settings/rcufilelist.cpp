#include "shell/settings/rcufilelist.h"

#include "shell/settings/qvarsettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace shellrcu {

QString comparable(QString name)
{
    if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
        name.chop(1);
    return name.toUpper();
}

} // namespace shellrcu

QString TRCUFileList::Text() const
{
    const QLocale locale;
    QString text;
    for (const TRCUFileEntry &entry : m_files) {
        text += entry.FileName + QLatin1Char('*') + (entry.Pinned ? QStringLiteral("-1") : QStringLiteral("0"))
            + QLatin1Char('*') + locale.toString(QDateTimeToTDateTime(entry.LastUsed), 'f', 10) + QLatin1Char('*')
            + QString::number(int(entry.FileType)) + QStringLiteral("\r\n");
    }
    return text;
}

void TRCUFileList::SetText(const QString &text)
{
    const QLocale locale;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('*'));
        if (fields.size() < 4)
            continue;
        TRCUFileEntry entry;
        entry.FileName = fields.at(0);
        const QString pinned = fields.at(1).trimmed().toLower();
        if (pinned == QLatin1String("-1") || pinned == QLatin1String("1") || pinned == QLatin1String("true"))
            entry.Pinned = true;
        else if (pinned == QLatin1String("0") || pinned == QLatin1String("false"))
            entry.Pinned = false;
        else
            continue;
        bool ok = false;
        const double days = locale.toDouble(fields.at(2).trimmed(), &ok);
        if (!ok)
            continue;
        entry.LastUsed = TDateTimeToQDateTime(days);
        const int type = fields.at(3).trimmed().toInt(&ok);
        if (!ok || (type != ftDirectory && type != ftFile))
            continue;
        entry.FileType = TRCUFileType(type);
        m_files.append(entry);
    }
}

int TRCUFileList::Contains(const QString &fileName) const
{
    const QString wanted = shellrcu::comparable(fileName);
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (shellrcu::comparable(m_files.at(i).FileName) == wanted)
            return int(i);
    }
    return -1;
}

bool TRCUFileList::add(const QString &fileName, TRCUFileType type)
{
    bool added = false;
    if (const int index = Contains(fileName); index >= 0) {
        TRCUFileEntry entry = m_files.takeAt(index);
        entry.LastUsed = QDateTime::currentDateTime();
        m_files.prepend(entry);
    } else {
        TRCUFileEntry entry;
        entry.FileName = fileName;
        entry.FileType = type;
        m_files.prepend(entry);
        while (m_files.size() > MaxElements)
            m_files.removeLast();
        added = true;
    }
    if (OnFilesChange)
        OnFilesChange();
    return added;
}

bool TRCUFileList::AddFile(const QString &fileName)
{
    return add(fileName, ftFile);
}

bool TRCUFileList::AddDirectory(const QString &fileName)
{
    return add(fileName, ftDirectory);
}

void TRCUFileList::Clear()
{
    m_files.clear();
}
