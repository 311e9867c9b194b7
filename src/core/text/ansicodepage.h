#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

struct UConverter;

// One ICU code-page converter. Not for use by two threads at once: create one
// per conversion or per thread.
class CodePageConverter
{
public:
    // An unknown code page gives a converter that is not valid.
    explicit CodePageConverter(const QByteArray &icuName);
    ~CodePageConverter();
    CodePageConverter(CodePageConverter &&) noexcept;
    CodePageConverter &operator=(CodePageConverter &&) noexcept;

    bool isValid() const { return m_converter != nullptr; }
    bool isUtf8() const { return m_utf8; }
    // Whether bytes below 0x80 stand for the same characters on their own.
    bool isAsciiCompatible() const { return m_asciiCompatible; }
    // Characters the code page lacks become "?".
    QByteArray encode(QStringView text) const;
    QString decode(QByteArrayView bytes) const;
    // The bytes of a text the code page holds exactly (no substitution, no
    // best-fit mapping), so that decode gives the text back; nothing when a
    // character is missing, found without converting the rest.
    std::optional<QByteArray> encodeExact(QStringView text) const;
    // A text given in pieces, encoded as encodeExact encodes it whole: the
    // converter keeps what a piece leaves open (a shift state, a character that
    // may combine with the next) for the next piece. The first piece resets it,
    // the last (which may be empty) closes the text. Nothing once a character
    // is missing. No other conversion may use the converter in between.
    std::optional<QByteArray> encodeExactPiece(QStringView text, bool first, bool last) const;
    // Whether the pieces encoded so far left nothing open in the converter.
    bool piecesClosed() const;

private:
    struct Close
    {
        void operator()(UConverter *c) const;
    };
    std::unique_ptr<UConverter, Close> m_converter;
    // Whether bytes below 0x80 stand for the same characters on their own, so that a
    // text of such bytes alone decodes without the converter.
    bool m_asciiCompatible = false;
    bool m_utf8 = false;
};

// The ICU name of the ANSI code page: the character set of the locale the
// process runs in (LC_ALL, LC_CTYPE, LANG; UTF-8 on current systems), unless
// the environment variable QUELVAR_ANSI_CODEPAGE names another ("1250",
// "windows-1250", "cp1250" or any ICU name). The plain C locale names no
// character set beyond ASCII and gives Windows-1252, as does an unknown name.
QByteArray AnsiCodePageName();

// Whether the ANSI code page is UTF-8: "ANSI" text files are then UTF-8 files
// without a byte-order mark.
bool AnsiCodePageIsUtf8();

// The ICU name of the code page of text files without a byte-order mark that
// are not valid UTF-8: the ANSI code page, or Windows-1252 where that is UTF-8
// (files written on Windows).
QByteArray LegacyCodePageName();

// A converter for the ANSI code page as configured at the call.
CodePageConverter AnsiCodePage();

// The code page of module texts where the installation names no character set
// (file names go to the libraries as the file system spells them): the one
// QUELVAR_ANSI_CODEPAGE names, else Windows-1252, whatever the locale.
QByteArray ModuleCodePageName();
CodePageConverter ModuleCodePage();
// The calling thread's converter for ModuleCodePageName.
const CodePageConverter &ThreadModuleCodePage();

// The calling thread's converter for the ANSI code page as configured at the call,
// opened again only when the code page changed: opening one costs more than decoding
// a short text, and a search decodes every file it finds a hit in.
const CodePageConverter &ThreadAnsiCodePage();
// The same for LegacyCodePageName.
const CodePageConverter &ThreadLegacyCodePage();
