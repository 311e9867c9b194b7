/*
 * Turns an Oracle character-set name into an ICU converter name in two steps, with the Windows
 * code page number as the link between them. Both steps scan a constant table from the top and
 * take the first match; no state is kept. TFormsAPI::readNLSSettings chains them: WE8MSWIN1252
 * gives 1252, which gives windows-1252. An unknown name becomes 0, and 0 becomes an empty
 * converter name.
 */
#include "oracleapi/api/charsetcodepage.h"

#include <QString>
#include <QStringList>

namespace charsetcodepage {

struct CharsetRow
{
    unsigned codePage;
    // Upper case and without blanks round the commas, since the lookup upper-cases only its input
    // and compares the split parts untrimmed.
    const char *names;  // ","-separated
};

// Shift-JIS sets map to 932 and the EUC-JP sets to 20932, each under its own name.
const CharsetRow Charsets[] = {
    {65001, "UTF8,AL24UTFSS,AL32UTF8"},
    {1200, "AL16UTF16"},
    {20127, "US7ASCII,ASCII"},
    {932, "SJIS,JA16SJIS,JA16SJISTILDE"},
    {20932, "JA16EUC,JA16EUCTILDE,JA16EUCYEN"},
    {51932, "EUC-JP"},
    {50939, "JA16DBCS"},
    {28591, "WE8ISO8859P1"},
    {28592, "EE8ISO8859P2"},
    {28593, "SE8ISO8859P3"},
    {28594, "NEE8ISO8859P4"},
    {28595, "CL8ISO8859P5"},
    {28596, "AR8ISO8859P6"},
    {28597, "EL8ISO8859P7"},
    {28598, "IW8ISO8859P8"},
    {28599, "WE8ISO8859P9"},
    {28603, "BLT8ISO8859P13"},
    {28605, "WE8ISO8859P15"},
    {1250, "EE8MSWIN1250"},
    {1251, "CL8MSWIN1251"},
    {1252, "WE8MSWIN1252"},
    {1253, "EL8MSWIN1253"},
    {1254, "TR8MSWIN1254"},
    {1255, "IW8MSWIN1255"},
    {1256, "AR8MSWIN1256"},
    {1257, "BLT8MSWIN1257"},
    {1258, "VN8MSWIN1258"},
    {949, "KO16MSWIN949,KO16KSC5601"},
    {20866, "CL8KOI8R"},
    {21866, "CL8KOI8U"},
    {50933, "KO16DBCS"},
    {850, "WE8PC850"},
    {862, "IW8PC1507"},
    {866, "RU8PC866"},
    {10000, "WE8MACROMAN8S,WE8ROMAN8"},
    {10079, "IS8MACICELANDIC"},
    {10082, "EE8MACCROATIAN"},
    {10007, "CL8MACCYRILLIC"},
    {10006, "EL8MACGREEK"},
    {10081, "TR8MACTURKISH"},
    {10005, "IW8MACHEBREW"},
    {10004, "AR8ARABICMAC"},
    {10021, "TH8MACTHAI,TH8MACTHAIS"},
    {874, "TH8TISASCII"},
    {20936, "ZHS16CGB231280"},
    {10008, "ZHS16MACCGB23128"},
    {936, "ZHS16GBK"},
    {54936, "ZHS32GB18030"},
    {950, "ZHT16BIG5,ZHT16MSWIN950,ZHT16HKSCS31,ZHT16HKSCS"},
    {437, "US8PC437,US8PC437S,EL8PC437S"},
    {737, "EL8PC737"},
    {775, "BLT8PC775"},
    {852, "EE8PC852"},
    {855, "RU8PC855"},
    {857, "TR8PC857"},
    {858, "WE8PC858"},
    {860, "WE8PC860"},
    {861, "IS8PC861"},
    {863, "CDN8PC863"},
    {865, "N8PC865"},
    {869, "EL8PC869"},
};

// Pages may share an ICU name, as 20932 and 51932 do with EUC-JP, so the table cannot be read
// backwards to one page.
struct IcuRow
{
    unsigned codePage;
    const char *icuName;
};

// Pages whose ICU name is not simply "cp" and the number.
const IcuRow IcuNames[] = {
    {65001, "UTF-8"},
    {1200, "UTF-16LE"},
    {20127, "US-ASCII"},
    {932, "windows-31j"},
    {20932, "EUC-JP"},
    {51932, "EUC-JP"},
    {50939, "ibm-939"},
    {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"},
    {949, "windows-949"},
    {20866, "KOI8-R"},
    {21866, "KOI8-U"},
    {50933, "ibm-933"},
    {10000, "macintosh"},
    {10006, "x-mac-greek"},
    {10007, "x-mac-cyrillic"},
    {10081, "x-mac-turkish"},
    {874, "windows-874"},
    {20936, "GB2312"},
    {10008, "GB2312"},
    {936, "GBK"},
    {54936, "GB18030"},
    {950, "windows-950"},
};

} // namespace charsetcodepage

unsigned CharsetToCodePage(const QString &name)
{
    const QString upper = name.toUpper();
    // Splitting first makes the comparison cover whole names, so UTF8 matches as an entry of its
    // own and not as the tail of AL32UTF8. An empty input equals none of the parts and ends at 0.
    for (const auto &row : charsetcodepage::Charsets)
        for (const QString &candidate : QString::fromLatin1(row.names).split(QLatin1Char(',')))
            if (candidate == upper)
                return row.codePage;
    return 0;
}

QByteArray CodePageIcuName(unsigned codePage)
{
    if (codePage == 0)
        return QByteArray();
    for (const auto &row : charsetcodepage::IcuNames)
        if (row.codePage == codePage)
            return QByteArray(row.icuName);
    // These pages have no rows above because the name follows from the number: 1251 gives
    // windows-1251.
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    // Other numbers, such as 850 for cp850, are not checked against ICU here, so the caller has to
    // test the converter it opens.
    return "cp" + QByteArray::number(codePage);
}
