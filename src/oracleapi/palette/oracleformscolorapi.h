#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class TFormsAPI;

// One named colour cell of a form's palette; the intensities are 16-bit values
// (0 to 65535) as the module stores them.
struct TColorEntry
{
    QString colorname;
    qint32 red = 0;
    qint32 blue = 0;
    qint32 green = 0;
};

// The colour palette of one form module (up to 256 named cells). The Forms API
// does not expose it, so it is read from and written into the module's text
// form: a private copy of the module is converted to text in a child process,
// the palette blocks are read and rewritten there, and the text is converted
// back. Every other line of the text stays as the converter wrote it.
//
// Cell indices run from 0 to 255; any other index raises FormsAPIException
// "Color index out of range!" with ErrorCode 1. Used by one thread at a time.
class TOracleFormsColorAPI
{
public:
    // An empty palette bound to an API object, which it does not own.
    explicit TOracleFormsColorAPI(TFormsAPI &api);

    // Reads the palette of a binary form module file. Raises FormsAPIException
    // "Error loading Forms module!" (ErrorCode 1) when the copy fails, and the
    // conversion's errors; afterwards the palette is not usable.
    void LoadForm(const QString &filename);
    // Reads the palette as LoadForm does, but converts the private copy through the
    // library inside this process and keeps no text: for a reader that only looks
    // colours up, which need not pay for a process of its own. The same failures
    // raise; the saves then raise too. With a work folder (a private folder the
    // caller keeps for many reads, such as a run's), the working copy and its text
    // are made there under names of their own and deleted when the read ends, instead
    // of in a private folder made and removed for this read alone.
    void ReadForm(const QString &filename, const QString &workFolder = QString());
    // Writes the current palette into a binary form module file; the file is
    // replaced only by a completely converted module. Raises FormsAPIException
    // "Error saving Forms module [<reason>]!" (ErrorCode 1) when it cannot be written.
    void SaveForm(const QString &filename);
    // The text form with the current palette written in.
    void SaveAsFMT(const QString &filename);
    // The text form as it stands (with the palettes of earlier saves written in).
    void SaveOriginalFMT(const QString &filename);
    // The palette as an INI file: a section "COLOR_<index>" per valid cell with
    // the keys Name, Red, Green and Blue.
    void SaveColors(const QString &filename);
    // Sets the cells of every section COLOR_0 to COLOR_255 found; Count stays.
    void LoadColors(const QString &filename);

    // The index of a cell name (case ignored) as of the last LoadForm or
    // LoadColors; -1 when none.
    int IndexOfColor(const QString &ColorName) const;
    // The cell's colour with red in the low byte, then green, then blue (each
    // intensity divided by 256); defColor when no cell has the name.
    quint32 TryGetColorByName(const QString &ColorName, quint32 defColor) const;
    // The same cells (names, in their letter case, and intensities) as the other palette.
    bool SameColors(const TOracleFormsColorAPI &other) const;

    const QString &FileName() const { return fFilename; }
    int Count() const { return fColCount; }
    QString GetColorName(int idx) const;
    // Stores the name trimmed of surrounding blanks.
    void SetColorName(int idx, const QString &value);
    qint32 GetColorRed(int idx) const;
    qint32 GetColorGreen(int idx) const;
    qint32 GetColorBlue(int idx) const;
    // The intensity setters keep the low 16 bits of the value.
    void SetColorRed(int idx, qint32 value);
    void SetColorGreen(int idx, qint32 value);
    void SetColorBlue(int idx, qint32 value);

private:
    void loadForm(const QString &filename, bool inProcess, const QString &workFolder = QString());
    static void checkIndex(int idx);
    // A cell an edit goes to: one the palette holds, else the edit would be
    // lost at the next save.
    void checkCell(int idx) const;
    // Reads one cell's block from the text; false when it is missing or malformed.
    bool readCell(int cell, TColorEntry &entry) const;
    // Rewrites one cell's block in the text; a missing block changes nothing.
    void writeCell(int cell, const TColorEntry &entry);
    QStringList nameLines(const QByteArray &bytes) const;
    void rebuildColorNames();
    // Reads a text file into fmt and finds the first palette block; with paletteOnly,
    // fmt holds the lines from a few before that block on only.
    void readText(const QString &fmtFile, bool paletteOnly = false);
    void saveText(const QString &filename) const;

    QStringList fmt;
    int fmt_colstart = 0;
    std::array<TColorEntry, 256> fcolors{};
    QString fFilename;
    int fColCount = 0;
    // The API object, which must still exist: a renewed one raises.
    TFormsAPI &api() const;
    TFormsAPI &m_api;
    std::weak_ptr<const int> m_apiLifetime;
    // Upper-cased names with their cell indices, sorted by name.
    std::vector<std::pair<QString, int>> fcolornames;
    // The text was read with a UTF-8 byte-order mark and is saved with one.
    bool m_utf8 = false;
    // ReadForm keeps no text to save.
    bool m_textKept = true;
};

// The part of a module's text form that a read of its palette cells scans: from a few
// lines before the first colour block to the line after the first end line that
// follows the start of the last block (a block's scan stops at the first end line
// after it). Whole lines, ending in CR LF or LF; empty without colour blocks.
QString PaletteScanText(const QString &text);
