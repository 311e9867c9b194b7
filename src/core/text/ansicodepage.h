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
    // Characters the code page lacks become "?".
    QByteArray encode(QStringView text) const;
    QString decode(QByteArrayView bytes) const;
    // The bytes of a text the code page holds exactly (no substitution, no
    // best-fit mapping), so that decode gives the text back; nothing when a
    // character is missing, found without converting the rest.
    std::optional<QByteArray> encodeExact(QStringView text) const;

private:
    struct Close
    {
        void operator()(UConverter *c) const;
    };
    std::unique_ptr<UConverter, Close> m_converter;
    // Whether bytes below 0x80 stand for the same characters on their own, so that a
    // text of such bytes alone decodes without the converter.
    bool m_asciiCompatible = false;
};

// The ICU name of the ANSI code page: Windows-1252, unless the environment
// variable QUELVAR_ANSI_CODEPAGE names another ("1250", "windows-1250",
// "cp1250" or any ICU name). An unknown name falls back to Windows-1252.
QByteArray AnsiCodePageName();

// A converter for the ANSI code page as configured at the call.
CodePageConverter AnsiCodePage();

// The calling thread's converter for the ANSI code page as configured at the call,
// opened again only when the code page changed: opening one costs more than decoding
// a short text, and a search decodes every file it finds a hit in.
const CodePageConverter &ThreadAnsiCodePage();
