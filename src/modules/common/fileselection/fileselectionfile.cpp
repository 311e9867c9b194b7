/*
 * Holds one file name and fetches its disk facts and icon on demand, with negative values marking
 * what is still unread.
 */
#include "modules/common/fileselection/fileselectionfile.h"

#include "model/tree/objecttypes.h"

#include <QFileDevice>
#include <QFileInfo>

TFileSelectionFile::TFileSelectionFile(const QString &filename) : m_filename(filename) {}

void TFileSelectionFile::setFilename(const QString &value)
{
    // Resetting both markers is enough: the other facts keep their old values until readFacts
    // overwrites them before a getter returns.
    m_filename = value;
    m_filesize = -1;
    m_iconIndex = -1;
}

void TFileSelectionFile::readFacts() const
{
    // The size doubles as the "already read" mark. A file not found stores 0, so it is not looked
    // up again until setFilename.
    if (m_filesize >= 0)
        return;
    const QFileInfo info(m_filename);
    if (!m_filename.isEmpty() && info.exists() && info.isFile()) {
        m_filesize = info.size();
        m_filedate = info.lastModified().toLocalTime();
        m_exists = true;
        // The owner's write permission, as the file's read-only attribute: the
        // effective user may still be allowed to write (root is).
        m_readOnly = !info.permissions().testFlag(QFileDevice::WriteOwner);
    } else {
        m_filesize = 0;
        m_filedate = QDateTime();
        m_exists = false;
        m_readOnly = false;
    }
}

qint64 TFileSelectionFile::Filesize() const
{
    readFacts();
    return m_filesize;
}

QDateTime TFileSelectionFile::Filedate() const
{
    readFacts();
    return m_filedate;
}

bool TFileSelectionFile::Fileexists() const
{
    readFacts();
    return m_exists;
}

bool TFileSelectionFile::ReadOnly() const
{
    readFacts();
    return m_readOnly;
}

int TFileSelectionFile::IconIndex() const
{
    // The icon has its own marker, so asking for it does not read the disk facts.
    if (m_iconIndex < 0)
        m_iconIndex = GetFileImageIndex(m_filename);
    return m_iconIndex;
}
