#pragma once

// Text exports built from part templates. A template file holds named parts,
// each opened by "===#NAME#===" and ended by the next such marker; a part may
// include files ("{*name}", relative to the template's folder) and holds
// tokens ("{#NAME options}") that a call replaces with parameter values.
// Options: WIDTH (negative: fixed width; positive: a wrapped text column),
// PREFIX, POSTFIX, NULLVALUE, NOTNULLVALUE and CASE (NONE, UPPER, LOWER).

#include "core/text/stringcollection.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class TExportBuilder;

enum TExportBuilderCharacterCase { csNone, csUpper, csLower };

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

private:
    void parseTokens();

    TExportBuilder *fOwner;
    QString fText;
    QMap<QString, TExportBuilderToken> fTokens;
    bool fHasColumns = false;
};

// The values of one part call, by upper-cased name.
class TExportBuilderParameters
{
public:
    // With htmlencode the value is escaped by TextToHTML first.
    void AddParameter(const QString &ParamName, const QString &ParamValue, bool htmlencode = false);
    bool GetParameter(const QString &ParamName, QString &value) const;
    void RemoveParameter(const QString &ParamName);
    void ClearParameters();

private:
    QHash<QString, QString> fParameters;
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
    void SaveToFile(const QString &fname, TSaveEncodingMode encoding) const;

    const QString &Filename() const { return fFilename; }

private:
    friend class TExportBuilderTextPart;

    // The text with its includes replaced by the files' contents.
    QString expandIncludes(const QString &text, const QString &baseDir, QStringList &including) const;
    const TExportBuilderTextPart *findPart(const QString &PartName) const;

    QString fFilename;
    QMap<QString, std::shared_ptr<TExportBuilderTextPart>> fTextParts;
    QString fStringBuilder;
};
