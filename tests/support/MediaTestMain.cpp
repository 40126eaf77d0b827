// The main of the test programs that make players, thumbnails or frame grabs. A pipeline that a
// test lets go stops on a worker thread; once the tests have run, every such pipeline reaches NULL
// before main returns, while everything its streaming threads may still use exists.
#include "MediaRuntime.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    MediaRuntime::shutdown();
    return result;
}
