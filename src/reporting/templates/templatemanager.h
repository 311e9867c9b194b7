#pragma once

// The one renderer of the task modules' reports. It finds a report kind's
// template files (the user's own in "Templates/UserTemplates/" and the shipped
// ones in "Templates/DefaultTemplates/", each with "_common" pieces per kind
// and for all kinds), renders HTML and text reports through the Mustache
// engine, fills workbook templates, and writes the report data as JSON or XML.
// It also turns objects with Q_PROPERTYs into report JSON.

#include "core/text/stringcollection.h"
#include "reporting/mustache/synmustache.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// Makes a report value of a marker the data holds in its place: true with made
// set for a marker, false for any other value.
using TReportDataExpander = std::function<bool(const TJson &found, TJson &made)>;

namespace pugi {
class xml_document;
}

// The report kind; its name without "tt" names its template folder.
enum TTemplateType { ttAnalyzer, ttCompare, ttExplorer, ttPropertyViewer, ttCompareViewer, ttBatch, ttSearch };

enum TOutputFormat { tofAutodetect = 0, tofHTML = 1, tofTXT = 2, tofJSON = 3, tofXML = 4, tofExcel = 5 };

// "Compare" for ttCompare.
QString TemplateTypeFolder(TTemplateType typ);

class TTemplateManager
{
public:
    // baseDir: the program's base folder, ending in "/".
    explicit TTemplateManager(QString baseDir);

    const QString &BaseDir() const { return m_baseDir; }
    QString GetTemplateDir(TTemplateType typ) const;
    QString GetUserTemplateDir(TTemplateType typ) const;

    // The first existing one of the template folder, the kind's "_common" and
    // the all-kinds "_common", below the user folders first unless forcedefloc.
    bool GetFileLocation(const QString &fn, TTemplateType typ, const QString &tmpname, QString &filnamout,
                         bool forcedefloc) const;
    // Raises "unhandled template type" for a format outside 1 to 5; JSON and
    // XML have no template file.
    bool GetTemplateFilename(TTemplateType typ, const QString &tmpname, QString &filnamout, TOutputFormat fmt,
                             bool forcedefloc) const;
    // The template text with its includes expanded; raises "template not found".
    QString GetTemplateContent(TTemplateType typ, const QString &tmpname, TOutputFormat fmt, bool forcedefloc) const;
    // Expands "{{+name}}" (user folders first) and "{{++name}}" (shipped first),
    // then, when the text uses "{{~}}", makes that marker its only line break.
    QString ProcessTemplateIncludes(TTemplateType typ, const QString &tmpname, const QString &tmpcontent,
                                    bool forcedefloc) const;

    QString RunReport(TTemplateType typ, const QString &jsondata, const QString &tmpname, TOutputFormat fmt,
                      bool forcedefloc = false) const;
    QString RunReport(TTemplateType typ, const QObject *data, const QString &tmpname, TOutputFormat fmt,
                      bool forcedefloc = false) const;

    // Saved as UTF-8 with byte-order mark; withreffiles copies the files of the
    // template folders that the report names into the report's folder.
    void SaveReportHTML(TTemplateType typ, const QString &json, const QString &filnam, const QString &tmpname,
                        bool withreffiles) const;
    void SaveReportTXT(TTemplateType typ, const QString &json, const QString &filnam, const QString &tmpname) const;
    void SaveReportXLS(TTemplateType typ, const QString &json, const QString &filnam, const QString &tmpname) const;
    // The same from a workbook template file of the user's own.
    void SaveReportXLSFromFile(const QString &json, const QString &templateFile, const QString &filnam) const;
    // The same from report data already in memory: no JSON text is made and read again.
    // expand: the markers data holds for parts made when the template reaches them
    // (see TSynMustacheRenderOptions::expand); the workbook then fills as they come.
    void SaveReportXLSData(TTemplateType typ, TJson data, const QString &filnam, const QString &tmpname,
                           const TReportDataExpander &expand = {}) const;
    void SaveReportXLSDataFromFile(TJson data, const QString &templateFile, const QString &filnam,
                                   const TReportDataExpander &expand = {}) const;
    // UTF-8 without byte-order mark.
    void SaveAsJSON(const QString &json, const QString &filnam) const;
    void SaveAsJSON(const QObject *data, const QString &filnam) const;
    void SaveJSONAsJSON(const TJson &json, const QString &filnam) const;
    void SaveJSONAsXML(const TJson &json, const QString &filnam) const;
    void SaveAsXML(const QObject *data, const QString &filnam) const;

    static TJson ObjectToJSON(const QObject *obj);
    static TJson ArrayToJSON(const QVariant &list);
    static QString ObjectToJSONString(const QObject *obj);
    static std::unique_ptr<pugi::xml_document> JSONToXML(const TJson &json);
    static std::unique_ptr<pugi::xml_document> ObjectToXML(const QObject *obj);
    static QString JSONToString(const TJson &json);
    // One element of an array of the report data as JSONToXML writes it inside
    // the document: its "item" element, indented at depth, with its line break.
    static QByteArray JSONItemToXMLBytes(const TJson &element, unsigned depth);
    // The document as UTF-8 text with its declaration, indented.
    static QByteArray XMLToBytes(const pugi::xml_document &doc);

    // The report JSON; raises when it does not parse.
    static TJson ParseReportJSON(const QString &json);

private:
    QString expandIncludes(TTemplateType typ, const QString &tmpname, const QString &text, QStringList &including) const;
    void copyReferencedFiles(TTemplateType typ, const QString &tmpname, const QString &report, const QString &filnam) const;

    QString m_baseDir;
};

// The process-wide manager, made at start-up.
extern TTemplateManager *TemplateManager;
void CreateTemplateManager(const QString &baseDir);
void DestroyTemplateManager();

// Writes the bytes to a temporary file beside fn and renames it over fn, so a
// failure leaves an older file as it was. Raises EReportError; a stop asked for
// before the rename raises RunInterruptedException and leaves fn as it was.
void WriteReportFile(const QString &fn, const QByteArray &bytes);
// The text of a report saved as TStringCollection::SaveStr does; a UTF-8 one
// (emUnicode) in pieces, so that a stop asked for meanwhile leaves fn as it
// was and raises RunInterruptedException.
void SaveReportText(const QString &text, const QString &fn, TSaveEncodingMode encoding);
