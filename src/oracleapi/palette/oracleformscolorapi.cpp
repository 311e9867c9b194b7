#include "oracleapi/palette/oracleformscolorapi.h"

#include "core/plsql/plsqltext.h"
#include "core/system/environment.h"
#include "core/system/scratchcopying.h"
#include "core/system/filedeleting.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/text/ansicodepage.h"
#include "core/text/stringcollection.h"
#include "core/text/texterror.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/apiexceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <optional>

namespace formspalette {

const QString BlockStart = QStringLiteral("DEFINE  VG_COLOR");
const QString CellLine = QStringLiteral("   CELLID =");
const QString NameLengthLine = QStringLiteral("   NAME_LENGTH =");
const QString NameKindLine = QStringLiteral("   COLOR_NAME = (BINARY)");
const QString NameStart = QStringLiteral("<<\"");
const QString NameEnd = QStringLiteral("\">>");
const QString RedLine = QStringLiteral("   RED =");
const QString GreenLine = QStringLiteral("   GREEN =");
const QString BlueLine = QStringLiteral("   BLUE =");
const QString BlockEnd = QStringLiteral("END");
const QString Eol = QStringLiteral("\r\n");
// The scans of the palette blocks start this many lines before the first block.
constexpr int LinesBeforeBlocks = 10;

// The cell number of a "   CELLID = n" line: up to three characters from the 13th.
int cellNumber(const QString &line, bool &ok)
{
    return line.mid(12, 3).trimmed().toInt(&ok);
}

// Follows the palette blocks up to the one of the wanted cell; true while the
// line is still part of the search rather than of that cell's block.
bool seekCell(const QString &line, int cell, bool &inBlock, bool &found)
{
    if (line == BlockStart) {
        inBlock = true;
        return true;
    }
    if (!inBlock)
        return true;
    if (!found) {
        if (line.startsWith(CellLine)) {
            bool ok = false;
            const int number = cellNumber(line, ok);
            if (ok && number == cell)
                found = true;
            else
                inBlock = false;
        }
        return true;
    }
    return false;
}

// Where the line that many lines before the one holding pos starts (0 when the text
// has fewer lines before it).
qsizetype startOfLinesBefore(const QString &text, qsizetype pos, int lines)
{
    // The line holding pos starts after the first line break before it.
    for (qsizetype i = pos - 1; i >= 0; --i)
        if (text.at(i) == QLatin1Char('\n') && lines-- == 0)
            return i + 1;
    return 0;
}

// A private folder in the temporary folder for the working files of one module,
// named after it ("ORDERS_" and a unique part), and the module's base name.
struct WorkFolder
{
    explicit WorkFolder(const QString &module)
        : base(QFileInfo(module).completeBaseName()),
          dir(GetTempDirectory() + QFileInfo(module).completeBaseName() + QStringLiteral("_XXXXXX"))
    {
    }
    QString file(const QString &extension) const { return dir.filePath(base + extension); }

    QString base;
    QTemporaryDir dir;
};

// The working files of one palette read (a copy of the module and its text form):
// in a private folder of their own, removed with them, or, given a private folder
// that the caller keeps for many reads, there under names no other read of the
// process takes, deleted when the read ends. A folder made and removed for each read
// costs a wait for the disk on some systems, which a run reading hundreds of forms
// pays hundreds of times.
class WorkFiles
{
public:
    WorkFiles(const QString &module, const QString &sharedFolder)
    {
        const QString base = QFileInfo(module).completeBaseName();
        if (sharedFolder.isEmpty()) {
            m_own.emplace(module);
            m_valid = m_own->dir.isValid();
            m_stem = m_own->dir.filePath(base);
            return;
        }
        static std::atomic<quint64> reads{0};
        m_stem = QDir(sharedFolder).filePath(base + QLatin1Char('_') + QString::number(++reads));
        m_valid = QFileInfo(sharedFolder).isDir();
        m_shared = true;
    }
    ~WorkFiles()
    {
        if (m_shared)
            for (const QString &extension : {QStringLiteral(".fmb"), QStringLiteral(".fmt")})
                DeleteOwnFile(file(extension));
    }
    WorkFiles(const WorkFiles &) = delete;
    WorkFiles &operator=(const WorkFiles &) = delete;

    QString file(const QString &extension) const { return m_stem + extension; }
    bool isValid() const { return m_valid; }

private:
    std::optional<WorkFolder> m_own;
    QString m_stem;
    bool m_valid = false;
    bool m_shared = false;
};

} // namespace formspalette

QString PaletteScanText(const QString &text)
{
    using namespace formspalette;
    const qsizetype first = text.indexOf(BlockStart);
    if (first < 0)
        return QString();
    const qsizetype start = startOfLinesBefore(text, first, LinesBeforeBlocks);
    qsizetype end = text.size();
    const QString endLine = QLatin1Char('\n') + BlockEnd;
    for (qsizetype at = text.indexOf(endLine, text.lastIndexOf(BlockStart)); at >= 0;
         at = text.indexOf(endLine, at + 1)) {
        qsizetype after = at + endLine.size();
        if (after < text.size() && text.at(after) == QLatin1Char('\r'))
            ++after;
        if (after < text.size() && text.at(after) == QLatin1Char('\n')) {
            if (const qsizetype next = text.indexOf(QLatin1Char('\n'), after + 1); next >= 0)
                end = next + 1;
            break;
        }
    }
    return text.mid(start, end - start);
}

TOracleFormsColorAPI::TOracleFormsColorAPI(TFormsAPI &api) : m_api(api), m_apiLifetime(api.lifetime()) {}

TFormsAPI &TOracleFormsColorAPI::api() const
{
    if (m_apiLifetime.expired())
        throw FormsAPIException(QStringLiteral("The Forms API of this palette was renewed: get the palette again"), 1);
    return m_api;
}

void TOracleFormsColorAPI::checkIndex(int idx)
{
    if (idx < 0 || idx > 255)
        throw FormsAPIException(QStringLiteral("Color index out of range!"), 1);
}

void TOracleFormsColorAPI::checkCell(int idx) const
{
    checkIndex(idx);
    if (idx >= fColCount)
        throw FormsAPIException(QStringLiteral("The palette has no cell %1: it holds %2 cells").arg(idx).arg(fColCount), 1);
}

// ---- the module and its text form

void TOracleFormsColorAPI::LoadForm(const QString &filename)
{
    loadForm(filename, false);
}

void TOracleFormsColorAPI::ReadForm(const QString &filename, const QString &workFolder)
{
    loadForm(filename, true, workFolder);
}

void TOracleFormsColorAPI::loadForm(const QString &filename, bool inProcess, const QString &workFolder)
{
    // Only a form has a colour palette; a menu or library converted as a form
    // would not come back as what it was.
    if (!filename.endsWith(QLatin1String(".fmb"), Qt::CaseInsensitive))
        throw FormsAPIException(QStringLiteral("\"%1\" is no form module (.fmb): only forms have a colour palette")
                                    .arg(QFileInfo(filename).fileName()),
                                1);
    fFilename = filename;
    fColCount = 256;
    const formspalette::WorkFiles work(filename, workFolder);
    const QString copy = work.file(QStringLiteral(".fmb"));
    if (!work.isValid())
        throw FormsAPIException(QStringLiteral("Error loading Forms module!"), 1);
    try {
        CopyFileToScratch(filename, copy);
    } catch (const FileAccessError &) {
        throw FormsAPIException(QStringLiteral("Error loading Forms module!"), 1);
    }
    // The working copy may carry the read-only mode of the original.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A reader converts the copy where it lies: the folder is this read's own, or the
    // caller's private one, where the copy's name is this read's own.
    // A reader keeps the cells only: a module's text is large, and a run may read many.
    readText(inProcess ? api().API_ConvertWorkingCopy(copy) : api().API_ConvertFile(copy), inProcess);

    fColCount = 0;
    for (int cell = 0; cell < 256; ++cell) {
        if (!readCell(cell, fcolors[size_t(cell)]))
            break;
        fColCount = cell + 1;
    }
    rebuildColorNames();
    m_textKept = !inProcess;
    if (inProcess)
        fmt.clear();
}

void TOracleFormsColorAPI::readText(const QString &fmtFile, bool paletteOnly)
{
    QFile file(fmtFile);
    m_utf8 = TryOpenFileForReading(file) && file.read(3) == QByteArray("\xEF\xBB\xBF");
    file.close();
    QString text = TStringCollection().LoadStr(fmtFile);
    if (paletteOnly)
        text = PaletteScanText(text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    fmt = text.split(QLatin1Char('\n'));
    if (!fmt.isEmpty() && fmt.last().isEmpty())
        fmt.removeLast();

    fmt_colstart = 0;
    const int first = text.indexOf(formspalette::BlockStart);
    if (first < 0) {
        // Without palette blocks the scans find nothing: start them past the end.
        fmt_colstart = int(fmt.size());
        return;
    }
    fmt_colstart = std::max(0, LineNumberAtPos(text, first) - formspalette::LinesBeforeBlocks);
}

void TOracleFormsColorAPI::saveText(const QString &filename) const
{
    if (!m_textKept)
        throw FormsAPIException(QStringLiteral("The palette was read without its module text: it cannot be saved"), 1);
    QString text;
    for (const QString &line : fmt)
        text += line + formspalette::Eol;
    if (m_utf8) {
        TStringCollection().SaveStr(text, filename, emUnicode);
        return;
    }
    // A module's text form stays in the code page of module texts, whatever the
    // locale writes its own text files in.
    try {
        WriteWholeFile(filename, ModuleCodePage().encode(text));
    } catch (const FileWriteError &e) {
        throw TextFileError(e.message(), filename);
    }
}

void TOracleFormsColorAPI::SaveForm(const QString &filename)
{
    // Refused before the conversion, which is the long part.
    if (const QString reason = FileWriteRefusal(filename); !reason.isEmpty())
        throw FormsAPIException(QStringLiteral("Error saving Forms module [") + reason + QStringLiteral("]!"), 1);
    fFilename = filename;
    formspalette::WorkFolder work(filename);
    if (!work.dir.isValid())
        throw FormsAPIException(QStringLiteral("Error saving Forms module [") + work.dir.errorString()
                                    + QStringLiteral("]!"),
                                1);
    const QString text = work.file(QStringLiteral(".fmt"));
    SaveAsFMT(text);
    const QString module = api().API_ConvertFile(text);
    DeleteOwnFile(text);

    // The target is replaced in one step, so a failure leaves it as it was.
    try {
        WriteWholeFile(filename, ReadFileChecked(module));
    } catch (const FileAccessError &e) {
        throw FormsAPIException(QStringLiteral("Error saving Forms module [") + e.reason() + QStringLiteral("]!"), 1);
    }
}

void TOracleFormsColorAPI::SaveAsFMT(const QString &filename)
{
    for (int cell = 0; cell < fColCount; ++cell)
        writeCell(cell, fcolors[size_t(cell)]);
    saveText(filename);
}

void TOracleFormsColorAPI::SaveOriginalFMT(const QString &filename)
{
    saveText(filename);
}

// ---- palette blocks

bool TOracleFormsColorAPI::readCell(int cell, TColorEntry &entry) const
{
    using namespace formspalette;
    bool inBlock = false;
    bool found = false;
    bool inName = false;
    bool ended = false;
    QString hex;
    TColorEntry read;
    for (int i = fmt_colstart; i < int(fmt.size()) - 1 && !ended; ++i) {
        const QString &line = fmt.at(i);
        if (seekCell(line, cell, inBlock, found))
            continue;
        if (inName) {
            if (line == NameEnd)
                inName = false;
            else
                hex += line;
            continue;
        }
        bool ok = true;
        if (line.startsWith(RedLine))
            read.red = line.mid(RedLine.size()).trimmed().toInt(&ok);
        else if (line.startsWith(GreenLine))
            read.green = line.mid(GreenLine.size()).trimmed().toInt(&ok);
        else if (line.startsWith(BlueLine))
            read.blue = line.mid(BlueLine.size()).trimmed().toInt(&ok);
        else if (line == NameStart)
            inName = true;
        else if (line == BlockEnd)
            ended = true;
        if (!ok)
            return false;
    }
    if (!found)
        return false;

    hex.remove(QLatin1Char(' ')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (hex.size() % 2 != 0)
        return false;
    QByteArray bytes;
    for (int i = 0; i < hex.size(); i += 2) {
        bool ok = false;
        const int byte = hex.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            return false;
        if (byte == 0)
            break;
        bytes.append(char(byte));
    }
    read.colorname = api().A2W(bytes);
    entry = read;
    return true;
}

QStringList TOracleFormsColorAPI::nameLines(const QByteArray &bytes) const
{
    QStringList lines;
    QString line;
    const int count = int(bytes.size());
    for (int i = 1; i <= count; ++i) {
        line += QStringLiteral("%1").arg(uchar(bytes.at(i - 1)), 2, 16, QLatin1Char('0')).toUpper();
        if (i % 32 == 0) {
            lines.append(line);
            line.clear();
        } else if (i % 4 == 0) {
            line += QLatin1Char(' ');
        }
    }
    // The last group of four is completed with zero bytes.
    for (int i = count; i % 4 != 0; ++i)
        line += QStringLiteral("00");
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

void TOracleFormsColorAPI::writeCell(int cell, const TColorEntry &entry)
{
    using namespace formspalette;
    bool inBlock = false;
    bool found = false;
    bool inName = false;
    for (int i = fmt_colstart; i < int(fmt.size()); ++i) {
        const QString line = fmt.at(i);
        if (seekCell(line, cell, inBlock, found))
            continue;
        if (inName || line == NameStart) {
            inName = line != NameEnd;
            fmt.removeAt(i--);
            continue;
        }
        if (line.startsWith(NameLengthLine) || line.startsWith(NameKindLine) || line.startsWith(RedLine)
            || line.startsWith(GreenLine) || line.startsWith(BlueLine)) {
            fmt.removeAt(i--);
            continue;
        }
        if (line == BlockEnd) {
            // One entry holding every written line, each ending in CR LF.
            const QByteArray name = api().W2A(entry.colorname);
            QString written = NameLengthLine + QStringLiteral(" %1").arg(entry.colorname.size()) + Eol;
            written += NameKindLine + Eol + NameStart + Eol;
            for (const QString &hexLine : nameLines(name))
                written += hexLine + Eol;
            written += NameEnd + Eol;
            written += RedLine + QStringLiteral(" %1").arg(entry.red) + Eol;
            written += GreenLine + QStringLiteral(" %1").arg(entry.green) + Eol;
            written += BlueLine + QStringLiteral(" %1").arg(entry.blue) + Eol;
            fmt.insert(i, written);
            return;
        }
    }
}

// ---- the INI palette file

void TOracleFormsColorAPI::SaveColors(const QString &filename)
{
    QString text;
    for (int cell = 0; cell < fColCount; ++cell) {
        const TColorEntry &c = fcolors[size_t(cell)];
        text += QStringLiteral("[COLOR_%1]\r\nName=%2\r\nRed=%3\r\nGreen=%4\r\nBlue=%5\r\n\r\n")
                    .arg(cell)
                    .arg(c.colorname)
                    .arg(c.red)
                    .arg(c.green)
                    .arg(c.blue);
    }
    TStringCollection().SaveStr(text, filename, emAutodetect);
}

void TOracleFormsColorAPI::LoadColors(const QString &filename)
{
    QString text = TStringCollection().LoadStr(filename);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Sections and keys compare ignoring case, as INI files do.
    int cell = -1;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString section = line.mid(1, line.size() - 2).trimmed();
            bool ok = false;
            cell = section.startsWith(QLatin1String("COLOR_"), Qt::CaseInsensitive) ? section.mid(6).toInt(&ok) : -1;
            if (!ok || cell < 0 || cell > 255) {
                cell = -1;
                continue;
            }
            // A section found sets all four values; missing keys give their defaults.
            fcolors[size_t(cell)] = TColorEntry{};
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (cell < 0 || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        TColorEntry &c = fcolors[size_t(cell)];
        if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            c.colorname = value;
        else if (key.compare(QLatin1String("Red"), Qt::CaseInsensitive) == 0)
            c.red = value.toInt() & 0xFFFF;
        else if (key.compare(QLatin1String("Green"), Qt::CaseInsensitive) == 0)
            c.green = value.toInt() & 0xFFFF;
        else if (key.compare(QLatin1String("Blue"), Qt::CaseInsensitive) == 0)
            c.blue = value.toInt() & 0xFFFF;
    }
    rebuildColorNames();
}

// ---- names and cells

void TOracleFormsColorAPI::rebuildColorNames()
{
    fcolornames.clear();
    for (int cell = 0; cell < fColCount; ++cell)
        fcolornames.emplace_back(fcolors[size_t(cell)].colorname.toUpper(), cell);
    std::stable_sort(fcolornames.begin(), fcolornames.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
}

int TOracleFormsColorAPI::IndexOfColor(const QString &ColorName) const
{
    const QString key = ColorName.toUpper();
    const auto it = std::lower_bound(fcolornames.begin(), fcolornames.end(), key,
                                     [](const auto &entry, const QString &k) { return entry.first < k; });
    return it != fcolornames.end() && it->first == key ? it->second : -1;
}

quint32 TOracleFormsColorAPI::TryGetColorByName(const QString &ColorName, quint32 defColor) const
{
    const int idx = IndexOfColor(ColorName);
    if (idx < 0)
        return defColor;
    const TColorEntry &c = fcolors[size_t(idx)];
    return quint32(c.red / 256) | (quint32(c.green / 256) << 8) | (quint32(c.blue / 256) << 16);
}

bool TOracleFormsColorAPI::SameColors(const TOracleFormsColorAPI &other) const
{
    if (fColCount != other.fColCount)
        return false;
    for (int cell = 0; cell < fColCount; ++cell) {
        const TColorEntry &a = fcolors[size_t(cell)];
        const TColorEntry &b = other.fcolors[size_t(cell)];
        if (a.colorname != b.colorname || a.red != b.red || a.green != b.green || a.blue != b.blue)
            return false;
    }
    return true;
}

QString TOracleFormsColorAPI::GetColorName(int idx) const
{
    checkIndex(idx);
    return fcolors[size_t(idx)].colorname;
}

void TOracleFormsColorAPI::SetColorName(int idx, const QString &value)
{
    checkCell(idx);
    fcolors[size_t(idx)].colorname = value.trimmed();
}

qint32 TOracleFormsColorAPI::GetColorRed(int idx) const
{
    checkIndex(idx);
    return fcolors[size_t(idx)].red;
}

qint32 TOracleFormsColorAPI::GetColorGreen(int idx) const
{
    checkIndex(idx);
    return fcolors[size_t(idx)].green;
}

qint32 TOracleFormsColorAPI::GetColorBlue(int idx) const
{
    checkIndex(idx);
    return fcolors[size_t(idx)].blue;
}

void TOracleFormsColorAPI::SetColorRed(int idx, qint32 value)
{
    checkCell(idx);
    fcolors[size_t(idx)].red = value & 0xFFFF;
}

void TOracleFormsColorAPI::SetColorGreen(int idx, qint32 value)
{
    checkCell(idx);
    fcolors[size_t(idx)].green = value & 0xFFFF;
}

void TOracleFormsColorAPI::SetColorBlue(int idx, qint32 value)
{
    checkCell(idx);
    fcolors[size_t(idx)].blue = value & 0xFFFF;
}

// ---- the API layer's way to a palette

std::unique_ptr<TOracleFormsColorAPI> TFormsAPI::API_GetFormsmoduleColors(const QString &filename)
{
    auto colors = std::make_unique<TOracleFormsColorAPI>(*this);
    colors->LoadForm(filename);
    return colors;
}
