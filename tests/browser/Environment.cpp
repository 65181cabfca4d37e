#include "browser/TestHome.h"
#include "io/picture/HangingReaders.h"

VYX_TEST_HOME_ENVIRONMENT("test_browser")

namespace {
// A browser asks thumbnails of files the stand-in reader never answers.
[[maybe_unused]] const bool g_endHangingReaders = HangingReaders::endAfterEachTest();
} // namespace
