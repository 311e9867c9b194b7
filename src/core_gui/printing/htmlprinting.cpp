#include "core_gui/printing/htmlprinting.h"

#include "core/system/filedeleting.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/system/systemexception.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QUrl>

#include <memory>

namespace htmlprinting {

// The path of a local file given as a path or a file: address.
QString localPath(const QString &file)
{
    const QUrl url(file);
    // A one-letter scheme is a drive letter of a path, not an address.
    if (!url.isLocalFile() && url.scheme().size() > 1)
        throw SystemException(
            QStringLiteral("\"%1\" is an address: only a local HTML file (a path or a file: address) is printed")
                .arg(file));
    const QString path = url.isLocalFile() ? url.toLocalFile() : file;
    if (!QFileInfo(path).isFile())
        throw SystemException(QStringLiteral("The HTML file \"%1\" does not exist").arg(file));
    return path;
}

std::unique_ptr<QTextDocument> readDocument(const QString &path)
{
    QByteArray html;
    try {
        html = ReadFileChecked(path);
    } catch (const FileReadError &e) {
        throw SystemException(QStringLiteral("The HTML file \"%1\" cannot be read: %2").arg(path, e.reason()));
    }
    auto document = std::make_unique<QTextDocument>();
    document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    document->setHtml(QString::fromUtf8(html));
    return document;
}

// Creates the PDF file beside the HTML file under the first free name and
// returns it; creating it exclusively makes sure no existing file is taken.
QString createFreePdfFile(const QString &htmlPath)
{
    const QFileInfo html(htmlPath);
    const QString stem = html.absolutePath() + QLatin1Char('/') + html.completeBaseName();
    constexpr int MaxNumber = 999;
    for (int number = 1; number <= MaxNumber; ++number) {
        const QString name = number == 1 ? stem + QStringLiteral(".pdf")
                                         : stem + QStringLiteral(" (%1).pdf").arg(number);
        const QFileInfo info(name);
        if (info.exists() || info.isSymLink())
            continue;
        try {
            if (CreateNewFile(name, QByteArrayView()))
                return name;
        } catch (const FileWriteError &e) {
            throw SystemException(QStringLiteral("The PDF file \"%1\" cannot be written: %2").arg(name, e.reason()));
        }
        // Taken between the look and the creation: the next name.
    }
    throw SystemException(QStringLiteral("No free name for the PDF file of \"%1\" beside it").arg(htmlPath));
}

} // namespace htmlprinting

QString PrintHTMLDocument(const QString &file)
{
    const QString path = htmlprinting::localPath(file);
    const auto document = htmlprinting::readDocument(path);
    QPrinter printer(QPrinter::HighResolution);
    QString pdf;
    if (QPrinterInfo::defaultPrinter().isNull()) {
        pdf = htmlprinting::createFreePdfFile(path);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    printer.setDocName(QFileInfo(path).fileName());
    document->print(&printer);
    // The document says nothing of a print that could not start: the printer's
    // state and the file's content do.
    const bool failed = printer.printerState() == QPrinter::Error || (!pdf.isEmpty() && QFileInfo(pdf).size() == 0);
    if (failed) {
        if (!pdf.isEmpty()) {
            // The file is the one created above: nothing of the user's is lost.
            DeleteOwnFile(pdf);
            throw SystemException(QStringLiteral("The PDF file \"%1\" could not be written").arg(pdf));
        }
        throw SystemException(QStringLiteral("The HTML file \"%1\" could not be printed").arg(path));
    }
    return pdf;
}

void PreviewHTMLDocument(const QString &file)
{
    const QString path = htmlprinting::localPath(file);
    const auto document = htmlprinting::readDocument(path);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(QFileInfo(path).fileName());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter *target) { document->print(target); });
    dialog.exec();
}
