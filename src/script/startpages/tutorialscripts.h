#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// One tutorial script of the list file: its full file name and what the list
// says about it. Script and Filesize are not filled by the list.
struct TDemoScript
{
    TDemoScript(QString filenm, QString desc) : Filename(std::move(filenm)), Description(std::move(desc)) {}

    QString Filename;
    QString Script;
    qint64 Filesize = 0;
    QString Version;
    QString VersionDate;
    QString Description;
    QString Features;
};

// A group of tutorial scripts; the scripts belong to the list, not to it.
struct TDemoScriptCategory
{
    TDemoScriptCategory(QString nm, QString desc) : Name(std::move(nm)), Description(std::move(desc)) {}

    QString Name;
    QString Description;
    QList<TDemoScript *> Scripts;
};

// Every category and script of a list file, in file order.
struct TDemoScriptList
{
    std::vector<std::unique_ptr<TDemoScript>> Scripts;
    std::vector<std::unique_ptr<TDemoScriptCategory>> ScriptCategories;
};

// Reads the tutorial list file: below its root element one "Category" element
// per category (attribute "Text", a "CategoryDesc" element anywhere below it),
// each with "File" children (attribute "Text", the file name relative to
// baseDir + "Scripts/"; a "Desc" element anywhere below it; optional
// attributes "Features", "Version" and "VersionDate"); other children of a
// category are skipped. Comments and processing instructions are no elements.
// A missing file raises the file-open error, a file that does not parse its
// parse error, another element where a category belongs "unknown nodetype in
// p2files.xml!".
TDemoScriptList LoadDemoScripts(const QString &listFile, const QString &baseDir);

// The list page's HTML. With a filter only the scripts whose file name (without
// its folder), description or features contain it, ignoring case, are shown,
// each occurrence marked with <span class="hl">; a category without a shown
// script is left out. Every text from the list is escaped.
QString DemoScriptListHTML(const TDemoScriptList &list, const QString &filter);

// The getting-started page's fixed HTML; its tutorial links point below baseDir.
QString GettingStartedHTML(const QString &baseDir);
