#include "SharesWithoutFuse.h"

#include <gtest/gtest.h>

namespace {

class BrowserSharesWithoutFuseTest : public ::testing::TestWithParam<SharesWithoutFuse::Hidden>
{
};

TEST_P(BrowserSharesWithoutFuseTest, SkipSayingWhyAndTheRunPasses)
{
    SharesWithoutFuse::expectSkipped("*Share*", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Hidden, BrowserSharesWithoutFuseTest,
                         ::testing::Values(SharesWithoutFuse::Hidden::Device, SharesWithoutFuse::Hidden::Fusermount),
                         SharesWithoutFuse::testName);

} // namespace
