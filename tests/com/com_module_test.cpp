/*
 * Checks that a surplus server unlock leaves the lock count as it was, so the next lock still
 * raises it by one.
 */
#include "com/com_module.h"

#include <gtest/gtest.h>

TEST(ComModule, UnbalancedUnlockDoesNotHideALaterLock) {
    int32_t before = ComModule::serverLocks();
    ComModule::lockServer(true);
    ComModule::lockServer(false);
    ComModule::lockServer(false);  // one too many: ignored
    EXPECT_EQ(ComModule::serverLocks(), before);
    ComModule::lockServer(true);
    EXPECT_EQ(ComModule::serverLocks(), before + 1);
    ComModule::lockServer(false);
}
