#include "core_gui/printing/htmlprinting.h"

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
    const QString path = url.isLocalFile() ? url.toLocalFile() : file;
    if (!QFileInfo(path).isFile())
        throw SystemException(QStringLiteral("The HTML file \"%1\" does not exist").arg(file));
    return path;
}

std::unique_ptr<QTextDocument> readDocument(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw SystemException(QStringLiteral("The HTML file \"%1\" cannot be read: %2").arg(path, in.errorString()));
    auto document = std::make_unique<QTextDocument>();
    document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    document->setHtml(QString::fromUtf8(in.readAll()));
    return document;
}

} // namespace htmlprinting

QString PrintHTMLDocument(const QString &file)
{
    const QString path = htmlprinting::localPath(file);
    const auto document = htmlprinting::readDocument(path);
    QPrinter printer(QPrinter::HighResolution);
    QString pdf;
    if (QPrinterInfo::defaultPrinter().isNull()) {
        const QFileInfo info(path);
        pdf = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    printer.setDocName(QFileInfo(path).fileName());
    document->print(&printer);
    if (!pdf.isEmpty() && !QFileInfo(pdf).isFile())
        throw SystemException(QStringLiteral("The PDF file \"%1\" could not be written").arg(pdf));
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
