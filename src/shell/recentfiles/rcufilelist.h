#pragma once

#include "shell/controls/popupmenux.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QWidget;
class TRCUEntryPanel;
class TRCUSeparator;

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
// first, as it is stored in one text setting, and its rows on a parameter
// page: one clickable entry per row in a scroll box, pinned entries on top
// above a dotted separator, a pin button per row and a popup menu.
//
// The list works without rows as well (the script module keeps its lists so);
// the popup menu and the rows exist only once ShowEntries has run.
class TRCUFileList : public QObject
{
    Q_OBJECT

public:
    explicit TRCUFileList(QObject *owner = nullptr);
    ~TRCUFileList() override;

    // One line per entry: name, "*", pinned ("-1" or "0"), "*", the last use
    // as days since 1899-12-30 in the user's number format, "*", the type's
    // number; each line ended by CR LF.
    QString Text() const;
    // Appends the well-formed lines of the text (the list is not emptied
    // first); a line with a missing or unreadable field is dropped. The fields
    // are taken from the right, so a name may hold "*", and a day number is
    // read with either decimal separator, so a change of the user's locale
    // keeps the lists.
    void SetText(const QString &text);

    // A listed name (compared as the file system compares names, with their
    // letter case, ignoring one trailing "/" or "\") moves to the top with a new
    // time and the result is null; a new one is put at the top and returned.
    // Beyond MaxElements the oldest unpinned entry is dropped (the oldest
    // pinned one only when every other entry is pinned). OnFilesChange fires
    // either way; the rows are not rebuilt.
    TRCUFileEntry *AddFile(const QString &fileName);
    TRCUFileEntry *AddDirectory(const QString &fileName);
    // What a person used: AddFile for an existing file, AddDirectory for an
    // existing folder; a name that names none (a mistyped one) leaves the list
    // as it is and the result is null.
    TRCUFileEntry *AddExistingFile(const QString &fileName);
    TRCUFileEntry *AddExistingDirectory(const QString &folder);
    // The index of a listed name, or -1.
    int Contains(const QString &fileName) const;
    bool Contains(const QString &fileName, int &index) const;
    // Empties the list (the rows stay until the next ShowEntries).
    void Clear();

    int FileCount() const { return int(m_files.size()); }
    const TRCUFileEntry &Files(int index) const { return *m_files.at(std::size_t(index)); }
    TRCUFileEntry *Entry(int index) const { return m_files.at(std::size_t(index)).get(); }
    int IndexOf(const TRCUFileEntry *entry) const;

    // The index of the file icon a name shows.
    static int GetFileIcon(const QString &fileName);

    // Rebuilds the rows in the scroll box, which becomes the list's parent:
    // pinned entries first, then the separator when one was pinned, then the
    // others.
    void ShowEntries(QScrollArea *parent);
    // Re-stacks the existing rows after a pin change without rebuilding them.
    void ReShowEntries();
    QScrollArea *Parent() const { return m_parent; }

    // The commands of the popup menu, for an entry of the list.
    void PinEntry(TRCUFileEntry *entry, bool pinned);
    void RemoveEntry(TRCUFileEntry *entry);
    void BrowseLocation(const TRCUFileEntry *entry) const;
    void ClearAll();

    // The popup menu (null before ShowEntries); PreparePopup enables its items
    // for the entry the widget belongs to (a row, its buttons or the empty
    // box) and returns that entry, null for the empty box.
    TPopupMenuX *PopupMenu() const { return m_popup; }
    TRCUFileEntry *PreparePopup(QWidget *at);
    QAction *PinAction() const { return m_pinAction; }
    QAction *UnpinAction() const { return m_unpinAction; }
    QAction *RemoveAction() const { return m_removeAction; }
    QAction *BrowseAction() const { return m_browseAction; }
    QAction *ClearAction() const { return m_clearAction; }

    // The row of an entry and the separator, for pages and tests.
    QWidget *EntryRow(const TRCUFileEntry *entry) const;
    QWidget *Separator() const;

    int MaxElements = 50;
    std::function<void()> OnFilesChange;
    std::function<void(TRCUFileList *sender, TRCUFileEntry *entry)> OnFileClick;

    // How a location is opened in the file manager; tests replace it. Arguments:
    // the folder to open and the file to select in it (empty for a folder).
    static std::function<void(const QString &folder, const QString &file)> &LocationOpener();

private:
    TRCUFileEntry *add(const QString &fileName, TRCUFileType type);
    void changed();
    void moveToTop(TRCUFileEntry *entry);
    void createPopup();
    void popupAt(QWidget *widget, const QPoint &pos);
    TRCUEntryPanel *createRow(TRCUFileEntry *entry, QWidget *content);
    TRCUEntryPanel *rowOf(const TRCUFileEntry *entry) const;
    QWidget *content() const;
    void restack();

    std::vector<std::unique_ptr<TRCUFileEntry>> m_files;
    QPointer<QScrollArea> m_parent;
    QPointer<TRCUSeparator> m_separator;
    QPointer<TPopupMenuX> m_popup;
    TRCUFileEntry *m_popupEntry = nullptr;
    QAction *m_pinAction = nullptr;
    QAction *m_unpinAction = nullptr;
    QAction *m_removeAction = nullptr;
    QAction *m_browseAction = nullptr;
    QAction *m_clearAction = nullptr;
};
