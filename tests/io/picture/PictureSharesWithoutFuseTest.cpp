#include "SharesWithoutFuse.h"

#include <gtest/gtest.h>

namespace {

class PictureSharesWithoutFuseTest : public ::testing::TestWithParam<SharesWithoutFuse::Hidden>
{
};

TEST_P(PictureSharesWithoutFuseTest, SkipSayingWhyAndTheRunPasses)
{
    SharesWithoutFuse::expectSkipped("*Share*", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Hidden, PictureSharesWithoutFuseTest,
                         ::testing::Values(SharesWithoutFuse::Hidden::Device, SharesWithoutFuse::Hidden::Fusermount),
                         SharesWithoutFuse::testName);

} // namespace
