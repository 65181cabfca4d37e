#include "SharesWithoutFuse.h"

#include <gtest/gtest.h>

namespace {

class PictureSharesWithoutFuseTest : public ::testing::TestWithParam<SharesWithoutFuse::Hidden>
{
};

TEST_P(PictureSharesWithoutFuseTest, SkipSayingWhyAndTheRunPasses)
{
    // The shares only listed in a stand-in mount table, and the pictures shared in memory.
    SharesWithoutFuse::expectSkipped("*Share*", GetParam(), "*/Listed*:SharedPictures.*");
}

INSTANTIATE_TEST_SUITE_P(Hidden, PictureSharesWithoutFuseTest,
                         ::testing::Values(SharesWithoutFuse::Hidden::Device, SharesWithoutFuse::Hidden::Fusermount),
                         SharesWithoutFuse::testName);

} // namespace
