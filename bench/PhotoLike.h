#pragma once

#include <QImage>
#include <QSize>

// A picture with detail everywhere, so that its file is of a photo's kind and size; the same for
// the same seed.
QImage photoLike(QSize size, int seed);
