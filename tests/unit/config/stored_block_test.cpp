// The stored block in the tail of the program's own file.
#include "config/stored_block.h"

#include <gtest/gtest.h>

#include "core/config_block.h"
#include "platform/platform.h"

namespace {

TEST(StoredBlock, ProgramFileWithoutABlockKeepsTheCompiledInDefaults) {
    // The test program itself carries no stored block.
    setBuiltinDefaults(config);
    config.insertChar = '#';
    EXPECT_FALSE(loadStoredBlock());
    EXPECT_EQ(config.insertChar, '#');
    EXPECT_FALSE(platform::ioFailurePending());
    setBuiltinDefaults(config);
}

}  // namespace
