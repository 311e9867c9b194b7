#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// The number of object-type images; the subclassed copies follow them.
inline constexpr int ObjectTypeImageCount = 99;
// The object-type image whose opaque pixels mark a subclassed object.
inline constexpr int SubclassOverlayImageIndex = 55;

// A small picture whose pixels are indexes into a colour table, the form a GIF file holds.
struct TPalettePicture
{
    int Width = 0;
    int Height = 0;
    std::vector<quint32> Palette;  // 0xRRGGBB per entry, at most 256 entries
    int TransparentIndex = -1;     // the entry that shows the background, or -1
    std::vector<quint8> Pixels;    // row by row, Width * Height entries
};

// The GIF file of a picture (version 89a, one frame, LZW-compressed).
QByteArray EncodeGif(const TPalettePicture &picture);

// The picture of an object-type image index, as the HTML exports show it: a
// pictogram of what the object type is.
TPalettePicture ObjectTypePicture(int imageindex);
// The same with the subclass sign (the picture of the overlay image) drawn over it.
TPalettePicture SubclassedObjectTypePicture(int imageindex);

// Writes the picture of every object-type image and of its subclassed copy into folder
// (created when missing), under the names GetImageFilename gives them; raises
// QuelvarException when a file cannot be written.
void WriteObjectTypePictures(const QString &folder);
