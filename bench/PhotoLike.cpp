/*
 * Fills an RGB32 image with gradients across x, y and the diagonal, each pixel shifted by noise
 * from an xorshift generator whose start depends on the seed.
 */
#include "PhotoLike.h"

QImage photoLike(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 2463534242u + quint32(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // One xorshift step per pixel; the state carries across lines, so no two rows share
            // noise.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Low five bits give grain 0 to 31; `& 255` wraps each sum, so 250 + 10 gives 4.
            const int grain = int(state & 31);
            line[x] = qRgb((x * 255 / size.width() + grain) & 255, (y * 255 / size.height() + grain) & 255,
                           ((x + y) / 8 + grain) & 255);
        }
    }
    return image;
}
