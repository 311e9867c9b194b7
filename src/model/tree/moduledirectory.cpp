/*
 * Mirrors a folder on disk as a tree in which each directory item owns its sub-folders and files,
 * while the parent pointer leads back up. Extract fills the tree depth first through AddDirectory
 * and AddFile, which set the parent and take ownership together; RemoveDirectory and RemoveFile
 * undo both and hand the item to the caller. The path is set in the constructor, and the paths of
 * new children are built from it.
 */
#include "model/tree/moduledirectory.h"

#include "model/tree/moduleobject.h"

#include <QDir>
#include <QFileInfo>

TOracleModuleDirectory::TOracleModuleDirectory(TOracleModuleDirectory *parent, const QString &dirname)
    : TOracleModuleBase(nullptr, parent), m_directoryName(dirname)
{
    // The root folder "/" keeps its only separator.
    if (m_directoryName.size() > 1 && (m_directoryName.endsWith(QLatin1Char('/'))
                                       || m_directoryName.endsWith(QLatin1Char('\\'))))
        m_directoryName.chop(1);
}

TOracleModuleDirectory::~TOracleModuleDirectory()
{
    FreeOwnedList(m_directories);
    FreeOwnedList(m_files);
}

QString TOracleModuleDirectory::GetDisplayName() const
{
    // fileName() is what follows the last slash: "/src/forms" shows as "forms", while "/" has
    // nothing there and is shown whole.
    const QString name = QFileInfo(m_directoryName).fileName();
    return name.isEmpty() ? m_directoryName : name;
}

void TOracleModuleDirectory::AddChildObjects(QList<TOracleModuleBase *> &list) const
{
    for (const auto &directory : m_directories)
        list.append(directory.get());
    for (const auto &file : m_files)
        list.append(file.get());
}

TOracleModuleDirectory *TOracleModuleDirectory::ParentDirectory() const
{
    return dynamic_cast<TOracleModuleDirectory *>(Parent());
}

TOracleModuleDirectory *TOracleModuleDirectory::AddDirectory(std::unique_ptr<TOracleModuleDirectory> subdir)
{
    if (!subdir)
        return nullptr;
    for (const auto &directory : m_directories)
        if (directory.get() == subdir.get())
            return directory.get();
    // The parent is set before the move, because subdir is empty afterwards; for the same reason
    // the answer is read from back().
    subdir->setParent(this);
    m_directories.push_back(std::move(subdir));
    return m_directories.back().get();
}

TOracleModuleFile *TOracleModuleDirectory::AddFile(std::unique_ptr<TOracleModuleFile> subfile)
{
    if (!subfile)
        return nullptr;
    for (const auto &file : m_files)
        if (file.get() == subfile.get())
            return file.get();
    subfile->setParent(this);
    m_files.push_back(std::move(subfile));
    return m_files.back().get();
}

std::unique_ptr<TOracleModuleDirectory> TOracleModuleDirectory::RemoveDirectory(TOracleModuleDirectory *subdir)
{
    for (auto it = m_directories.begin(); it != m_directories.end(); ++it)
        if (it->get() == subdir) {
            // Moved out before the erase, which would otherwise destroy the item along with its
            // list entry.
            std::unique_ptr<TOracleModuleDirectory> taken = std::move(*it);
            m_directories.erase(it);
            taken->setParent(nullptr);
            return taken;
        }
    return nullptr;
}

std::unique_ptr<TOracleModuleFile> TOracleModuleDirectory::RemoveFile(TOracleModuleFile *subfile)
{
    for (auto it = m_files.begin(); it != m_files.end(); ++it)
        if (it->get() == subfile) {
            std::unique_ptr<TOracleModuleFile> taken = std::move(*it);
            m_files.erase(it);
            taken->setParent(nullptr);
            return taken;
        }
    return nullptr;
}

void TOracleModuleDirectory::Extract(TOracleChangeSender Sender)
{
    // Entries are added to the lists without clearing them, so this is meant to run once on an
    // empty item. A folder that does not exist gives no entries and stays without children.
    const QDir dir(m_directoryName);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // isDir() looks through a link, so a link to a folder arrives here and is left out
            // altogether; a link to a file takes the other branch and is listed.
            if (entry.isSymLink())
                continue;
            TOracleModuleDirectory *child =
                AddDirectory(std::make_unique<TOracleModuleDirectory>(this, childPath(entry.fileName())));
            child->Extract(Sender);
        } else {
            AddFile(std::make_unique<TOracleModuleFile>(childPath(entry.fileName())));
        }
    }
}

QString TOracleModuleDirectory::childPath(const QString &name) const
{
    // Avoids a double slash below the root: "/" and "a.fmb" give "/a.fmb", "/src" and "a.fmb" give
    // "/src/a.fmb".
    return m_directoryName.endsWith(QLatin1Char('/')) ? m_directoryName + name
                                                      : m_directoryName + QLatin1Char('/') + name;
}

std::unique_ptr<TOracleModuleBase> TOracleModuleDirectory::TakeChild(TOracleModuleBase *child)
{
    if (std::unique_ptr<TOracleModuleBase> taken = TakeFromOwnedList(m_directories, child))
        return taken;
    return TakeFromOwnedList(m_files, child);
}

void TOracleModuleDirectory::AppendPathElement(QString &path, bool, bool) const
{
    path += GetDisplayName();
}
