#pragma once

#include "test_support.h"

#include "script/suite/talvenscriptsuite.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace suitetest {

// A script text with "///" header lines.
inline QString headerScript(const QString &header, const QString &body = QStringLiteral("begin\r\nend.\r\n"))
{
    QString text;
    for (const QString &line : header.split(QLatin1Char('\n')))
        text += QStringLiteral("/// ") + line + QStringLiteral("\r\n");
    return text + body;
}

inline QByteArray pngBytes(const QColor &colour, int size = 16)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A suite installation in a temporary folder: the metadata folder with its
// "talvendevloc.txt" and the suite's root folder beside it.
class SuiteFolders
{
public:
    SuiteFolders() { QDir().mkpath(metadata()); }

    QString metadata() const { return m_dir.file(QStringLiteral("meta")); }
    QString root() const { return m_dir.file(QStringLiteral("suite")); }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

    // Names the root in "talvendevloc.txt", ended by a line break as editors
    // write it.
    void install() const { locate(root() + QStringLiteral("\n")); }
    void locate(const QString &text) const { m_dir.write(QStringLiteral("meta/talvendevloc.txt"), text.toUtf8()); }

    QString write(const QString &relative, const QByteArray &bytes) const
    {
        return m_dir.write(QStringLiteral("suite/") + relative, bytes);
    }
    QString script(const QString &relative, const QString &text) const { return write(relative, text.toUtf8()); }
    void folder(const QString &relative) const { QDir().mkpath(path(relative)); }
    void link(const QString &target, const QString &relative) const { QFile::link(target, path(relative)); }

    // The small suite most tests use:
    //   Forms/          index.xml (title "Forms Tools", description with markup), index.png
    //     Rename.p2s    header with title, id, history
    //     Rename.rtf
    //     zeta.P2S      no header
    //   Lists/          index.xml linking "rename" and "NOSUCH"
    //     Alpha.p2s     header with a mid-script title line
    //   ~Shared/        merged into the root
    //     Common.p2s
    //   Secret/         index.xml hidden
    //     Hidden.p2s
    //   Top.p2s
    void writeSample() const
    {
        install();
        write(QStringLiteral("Forms/index.xml"),
              "<folder><title>Forms Tools</title><description>Tools for <b>forms</b></description></folder>");
        write(QStringLiteral("Forms/index.png"), pngBytes(Qt::red));
        script(QStringLiteral("Forms/Rename.p2s"),
               headerScript(QStringLiteral("<title>Rename Items</title>\n<uniqueid>rename</uniqueid>\n"
                                           "<description>Renames &lt;items&gt;</description>\n"
                                           "<history><entry version=\"1.0\"/><entry version=\"1.1\"/></history>")));
        write(QStringLiteral("Forms/Rename.rtf"), "{\\rtf1\\ansi Renames {\\b items}.}");
        script(QStringLiteral("Forms/zeta.P2S"), QStringLiteral("begin end."));
        write(QStringLiteral("Lists/index.xml"),
              "<folder><linkedscripts><link uniqueid=\"Rename\"/><link uniqueid=\"NOSUCH\"/>"
              "<other uniqueid=\"x\"/></linkedscripts></folder>");
        script(QStringLiteral("Lists/Alpha.p2s"),
               QStringLiteral("begin\r\n  LogAdd('a');\r\n/// <title>Alpha List</title>\r\nend.\r\n"));
        script(QStringLiteral("~Shared/Common.p2s"), QStringLiteral("begin end."));
        write(QStringLiteral("Secret/index.xml"), "<folder><hidden>yes</hidden></folder>");
        script(QStringLiteral("Secret/Hidden.p2s"), QStringLiteral("begin end."));
        script(QStringLiteral("Top.p2s"), headerScript(QStringLiteral("<title>Top Script</title>")));
    }

private:
    testsupport::TempDir m_dir;
};

// The titles of items, in order.
inline QStringList titles(const QList<talven::TTalvenItem *> &items)
{
    QStringList list;
    for (const talven::TTalvenItem *item : items)
        list.append(item->GetTitle());
    return list;
}

} // namespace suitetest
