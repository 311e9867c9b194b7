// Operations that exist for one kind of module or object only: roles, object
// libraries, attached libraries, images, list elements, record groups, coordinate
// systems and fonts.
#include "oracleapi/api/formsapi.h"

#include "core/system/environment.h"
#include "core/system/filedeleting.h"
#include "core/system/fileopening.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/objects/formsapicall.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <atomic>
#include <limits>
#include <mutex>

using formsobjects::call;
using formsobjects::take;

namespace formsapikinds {

// Positions are the library's, but none is negative: refuse one before the call.
void checkIndex(TFormsAPI &api, int index, const QString &failure)
{
    // Only negative positions stop here. Zero and positions past the end go on to the library,
    // whose status then reports them. For index -3 the message ends in "(invalid position -3)",
    // and the -1 passed as status did not come from a library call.
    if (index < 0)
        api.RaiseFormsAPIError(failure + QStringLiteral(" (invalid position %1)").arg(index), -1);
}

// Removes a temporary file however the operation that made it ends.
class TemporaryFile
{
public:
    // Explicit, so that a plain QString never turns into a guard that deletes the file it names.
    // The file need not exist yet.
    explicit TemporaryFile(QString path) : m_path(std::move(path)) {}
    // Runs on a normal return and while an exception unwinds alike, so a raise after the export
    // still removes the file.
    ~TemporaryFile() { DeleteOwnFile(m_path); }
    // A copy would delete the same path a second time, possibly after another file has taken that
    // name.
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    // The reference is valid only as long as the guard itself lives.
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// A file for one exported picture: in a folder of this process's own, made on first
// use and removed at the program's end, where a running number is a free name; in the
// temporary folder if that folder cannot be made.
QString pictureFile(const QString &extension)
{
    // A local static is initialised once even when several threads arrive together. QTemporaryDir
    // replaces the XXXXXX to get a unique name, and its destructor deletes the folder with
    // whatever is still inside.
    static const QTemporaryDir folder(QDir::cleanPath(GetTempDirectory()) + QStringLiteral("/~QVRimgXXXXXX"));
    // Atomic, because two threads exporting at once must not receive the same number and overwrite
    // each other's picture.
    static std::atomic<quint64> taken{0};
    // Without the folder a running number could clash with other processes' files, so a unique
    // name is requested for each call instead.
    if (!folder.isValid())
        return GetUniqueTempFileName(QStringLiteral("~QVR"), extension);
    // Only the path is built; no file is created here. The counter is shared by all extensions, so
    // a first bitmap gets 1.bmp and a GIF after it 2.gif.
    return folder.filePath(QString::number(++taken) + QLatin1Char('.') + extension);
}

// The bytes an uncompressed BMP needs (file and info headers, then its rows of
// pixels); 0 when the bytes are no such BMP or are compressed.
qsizetype uncompressedBmpSize(const QByteArray &bytes)
{
    // The offsets below count from the start of the file; those written as fileHeader + n lie in
    // the info header that follows these 14 bytes.
    constexpr qsizetype fileHeader = 14;
    // 14 + 16 = 30 bytes cover each field read before the next size check, the last being the
    // two-byte bit count at offset 28.
    if (bytes.size() < fileHeader + 16 || !bytes.startsWith("BM"))
        return 0;
    // BMP numbers are little-endian and not necessarily aligned in this buffer, so they are read
    // through qFromLittleEndian and not by casting to an integer pointer.
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    // The header itself says where the pixel rows begin, which takes in any colour table or masks
    // before them. It is widened to 64 bits for the sum at the end.
    const qint64 pixelsAt = qFromLittleEndian<quint32>(data + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(data + fileHeader);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bitCount = 0;
    // The 12-byte info header is the old form: its width and height are unsigned 16-bit numbers,
    // and it has no compression field to check.
    if (infoSize == 12) {
        width = qFromLittleEndian<quint16>(data + fileHeader + 4);
        height = qFromLittleEndian<quint16>(data + fileHeader + 6);
        bitCount = qFromLittleEndian<quint16>(data + fileHeader + 10);
    } else {
        // The compression field ends at byte 34, past the 30 bytes checked so far.
        if (bytes.size() < fileHeader + 20)
            return 0;
        width = qFromLittleEndian<qint32>(data + fileHeader + 4);
        // A negative height marks rows stored top to bottom and means the same number of rows.
        // Widening before qAbs matters for the smallest 32-bit value, whose positive counterpart
        // does not fit in 32 bits.
        height = qAbs(qint64(qFromLittleEndian<qint32>(data + fileHeader + 8)));
        bitCount = qFromLittleEndian<quint16>(data + fileHeader + 14);
        const quint32 compression = qFromLittleEndian<quint32>(data + fileHeader + 16);
        constexpr quint32 plainRows = 0;
        constexpr quint32 bitFields = 3;
        // Both accepted values store full-length rows, so the size follows from the dimensions.
        // With other values it cannot be computed, and the 0 leaves the judgement to the decoding
        // in completePicture.
        if (compression != plainRows && compression != bitFields)
            return 0;
    }
    // Dimensions that make no sense also answer 0, which the caller treats as "size unknown" and
    // not as "picture incomplete".
    if (width <= 0 || height <= 0 || bitCount <= 0 || bitCount > 32)
        return 0;
    // Each row is padded to a multiple of 4 bytes. A width of 10 at 24 bits gives 240 bits; (240 +
    // 31) / 32 = 8 in whole numbers, times 4 is 32 bytes, of which 30 hold pixels.
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    // With 10 such rows and pixels starting at byte 54, this is 54 + 32 * 10 = 374 bytes.
    const qint64 needed = pixelsAt + rowBytes * height;
    // Where qsizetype has 32 bits the sum may not fit. Clamping keeps it above the size of the
    // array, so the picture still counts as incomplete; a plain cast could wrap to a small number.
    return needed > std::numeric_limits<qsizetype>::max() ? std::numeric_limits<qsizetype>::max() : qsizetype(needed);
}

// Decodes the bytes into a picture whose size and format the reader announced,
// first filled with the colour: null when the reader fails.
QImage decodedOver(const QByteArray &bytes, const QByteArray &format, QRgb fill)
{
    // Declared before the reader, which only points at it, so that it is destroyed after the
    // reader.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    QImage image;
    // Size and format are asked for before the pixels are decoded. When the image handed to read()
    // already has both, a reader can write into it instead of allocating, and that lets the fill
    // colour survive in pixels it never reaches. Without them the image stays null and the reader
    // allocates its own.
    if (reader.size().isValid() && reader.imageFormat() != QImage::Format_Invalid) {
        image = QImage(reader.size(), reader.imageFormat());
        if (!image.isNull())
            image.fill(fill);
    }
    // The image may be partly written when read() fails, so a null one is returned in its place.
    if (!reader.read(&image) || image.isNull())
        return QImage();
    return image;
}

// The picture the bytes decode to when every pixel of it comes from them; null when
// the reader fails or the bytes end before the picture does. Some readers stop at
// the end of short data without an error and hand back the picture they were given
// with the rest unfilled: the bytes are decoded twice over different colours, and a
// picture that differs between the two did not come whole from the bytes.
QImage completePicture(const QByteArray &bytes, const QString &extension)
{
    // A plain BMP is settled by arithmetic before any decoding: if 374 bytes are needed and 300
    // are there, the answer is null. The 0 for other data never exceeds the array's size, so such
    // data goes on to the two decodings.
    if (const qsizetype bmpSize = uncompressedBmpSize(bytes); bmpSize > bytes.size())
        return QImage();
    const QByteArray format = extension.toLatin1();
    // The two fill values have all bits clear and all bits set, so a pixel the reader leaves alone
    // holds a different raw value in each picture.
    const QImage image = decodedOver(bytes, format, qRgba(0, 0, 0, 0));
    if (image.isNull())
        return QImage();
    const QImage check = decodedOver(bytes, format, qRgba(255, 255, 255, 255));
    // Comparing QImages compares their contents. If only the second decoding fails, its null image
    // differs from the first and the result is null as well.
    return check == image ? image : QImage();
}

// The picture the exported bytes decode to, by those bytes: a run draws the same few
// pictures (a logo on every form) many times. Null when the bytes do not decode
// whole (see completePicture).
QImage decodedPicture(const QByteArray &bytes, const QString &extension)
{
    // Kept until the bytes and pictures together pass this, then begun again.
    constexpr qsizetype keptBytes = 16 << 20;
    // Guards the table and its byte count together; both are touched only while it is held.
    static std::mutex mutex;
    // The key is the whole exported content, not a hash of it alone, so different pictures cannot
    // be mistaken for one another. QByteArray and QImage share their data, so storing and
    // returning them copies no pixels.
    static QHash<QByteArray, QImage> decoded;
    // Must change together with the table: it is the sum of the sizes added for the entries now in
    // it.
    static qsizetype decodedBytes = 0;
    {
        // The lock covers the lookup only and is released before decoding, so a slow picture does
        // not hold up other threads. The price is that two threads may decode the same bytes at
        // once, which the second check below allows for.
        const std::lock_guard lock(mutex);
        // Null pictures are stored too, so bytes that once failed to decode answer null here
        // without being decoded again.
        if (const auto found = decoded.constFind(bytes); found != decoded.constEnd())
            return *found;
    }
    const QImage image = completePicture(bytes, extension);
    // Counts the exported bytes as well as the decoded pixels, since the table keeps both alive.
    // For a null image sizeInBytes() is 0.
    const qsizetype size = bytes.size() + image.sizeInBytes();
    const std::lock_guard lock(mutex);
    // The limit is 16 << 20 = 16777216 bytes. A 1000 by 1000 picture at 32 bits takes 4000000
    // bytes plus its exported bytes, so at most four fit and a fifth empties the table first.
    // Pictures already returned stay valid, as their data is shared.
    if (decodedBytes + size > keptBytes) {
        decoded.clear();
        decodedBytes = 0;
    }
    // Another thread may have stored the same bytes since the lookup; adding the size again would
    // make the count drift from the table. A picture above the limit on its own is returned but
    // not kept.
    if (size <= keptBytes && !decoded.contains(bytes)) {
        decoded.insert(bytes, image);
        decodedBytes += size;
    }
    return image;
}

} // namespace formsapikinds

using formsapikinds::checkIndex;

// ---- roles of menus and menu items

void TFormsAPI::Menu_Delete(const QString &filename, bool db)
{
    // Kept in a local variable because the pointer from constData() is valid only while the array
    // lives, which must be until the call returns.
    const QByteArray file = fileNameBytes(filename, db);
    // The library takes its flags as 32-bit numbers; here, as in the other calls of this kind
    // below, true is sent as -1 and false as 0.
    const d2fstatus status =
        call<d2fmoddl_Delete_t>(*this, FormsEntry::d2fmmddl_Delete, file.constData(), qint32(db ? -1 : 0));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to delete menufile"), status);
}

// Menus, menu items and menu parameters share the function types for adding, removing and getting;
// only the FormsEntry value decides which one is addressed. A wrong entry would therefore still
// compile.
void TFormsAPI::Menu_AddRole(d2fob frm, int index, const QString &rolename)
{
    const QString failure = QStringLiteral("failed to add role to menu");
    checkIndex(*this, index, failure);
    const QByteArray role = W2A(rolename);
    const d2fstatus status =
        call<d2fxxxar_AddRole_t>(*this, FormsEntry::d2fmmdar_AddRole, frm, qint32(index), role.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

// Roles are removed by position, not by name, so a caller that knows only the name has to find its
// position first, for example through Menu_GetRole.
void TFormsAPI::Menu_RemoveRole(d2fob frm, int index)
{
    const QString failure = QStringLiteral("failed to remove role from menu");
    checkIndex(*this, index, failure);
    const d2fstatus status = call<d2fxxxrr_RemoveRole_t>(*this, FormsEntry::d2fmmdrr_RemoveRole, frm, qint32(index));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

QString TFormsAPI::Menu_GetRole(d2fob frm, int index)
{
    const QString failure = QStringLiteral("failed to get role from menu");
    checkIndex(*this, index, failure);
    // Must start as null: when the entry point is absent, call() returns without touching it, and
    // take() then frees a null pointer, which does nothing.
    char *role = nullptr;
    const d2fstatus status =
        call<d2fxxxgr_GetRole_t>(*this, FormsEntry::d2fmmdgr_GetRole, frm, qint32(index), &role);
    // Taken over before the status is looked at, because raising the error first would leak a text
    // the library had already allocated. The other getters keep this order too.
    const QByteArray bytes = take(role);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
    return A2W(bytes);
}

// Takes the same steps as Menu_AddRole, but through the menu item's own entry point.
void TFormsAPI::MenuItem_AddRole(d2fob frm, int index, const QString &rolename)
{
    const QString failure = QStringLiteral("failed to add role to menuitem");
    checkIndex(*this, index, failure);
    const QByteArray role = W2A(rolename);
    const d2fstatus status =
        call<d2fxxxar_AddRole_t>(*this, FormsEntry::d2fmniar_AddRole, frm, qint32(index), role.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

// The counterpart of MenuItem_AddRole; the position is checked before the library is asked.
void TFormsAPI::MenuItem_RemoveRole(d2fob frm, int index)
{
    const QString failure = QStringLiteral("failed to remove role from menuitem");
    checkIndex(*this, index, failure);
    const d2fstatus status = call<d2fxxxrr_RemoveRole_t>(*this, FormsEntry::d2fmnirr_RemoveRole, frm, qint32(index));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

QString TFormsAPI::MenuItem_GetRole(d2fob frm, int index)
{
    const QString failure = QStringLiteral("failed to get role from menuitem");
    checkIndex(*this, index, failure);
    char *role = nullptr;
    // A library without this entry point answers D2FS_FAIL.
    d2fstatus status = D2FS_FAIL;
    // Asking for the entry point first keeps call() from answering D2FS_NOTIMPLEMENTED, so callers
    // see the plain failure status. The role then stays null and take() yields an empty text.
    if (Entry(FormsEntry::d2fmnigr_GetRole))
        status = call<d2fxxxgr_GetRole_t>(*this, FormsEntry::d2fmnigr_GetRole, frm, qint32(index), &role);
    const QByteArray bytes = take(role);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
    return A2W(bytes);
}

// ---- menu parameters (Forms 5.0 to 6i only)

void TFormsAPI::MenuParam_AddAssocMenu(d2fob MnuParObj, int index, const QString &menuname)
{
    const QString failure = QStringLiteral("failed to add menu association to param");
    // The version is tested before the position, so a newer version gets this error whatever index
    // was passed, and the entry point is never called.
    if (l_apiversion > 3)
        RaiseFormsAPIError(failure, D2FS_FAIL);
    checkIndex(*this, index, failure);
    const QByteArray menu = W2A(menuname);
    const d2fstatus status = call<d2fxxxar_AddRole_t>(*this, FormsEntry::d2fmpmaam_AddAssocMenu, MnuParObj,
                                                      qint32(index), menu.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

void TFormsAPI::MenuParam_RemoveAssocMenu(d2fob MnuParObj, int index)
{
    const QString failure = QStringLiteral("failed to remove associated menu from param");
    // Same version limit as in MenuParam_AddAssocMenu, again ahead of the position check.
    if (l_apiversion > 3)
        RaiseFormsAPIError(failure, D2FS_FAIL);
    checkIndex(*this, index, failure);
    const d2fstatus status =
        call<d2fxxxrr_RemoveRole_t>(*this, FormsEntry::d2fmpmram_RemoveAssocMenu, MnuParObj, qint32(index));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

QString TFormsAPI::MenuParam_GetAssocMenu(d2fob MnuParObj, int index)
{
    const QString failure = QStringLiteral("failed to get associated menu from param");
    // Raised before any text is requested, so there is nothing to release on this path.
    if (l_apiversion > 3)
        RaiseFormsAPIError(failure, D2FS_FAIL);
    checkIndex(*this, index, failure);
    char *menu = nullptr;
    const d2fstatus status =
        call<d2fxxxgr_GetRole_t>(*this, FormsEntry::d2fmpmgam_GetAssocMenu, MnuParObj, qint32(index), &menu);
    const QByteArray bytes = take(menu);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
    return A2W(bytes);
}

// ---- object libraries

void TFormsAPI::ObjectLib_Delete(const QString &filename, bool db)
{
    // Follows Menu_Delete, including the -1 for a true db flag, but goes to the object library's
    // entry point.
    const QByteArray file = fileNameBytes(filename, db);
    const d2fstatus status =
        call<d2fmoddl_Delete_t>(*this, FormsEntry::d2folbdl_Delete, file.constData(), qint32(db ? -1 : 0));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to delete objectlib file"), status);
}

// Zero passes the check and is left to the library to judge; ObjectLib_FindObjByName counts its
// positions from 1.
d2fob TFormsAPI::ObjectLib_FindObjByPos(d2fob olb, int position)
{
    const QString failure = QStringLiteral("failed to find object");
    checkIndex(*this, position, failure);
    d2fob found = 0;
    const d2fstatus status =
        call<d2folbf2_Findobjbypos_t>(*this, FormsEntry::d2folbf2_Findobjbypos, olb, qint32(position), &found);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
    return found;
}

// Goes through the whole library instead of stopping at the first hit, because a name may occur
// more than once and an ambiguous one is refused. With two entries ADDRESS of different types,
// D2FFO_ANY raises "2 objects found", while asking for one of the types returns that entry.
d2fob TFormsAPI::ObjectLib_FindObjByName(d2fob olb, const QString &name, int objtyp)
{
    const int count = Generic_GetValue(olb, D2FP_OBJ_COUNT, false).toInt();
    // Only the wanted name is put in upper case; the entries' names are compared as the library
    // returns them.
    const QString wanted = name.toUpper();
    int matches = 0;
    int lastMatch = 0;
    for (int position = 1; position <= count; ++position) {
        const d2fob entry = ObjectLib_FindObjByPos(olb, position);
        if (Generic_GetTextProp(entry, D2FP_NAME) != wanted)
            continue;
        // The type is queried only once the name matches, which spares a library call for each of
        // the other entries.
        if (objtyp == D2FFO_ANY || Generic_QueryType(entry) == objtyp) {
            ++matches;
            lastMatch = position;
        }
    }
    if (matches == 0) {
        // The fallback gets the name as the caller wrote it, not the upper-case form, and its
        // result is returned without the check for duplicates.
        if (const d2fob found = Generic_FindObj(olb, name, objtyp))
            return found;
        // Thrown directly with status 0, since no library call failed: the search just came up
        // empty.
        throw FormsAPIException(QStringLiteral("No object found with this name \"%1\" !").arg(name), 0);
    }
    if (matches > 1)
        throw FormsAPIException(QStringLiteral("%1 objects found with this name \"%2\" !").arg(matches).arg(name), 0);
    // Exactly one match is left at this point, so lastMatch is its position and no longer the
    // initial 0.
    return ObjectLib_FindObjByPos(olb, lastMatch);
}

// Returns the object the library hands back through the out parameter, which is separate from the
// obj passed in. A true replace is sent as -1.
d2fob TFormsAPI::ObjectLib_AddObj(d2fob olb, d2fob tabobj, d2fob obj, bool replace)
{
    d2fob entry = 0;
    const d2fstatus status = call<d2folbao_AddObj_t>(*this, FormsEntry::d2folbao_AddObj, olb, tabobj, obj, &entry,
                                                     qint32(replace ? -1 : 0));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to add object to library"), status);
    return entry;
}

// Needs the object itself, not a position; the two find methods above supply one.
void TFormsAPI::ObjectLib_RemoveObj(d2fob olb, d2fob obj)
{
    const d2fstatus status = call<d2folbro_RemoveObj_t>(*this, FormsEntry::d2folbro_RemoveObj, olb, obj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to remove object from library"), status);
}

// The description is addressed by library and object together, as in ObjectLib_GetDesc, which
// reads it back.
void TFormsAPI::ObjectLib_SetDesc(d2fob olb, d2fob obj, const QString &text)
{
    const QByteArray description = W2A(text);
    const d2fstatus status =
        call<d2folbsd_SetDesc_t>(*this, FormsEntry::d2folbsd_SetDesc, olb, obj, description.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to set object description"), status);
}

QString TFormsAPI::ObjectLib_GetDesc(d2fob olb, d2fob obj)
{
    char *description = nullptr;
    const d2fstatus status = call<d2folbgd_GetDesc_t>(*this, FormsEntry::d2folbgd_GetDesc, olb, obj, &description);
    // Released before the status check, for the same reason as in Menu_GetRole.
    const QByteArray bytes = take(description);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get object description"), status);
    return A2W(bytes);
}

// The name arrives as a text allocated by the library, so it too passes through take() before any
// error is raised.
QString TFormsAPI::ObjectLib_ObjTabname(d2fob olb, d2fob obj)
{
    char *tab = nullptr;
    const d2fstatus status = call<d2folbot_ObjTabname_t>(*this, FormsEntry::d2folbot_ObjTabname, olb, obj, &tab);
    const QByteArray bytes = take(tab);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get objects tab name"), status);
    return A2W(bytes);
}

void TFormsAPI::ObjectLib_SetSmartclass(d2fob olb, d2fob obj, bool state)
{
    const d2fstatus status = call<d2folbss_SetSmartclass_t>(*this, FormsEntry::d2folbss_SetSmartclass, olb, obj,
                                                            qint32(state ? -1 : 0));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to set smartclass"), status);
}

// The answer is the status itself, not an out parameter. Anything but yes or no is raised, and
// since no return follows, the function relies on RaiseFormsAPIError not coming back.
bool TFormsAPI::ObjectLib_IsSmartclassed(d2fob olb, d2fob obj)
{
    const d2fstatus status = call<d2folbis_IsSmartclassed_t>(*this, FormsEntry::d2folbis_IsSmartclassed, olb, obj);
    if (status == D2FS_YES)
        return true;
    if (status == D2FS_NO)
        return false;
    RaiseFormsAPIError(QStringLiteral("failed to get smartclass"), status);
}

// The counterpart of ObjectLib_FindObjByPos for a single tab: it takes the tab object, and the
// position is looked up there.
d2fob TFormsAPI::ObjectLibTab_Findobjbypos(d2fob tabobj, int position)
{
    const QString failure = QStringLiteral("failed to find object on tab");
    checkIndex(*this, position, failure);
    d2fob found = 0;
    const d2fstatus status =
        call<d2foltf2_Findobjbypos_t>(*this, FormsEntry::d2foltf2_Findobjbypos, tabobj, qint32(position), &found);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
    return found;
}

// ---- attached PL/SQL libraries

d2fob TFormsAPI::PLSQLLib_Attach(d2fob ParentModule, const QString &filename, bool)
{
    // The name is the file's base name whichever separator the location uses.
    QString base = filename;
    // lastIndexOf gives -1 for a separator that does not occur, so with neither present the part
    // starts at 0 and the whole name stays. For C:\libs/Util.pll the later separator wins and
    // Util.pll remains.
    base = base.mid(std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\'))) + 1);
    // Only the last extension is dropped: util.v2.pll becomes UTIL.V2, and a name without a dot is
    // used whole.
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    const QString name = (dot < 0 ? base : base.left(dot)).toUpper();
    // Attaching twice yields the first attachment again. Its stored location is left as it was,
    // even if filename now points elsewhere.
    if (const d2fob existing = Generic_FindObj(ParentModule, name, D2FFO_ATT_LIB))
        return existing;
    const d2fob attachment = Generic_Create(ParentModule, name, D2FFO_ATT_LIB);
    // The location keeps the filename exactly as passed, with path and extension; only the
    // object's name is shortened.
    Generic_SetTextProp(attachment, D2FP_LIB_LOC, filename);
    return attachment;
}

// Expects the attachment object that PLSQLLib_Attach returns, not the module it belongs to.
void TFormsAPI::PLSQLLib_Detach(d2fob AttLibObj)
{
    const d2fstatus status = call<d2falbdt_Detach_t>(*this, FormsEntry::d2falbdt_Detach, AttLibObj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to detach PLSQL Library"), status);
}

// ---- images

void TFormsAPI::Graphic_ImportImage(d2fob graphicobject, const QString &filename, int GraphicFormat)
{
    // The library reads the file itself, so the name is converted with fileNameBytes, not with W2A
    // as ordinary texts are.
    const QByteArray file = fileNameBytes(filename);
    const d2fstatus status = call<d2fgraim_importImage_t>(*this, FormsEntry::d2fgraim_importImage, graphicobject,
                                                          file.constData(), qint32(GraphicFormat));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to import graphic into object"), status);
}

// The library writes the file; Graphic_GetImage uses this with a temporary path to get at the
// pixels.
void TFormsAPI::Graphic_ExportImage(d2fob graphicobject, const QString &filename)
{
    const QByteArray file = fileNameBytes(filename);
    const d2fstatus status =
        call<d2fgraex_exportImage_t>(*this, FormsEntry::d2fgraex_exportImage, graphicobject, file.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to export graphic image to file"), status);
}

// The picture travels through a file: the library exports it under a temporary name, the bytes are
// read back, and decodedPicture turns them into an image or finds it in its table.
QImage TFormsAPI::Graphic_GetImage(d2fob graphicobject)
{
    // The stored format decides the extension, which serves both as the ending of the temporary
    // file and as the format name given to the image reader.
    const int format = Generic_GetNumProp(graphicobject, D2FP_IMG_FMT);
    QString extension;
    if (format == D2FC_IMFM_BMP)
        extension = QStringLiteral("bmp");
    else if (format == D2FC_IMFM_GIF)
        extension = QStringLiteral("gif");
    else if (format == D2FC_IMFM_JFIF)
        extension = QStringLiteral("jpg");
    else if (format == D2FC_IMFM_TIFF)
        extension = QStringLiteral("tif");
    else
        RaiseFormsAPIError(QStringLiteral("failed to export graphic, fileformat not supported"), D2FS_NOTIMPLEMENTED);

    // Created before the export, so a half-written file goes too when the export raises. It also
    // stands before the QFile, because locals are destroyed in reverse order: the file is closed
    // first, and Windows normally refuses to delete one that is still open.
    const formsapikinds::TemporaryFile file(formsapikinds::pictureFile(extension));
    Graphic_ExportImage(graphicobject, file.path());
    QFile exported(file.path());
    const QImage image =
        TryOpenFileForReading(exported) ? formsapikinds::decodedPicture(exported.readAll(), extension) : QImage();
    // A file that cannot be opened and bytes that do not decode whole both arrive here as a null
    // image. The export itself succeeded, so there is no library status to report and -1 is used.
    if (image.isNull())
        RaiseFormsAPIError(QStringLiteral("failed to read the exported graphic image"), -1);
    return image;
}

// ---- list items

void TFormsAPI::item_insertlistelement(d2fob ItemObj, int Index, const QString &labelo, const QString &text)
{
    const QString failure = QStringLiteral("failed to insert list element");
    checkIndex(*this, Index, failure);
    // Label and value are converted into separate locals, since both pointers must stay valid
    // during the one call.
    const QByteArray label = W2A(labelo);
    const QByteArray value = W2A(text);
    const d2fstatus status = call<d2fitmile_InsertListElem_t>(*this, FormsEntry::d2fitmile_InsertListElem, ItemObj,
                                                              qint32(Index), label.constData(), value.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

// Deletes by position; the element's label and value play no part.
void TFormsAPI::item_deletelistelement(d2fob ItemObj, int Index)
{
    const QString failure = QStringLiteral("failed to delete list element");
    checkIndex(*this, Index, failure);
    const d2fstatus status =
        call<d2fitmdle_DeleteListElem_t>(*this, FormsEntry::d2fitmdle_DeleteListElem, ItemObj, qint32(Index));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

void TFormsAPI::item_getlistelement(d2fob ItemObj, int Index, QString &OutLabel, QString &OutText)
{
    const QString failure = QStringLiteral("failed to get list element");
    checkIndex(*this, Index, failure);
    char *label = nullptr;
    char *value = nullptr;
    const d2fstatus status = call<d2fitmgle_GetListElem_t>(*this, FormsEntry::d2fitmgle_GetListElem, ItemObj,
                                                           qint32(Index), &label, &value);
    // Both texts are taken over before the status is checked, so neither leaks if the call fails
    // after allocating one of them.
    const QByteArray labelBytes = take(label);
    const QByteArray valueBytes = take(value);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
    // Assigned only after success, so the caller's strings keep their old contents when an error
    // is raised.
    OutLabel = A2W(labelBytes);
    OutText = A2W(valueBytes);
}

// ---- relations and property classes

void TFormsAPI::Relation_Update(d2fob RelObj)
{
    const d2fstatus status = call<d2frelup_Update_t>(*this, FormsEntry::d2frelup_Update, RelObj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to update Relation"), status);
}

void TFormsAPI::PropClass_RemoveProp(d2fob PrpClsObj, int Prop)
{
    const d2fstatus status = call<d2fppcrp_RemoveProp_t>(*this, FormsEntry::d2fppcrp_RemoveProp, PrpClsObj, Prop);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to delete property from the property class"), status);
}

// ---- record groups

void TFormsAPI::recgroup_qry_noparse(d2fob RecGrpObj, const QString &Query)
{
    // The query text is converted but not examined here; whatever the library objects to shows up
    // in its status.
    const QByteArray query = W2A(Query);
    const d2fstatus status =
        call<d2frcgs_qry_noparse_t>(*this, FormsEntry::d2frcgs_qry_noparse, RecGrpObj, query.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to set record group query"), status);
}

void TFormsAPI::recgroup_insertrow(d2fob RecGrpColObj, int index, const QString &dat, const QString &fmt_mask)
{
    const QString failure = QStringLiteral("failed to insert record group column row");
    checkIndex(*this, index, failure);
    const QByteArray data = W2A(dat);
    // An empty mask reaches the library as an empty text and not as a null pointer, because
    // constData() of an empty array still points at a terminating zero.
    const QByteArray mask = W2A(fmt_mask);
    const d2fstatus status = call<d2frcsir_InsertRow_t>(*this, FormsEntry::d2frcsir_InsertRow, RecGrpColObj,
                                                        qint32(index), data.constData(), mask.constData());
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

// Works on one column object, as inserting and reading do, so the row is addressed within that
// column.
void TFormsAPI::recgroup_deleterow(d2fob RecGrpColObj, int index)
{
    const QString failure = QStringLiteral("failed to delete record group column row");
    checkIndex(*this, index, failure);
    const d2fstatus status =
        call<d2frcsdr_DeleteRow_t>(*this, FormsEntry::d2frcsdr_DeleteRow, RecGrpColObj, qint32(index));
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
}

// Returns the value as text; the format mask given to recgroup_insertrow is not asked for.
QString TFormsAPI::recgroup_getrow(d2fob RecGrpColObj, int index)
{
    const QString failure = QStringLiteral("failed to get record group column row");
    checkIndex(*this, index, failure);
    char *data = nullptr;
    const d2fstatus status =
        call<d2frcsgr_GetRow_t>(*this, FormsEntry::d2frcsgr_GetRow, RecGrpColObj, qint32(index), &data);
    const QByteArray bytes = take(data);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(failure, status);
    return A2W(bytes);
}

// ---- coordinate systems

d2fob TFormsAPI::coord_create()
{
    // Creation needs no owner, only the out parameter, which is why Font_Create can use the same
    // function type with another entry.
    d2fob coord = 0;
    const d2fstatus status = call<d2fnocr_Create_t>(*this, FormsEntry::d2fcrdcr_Create, &coord);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get CoordInfo object"), status);
    return coord;
}

// The coordinate object comes first both here and in coord_apply; only the direction differs. This
// one fills it from the form object.
void TFormsAPI::coord_extract(d2fob CoordObj, d2fob FormObj)
{
    const d2fstatus status = call<d2fcrdex_Extract_t>(*this, FormsEntry::d2fcrdex_Extract, CoordObj, FormObj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to extract CoordInfo from object"), status);
}

// The reverse of coord_extract: the form object is changed and the coordinate object supplies the
// values.
void TFormsAPI::coord_apply(d2fob CoordObj, d2fob FormObj)
{
    const d2fstatus status = call<d2fcrdap_Apply_t>(*this, FormsEntry::d2fcrdap_Apply, CoordObj, FormObj);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to apply CoordInfo to object"), status);
}

d2fob TFormsAPI::api_GetCoord(d2fob frm)
{
    // Extracting fills an existing object, so one has to be created first.
    const d2fob coord = coord_create();
    coord_extract(coord, frm);
    return coord;
}

// ---- data sources

d2fob TFormsAPI::DataSourceArgument_Create(d2fob d2fob_, int owning_prop)
{
    // Arguments and columns of a data source share this function type and differ only in the
    // entry. The out parameter sits between the parent object and the property number.
    d2fob created = 0;
    const d2fstatus status = call<d2fdsxcr_Create_t>(*this, FormsEntry::d2fdsacr_Create, d2fob_, &created, owning_prop);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to create Datasource Argument object"), status);
    return created;
}

d2fob TFormsAPI::DataSourceColumn_Create(d2fob d2fob_, int owning_prop)
{
    d2fob created = 0;
    const d2fstatus status = call<d2fdsxcr_Create_t>(*this, FormsEntry::d2fdsccr_Create, d2fob_, &created, owning_prop);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to create Datasource Column object"), status);
    return created;
}

// ---- fonts

d2fob TFormsAPI::Font_Create()
{
    // The new object is not yet tied to any source; Font_Extract fills it, as API_GetFont does in
    // one step.
    d2fob font = 0;
    const d2fstatus status = call<d2fnocr_Create_t>(*this, FormsEntry::d2ffntcr_Create, &font);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to create Font object"), status);
    return font;
}

void TFormsAPI::Font_Extract(d2fob fontobj, d2fob obj, int vat_typ)
{
    const d2fstatus status = call<d2ffntex_Extract_t>(*this, FormsEntry::d2ffntex_Extract, fontobj, obj, vat_typ);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to extract font from object"), status);
}

// Takes its arguments in the same order as Font_Extract, font first, but writes to the object
// instead of reading from it.
void TFormsAPI::Font_Apply(d2fob fontobj, d2fob obj, int vat_typ)
{
    const d2fstatus status = call<d2ffntap_Apply_t>(*this, FormsEntry::d2ffntap_Apply, fontobj, obj, vat_typ);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to apply font to object"), status);
}

// On success the font object is handed to the caller, who is then responsible for it.
d2fob TFormsAPI::API_GetFont(d2fob obj, int vat_typ)
{
    const d2fob font = Font_Create();
    try {
        Font_Extract(font, obj, vat_typ);
    } catch (...) {
        // When the extraction fails the caller never receives the handle, so the font must be
        // destroyed here. The bare throw passes on the original exception unchanged.
        Generic_Destroy(font);
        throw;
    }
    return font;
}

void TFormsAPI::font_stringsize(const QString &txt, d2fob fontobj, d2fob coordobj, int &width, int &height)
{
    const QByteArray text = W2A(txt);
    // The library writes 32-bit numbers, so it gets variables of exactly that type. The caller's
    // width and height are set only after success.
    qint32 w = 0;
    qint32 h = 0;
    const d2fstatus status =
        call<d2fobss_StringSize_t>(*this, FormsEntry::d2fobss_StringSize, text.constData(), fontobj, coordobj, &w, &h);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get string display size"), status);
    width = w;
    height = h;
}

void TFormsAPI::font_charsize(int width, int height, d2fob fontobj, d2fob coordobj, int &char_width, int &char_height)
{
    qint32 w = 0;
    qint32 h = 0;
    // Two sizes are in play: width and height go in by value, and the library's results come back
    // in w and h. On failure char_width and char_height keep their previous values.
    const d2fstatus status = call<d2fobcs_CharSize_t>(*this, FormsEntry::d2fobcs_CharSize, qint32(width),
                                                      qint32(height), fontobj, coordobj, &w, &h);
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to get font size for display"), status);
    char_width = w;
    char_height = h;
}
