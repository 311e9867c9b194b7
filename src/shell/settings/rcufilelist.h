#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Whether a recently used entry names a folder or a file.
enum TRCUFileType { ftDirectory = 0, ftFile = 1 };

struct TRCUFileEntry
{
    QString FileName;
    TRCUFileType FileType = ftFile;
    bool Pinned = false;
    QDateTime LastUsed = QDateTime::currentDateTime();
};

// The list of recently used files or folders of one purpose, most recent
// first, as it is stored in one text setting. The pages that show it as
// clickable rows come with the GUI; this is the list and its stored text.
class TRCUFileList
{
public:
    // One line per entry: name, "*", pinned ("-1" or "0"), "*", the last use
    // as days since 1899-12-30 in the user's number format, "*", the type's
    // number; each line ended by CR LF.
    QString Text() const;
    // Appends the well-formed lines of the text (the list is not emptied
    // first); a line with a missing or unreadable field is dropped.
    void SetText(const QString &text);

    // A listed name (compared ignoring case and one trailing "/") moves to the
    // top with a new time and the result is false; a new one is put at the top,
    // dropping the last entry beyond MaxElements, and the result is true.
    // OnFilesChange fires either way.
    bool AddFile(const QString &fileName);
    bool AddDirectory(const QString &fileName);
    // The index of a listed name, or -1.
    int Contains(const QString &fileName) const;
    void Clear();

    int FileCount() const { return int(m_files.size()); }
    const TRCUFileEntry &Files(int index) const { return m_files.at(index); }

    int MaxElements = 50;
    std::function<void()> OnFilesChange;

private:
    bool add(const QString &fileName, TRCUFileType type);

    QList<TRCUFileEntry> m_files;
};
