#pragma once

// The program-wide text toolkit.
//
// Every operation is a const method of TStringCollection that reads only its
// arguments, so the one shared instance `StringCollection` serves all threads.
//
// Conventions shared by all operations:
// - Lengths, positions and counts are in UTF-16 code units; positions are
//   1-based and a search that finds nothing gives 0.
// - Copy(s, Index, Count): an Index below 1 counts as 1 (Count is not
//   shortened), an Index past the end or a negative Count gives the empty
//   text, and Count is cut at the end of the text.
// - Case-insensitive operations use one of three rules, named per operation:
//   "table" (single characters through UpperCaseTable), "locale" (both texts
//   upper- or lower-cased unit by unit, or the user locale's case-insensitive
//   ordering) and "ASCII" (only a-z match A-Z; different lengths never match).
// - Paths use "/" as their separator.

#include "core/text/texterror.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>
#include <type_traits>

// A set of characters (membership is a linear scan).
using charArray = QList<QChar>;
// A list of texts, as returned by Split.
using stringArray = QStringList;

// How SaveStr encodes a text.
enum TSaveEncodingMode {
    emAnsi = 0,       // the ANSI code page, no byte-order mark
    emUnicode = 1,    // UTF-8 with the byte-order mark EF BB BF
    emAutodetect = 2, // emAnsi when the text survives the ANSI code page, else emUnicode
};
// emAnsi and emAutodetect write emUnicode when the ANSI bytes would not read back
// as ANSI (a mark's bytes, or valid UTF-8); under a UTF-8 code page, UTF-8 unmarked.

// Tab width of NormalizeTabs, UnIndentBlock and TextToHTML.
inline constexpr int C_SPACES_IN_TAB = 2;

class TStringCollection
{
public:
    // --- Forward and backward search --------------------------------------

    // First SubStr at or after StartPos (0 counts as 1); IgnoreCase: locale.
    int PosW(const QString &SubStr, const QString &s, int StartPos = 0, bool IgnoreCase = false) const;
    bool PosWB(const QString &SubStr, const QString &s, int &idx, int StartPos = 0, bool IgnoreCase = false) const;
    // First position at or after StartPos holding the character; IgnoreCase: table.
    int PosC(QChar character, const QString &s, int StartPos = 0, bool IgnoreCase = false) const;
    bool PosCB(QChar character, const QString &s, int &idx, int StartPos = 0, bool IgnoreCase = false) const;
    // Last position at or before StartPos (past the end counts as the end,
    // 0 searches nothing); IgnoreCase: table.
    int PosCRev(QChar character, const QString &s, int StartPos, bool IgnoreCase = false) const;
    bool PosCBRev(QChar character, const QString &s, int &idx, int StartPos, bool IgnoreCase = false) const;
    // Start of the last SubStr (starting at or before spos); IgnoreCase: locale.
    int PosRev(const QString &SubStr, const QString &s, bool IgnoreCase = false) const;
    int PosRev(const QString &SubStr, const QString &s, int spos, bool IgnoreCase = false) const;

    bool Contains(QChar c, const QString &s) const;
    bool Contains(const QString &substr, const QString &s) const;
    bool Contains(const QString &substr, const QString &s, int &idx) const;
    bool ContainsIC(const QString &substr, const QString &s) const;
    bool ContainsIC(const QString &substr, const QString &s, int &idx) const;
    bool CharInString(QChar c, const QString &s) const;
    bool InStrings(const QString &s, const QStringList &ss) const;
    bool InStringsIC(const QString &s, const QStringList &ss) const; // ASCII
    int CountChars(const QString &s, QChar SearchChar) const;
    // Non-overlapping occurrences; an empty SearchString gives 0.
    int CountStrings(const QString &s, const QString &SearchString) const;

    // --- Comparisons and tests ---------------------------------------------

    // StripChar #0 compares exactly, otherwise both texts are Strip'ped first.
    bool IsSame(const QString &s1, const QString &s2, QChar StripChar = QChar(0)) const;
    bool IsSameIC(const QString &s1, const QString &s2) const; // ASCII
    bool IsSameIC(const QString &s1, const QString &s2, QChar StripChar) const;
    // The first ln characters of two NUL-terminated texts; locale.
    bool IsSameIC(const QChar *s1, const QChar *s2, int ln) const;
    bool IsSameFirst(const QString &SubStr, const QString &s) const;
    bool IsSameFirst(const QString &SubStr, const QString &s, QChar StripChar) const;
    bool IsSameFirstIC(const QString &SubStr, const QString &s) const; // locale
    bool IsSameFirstIC(const QString &SubStr, const QString &s, QChar StripChar) const;
    bool IsLast(const QString &SubStr, const QString &s) const;
    bool BeginsWith(const QString &s, const QString &substr) const;
    bool BeginsWithIC(const QString &s, const QString &substr) const; // ASCII
    bool BeginsWithAt(const QString &s, int p, const QString &substr) const;
    bool EndsWith(const QString &s, const QString &substr) const;
    bool EndsWithIC(const QString &s, const QString &substr) const; // ASCII
    bool IsInt(const QString &s) const;
    bool IsDouble(const QString &s) const; // "." as decimal point, whatever the locale
    bool IsNum(const QString &s) const;    // only "-" and 0-9
    bool CharIsWhiteSpace(QChar c) const;
    int CompareInt(qint64 d1, qint64 d2) const;
    int CompareFloat(double d1, double d2) const;
    // Natural order: digit runs compare by value, other characters ignoring case.
    int CompareStrNat(const QString &S1, const QString &S2) const;

    // --- Trimming, stripping and purging -------------------------------------

    QString Trim(const QString &s, QChar c) const;
    QString TrimLeft(const QString &s, QChar c) const;
    QString TrimRight(const QString &s, QChar c) const;
    QString TrimLeft(const QString &s) const;  // white space
    QString TrimRight(const QString &s) const; // white space
    QString TrimWhiteSpace(const QString &s) const; // blank, TAB, LF and CR only
    // Trim(s, c) with every inner run of c collapsed to one c.
    QString Strip(const QString &s, QChar c) const;
    QString Purge(const QString &s, const charArray &cSet) const;
    QString PurgeWhiteSpace(const QString &s) const;
    QString PurgeWhile(const QString &s, const charArray &cSet) const;
    QString PurgeWhileRev(const QString &s, const charArray &cSet) const;
    QString PurgeWhileOuter(const QString &s, const charArray &cSet) const;
    QString DelChar(const QString &s, QChar c) const;

    // --- Deleting, cutting and slicing ----------------------------------------

    // Removes SubStr until none is left, also occurrences that removals join.
    QString Del(const QString &SubStr, const QString &s) const;
    QString DelIfFirst(const QString &SubStr, const QString &s) const;
    QString DelIfFirstIC(const QString &SubStr, const QString &s) const;
    QString DelIfLast(const QString &SubStr, const QString &s) const;
    QString DelIfLastIC(const QString &SubStr, const QString &s) const;
    // Returns Copy(s, Index, Count) and deletes it from s (nothing is deleted
    // for an Index below 1 or past the end).
    QString Cut(QString &s, int Index, int Count) const;
    // sright := the text from spos + cutoutcount on; s := the text before spos.
    void BreakAt(QString &s, int spos, QString &sright, int cutoutcount) const;
    QString Copy(const QString &s, int Index, int Count) const;
    QString First(const QString &s, int count) const;
    QString Last(const QString &s, int count) const;
    QChar FirstChar(const QString &s) const;
    QChar LastChar(const QString &s) const;
    QChar At(const QString &s, int Index) const;
    QString SetAt(const QString &s, QChar c, int Index) const;
    QString Insert(const QString &SubStr, const QString &s, int Index) const;
    QString InsertChar(QChar SubChar, const QString &s, int Index) const;
    QString Slice(const QString &s, int spos, int epos) const;
    QString SliceA(const QString &s, int spos, int epos) const;
    QString SliceCopy(const QString &s, int spos, int epos) const;
    QString SliceCut(const QString &s, int spos, int epos) const;
    QString SliceReplace(const QString &sorig, const QString &snew, int spos, int epos) const;
    QString SliceOverwrite(const QString &sorig, const QString &sover, int spos) const;

    // --- Before and after a separator ------------------------------------------
    // "After" gives the empty text when the separator is missing, "Before" the whole text.

    QString After(const QString &SubStr, const QString &s, int Position = 0) const;
    QString AfterIC(const QString &SubStr, const QString &s, int Position = 0) const;
    QString After(const charArray &cSet, const QString &s) const;
    QString AfterNth(const QString &SubStr, const QString &s, int Nth) const;
    QString AfterRev(const QString &SubStr, const QString &s) const;
    QString AfterRev(const charArray &cSet, const QString &s) const;
    QString Before(const QString &SubStr, const QString &s, int Position = 0) const;
    QString BeforeIC(const QString &SubStr, const QString &s, int Position = 0) const;
    QString Before(const charArray &cSet, const QString &s) const;
    QString BeforeNth(const QString &SubStr, const QString &s, int Nth) const;
    QString BeforeRev(const QString &SubStr, const QString &s) const;
    QString BeforeRev(const charArray &cSet, const QString &s) const;

    // --- Tokens, splitting and joining ------------------------------------------

    // Takes the next token separated by SubStr off the front of s.
    QString Parse(const QString &SubStr, QString &s, int Position = 0) const;
    QString Parse(const charArray &cSet, QString &s) const;
    // The parts between separators, empty parts kept; an empty s gives one empty part.
    stringArray Split(const QString &s, QChar splitchar) const;
    QString FirstWord(const QString &s) const;
    QString LastWord(const QString &s) const;
    // The word around position ps, bounded by the separators (and NUL).
    QString ExtractWord(const QString &s, int ps, const charArray &seperators) const;
    // As ExtractWord at line lin (from 1) and column col (from 0).
    QString ExtractWordAt(const QString &s, int lin, int col, const charArray &seperators) const;
    QString RepeatChar(QChar c, int Count) const;
    QString StringOfChar(QChar Ch, int Len) const;
    QString RepeatString(const QString &s, int Count) const;
    // The lines of s in the user locale's case-insensitive order, each ended by CR LF.
    QString Sort(const QString &s) const;
    QString nvl(const QString &s1, const QString &s2) const;
    QString nvl(const QString &s1, const QString &s2, const QString &s3) const;
    template <class T>
        requires std::is_class_v<T>
    T *nvl(T *o1, T *o2) const { return o1 ? o1 : o2; }
    template <class T>
        requires std::is_class_v<T>
    T *nvl(T *o1, T *o2, T *o3) const { return o1 ? o1 : (o2 ? o2 : o3); }
    QString IfThenElse(bool cond, const QString &s1, const QString &s2) const;

    // Scrambled connect strings as they are stored in settings; decrypt gives
    // back any text it does not recognise unchanged.
    QString encrypt(const QString &src) const;
    QString decrypt(const QString &src) const;

    // The characters a word ends at: TAB, CR, LF, blank and ;-+*/=()[].,":<>'
    static const charArray &WordSeparators();

    // --- Replacing ----------------------------------------------------------------

    // Every occurrence replaced; inserted text is never searched again.
    QString Replace(const QString &FindStr, const QString &ReplaceWith, const QString &InStr) const;
    QString Replace(const QString &FindStr, const QString &ReplaceWith, const QString &InStr,
                    bool CaseSensitive) const;
    QString Replace(const QString &FindStr, const QString &ReplaceWith, const QString &InStr, bool WholeWord,
                    bool CaseSensitive, const charArray &Delims) const;
    // One replacement at or after StartAt; StartAt becomes the position after
    // the inserted text, or 0 when nothing was replaced.
    QString ReplaceFirst(const QString &FindStr, const QString &ReplaceAllStr, const QString &InStr, bool wholeword,
                         bool CaseSensitive, const charArray &Delims, int &StartAt) const;
    QString ReplaceChar(const QString &s, QChar OldChar, QChar NewChar) const;
    QString ReplaceChars(const QString &s, const charArray &OldChars, QChar NewChar) const;
    QString SlashAdd(const QString &s) const; // one trailing "/"
    QString SlashDel(const QString &s) const;

    // --- Case, padding and encodings --------------------------------------------

    // Unit-by-unit casing: the length never changes.
    QString UpperCase(const QString &s) const;
    QString LowerCase(const QString &s) const;
    // Upper case after white space, punctuation or a digit, lower case elsewhere.
    QString Capitalize(const QString &S) const;
    // format "capitalize", "upper" or "lower" (any case); empty returns s.
    QString to_char(const QString &s, const QString &format) const;
    // The date in the date-time format language (see dateformat.h).
    QString to_char(const QDateTime &d, const QString &format) const;
    // General floating-point form; format is accepted and not used.
    QString to_char(double f, const QString &format) const;
    QString PadLeft(const QString &s, int len, QChar padchar = QLatin1Char(' ')) const;
    QString PadRight(const QString &s, int len, QChar padchar = QLatin1Char(' ')) const;
    QString Center(const QString &s, int Len, QChar PadChar = QLatin1Char(' ')) const;
    QString Shorten(const QString &s, int len) const;
    // Path shortened for display: the head up to a separator, ".../" and the file name.
    QString TruncPath(const QString &s, int maxLen) const;
    QString HTMLEncode(const QString &s) const;
    QString HTMLDecode(const QString &s) const;
    QString URLEncode(const QString &s) const;
    QString URLDecode(const QString &s) const;
    QByteArray stringToUTF8(const QString &s) const;
    QString UTF8Tostring(const QByteArray &s) const;
    charArray GetCharArray(std::initializer_list<QChar> c) const;
    charArray GetCharArray(const QString &c) const;

    // --- Lines, blocks and files ------------------------------------------------

    // CR LF, LF CR, lone CR, lone LF and U+2028 all become CR LF.
    QString AdjustLineBreaks(const QString &S) const;
    QString NormalizeCRLF(const QString &S) const;
    // Position of line lin's first character; 0 when the text has fewer lines.
    // CR LF, a lone CR and a lone LF each end one line.
    int LineToPos(const QString &s, int lin) const;
    int LineColToPos(const QString &s, int lin, int col) const;
    int PosToLine(const QString &s, int atpos) const;
    QString IndentBlock(const QString &s, int indentsize) const;
    // unindentsize 0: the smallest indent of the non-blank lines.
    QString UnIndentBlock(const QString &s, int unindentsize) const;
    // TABs expanded to the next stop; tabsize 0 means C_SPACES_IN_TAB.
    QString NormalizeTabs(const QString &s, int tabsize) const;
    // Size of the first file the name or wildcard pattern finds; -1 when none.
    qint64 GetFileSize(const QString &fn) const;
    QString GetFileSizeDisplay(const QString &fn) const;

    // --- Text files -------------------------------------------------------------

    // The whole file, decoded by its byte-order mark (UTF-8, UTF-16 LE or BE), else
    // as textfileencoding.h says (UTF-8 when valid). Raises TextFileError.
    QString LoadStr(const QString &fn) const;
    // The same decoding of a file's bytes that were read already.
    QString DecodeStr(const QByteArray &bytes) const;
    // Replaces the file with s in the given encoding. The new content is
    // written beside the file and renamed over it, so a failure leaves the old
    // file as it was. Raises TextError / TextFileError; returns the empty text.
    // A text with an unpaired surrogate is refused (TextError) where it would
    // be written as UTF-8, which cannot hold it.
    QString SaveStr(const QString &s, const QString &fn, TSaveEncodingMode savemode) const;
    // Appends s in the encoding the file already has; a missing or empty file
    // is created as SaveStr with emAutodetect, an unmarked one as it reads. An unpaired
    // surrogate is refused for a UTF-8 file, as by SaveStr. Returns the empty text.
    QString SaveAppendStr(const QString &s, const QString &fn) const;

    // --- Dates and durations ------------------------------------------------------

    QString DateShort(const QDateTime &aDateTime) const;          // dd/mm/yyyy or mm/dd/yyyy
    QString DateShortOracle(const QDateTime &aDateTime) const;    // dd-mmm-yyyy
    QString TimeShortOracle(const QDateTime &aDateTime) const;    // h:nn ampm
    QString DateTimeShort(const QDateTime &aDateTime) const;
    QString DateTimeShortOracle(const QDateTime &aDateTime) const;
    // "d/m/y" read as day, month and year; def when that is not a valid date.
    QDate StringToShortDate(const QString &s, const QDate &def) const;
    qint64 DateTimeToMilliseconds(const QDateTime &aDateTime) const;
    qint64 MillisecondsBetween(const QDateTime &anow, const QDateTime &athen) const;
    QString MillisecondsToString(qint64 duration) const;
};

// The shared instance: set by InitStringCollection, reset by DoneStringCollection.
extern TStringCollection *StringCollection;

// Creates StringCollection. Calls nest: the
// instance lives until the matching number of DoneStringCollection calls.
void InitStringCollection();
// Sets StringCollection to null, then frees the instance (on the last call).
void DoneStringCollection();

// s escaped for display inside an HTML page (leading blanks kept as &nbsp;,
// CR LF as <br/>).
QString TextToHTML(const QString &s);
// The same, leaving double quotes as they are.
QString TextToHTMLKeepQuotes(const QString &s);
// Appends text as a JSON string in UTF-8, quotes included, as the JSON
// library's compact dump writes it (control characters escaped, all else as
// it is, unpaired surrogates replaced).
void AppendJSONString(QByteArray &out, QStringView text);
