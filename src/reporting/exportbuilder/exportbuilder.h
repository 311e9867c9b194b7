#pragma once

// Text exports built from part templates. A template file holds named parts,
// each opened by "===#NAME#===" and ended by the next such marker; a part may
// include files ("{*name}", relative to the template's folder) and holds
// tokens ("{#NAME options}") that a call replaces with parameter values.
// Options: WIDTH (negative: fixed width; positive: a wrapped text column),
// PREFIX, POSTFIX, NULLVALUE, NOTNULLVALUE and CASE (NONE, UPPER, LOWER).

#include "core/text/stringcollection.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TExportBuilder;
class TUtf8FileWriter;

enum TExportBuilderCharacterCase { csNone, csUpper, csLower };

// A line too long for a width, in pieces of at most width characters: broken
// before the last blank that fits, so that a word stays whole, and cut only
// where a word alone is longer. Nothing of the line is lost: the blanks of a
// break start the next piece, where a fixed-width text column shows them
// (blanks ending a piece would look like the column's padding), and the pieces
// joined give the line again. The blanks a line starts with (an indentation)
// never make a break; a width below 1 leaves the line whole.
QStringList WrapLineAtBlanks(const QString &line, int width);

class TExportBuilderToken
{
public:
    QString fName;
    int fWidth = 0;
    QString fPrefix;
    QString fPostfix;
    QString fNullValue;
    QString fNotNullValue;
    TExportBuilderCharacterCase fcharactercase = csNone;
    // A column value too wide goes on in the next line after its last word
    // that fits ("wrap=words"), not wherever the width runs out.
    bool fWrapWords = false;

    // The value as the token writes it (before any width is applied).
    QString ProcessToken(const QString &value) const;
};

class TExportBuilderTextPart
{
public:
    // Parses includes and tokens of text; includes are read relative to baseDir.
    TExportBuilderTextPart(TExportBuilder *owner, const QString &text, const QString &baseDir);

    const QString &Text() const { return fText; }
    bool HasColumns() const { return fHasColumns; }
    const TExportBuilderToken *Token(const QString &name) const;

    // The text cut at its tokens: literal text, or a token to replace (an
    // unknown token stays as written). Parts are filled once per report row,
    // so the text is not searched again for each.
    struct Segment
    {
        QString literal;
        bool isToken = false;
        TExportBuilderToken token;
    };
    const std::vector<Segment> &Segments() const { return fSegments; }

private:
    void parseTokens();
    void cutSegments();

    QString fText;
    QMap<QString, TExportBuilderToken> fTokens;
    std::vector<Segment> fSegments;
    bool fHasColumns = false;
};

// The values of one part call, by upper-cased name.
class TExportBuilderParameters
{
public:
    // With htmlencode the value is escaped by TextToHTML first.
    void AddParameter(const QString &ParamName, const QString &ParamValue, bool htmlencode = false);
    bool GetParameter(const QString &ParamName, QString &value) const;
    // The value of a name, or nullptr; valid until the parameters change.
    const QString *FindParameter(const QString &ParamName) const;
    void RemoveParameter(const QString &ParamName);
    void ClearParameters();

private:
    // A part call holds a handful of values: a list searched in order beats hashing them.
    std::vector<std::pair<QString, QString>> fParameters;
};

class TExportBuilder
{
public:
    TExportBuilder();
    ~TExportBuilder();
    TExportBuilder(const TExportBuilder &) = delete;
    TExportBuilder &operator=(const TExportBuilder &) = delete;

    // Reads the file's parts (raises the text toolkit's error when unreadable).
    void LoadTemplate(const QString &fname);
    // fname below "Templates/UserTemplates/" of the base folder when there,
    // else below "Templates/".
    void LoadDefaultTemplate(const QString &fname);

    void AddTextPart(const QString &PartName, const QString &PartValue);
    bool HasTextPart(const QString &PartName) const;
    void RemoveTextPart(const QString &PartName);
    void ClearTextParts();
    const TExportBuilderTextPart &GetTextPart(const QString &PartName) const;
    bool GetTokenWidth(const QString &PartName, const QString &ColName, int &ColWidth) const;

    void AddPart(const QString &PartName, const TExportBuilderParameters &Params);
    void AddPart(const QString &PartName);

    void Add(const QString &s);
    void Add(int i);
    void Add(const QDateTime &dt);
    void AddLine();
    void AddLine(const QString &s);
    void AddLine(int i);
    void AddLine(const QDateTime &dt);

    QString GetText() const { return fStringBuilder; }
    // The text built so far, which the builder lets go of: a report written in
    // pieces takes each piece as it is made.
    QString TakeText() { return std::exchange(fStringBuilder, QString()); }
    void SaveToFile(const QString &fname, TSaveEncodingMode encoding) const;
    // SaveToFile with emUnicode for a text too large to hold whole: the text
    // built so far and all added later go to fname in pieces (GetText keeps
    // only what is not written yet); CommitFile completes the file, which
    // stays as it was until then.
    void StreamToFile(const QString &fname);
    void CommitFile();

    const QString &Filename() const { return fFilename; }

private:
    friend class TExportBuilderTextPart;

    // The text with its includes replaced by the files' contents.
    QString expandIncludes(const QString &text, const QString &baseDir, QStringList &including) const;
    const TExportBuilderTextPart *findPart(const QString &PartName) const;

    QString fFilename;
    QMap<QString, std::shared_ptr<TExportBuilderTextPart>> fTextParts;
    void flushStream();

    QString fStringBuilder;
    std::unique_ptr<TUtf8FileWriter> fStream;
};
