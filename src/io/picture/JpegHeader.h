#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

#include <OpenImageIO/imageio.h>

// What a JPEG file says of its picture before its first scan: the frame's sides, the JFIF
// density and the EXIF and XMP blocks, as JpegFileCheck gathers them on its walk. The image
// library's decoder answers the same only once it has started on the pixels, which for a picture
// of several scans means decoding them all.
class JpegHeader
{
public:
    // The picture's description as the image library's JPEG reader gives it once it has opened the
    // file: sides, and the metadata its resolution and orientation come from.
    OIIO::ImageSpec spec() const;
    // The orientation (1 to 8) the image library's reader gives the picture: 1 where an EXIF block
    // it finds damaged holds one.
    int orientation() const;

    // Takes an application segment (its marker's 0xe0 to 0xef, its bytes after the length) the
    // way the decoder keeps it.
    void takeApplication(int marker, const QByteArray& data);

    QSize sides;
    int components = 0;

private:
    // Defaults of the decoder for a file without a JFIF segment.
    int m_densityUnit = 0;
    int m_xDensity = 1;
    int m_yDensity = 1;
    // Application segments 1 (EXIF, XMP), in file order, without their marker and length.
    QList<QByteArray> m_applicationData;
};
