#include <gtest/gtest.h>

#include <string>

#include "platform/log/log.h"

namespace {

using platform::Log;

// The memory sink keeps the latest lines; an error it has let go of is still seen by expect-no-errors.
TEST(LogMemory, KeepsTheLatestLinesAndTheFirstError) {
    Log log;
    log.info("start");
    log.error("disk full");
    for (std::size_t i = 0; i < 3 * Log::kMemoryLines; ++i) log.info("line " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), Log::kMemoryLines);
    EXPECT_EQ(log.lines().back().text, "line " + std::to_string(3 * Log::kMemoryLines - 1));
    EXPECT_EQ(log.lines().front().text, "line " + std::to_string(2 * Log::kMemoryLines));
    ASSERT_TRUE(log.first_error());
    EXPECT_EQ(log.first_error()->text, "disk full");
    log.clear_memory();
    EXPECT_FALSE(log.first_error());
}

}  // namespace
