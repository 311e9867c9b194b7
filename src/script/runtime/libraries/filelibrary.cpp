/*
 * Gives scripts file handling: byte input and output through handles, path arithmetic, folders,
 * attributes, dates, disk figures, file lists and HTML printing. Init registers the constants and
 * then one handler per routine; a handler reads its arguments by name, calls a helper above it, a
 * POSIX function or a shared core function, and sets the result. Open files live in a table per
 * thread, which FileCreate and FileOpen fill, FileRead, FileWrite and FileSeek consult, and
 * FileClose empties. Depending on the routine, a failure raises an exception or shows as a value
 * such as -1, False or an empty string.
 */
#include "script/runtime/libraries/filelibrary.h"

#include "core/process/childprocess.h"
#include "core/system/filecopying.h"
#include "core/system/filedeleting.h"
#include "core/system/filelists.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/system/systemexception.h"
#include "core/tasks/digests.h"
#include "core/text/ansicodepage.h"
#include "core/text/stringcollection.h"
#include "core_gui/printing/htmlprinting.h"
#include "script/engine/hostlimits.h"
#include "script/runtime/libraries/datetimelibrary.h"
#include "script/runtime/libraries/libraryparams.h"
#include "script/runtime/libraries/stringlist.h"
#include "script/runtime/scriptenums.h"
#include "script/runtime/scriptmodule.h"
#include "script/runtime/scriptrunner.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace scriptfile {

const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");

// Attribute values are added up as bits: a hidden, read-only folder is 16 + 2 + 1 = 19.
// FileAttributes reports just five of them (read-only, hidden, folder, link, normal), and
// SetFileAttribute acts on faReadOnly alone.
enum : qint64 {
    faReadOnly = 1, faHidden = 2, faSysFile = 4, faDirectory = 16, faArchive = 32, faSymLink = 1024, faNormal = 128,
    faTemporary = 256, faCompressed = 2048, faEncrypted = 16384, faVirtual = 65536, faAnyFile = 511,
};

QString systemText(int code)
{
    // The C library words the message in the locale's encoding, hence the local 8-bit conversion.
    return QString::fromLocal8Bit(std::strerror(code));
}

// The default argument is evaluated at the call, before the message text is built. Callers must
// therefore reach it straight after the failed system call, with nothing between that could
// overwrite errno.
[[noreturn]] void raiseErrno(int code = errno)
{
    throw InOutException(systemText(code));
}

QByteArray native(const QString &path)
{
    // Callers pass constData() of this result directly to a system call; the temporary array lives
    // until that full expression ends. Storing the pointer alone would leave it dangling.
    return QFile::encodeName(path);
}

// The handles this run's FileCreate and FileOpen gave out. The table belongs
// to the run's thread, so that its end closes what the script left open and
// no other number reaches the system.
class HandleTable
{
public:
    HandleTable() = default;
    // Copying is forbidden because two tables holding the same descriptors would close them twice.
    HandleTable(const HandleTable &) = delete;
    HandleTable &operator=(const HandleTable &) = delete;
    ~HandleTable()
    {
        // The leading :: selects the system call; a plain close would name the member function
        // below.
        for (const auto &[handle, fd] : m_open)
            ::close(fd);
    }

    // The descriptor number doubles as the script's handle. From here on the table owns the
    // descriptor, so the caller must not close it.
    qint64 add(int fd)
    {
        m_open[fd] = fd;
        return fd;
    }
    // Gives -1 for a number the table doesn't hold, which callers test with fd < 0. The lookup
    // uses the full 64-bit value, so 4294967299 is not cut down to descriptor 3.
    int find(qint64 handle) const
    {
        const auto it = m_open.find(handle);
        return it == m_open.end() ? -1 : it->second;
    }
    // An unknown or already closed handle is ignored. The entry is erased after closing so that
    // the destructor can't close the same number again, when the system may have given it to
    // another file.
    void close(qint64 handle)
    {
        const auto it = m_open.find(handle);
        if (it == m_open.end())
            return;
        ::close(it->second);
        m_open.erase(it);
    }

private:
    std::map<qint64, int> m_open;
};

HandleTable &handles()
{
    // Created at the first use in a thread and destroyed when that thread ends. A handle works
    // only on the thread that opened it.
    thread_local HandleTable table;
    return table;
}

// Gives -1 when there is no slash. The callers rely on that: adding 1 yields 0, the start of the
// name. A backslash is an ordinary character here.
int lastDelimiter(const QString &fileName)
{
    return int(fileName.lastIndexOf(QLatin1Char('/')));
}

QString extractFilePath(const QString &fileName)
{
    // The slash is kept: "a/b.txt" gives "a/", while "b.txt" gives left(0), an empty string.
    return fileName.left(lastDelimiter(fileName) + 1);
}

QString extractFileDir(const QString &fileName)
{
    int at = lastDelimiter(fileName);
    // Drops the slash unless it is the root or follows another slash: "/a/b.txt" gives "/a",
    // "/b.txt" gives "/", and "a//b" gives "a//". Without any slash, at is -1 and the result is
    // empty.
    if (at > 0 && fileName.at(at - 1) != u'/')
        return fileName.left(at);
    return fileName.left(at + 1);
}

QString extractFileExt(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last slash, otherwise it belongs to a folder: "a.d/b" has no
    // extension. The last dot wins, so "x.tar.gz" gives ".gz", and ".profile" counts as extension
    // from its first character.
    return dot > lastDelimiter(fileName) ? fileName.mid(dot) : QString();
}

QString changeFileExt(const QString &fileName, const QString &extension)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Uses the same test as extractFileExt, so both agree on where an extension starts. The new
    // one is appended as given, without adding a dot: "a.txt" with ".bak" gives "a.bak", with
    // "bak" it gives "abak".
    const QString stem = dot > lastDelimiter(fileName) ? fileName.left(dot) : fileName;
    return stem + extension;
}

QString extractFileDrive(const QString &fileName)
{
    // A network share "//host/share"; local paths have no drive.
    if (!fileName.startsWith(QLatin1String("//")) || fileName.size() < 3)
        return QString();
    // The search starts behind the two leading slashes. In "//host/share/x" the host ends at 6 and
    // the share at 12, which gives "//host/share"; with no further slash the whole name is
    // returned.
    const qsizetype hostEnd = fileName.indexOf(QLatin1Char('/'), 2);
    if (hostEnd < 0)
        return fileName;
    const qsizetype shareEnd = fileName.indexOf(QLatin1Char('/'), hostEnd + 1);
    return shareEnd < 0 ? fileName : fileName.left(shareEnd);
}

bool ownerMayWrite(const struct stat &st)
{
    // Looks at the owner's write bit alone, whoever runs the program: mode 0644 passes, 0444 does
    // not.
    return (st.st_mode & S_IWUSR) != 0;
}

// Recurses upwards until it meets an existing folder, then creates the missing ones on the way
// back. For "/a/b/c" with just "/a" present, it makes "/a/b" first and "/a/b/c" after it.
void createPath(const QString &dirName)
{
    // Made absolute and cleaned first, so that each step up removes one real folder name and the
    // recursion is bound to end at "/".
    const QString full = QDir::cleanPath(QFileInfo(dirName).absoluteFilePath());
    struct stat st {};
    if (::stat(native(full).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return;
        // Something of that name exists but is no folder, so nothing can be created at or below
        // it.
        raiseErrno(EEXIST);
    }
    const QString parent = QFileInfo(full).path();
    // The root is its own parent, which ends the recursion.
    if (parent != full)
        createPath(parent);
    // EEXIST is accepted because another process may have created the folder since the stat above.
    // The mode 0777 is reduced by the process's umask.
    if (::mkdir(native(full).constData(), 0777) != 0 && errno != EEXIST)
        raiseErrno();
}

} // namespace scriptfile

// Follows links, so the folder and read-only bits describe the target, and a link whose target is
// missing gives -1 like a missing file.
qint64 FileAttributes(const QString &fileName)
{
    using namespace scriptfile;
    struct stat st {};
    if (fileName.isEmpty() || ::stat(native(fileName).constData(), &st) != 0)
        return -1;
    qint64 attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= faDirectory;
    if (!ownerMayWrite(st))
        attributes |= faReadOnly;
    // Hidden is a matter of the name here: a leading dot, as is usual on Unix.
    if (QFileInfo(fileName).fileName().startsWith(QLatin1Char('.')))
        attributes |= faHidden;
    // A second look without following the link, since the first stat can't tell a link from its
    // target.
    struct stat link {};
    if (::lstat(native(fileName).constData(), &link) == 0 && S_ISLNK(link.st_mode))
        attributes |= faSymLink;
    // faNormal appears only when no other bit is set; a read-only ".conf" gives 1 + 2 = 3, a plain
    // writable file 128.
    return attributes == 0 ? faNormal : attributes;
}

bool IsFileSystemRoot(const QString &path)
{
    // Compared by identity, so that no spelling ("/..//", links) slips past.
    struct stat root {};
    struct stat target {};
    // If the root itself can't be examined, the answer is True, so that RemoveFolder refuses
    // instead of guessing.
    if (::stat("/", &root) != 0)
        return true;
    // A path that can't be examined has no identity to compare, so its cleaned absolute spelling
    // decides.
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == QLatin1String("/");
    // Device and inode number together identify a file system object; an inode number alone may
    // repeat on another device.
    return target.st_dev == root.st_dev && target.st_ino == root.st_ino;
}

qint64 DiskSpace(const QString &drive, bool freeSpace)
{
    using namespace scriptfile;
    if (drive.isEmpty())
        return -1;
    // Matches "C", "C:", "C:\" and "C:/", which all stand for the current folder's file system.
    // "C:/data" does not match and is taken as a path; a folder with a one-letter name has to be
    // written as "./d".
    static const QRegularExpression letter(QStringLiteral("^[A-Za-z](:[\\\\/]?)?$"));
    const QString path = drive == QLatin1String("@") || letter.match(drive).hasMatch() ? QDir::currentPath() : drive;
    struct statvfs fs {};
    if (::statvfs(native(path).constData(), &fs) != 0)
        return -1;
    // f_bavail counts the blocks open to ordinary users, leaving out those reserved for the
    // superuser. Both counts are in units of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
    return qint64(freeSpace ? fs.f_bavail : fs.f_blocks) * qint64(fs.f_frsize);
}

// The refusal comes before any deletion and holds for the empty-folder case too. A name of blanks
// alone is refused like an empty one.
void RemoveFolder(const QString &dirName, bool recursive)
{
    using namespace scriptfile;
    // An empty name or the root would take the whole file system with it.
    if (dirName.trimmed().isEmpty() || IsFileSystemRoot(dirName))
        raiseErrno(EPERM);
    QString path = dirName;
    // Trailing slashes go, so "dir//" becomes "dir"; the length test keeps at least one character.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!recursive) {
        DeleteEmptyFolderChecked(path);
        return;
    }
    // Every file by the rule DeleteFile keeps, and nothing when one is refused.
    DeleteTreeChecked(path);
}

// Differs from MoveFileNoReplace below in its rule for a target that already exists: copying
// replaces it, moving refuses.
void CopyFileKeeping(const QString &source, const QString &target)
{
    CopyFileChecked(source, target, ExistingTarget::Replace);
}

void MoveFileNoReplace(const QString &source, const QString &target)
{
    MoveFileChecked(source, target, ExistingTarget::Refuse);
}

namespace scriptfile {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"faReadOnly", "File attribute: read-only."},
    {"faHidden", "File attribute: hidden."},
    {"faSysFile", "File attribute: system file."},
    {"faDirectory", "File attribute: a folder."},
    {"faArchive", "File attribute: archive."},
    {"faSymLink", "File attribute: a symbolic link."},
    {"faNormal", "File attribute: a normal file without other attributes."},
    {"faTemporary", "File attribute: temporary."},
    {"faCompressed", "File attribute: compressed."},
    {"faEncrypted", "File attribute: encrypted."},
    {"faVirtual", "File attribute: virtual."},
    {"faAnyFile", "Every file attribute together."},
    {"fmOpenRead", "FileOpen mode: open for reading."},
    {"fmOpenWrite", "FileOpen mode: open for writing."},
    {"fmOpenReadWrite", "FileOpen mode: open for reading and writing."},
    {"fmShareCompat", "FileOpen sharing, added to the mode: compatible sharing."},
    {"fmShareExclusive", "FileOpen sharing, added to the mode: no sharing."},
    {"fmShareDenyWrite", "FileOpen sharing, added to the mode: others may not write."},
    {"fmShareDenyRead", "FileOpen sharing, added to the mode: others may not read."},
    {"fmShareDenyNone", "FileOpen sharing, added to the mode: others may read and write."},
    {"fmClosed", "File state value: closed (no routine takes it)."},
    {"fmInput", "File state value: open for input (no routine takes it)."},
    {"fmOutput", "File state value: open for output (no routine takes it)."},
    {"fmInOut", "File state value: open for input and output (no routine takes it)."},
    {"FileCreate", "Creates the file for reading and writing, emptying an existing one (never a read-only one), and returns its handle."},
    {"FileRead", "Reads up to Count bytes at the handle's position and returns them one character per byte (#0 to #255, no decoding); empty at the end of the file."},
    {"FileWrite", "Writes s at the handle's position as bytes, one byte per character (#0 to #255, no encoding, as FileRead gives them); a character above #255 raises."},
    {"FileSeek", "Moves the handle's position by Offset from the start (0), the current position (1) or the end (2); returns the new position, or -1."},
    {"FileOpen", "Opens the file with the access of Mode (an fmOpen value plus an fmShare value) and returns its handle."},
    {"FileClose", "Closes the file handle."},
    {"ChangeFileExt", "The file name with its extension replaced by Extension, or Extension appended when it has none."},
    {"ExpandFileName", "The full path of the file name, taken against the current folder."},
    {"ExtractFileDir", "The folder part of the file name, without a trailing separator."},
    {"ExtractFileDrive", "The drive or share part of the file name."},
    {"ExtractFileExt", "The extension of the file name, with its dot."},
    {"ExtractFileName", "The file name without its folder."},
    {"ExtractFilePath", "The folder part of the file name, with a trailing separator."},
    {"ExtractRelativePath", "DestName as a path relative to the folder of BaseName."},
    {"GetDrives", "The roots of the drives, joined together: the root folder / where the file system has no drive letters."},
    {"TruncPath", "The path for display: its first folders up to about MaxSize less the file name's length, then \".../\" and the whole file name; it may be longer than MaxSize."},
    {"CopyFile", "Copies the file sourcefile to destfile with its mode and time, replacing an existing target unless that is read-only or not the user's to write (another user's file is written in place and stays theirs). A source that is not a regular file (a pipe, a device) raises."},
    {"MoveFile", "Moves or renames the file sourcefile to destfile; an existing target makes it fail."},
    {"DeleteFile", "Deletes the file; True when it was deleted, False for a read-only file, one the user may not write, or one in a folder the user may not write."},
    {"PathReplace", "The file name with the first occurrence of the folder i_src_path replaced by i_trg_path; raises when it does not occur."},
    {"GetFileList", "A new string list of the files under basedir matching the ;-separated filemask, with subfolders when includesubdir; a folder that cannot be listed is listed itself, its path ending in \"/\"."},
    {"GetDirList", "A new string list of the folders under basedir matching the ;-separated filemask, with subfolders when includesubdir."},
    {"GetFileAttribute", "The file's attribute bits (fa constants); -1 when the file does not exist."},
    {"SetFileAttribute", "Sets the file's attribute bits (fa constants)."},
    {"GetFileDate", "The time the file was last written, as a local date and time."},
    {"SetFileDate", "Sets the time the file was last written."},
    {"GetCurrentPath", "The current folder of the program."},
    {"SetCurrentPath", "Makes pathname the program's current folder."},
    {"FileExists", "Whether the file exists."},
    {"DirectoryExists", "Whether the folder exists."},
    {"CreateDirectory", "Creates the folder together with every missing parent folder; nothing when it exists."},
    {"RemoveDirectory", "Removes an empty folder; with ignorefile, the folder with everything in it, when DeleteFile would delete every file in it: otherwise it raises naming the first file it keeps, and nothing is removed. A root folder is never removed."},
    {"GetFileSize", "The file's size in bytes; -1 when it cannot be read."},
    {"GetFreeDiskSpace", "The free bytes on the file system that holds the folder Drive (a drive letter: the current folder's); -1 when there is none."},
    {"GetDiskSize", "The total bytes of the file system that holds the folder Drive (a drive letter: the current folder's); -1 when there is none."},
    {"FileQuickSearch", "Whether the file's bytes contain the text SearchString."},
    {"HTMLPrintPreview", "Shows the print preview of the local HTML file url (a path or a file: address; other addresses raise)."},
    {"HTMLPrint", "Prints the local HTML file url (a path or a file: address; other addresses raise) on the default printer; without one it writes a PDF file beside it, under the first free name \"<name>.pdf\", \"<name> (2).pdf\", ... (never replacing a file), and the run log says where. A print that fails raises."},
};

} // namespace scriptfile

// Handlers are stored and run later, so they capture this and the small text helper by value and
// nothing local by reference.
void TScriptFunctions_File::Init()
{
    using namespace scriptfile;
    using script::HostCall;
    using script::HostFunction;
    SetScriptUnitName(QStringLiteral("File Handling"));
    // The sharing values are 0 or multiples of 16, so adding one to an access mode of 0 to 2
    // leaves the two low bits intact for FileOpen to read back.
    const std::pair<const char *, qint64> constants[] = {
        {"faReadOnly", faReadOnly}, {"faHidden", faHidden}, {"faSysFile", faSysFile}, {"faDirectory", faDirectory},
        {"faArchive", faArchive}, {"faSymLink", faSymLink}, {"faNormal", faNormal}, {"faTemporary", faTemporary},
        {"faCompressed", faCompressed}, {"faEncrypted", faEncrypted}, {"faVirtual", faVirtual}, {"faAnyFile", faAnyFile},
        {"fmOpenRead", 0}, {"fmOpenWrite", 1}, {"fmOpenReadWrite", 2}, {"fmShareCompat", 0}, {"fmShareExclusive", 16},
        {"fmShareDenyWrite", 32}, {"fmShareDenyRead", 48}, {"fmShareDenyNone", 64}, {"fmClosed", 0xD7B0},
        {"fmInput", 0xD7B1}, {"fmOutput", 0xD7B2}, {"fmInOut", 0xD7B3},
    };
    for (const auto &[name, value] : constants)
        ExposeConstant(QString::fromLatin1(name), value);

    // An empty result type registers a procedure, any other a function. The returned reference
    // lets a caller add further parameters, as RemoveDirectory does with ignorefile.
    const auto function = [this](const QString &name, const QString &resultType, script::HostHandler handler,
                                 std::initializer_list<ParamSpec> params) -> HostFunction & {
        return WithParams(resultType.isEmpty() ? ExposeProcedure(name, std::move(handler))
                                               : ExposeFunction(name, resultType, std::move(handler)), params);
    };
    // Some routines call their parameter "FileName" and others "filename". A handler asks for its
    // argument in the spelling its routine was registered with, so exchanging these specs means
    // changing the handler as well.
    const std::pair<QString, QString> fileNameParam{QStringLiteral("FileName"), String};
    const std::pair<QString, QString> handleParam{QStringLiteral("Handle"), Integer};
    const std::pair<QString, QString> lowerFile{QStringLiteral("filename"), String};
    const auto text = [](const HostCall &call, const char *param) { return call.asString(QString::fromLatin1(param)); };

    // The handle of a new or emptied file; raises only when it cannot be made.
    function(QStringLiteral("FileCreate"), Integer, [text](HostCall &call) {
        // An existing file is emptied in place, by the one write rule.
        call.setResult(handles().add(OpenFileHandle(text(call, "FileName"), FileHandleAccess::Create)));
    }, {fileNameParam});
    // Makes one successful read at most, so fewer than Count characters may come back even before
    // the end of the file. A script that wants everything repeats the call until the result is
    // empty.
    function(QStringLiteral("FileRead"), String, [](HostCall &call) {
        const qint64 count = call.asInteger(QStringLiteral("Count"));
        // Checked before the buffer is allocated, so an oversized Count is stopped while it has
        // cost no memory.
        script::RequireTextLength(QStringLiteral("FileRead"), count);
        const int fd = handles().find(call.asInteger(QStringLiteral("Handle")));
        // An unknown handle or a Count of zero or less reads as empty instead of raising, unlike
        // FileWrite with an unknown handle.
        if (count <= 0 || fd < 0) {
            call.setResult(QString());
            return;
        }
        // One call is capped at 1 << 30 = 1073741824 bytes. The buffer starts uninitialised, which
        // is why it must be cut to the bytes received before use.
        QByteArray bytes(qsizetype(std::min<qint64>(count, 1 << 30)), Qt::Uninitialized);
        ssize_t got = 0;
        do {
            // A signal can interrupt the call before any data arrives; EINTR then means try again,
            // not failure.
            got = ::read(fd, bytes.data(), size_t(bytes.size()));
        } while (got < 0 && errno == EINTR);
        // A read error counts as zero bytes, so the script sees the same empty string as at the
        // end of the file.
        bytes.truncate(got < 0 ? 0 : qsizetype(got));
        // Bytes, not text: one character per byte (U+0000 to U+00FF).
        call.setResult(QString::fromLatin1(bytes));
    }, {handleParam, {QStringLiteral("Count"), Integer}});
    // A failed or short write raises, so that a full disk loses nothing unseen.
    function(QStringLiteral("FileWrite"), QString(), [text](HostCall &call) {
        // One byte per character, as FileRead gives them; a character that is
        // no byte would be lost, so the write is refused.
        const QString s = text(call, "s");
        // The whole text is checked before the first byte goes out, so a refused write leaves the
        // file untouched. U+00E9 is 233 and fits; the euro sign, U+20AC, does not.
        const auto wide = std::find_if(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() > 0xFF; });
        if (wide != s.cend())
            throw InOutException(QStringLiteral("FileWrite writes bytes: the character U+%1 is not one")
                                     .arg(QString::number(wide->unicode(), 16).toUpper().rightJustified(4, u'0')));
        // Lossless after the check above; without it toLatin1 would replace wider characters.
        const QByteArray bytes = s.toLatin1();
        const int fd = handles().find(call.asInteger(QStringLiteral("Handle")));
        // Writing nothing succeeds before the handle is looked at, so an empty text never raises
        // for a bad handle.
        if (bytes.isEmpty())
            return;
        if (fd < 0)
            raiseErrno(EBADF);
        // The system may accept part of the data. If it takes 4096 of 10000 bytes, the next round
        // starts at 4096 with 5904 left.
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (put < 0 && errno == EINTR)
                continue;
            // A result of zero sets no errno and would keep the loop going for ever, so it is
            // reported as a full disk.
            if (put <= 0)
                raiseErrno(put < 0 ? errno : ENOSPC);
            done += put;
        }
    }, {handleParam, {QStringLiteral("s"), String}});
    function(QStringLiteral("FileSeek"), Integer, [](HostCall &call) {
        const int fd = handles().find(call.asInteger(QStringLiteral("Handle")));
        const qint64 origin = call.asInteger(QStringLiteral("Origin"));
        // A wrong handle or origin gives -1, the same value lseek returns on failure, so scripts
        // have a single failure value to test.
        if (fd < 0 || origin < 0 || origin > 2) {
            call.setResult(qint64(-1));
            return;
        }
        // The script's numbers are mapped by name rather than passed through, which keeps them
        // independent of the system's SEEK_ values.
        const int whence = origin == 0 ? SEEK_SET : (origin == 1 ? SEEK_CUR : SEEK_END);
        // Offset may be negative: -10 from the end of a 100-byte file moves to 90.
        call.setResult(qint64(::lseek(fd, off_t(call.asInteger(QStringLiteral("Offset"))), whence)));
    }, {handleParam, {QStringLiteral("Offset"), Integer}, {QStringLiteral("Origin"), Integer}});
    // The access part of Mode counts; sharing has no meaning here.
    function(QStringLiteral("FileOpen"), Integer, [text](HostCall &call) {
        const QString name = text(call, "FileName");
        // Keeps the two access bits: fmOpenReadWrite + fmShareExclusive is 18, and 18 & 3 = 2. The
        // leftover value 3 falls to reading, the access that changes nothing.
        const qint64 access = call.asInteger(QStringLiteral("Mode")) & 3;
        const FileHandleAccess way = access == 1 ? FileHandleAccess::Write
            : (access == 2 ? FileHandleAccess::ReadWrite : FileHandleAccess::Read);
        try {
            call.setResult(handles().add(OpenFileHandle(name, way)));
        } catch (const FileAccessError &e) {
            throw script::HostError(QStringLiteral("error opening file ") + name + QStringLiteral(" - ") + e.reason());
        }
    }, {fileNameParam, {QStringLiteral("Mode"), Integer}});
    function(QStringLiteral("FileClose"), QString(), [](HostCall &call) {
        handles().close(call.asInteger(QStringLiteral("Handle")));
    }, {handleParam});
    function(QStringLiteral("ChangeFileExt"), String, [text](HostCall &call) {
        call.setResult(changeFileExt(text(call, "FileName"), text(call, "Extension")));
    }, {fileNameParam, {QStringLiteral("Extension"), String}});
    function(QStringLiteral("ExpandFileName"), String, [text](HostCall &call) {
        const QString name = text(call, "FileName");
        // Works on the text alone: the file need not exist and links are not resolved. From the
        // current folder "/home/x", "../a" becomes "/home/a".
        call.setResult(name.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(name).absoluteFilePath()));
    }, {fileNameParam});
    function(QStringLiteral("ExtractFileDir"), String, [text](HostCall &call) {
        call.setResult(extractFileDir(text(call, "FileName")));
    }, {fileNameParam});
    function(QStringLiteral("ExtractFileDrive"), String, [text](HostCall &call) {
        call.setResult(extractFileDrive(text(call, "FileName")));
    }, {fileNameParam});
    function(QStringLiteral("ExtractFileExt"), String, [text](HostCall &call) {
        call.setResult(extractFileExt(text(call, "FileName")));
    }, {fileNameParam});
    function(QStringLiteral("ExtractFileName"), String, [text](HostCall &call) {
        const QString name = text(call, "FileName");
        // Without a slash this is mid(0), the whole name; a path ending in a slash gives an empty
        // string.
        call.setResult(name.mid(lastDelimiter(name) + 1));
    }, {fileNameParam});
    function(QStringLiteral("ExtractFilePath"), String, [text](HostCall &call) {
        call.setResult(extractFilePath(text(call, "FileName")));
    }, {fileNameParam});
    function(QStringLiteral("ExtractRelativePath"), String, [text](HostCall &call) {
        // BaseName's own file part is dropped first: from "/a/b/x.txt" the way to "/a/c/y.txt" is
        // "../c/y.txt". A base without a folder part means the current folder.
        const QString base = extractFilePath(text(call, "BaseName"));
        call.setResult(QDir(base.isEmpty() ? QStringLiteral(".") : base).relativeFilePath(text(call, "DestName")));
    }, {{QStringLiteral("BaseName"), String}, {QStringLiteral("DestName"), String}});
    function(QStringLiteral("GetDrives"), String, [](HostCall &call) { call.setResult(QStringLiteral("/")); }, {});
    function(QStringLiteral("TruncPath"), String, [text](HostCall &call) {
        call.setResult(StringCollection->TruncPath(text(call, "filename"), int(call.asInteger(QStringLiteral("MaxSize")))));
    }, {lowerFile, {QStringLiteral("MaxSize"), Integer}});
    const std::pair<QString, QString> source{QStringLiteral("sourcefile"), String};
    const std::pair<QString, QString> dest{QStringLiteral("destfile"), String};
    function(QStringLiteral("CopyFile"), QString(), [text](HostCall &call) {
        CopyFileKeeping(text(call, "sourcefile"), text(call, "destfile"));
    }, {source, dest});
    function(QStringLiteral("MoveFile"), QString(), [text](HostCall &call) {
        MoveFileNoReplace(text(call, "sourcefile"), text(call, "destfile"));
    }, {source, dest});
    // A file the one write rule keeps (read-only, not the user's to write, in
    // a folder the user may not write) stays: False.
    function(QStringLiteral("DeleteFile"), Boolean, [text](HostCall &call) {
        const QString name = text(call, "filename");
        // Just a refusal by the write rule becomes False; any other exception still reaches the
        // script.
        try {
            DeleteFileChecked(name);
            call.setResult(true);
        } catch (const FileWriteError &) {
            call.setResult(false);
        }
    }, {lowerFile});
    function(QStringLiteral("PathReplace"), String, [text](HostCall &call) {
        const QString name = text(call, "i_filename");
        const QString from = text(call, "i_src_path");
        // An empty source counts as not found, since indexOf would report it at 0 and the target
        // would merely be put in front.
        const qsizetype at = from.isEmpty() ? -1 : name.indexOf(from);
        if (at < 0)
            throw script::HostError(QStringLiteral("Source path does not exist within this filename!"));
        // A plain text replacement of the first occurrence, with no regard to folder borders: in
        // "/a/src/x", replacing "/src" by "/lib" finds position 2 and gives "/a" + "/lib" + "/x".
        call.setResult(name.left(at) + text(call, "i_trg_path") + name.mid(at + from.size()));
    }, {{QStringLiteral("i_filename"), String}, {QStringLiteral("i_src_path"), String},
        {QStringLiteral("i_trg_path"), String}});
    // Shared by the two list routines. An initializer_list refers to a temporary array that lasts
    // as long as this variable, so it may be used within Init but not captured by a handler.
    const std::initializer_list<std::pair<QString, QString>> listParams{
        {QStringLiteral("basedir"), String}, {QStringLiteral("filemask"), String}, {QStringLiteral("includesubdir"), Boolean}};
    function(QStringLiteral("GetFileList"), QStringLiteral("TStringList"), [text](HostCall &call) {
        // The new list is handed over as a unique_ptr, so it is freed even if an exception
        // interrupts the call before it is passed on.
        SetStringListResult(call, std::make_unique<TStringList>(GetFileList(
                                      text(call, "basedir"), text(call, "filemask"), call.asBoolean(QStringLiteral("includesubdir")))));
    }, listParams);
    function(QStringLiteral("GetDirList"), QStringLiteral("TStringList"), [text](HostCall &call) {
        SetStringListResult(call, std::make_unique<TStringList>(GetDirList(
                                      text(call, "basedir"), text(call, "filemask"), call.asBoolean(QStringLiteral("includesubdir")))));
    }, listParams);
    function(QStringLiteral("GetFileAttribute"), Integer, [text](HostCall &call) {
        call.setResult(FileAttributes(text(call, "filename")));
    }, {lowerFile});
    function(QStringLiteral("SetFileAttribute"), QString(), [text](HostCall &call) {
        const QByteArray name = native(text(call, "filename"));
        struct stat st {};
        // A missing file is passed over in silence; the script learns of it through
        // GetFileAttribute, which gives -1.
        if (::stat(name.constData(), &st) != 0)
            return;
        const bool readOnly = (call.asInteger(QStringLiteral("attributes")) & faReadOnly) != 0;
        // Read-only takes the write bit from everyone, while clearing it gives the bit back to the
        // owner alone: 0644 becomes 0444 and then 0644, but 0666 comes back as 0644. The mask
        // 07777 below strips the file type bits, which are no part of a mode to set.
        const mode_t mode = readOnly ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
        ::chmod(name.constData(), mode & 07777);
    }, {lowerFile, {QStringLiteral("attributes"), Integer}});
    function(QStringLiteral("GetFileDate"), QStringLiteral("tdatetime"), [text](HostCall &call) {
        const QString name = text(call, "filename");
        struct stat st {};
        if (::stat(native(name).constData(), &st) != 0)
            raiseErrno();
        // The nanosecond part counts forward even before 1970: -1 second and 500000000 nanoseconds
        // give -1000 + 500 = -500 milliseconds. Finer parts than a millisecond are dropped.
        const qint64 msecs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        call.setResult(DateTimeToValue(QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime()));
    }, {lowerFile});
    function(QStringLiteral("SetFileDate"), QString(), [text](HostCall &call) {
        // Converted first, so that a date outside the supported years raises before the file is
        // touched.
        const QDateTime when = ValueToDateTime(call.asFloat(QStringLiteral("date")));
        const qint64 msecs = when.toMSecsSinceEpoch();
        struct timespec times[2] {};
        // Entry 0 is the access time, which UTIME_OMIT leaves as it is; entry 1 is the time of
        // last writing.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = time_t(msecs / 1000);
        times[1].tv_nsec = long((msecs % 1000) * 1000000);
        ::utimensat(AT_FDCWD, native(text(call, "filename")).constData(), times, 0);
    }, {lowerFile, {QStringLiteral("date"), QStringLiteral("tdatetime")}});
    function(QStringLiteral("GetCurrentPath"), String, [](HostCall &call) { call.setResult(QDir::currentPath()); }, {});
    function(QStringLiteral("SetCurrentPath"), QString(), [text](HostCall &call) {
        // The current folder belongs to the whole process, so relative paths used elsewhere in the
        // program change their meaning with this call.
        if (::chdir(native(text(call, "pathname")).constData()) != 0)
            raiseErrno();
    }, {{QStringLiteral("pathname"), String}});
    function(QStringLiteral("FileExists"), Boolean, [text](HostCall &call) {
        struct stat st {};
        // Anything that is not a folder counts, pipes and devices included. Links are followed, so
        // a link to a folder is False here and True in DirectoryExists.
        call.setResult(::stat(native(text(call, "filename")).constData(), &st) == 0 && !S_ISDIR(st.st_mode));
    }, {lowerFile});
    function(QStringLiteral("DirectoryExists"), Boolean, [text](HostCall &call) {
        struct stat st {};
        call.setResult(::stat(native(text(call, "pathname")).constData(), &st) == 0 && S_ISDIR(st.st_mode));
    }, {{QStringLiteral("pathname"), String}});
    function(QStringLiteral("CreateDirectory"), QString(), [text](HostCall &call) {
        const QString name = text(call, "dirname");
        // Refused here because createPath would first turn the name into an absolute path and no
        // longer see that it was empty.
        if (name.isEmpty())
            raiseErrno(ENOENT);
        createPath(name);
    }, {{QStringLiteral("dirname"), String}});
    // ignorefile is added separately because it carries a default: false, the choice that removes
    // no more than an empty folder.
    ExposeParam(function(QStringLiteral("RemoveDirectory"), QString(), [text](HostCall &call) {
        RemoveFolder(text(call, "dirname"), call.asBoolean(QStringLiteral("ignorefile")));
    }, {{QStringLiteral("dirname"), String}}), QStringLiteral("ignorefile"), Boolean, false);
    function(QStringLiteral("GetFileSize"), Integer, [text](HostCall &call) {
        struct stat st {};
        // Any stat failure gives -1, which keeps an unreadable path apart from an empty file with
        // size 0.
        call.setResult(::stat(native(text(call, "filename")).constData(), &st) == 0 ? qint64(st.st_size) : qint64(-1));
    }, {lowerFile});
    function(QStringLiteral("GetFreeDiskSpace"), Integer, [text](HostCall &call) {
        call.setResult(DiskSpace(text(call, "Drive"), true));
    }, {{QStringLiteral("Drive"), String}});
    function(QStringLiteral("GetDiskSize"), Integer, [text](HostCall &call) {
        call.setResult(DiskSpace(text(call, "Drive"), false));
    }, {{QStringLiteral("Drive"), String}});
    function(QStringLiteral("FileQuickSearch"), Boolean, [text](HostCall &call) {
        call.setResult(FileContainsAnsiText(text(call, "filename"), text(call, "SearchString")));
    }, {lowerFile, {QStringLiteral("SearchString"), String}});
    function(QStringLiteral("HTMLPrintPreview"), QString(), [this, text](HostCall &call) {
        // The step captures nothing; the address reaches it through the list, as p.at(0).
        ModuleVCLSyncDialog(ApplicationModule(), [](TScriptApplicationModule &, const QVariantList &p) {
            PreviewHTMLDocument(p.at(0).toString());
            return QVariant();
        }, {text(call, "url")});
    }, {{QStringLiteral("url"), String}});
    function(QStringLiteral("HTMLPrint"), QString(), [this, text](HostCall &call) {
        // Printing shows no window: unattended runs print too (to a PDF file
        // where no printer is set up).
        const QString url = text(call, "url");
        // Uses the plain synchronous call, not the dialog one of the preview. The returned text is
        // the path of the PDF file, and empty when the document went to a printer.
        const QString pdf = ModuleVCLSync(ApplicationModule(), [](TScriptApplicationModule &, const QVariantList &p) {
            return QVariant(PrintHTMLDocument(p.at(0).toString()));
        }, {url}).toString();
        // Both texts are filled in by a single arg call, so a "%2" inside the address is not
        // mistaken for the place of the PDF path.
        ApplicationModule().LogAdd(
            pdf.isEmpty() ? QStringLiteral("HTMLPrint: \"%1\" was sent to the default printer").arg(url)
                          : QStringLiteral("HTMLPrint: \"%1\" was written to the PDF file \"%2\"")
                                .arg(url, QDir::toNativeSeparators(pdf)),
            LogInfo);
    }, {{QStringLiteral("url"), String}});
    // Comes last, when the names listed in the table have been registered; a new routine needs its
    // own line there.
    Describe(scriptfile::Descriptions);
}
