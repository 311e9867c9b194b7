/*
 * Fills text templates with values to produce report text. A template file is cut into named
 * parts; includes, tokens and segments of a part are worked out once, when it is made, so that
 * adding it for a row just walks its segments. The output collects in one buffer, which is saved
 * as a whole or, after StreamToFile, handed to a file writer in pieces until CommitFile finishes
 * the file. Parts and parameters are found by their upper-cased names.
 */
#include "reporting/exportbuilder/exportbuilder.h"

#include "reporting/reportingerrors.h"
#include "reporting/templates/reportingsysteminfo.h"
#include "reporting/templates/templatemanager.h"

#include "core/system/applicationbasedir.h"
#include "core/system/conversions.h"
#include "core/system/runinterruption.h"
#include "core/text/utf8filewriter.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString crlf = QStringLiteral("\r\n");

// Every kind of line break becomes CR LF.
QString normalizeLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += crlf;
            // The LF of a pair is skipped, as it would otherwise count as a second break: "a\r\nb"
            // keeps one break, while "a\n\rb" gets two.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += crlf;
        } else {
            out += c;
        }
    }
    return out;
}

QString folderOf(const QString &fname)
{
    // Without a file name the folder stays empty and include paths are used as written. Otherwise
    // the closing slash is needed, because expandIncludes joins folder and path by plain
    // concatenation.
    if (fname.isEmpty())
        return QString();
    return QFileInfo(fname).absolutePath() + QLatin1Char('/');
}

// Option words separated by blanks; a double-quoted stretch keeps its blanks.
QStringList optionWords(const QString &s)
{
    QStringList words;
    QString word;
    bool quoted = false;
    // Tells an empty quoted word from no word at all, so that a run of blanks yields no empty
    // words.
    bool any = false;
    for (const QChar c : s) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any)
                words << word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words << word;
    return words;
}

// Reads the inside of a token, without its braces: "name width=10 wrap=words" gives NAME, width 10
// and wrapping at blanks. Values keep their case, and a word without "=" is skipped. An unknown
// key or a bad WRAP or CASE value throws; as tokens are read when a part is made, that happens on
// loading and not when a row is written.
TExportBuilderToken readToken(const QString &inner)
{
    TExportBuilderToken token;
    const qsizetype blank = inner.indexOf(QLatin1Char(' '));
    token.fName = (blank < 0 ? inner : inner.left(blank)).toUpper();
    if (blank < 0)
        return token;
    for (const QString &word : optionWords(inner.mid(blank + 1))) {
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = word.left(eq).toUpper();
        const QString value = word.mid(eq + 1);
        if (key == QLatin1String("WIDTH")) {
            token.fWidth = StrToInt(value);
        } else if (key == QLatin1String("PREFIX")) {
            token.fPrefix = value;
        } else if (key == QLatin1String("POSTFIX")) {
            token.fPostfix = value;
        } else if (key == QLatin1String("NULLVALUE")) {
            token.fNullValue = value;
        } else if (key == QLatin1String("NOTNULLVALUE")) {
            token.fNotNullValue = value;
        } else if (key == QLatin1String("WRAP")) {
            const QString w = value.toUpper();
            if (w != QLatin1String("WORDS") && w != QLatin1String("CHARS"))
                throw EExportBuilderError(QStringLiteral("Parameter wrap=%1 is invalid/unknown").arg(value));
            token.fWrapWords = w == QLatin1String("WORDS");
        } else if (key == QLatin1String("CASE")) {
            const QString c = value.toUpper();
            if (c == QLatin1String("NONE"))
                token.fcharactercase = csNone;
            else if (c == QLatin1String("UPPER"))
                token.fcharactercase = csUpper;
            else if (c == QLatin1String("LOWER"))
                token.fcharactercase = csLower;
            else
                throw EExportBuilderError(QStringLiteral("Parameter case=%1 is invalid/unknown").arg(value));
        } else {
            throw EExportBuilderError(QStringLiteral("Parameter with the name <\"%1\"> is invalid/unknown>").arg(key));
        }
    }
    return token;
}

// A column of one row: where it starts in the row text, its width and value.
struct Column
{
    qsizetype start;
    int width;
    QString value;
    bool wrapWords;
};

// Cuts a value at its own line breaks and then by width: at width 4, "abcdefghij" gives "abcd",
// "efgh" and "ij". The width must be above 0, which AddPart ensures, or the cutting loop would not
// advance.
QStringList columnLines(const QString &value, int width, bool wrapWords)
{
    if (value.isEmpty())
        return {QStringLiteral(" ")};
    QString v = value;
    v.replace(crlf, QStringLiteral("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString &line : v.split(QLatin1Char('\n'))) {
        if (line.size() <= width) {
            lines << line;
            continue;
        }
        if (wrapWords) {
            lines << WrapLineAtBlanks(line, width);
            continue;
        }
        for (qsizetype p = 0; p < line.size(); p += width)
            lines << line.mid(p, width);
    }
    return lines;
}

// Writes each column's lines below each other, appending blank rows as needed.
QString expandColumns(QString row, const std::vector<Column> &columns)
{
    // A blank row is as long as the first one, break included, so line k of a column starts k row
    // lengths further on. In a row of 10 characters plus CR LF, a column at 3 has its second line
    // at 15.
    QString blankRow;
    if (row.endsWith(crlf))
        blankRow = QString(row.size() - 2, QLatin1Char(' ')) + crlf;
    else
        blankRow = QString(row.size(), QLatin1Char(' '));
    const qsizetype rowLength = blankRow.size();
    for (const Column &column : columns) {
        const QStringList lines = columnLines(column.value, column.width, column.wrapWords);
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const QString &line = lines.at(k);
            const qsizetype at = column.start + k * rowLength;
            while (row.size() < at + line.size())
                row += blankRow;
            row.replace(at, line.size(), line);
        }
    }
    return row;
}

} // namespace

// Splits a line into pieces of at most width characters and drops nothing: joined, they give the
// line again. "ab cd ef" at width 5 gives "ab cd" and " ef". A width below 1 returns the line
// whole.
QStringList WrapLineAtBlanks(const QString &line, int width)
{
    if (width < 1)
        return {line};
    QStringList pieces;
    qsizetype indentEnd = 0;
    while (indentEnd < line.size() && line.at(indentEnd) == QLatin1Char(' '))
        ++indentEnd;
    qsizetype p = 0;
    while (line.size() - p > width) {
        // The piece ends before the last run of blanks that starts within the
        // width; the blanks start the next piece. Without one it is cut at the width.
        qsizetype cut = width;
        // Counting down finds the longest piece that fits. k may equal the width, since the blank
        // there already belongs to the next piece, and the loop condition keeps p + k inside the
        // line. k stops at 1, so each pass moves forward.
        for (qsizetype k = width; k > 0; --k) {
            if (line.at(p + k) == QLatin1Char(' ') && p + k > indentEnd && line.at(p + k - 1) != QLatin1Char(' ')) {
                cut = k;
                break;
            }
        }
        pieces << line.mid(p, cut);
        p += cut;
    }
    if (p < line.size())
        pieces << line.mid(p);
    return pieces;
}

// An empty value gives the null text, and a not-null text replaces a filled value outright;
// neither gets the prefix, postfix or case change. The case applies to the value alone: prefix
// "x", postfix "y" and upper case turn "ab" into "xABy".
QString TExportBuilderToken::ProcessToken(const QString &value) const
{
    if (value.isEmpty())
        return fNullValue;
    if (!fNotNullValue.isEmpty())
        return fNotNullValue;
    if (fcharactercase == csNone && fPrefix.isEmpty() && fPostfix.isEmpty())
        return value;
    QString v = value;
    if (fcharactercase == csUpper)
        v = v.toUpper();
    else if (fcharactercase == csLower)
        v = v.toLower();
    return fPrefix + v + fPostfix;
}

// The order matters: includes are expanded first so that tokens in included files are found, then
// tokens are shortened, then the shortened text is cut. The owner's file name must be set
// beforehand, since it starts the list that stops a template from including itself.
TExportBuilderTextPart::TExportBuilderTextPart(TExportBuilder *owner, const QString &text, const QString &baseDir)
{
    QStringList including;
    if (!owner->fFilename.isEmpty())
        including << QFileInfo(owner->fFilename).absoluteFilePath();
    fText = owner->expandIncludes(text, baseDir, including);
    parseTokens();
    cutSegments();
}

// Relies on parseTokens having reduced each token to its name, because the text between the braces
// is looked up as that name. "a{#X}b" becomes the literal "a", the token X and the literal "b".
void TExportBuilderTextPart::cutSegments()
{
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = fText.indexOf(QLatin1String("{#"), pos);
        const qsizetype close = open < 0 ? -1 : fText.indexOf(QLatin1Char('}'), open + 2);
        if (close < 0)
            break;
        const TExportBuilderToken *token = Token(fText.mid(open + 2, close - open - 2));
        if (token) {
            if (open > pos)
                fSegments.push_back({fText.mid(pos, open - pos), false, {}});
            fSegments.push_back({QString(), true, *token});
        } else {
            fSegments.push_back({fText.mid(pos, close + 1 - pos), false, {}});
        }
        pos = close + 1;
    }
    if (pos < fText.size())
        fSegments.push_back({fText.mid(pos), false, {}});
}

// Registers the tokens and rewrites each in place to "{#NAME}". The first occurrence of a name
// supplies the options for later ones too, so "{#X width=5} {#X}" makes both 5 wide. An opening
// without "}" ends the scan and stays plain text.
void TExportBuilderTextPart::parseTokens()
{
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = fText.indexOf(QLatin1String("{#"), pos);
        if (open < 0)
            break;
        const qsizetype close = fText.indexOf(QLatin1Char('}'), open + 2);
        if (close < 0)
            break;
        const TExportBuilderToken token = readToken(fText.mid(open + 2, close - open - 2));
        if (!fTokens.contains(token.fName))
            fTokens.insert(token.fName, token);
        if (token.fWidth > 0)
            fHasColumns = true;
        const QString shortForm = QStringLiteral("{#") + token.fName + QLatin1Char('}');
        fText.replace(open, close - open + 1, shortForm);
        pos = open + shortForm.size();
    }
}

const TExportBuilderToken *TExportBuilderTextPart::Token(const QString &name) const
{
    auto found = fTokens.constFind(name.toUpper());
    return found == fTokens.constEnd() ? nullptr : &found.value();
}

namespace {

// Names are compared upper-cased; the names written are almost always upper-case ASCII already.
QString upperName(const QString &name)
{
    // An upper-case ASCII name is returned as it is, which spares a conversion. A character from
    // 0x80 up goes through toUpper, as it may have an upper-case form.
    const char16_t *text = QStringView(name).utf16();
    const bool upper = std::all_of(text, text + name.size(), [](char16_t c) { return c < u'a' || (c > u'z' && c < 0x80); });
    return upper ? name : name.toUpper();
}

} // namespace

// Stores the name upper-cased and overwrites an earlier value, so a name occurs once. HTML
// encoding happens here, before ProcessToken adds a prefix or postfix, so markup in those is
// written as it stands.
void TExportBuilderParameters::AddParameter(const QString &ParamName, const QString &ParamValue, bool htmlencode)
{
    QString name = upperName(ParamName);
    QString value = htmlencode ? TextToHTML(ParamValue) : ParamValue;
    for (auto &[known, old] : fParameters)
        if (known == name) {
            old = std::move(value);
            return;
        }
    if (fParameters.empty())
        fParameters.reserve(16);
    fParameters.emplace_back(std::move(name), std::move(value));
}

bool TExportBuilderParameters::GetParameter(const QString &ParamName, QString &value) const
{
    const QString *found = FindParameter(ParamName);
    if (found)
        value = *found;
    return found;
}

// The pointer leads into the parameter list itself; use it before parameters are next added,
// removed or cleared.
const QString *TExportBuilderParameters::FindParameter(const QString &ParamName) const
{
    const auto find = [this](const QString &name) -> const QString * {
        for (const auto &[known, v] : fParameters)
            if (known == name)
                return &v;
        return nullptr;
    };
    // The name as given first: a part's tokens ask by their upper-case names.
    if (const QString *value = find(ParamName))
        return value;
    return find(upperName(ParamName));
}

void TExportBuilderParameters::RemoveParameter(const QString &ParamName)
{
    const QString name = upperName(ParamName);
    std::erase_if(fParameters, [&name](const auto &parameter) { return parameter.first == name; });
}

void TExportBuilderParameters::ClearParameters()
{
    fParameters.clear();
}

TExportBuilder::TExportBuilder() = default;
TExportBuilder::~TExportBuilder() = default;

// Replaces each "{*path}" by the file's text, nested includes too. All levels resolve against the
// same baseDir, not the folder of the including file. The list holds the chain of files being
// expanded, not all files seen: a file may be included twice side by side, but one that leads back
// to itself throws, which also ends the recursion.
QString TExportBuilder::expandIncludes(const QString &text, const QString &baseDir, QStringList &including) const
{
    QString out = text;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = out.indexOf(QLatin1String("{*"), pos);
        if (open < 0)
            break;
        const qsizetype close = out.indexOf(QLatin1Char('}'), open + 2);
        if (close < 0)
            break;
        const QString path = baseDir + out.mid(open + 2, close - open - 2).trimmed();
        const QString key = QFileInfo(path).absoluteFilePath();
        if (including.contains(key))
            throw EExportBuilderError(QStringLiteral("File \"%1\" includes itself").arg(path));
        QString content;
        try {
            content = normalizeLineBreaks(StringCollection->LoadStr(path));
            including << key;
            content = expandIncludes(content, baseDir, including);
            including.removeLast();
        } catch (const TextError &) {
            // A file that does not load leaves this message in the text, and the rest of the
            // template is still expanded.
            content = QStringLiteral("(* ERROR: File \"%1\" failed to load. )").arg(path);
        }
        out.replace(open, close - open + 1, content);
        // The inserted text is expanded already.
        pos = open + content.size();
    }
    return out;
}

// Reads parts written as "===#NAME#===", the text, and a closing marker, whose name is not
// compared with the opening one. Text outside such pairs is ignored, and a part without a closing
// marker is not stored. Parts already present stay unless one of the same name replaces them.
void TExportBuilder::LoadTemplate(const QString &fname)
{
    fFilename = fname;
    const QString text = normalizeLineBreaks(StringCollection->LoadStr(fname));
    const QString marker = QStringLiteral("===#");
    const QString markerEnd = QStringLiteral("#===");
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = text.indexOf(marker, pos);
        if (open < 0)
            break;
        const qsizetype nameEnd = text.indexOf(markerEnd, open + marker.size());
        if (nameEnd < 0)
            break;
        const QString name = text.mid(open + marker.size(), nameEnd - open - marker.size());
        qsizetype start = nameEnd + markerEnd.size();
        // The break after the opening marker is dropped; the one ahead of the closing marker stays
        // and ends the part's last line.
        if (text.mid(start, 2) == crlf)
            start += 2;
        const qsizetype close = text.indexOf(marker, start);
        if (close < 0)
            break;
        fTextParts.insert(name.toUpper(),
                          std::make_shared<TExportBuilderTextPart>(this, text.mid(start, close - start), folderOf(fname)));
        const qsizetype closeEnd = text.indexOf(markerEnd, close + marker.size());
        if (closeEnd < 0)
            break;
        pos = closeEnd + markerEnd.size();
    }
}

void TExportBuilder::LoadDefaultTemplate(const QString &fname)
{
    const QString base = GetApplicationBaseDir();
    const QString user = base + QStringLiteral("Templates/UserTemplates/") + fname;
    // A user's template wins over the one of the same name in Templates, and its includes then
    // resolve in its own folder.
    LoadTemplate(QFileInfo::exists(user) ? user : base + QStringLiteral("Templates/") + fname);
}

void TExportBuilder::AddTextPart(const QString &PartName, const QString &PartValue)
{
    fTextParts.insert(PartName.toUpper(), std::make_shared<TExportBuilderTextPart>(this, PartValue, folderOf(fFilename)));
}

bool TExportBuilder::HasTextPart(const QString &PartName) const
{
    return fTextParts.contains(PartName.toUpper());
}

void TExportBuilder::RemoveTextPart(const QString &PartName)
{
    fTextParts.remove(PartName.toUpper());
}

void TExportBuilder::ClearTextParts()
{
    fTextParts.clear();
}

const TExportBuilderTextPart *TExportBuilder::findPart(const QString &PartName) const
{
    auto found = fTextParts.constFind(PartName.toUpper());
    return found == fTextParts.constEnd() ? nullptr : found.value().get();
}

const TExportBuilderTextPart &TExportBuilder::GetTextPart(const QString &PartName) const
{
    const TExportBuilderTextPart *part = findPart(PartName);
    if (!part)
        throw EExportBuilderError(QStringLiteral("Template text part <\"%1\"> was not found.").arg(PartName));
    return *part;
}

// An unknown part throws, while an unknown token returns false and leaves ColWidth untouched. The
// width may be negative, which marks a column that is cut instead of wrapped.
bool TExportBuilder::GetTokenWidth(const QString &PartName, const QString &ColName, int &ColWidth) const
{
    const TExportBuilderToken *token = GetTextPart(PartName).Token(ColName);
    if (!token)
        return false;
    ColWidth = token->fWidth;
    return true;
}

namespace {

// The values every part of every template may show, whatever the report: the
// product's name and version, so that each report says what made it. A call's own
// parameter of the same name comes first.
const QString *commonParameter(const QString &name)
{
    // Built on the first call and kept, so the returned pointers stay valid between calls. The
    // names must be upper case here, as they are compared directly with a token's upper-cased
    // name.
    static const std::pair<QString, QString> common[] = {
        {QStringLiteral("PRODUCT"), TReportingSystemInfo().ApplicationName()},
        {QStringLiteral("PRODUCTVERSION"), TReportingSystemInfo().ApplicationVersion()},
    };
    for (const auto &[key, value] : common)
        if (key == name)
            return &value;
    return nullptr;
}

} // namespace

void TExportBuilder::AddPart(const QString &PartName, const TExportBuilderParameters &Params)
{
    // A report adds a part for each of its rows: a stop asked for meanwhile ends it here.
    ThrowIfReportInterrupted();
    const TExportBuilderTextPart *part = findPart(PartName);
    if (!part)
        throw EExportBuilderError(QStringLiteral("Textpart of the name <\"%1\"> not found.").arg(PartName));
    // Each token is replaced where it stands and the values written are never
    // scanned again. A part without columns is written straight to the text.
    QString columnRow;
    // Column offsets count from the start of the row, so a row with columns is built apart from
    // the text already collected.
    QString &row = part->HasColumns() ? columnRow : fStringBuilder;
    std::vector<Column> columns;
    for (const TExportBuilderTextPart::Segment &segment : part->Segments()) {
        if (!segment.isToken) {
            row += segment.literal;
            continue;
        }
        const TExportBuilderToken &token = segment.token;
        const QString *value = Params.FindParameter(token.fName);
        if (!value)
            value = commonParameter(token.fName);
        if (!value) {
            // A token without a value is written in its short form, which leaves the name of the
            // missing parameter readable in the output.
            row += QStringLiteral("{#") + token.fName + QLatin1Char('}');
            continue;
        }
        const QString v = token.ProcessToken(*value);
        // A negative width pads or cuts in place: at -5, "ab" gets three blanks and "abcdefg"
        // becomes "abcde".
        if (token.fWidth < 0) {
            row += v.leftJustified(-token.fWidth, QLatin1Char(' '), true);
        } else if (token.fWidth > 0) {
            // Blanks hold the place for now; the value is written over them once the length of the
            // whole row is known.
            columns.push_back({row.size(), token.fWidth, v, token.fWrapWords});
            row += QString(token.fWidth, QLatin1Char(' '));
        } else {
            row += v;
        }
    }
    if (part->HasColumns())
        fStringBuilder += expandColumns(columnRow, columns);
    flushStream();
}

// Writes the part without filling in values, so its tokens appear as "{#NAME}", the common ones
// included.
void TExportBuilder::AddPart(const QString &PartName)
{
    const TExportBuilderTextPart *part = findPart(PartName);
    if (!part)
        throw EExportBuilderError(QStringLiteral("Textpart of the name <\"%1\"> not found.").arg(PartName));
    fStringBuilder += part->Text();
    flushStream();
}

void TExportBuilder::Add(const QString &s)
{
    fStringBuilder += s;
    flushStream();
}

void TExportBuilder::Add(int i)
{
    // Short pieces do not check the buffer's size; they wait for the next call that does.
    fStringBuilder += QString::number(i);
}

void TExportBuilder::Add(const QDateTime &dt)
{
    fStringBuilder += StringCollection->DateTimeShortOracle(dt);
}

void TExportBuilder::AddLine()
{
    fStringBuilder += crlf;
}

void TExportBuilder::AddLine(const QString &s)
{
    Add(s);
    AddLine();
}

void TExportBuilder::AddLine(int i)
{
    Add(i);
    AddLine();
}

void TExportBuilder::AddLine(const QDateTime &dt)
{
    Add(dt);
    AddLine();
}

// Saves what the buffer holds now; pieces already handed to a stream are no longer in it.
void TExportBuilder::SaveToFile(const QString &fname, TSaveEncodingMode encoding) const
{
    SaveReportText(fStringBuilder, fname, encoding);
}

// Text collected before this call goes into the file too, ahead of what follows.
void TExportBuilder::StreamToFile(const QString &fname)
{
    fStream = std::make_unique<TUtf8FileWriter>(fname);
    flushStream();
}

// Hands over the rest, however small, and then finishes the file. It needs a stream opened by
// StreamToFile; after a successful commit the stream is gone, so a second call throws.
void TExportBuilder::CommitFile()
{
    if (!fStream)
        throw EExportBuilderError(QStringLiteral("No file is being written"));
    fStream->Write(fStringBuilder);
    fStringBuilder.clear();
    // A stop asked for meanwhile leaves the file as it was.
    ThrowIfReportInterrupted();
    fStream->Commit();
    fStream.reset();
}

void TExportBuilder::flushStream()
{
    // Pieces of about a megabyte: few writes, and the text never grows large.
    constexpr qsizetype pieceSize = 1 << 20;
    // Without a stream the whole text stays in memory for SaveToFile. The size counts UTF-16
    // units: 1 << 20 is 1048576 of them, about 2 MB of memory.
    if (!fStream || fStringBuilder.size() < pieceSize)
        return;
    ThrowIfReportInterrupted();
    fStream->Write(fStringBuilder);
    // Unlike clear(), resize(0) keeps the allocated memory, which the next piece then fills again.
    fStringBuilder.resize(0);
}
