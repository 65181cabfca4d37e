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

// The run where a part is missing already: a container without FUSE. The checks are the same in
// every test executable, so they are run so here alone.
TEST_P(PictureSharesWithoutFuseTest, ChecksHoldWhereItIsMissingAlready)
{
    SharesWithoutFuse::expectChecksHoldWhereMissing(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Hidden, PictureSharesWithoutFuseTest,
                         ::testing::Values(SharesWithoutFuse::Hidden::Device, SharesWithoutFuse::Hidden::Fusermount,
                                           SharesWithoutFuse::Hidden::Both),
                         SharesWithoutFuse::testName);

} // namespace
