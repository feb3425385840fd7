// The real client program starts under Wine and, with no world address, ends by itself.
#include <gtest/gtest.h>

#include "process.h"

using testsupport::BinDir;
using testsupport::RunProcess;

TEST(CorvelleSmoke, NoAddressEndsWithZero)
{
    auto r = RunProcess("\"" + BinDir() + "corvelle.exe\"", 60000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
}

TEST(CorvelleSmoke, OptionsAloneAreNoAddress)
{
    auto r = RunProcess("\"" + BinDir() + "corvelle.exe\" -trace -foo", 60000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
}
