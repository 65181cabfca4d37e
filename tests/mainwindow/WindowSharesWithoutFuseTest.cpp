/*
 * Runs SharesWithoutFuse::expectSkipped with the pattern "*Share*" once for each of the two Hidden
 * values, Device and Fusermount, naming each case by SharesWithoutFuse::testName.
 */
#include "SharesWithoutFuse.h"

#include <gtest/gtest.h>

namespace {

class WindowSharesWithoutFuseTest : public ::testing::TestWithParam<SharesWithoutFuse::Hidden>
{
};

TEST_P(WindowSharesWithoutFuseTest, SkipSayingWhyAndTheRunPasses)
{
    SharesWithoutFuse::expectSkipped("*Share*", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Hidden, WindowSharesWithoutFuseTest,
                         ::testing::Values(SharesWithoutFuse::Hidden::Device, SharesWithoutFuse::Hidden::Fusermount),
                         SharesWithoutFuse::testName);

} // namespace
