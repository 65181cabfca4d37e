#include "SharesWithoutFuse.h"

#include <gtest/gtest.h>

namespace {

class BrowserSharesWithoutFuseTest : public ::testing::TestWithParam<SharesWithoutFuse::Hidden>
{
};

TEST_P(BrowserSharesWithoutFuseTest, SkipSayingWhyAndTheRunPasses)
{
    // The shares only listed in a stand-in mount table, and a reader that only acts unanswering.
    SharesWithoutFuse::expectSkipped("*Share*:PathField*", GetParam(),
                                     "Photos/HeldShare*:UnansweringShareTest.*");
}

INSTANTIATE_TEST_SUITE_P(Hidden, BrowserSharesWithoutFuseTest,
                         ::testing::Values(SharesWithoutFuse::Hidden::Device, SharesWithoutFuse::Hidden::Fusermount),
                         SharesWithoutFuse::testName);

} // namespace
