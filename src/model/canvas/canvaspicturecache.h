#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>

#include <mutex>

// Pictures of canvases one run drew, by what each was drawn from (see
// CanvasDrawingInputs: equal inputs with equal palettes draw equal pictures). A
// directory compare meets the same canvas drawn from the same inputs in many files
// (copies of one form, a form against its many versions); it draws each once. Holds at
// most a few pictures' worth of bytes and lets the least recently used go first. Safe
// to use from several threads.
class TCanvasPictureCache
{
public:
    // The picture kept for the key; a null image when none is.
    QImage picture(const QByteArray &key);
    // Keeps the picture drawn from the key; a null picture or an empty key is not kept.
    void keep(const QByteArray &key, const QImage &picture);

private:
    struct Entry
    {
        QImage picture;
        quint64 used = 0;
    };

    std::mutex m_mutex;
    QHash<QByteArray, Entry> m_pictures;
    qsizetype m_bytes = 0;
    quint64 m_uses = 0;
};
