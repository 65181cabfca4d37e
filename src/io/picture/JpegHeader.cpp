#include "io/picture/JpegHeader.h"

#include "io/picture/BitmapOrientation.h"

#include <QtEndian>

// The library's readers of EXIF and XMP blocks, as its JPEG reader calls them. Their header also
// declares its TIFF helpers, which need the TIFF library's headers the build has no use for.
OIIO_NAMESPACE_BEGIN
OIIO_API bool decode_exif(string_view exif, ImageSpec& spec);
OIIO_API bool decode_xmp(string_view xml, ImageSpec& spec);
OIIO_NAMESPACE_END

namespace {

const QByteArray exifSignature("Exif\0", 5);
const QByteArray xmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);

} // namespace

void JpegHeader::takeApplication(int marker, const QByteArray& data)
{
    if (marker == 0xe0) {
        // As the decoder reads a JFIF segment: its first 14 bytes, the last found counting.
        if (data.size() >= 14 && data.startsWith(QByteArray("JFIF\0", 5))) {
            m_densityUnit = uchar(data.at(7));
            m_xDensity = qFromBigEndian<quint16>(data.constData() + 8);
            m_yDensity = qFromBigEndian<quint16>(data.constData() + 10);
        }
    } else if (marker == 0xe1 && (data.startsWith(exifSignature) || data.startsWith(xmpSignature))) {
        m_applicationData.append(data);
    }
}

OIIO::ImageSpec JpegHeader::spec() const
{
    // CMYK pictures are given as RGB.
    OIIO::ImageSpec spec(sides.width(), sides.height(), components == 4 ? 3 : components, OIIO::TypeDesc::UINT8);
    for (const QByteArray& block : m_applicationData) {
        if (block.startsWith(exifSignature)) {
            // "Exif\0\0", then the TIFF header.
            if (block.size() > 6)
                OIIO::decode_exif(OIIO::string_view(block.constData() + 6, size_t(block.size() - 6)), spec);
        } else {
            OIIO::decode_xmp(OIIO::string_view(block.constData(), size_t(block.size())), spec);
        }
    }
    // The reader's own order: the JFIF density when both its values are above 1 (a density of 1
    // gives only the pixels' shape), else the resolution of the EXIF or XMP data. The JFIF unit
    // (none in a file without the segment) holds for whichever is given.
    float xDensity = spec.get_float_attribute("XResolution");
    float yDensity = spec.get_float_attribute("YResolution");
    if (m_xDensity && m_yDensity) {
        xDensity = float(m_xDensity);
        yDensity = float(m_yDensity);
        if (m_xDensity > 1 && m_yDensity > 1) {
            spec.attribute("XResolution", xDensity);
            spec.attribute("YResolution", yDensity);
        }
    }
    if (xDensity && yDensity && spec.extra_attribs.contains("XResolution")) {
        switch (m_densityUnit) {
        case 0:
            spec.attribute("ResolutionUnit", "none");
            break;
        case 1:
            spec.attribute("ResolutionUnit", "in");
            break;
        case 2:
            spec.attribute("ResolutionUnit", "cm");
            break;
        default:
            break;
        }
    }
    return spec;
}

int JpegHeader::orientation() const
{
    return BitmapOrientation::of(spec().get_int_attribute("Orientation", 1));
}
