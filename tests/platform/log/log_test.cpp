// The runtime log: a failure that comes back every slide is written once with a count, and the memory the log
// keeps stays bounded however long the game runs.

#include "platform/log/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;

std::vector<std::string> lines_with(const Log& log, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
        if (l.text.find(part) != std::string::npos) out.push_back(l.text);
    return out;
}

// A full disk under the banner cache, about 14 hours of slides: the failure is written when it starts, again at
// the 10th, 100th, ... time with the count, and once more with the whole count when it is over; the lines
// between the repeats are all kept.
TEST(Log, ARepeatingFailureIsWrittenOnceAndThenOnlyWithItsCount) {
    std::string tmpl = (fs::temp_directory_path() / "fireline-log-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl, file = dir / "fireline.log";
    constexpr int kSlides = 12503;
    {
        Log log;
        ASSERT_TRUE(log.open_file(file));
        for (int i = 0; i < kSlides; ++i) {
            if (i % 100 == 0) log.info("slide " + std::to_string(i));  // fewer than the memory keeps
            // Another picture each slide: the text changes, the failure is the same one.
            log.repeating(LogLevel::error, "banner cache write",
                          "banners: could not write Com" + std::to_string(i % 3) + ".png: No space left on device");
        }
        EXPECT_EQ(lines_with(log, "slide ").size(), static_cast<std::size_t>(kSlides / 100 + 1));
        log.repeat_ended("banner cache write");
        const auto said = lines_with(log, "could not write");
        ASSERT_EQ(said.size(), 6u);  // the first, at 10, 100, 1000 and 10000, and the whole count at the end
        EXPECT_EQ(said[0], "banners: could not write Com0.png: No space left on device");
        EXPECT_NE(said[1].find("(10 times so far)"), std::string::npos) << said[1];
        EXPECT_NE(said[4].find("(10000 times so far)"), std::string::npos) << said[4];
        EXPECT_NE(said[5].find("(12503 times in all)"), std::string::npos) << said[5];
        for (const auto& l : log.lines())
            if (l.text.find("could not write") != std::string::npos) {
                EXPECT_EQ(l.level, LogLevel::error);
            }

        // Once over, the same failure coming back is news again, and an ended failure that never repeated adds
        // no count.
        log.repeating(LogLevel::error, "banner cache write", "banners: could not write Com1.png: disk gone");
        log.repeat_ended("banner cache write");
        const auto again = lines_with(log, "could not write");
        ASSERT_EQ(again.size(), 7u);
        EXPECT_EQ(again.back(), "banners: could not write Com1.png: disk gone");

        // Still repeating when the log closes: the file gets the count.
        for (int i = 0; i < 3; ++i) log.repeating(LogLevel::warning, "feed", "banners: feed unreachable");
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("warning: banners: feed unreachable (3 times in all)"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("warning: banners: feed unreachable\nwarning: banners: feed unreachable\n"),
              std::string::npos);
    fs::remove_all(dir);
}

// Hours of play write far more than anyone reads back: memory keeps the latest lines, by count and by size.
TEST(Log, TheMemoryKeepsOnlyTheLatestLines) {
    Log log;
    for (int i = 0; i < 300000; ++i) log.info("line " + std::to_string(i));
    EXPECT_LE(log.lines().size(), 20000u);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text, "line 299999");
    EXPECT_EQ(log.lines().front().text, "line " + std::to_string(300000 - log.lines().size()));

    const std::string big(64 * 1024, 'x');
    for (int i = 0; i < 300; ++i) log.warning(big + std::to_string(i));
    std::size_t bytes = 0;
    for (const auto& l : log.lines()) bytes += l.text.size();
    EXPECT_LE(bytes, 8u << 20);
    EXPECT_EQ(log.lines().back().text, big + "299");
}

}  // namespace
