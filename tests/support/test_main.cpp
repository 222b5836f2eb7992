/*
 * Gives the tests a fresh config home, then runs them.
 */
#include "support/fresh_config_home.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    pomelux::test::useFreshConfigHome();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
