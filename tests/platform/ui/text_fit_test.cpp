// Fitting a text into its box: the largest size that fits, wrapped at words; never below the least size; and at
// the least size, words broken and lines past the foot left out, so nothing spills over the box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/text_fit.h"

namespace {

using platform::fit_text;
using platform::FittedText;

// A font where every character is half a pixel size wide and lines are a pixel size apart: sizes are easy to
// work out by hand.
struct HalfWidth : platform::TextMeasure {
    int calls = 0;
    int width(std::string_view s, int px) override {
        ++calls;
        int chars = 0;
        for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
        return chars * px / 2;
    }
    int line_height(int px) override { return px; }
};

TEST(TextFit, TheLargestSizeThatFitsThenTheLeastWithWordsBrokenAndLinesLeftOut) {
    struct Case {
        const char* what;
        const char* text;
        int box_w, box_h, want, least;
        int px;
        std::vector<std::string> lines;
        bool cut;
    } cases[] = {
        {"fits as it is", "PLAY", 100, 30, 20, 10, 20, {"PLAY"}, false},
        // "SPIELEN" is 7 characters: 7 * 28 / 2 = 98 fits 100.
        {"too wide: smaller until one line fits", "SPIELEN", 100, 30, 40, 10, 28, {"SPIELEN"}, false},
        {"smaller on one line before it wraps", "Game speed now", 100, 60, 20, 10, 14, {"Game speed now"}, false},
        {"wraps at the largest size once one line would be below the least",
         "Game speed now",
         60,
         60,
         20,
         10,
         20,
         {"Game", "speed", "now"},
         false},
        {"wraps and shrinks together", "one two three four", 60, 40, 20, 10, 13, {"one two", "three", "four"}, false},
        {"line feeds stay where they are", "a\n\nb", 100, 100, 20, 10, 20, {"a", "", "b"}, false},
        {"a text asked smaller than the least stays as asked", "x", 100, 10, 8, 10, 8, {"x"}, false},
        {"at the least size a word alone breaks between characters",
         "Schultertaste",
         50,
         40,
         20,
         10,
         10,
         {"Schulterta", "ste"},
         true},
        {"lines past the foot are left out, the last one ending in an ellipsis",
         "aa bb cc dd ee",
         30,
         20,
         20,
         10,
         10,
         {"aa bb", "cc dd\u2026"},
         true},
        {"an ellipsis takes the room of the characters it follows",
         "aaaaa bbbbb ccccc",
         25,
         20,
         20,
         10,
         10,
         {"aaaaa", "bbbb\u2026"},
         true},
        {"characters are not split inside",
         "\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4",
         20,
         40,
         10,
         10,
         10,
         {"\u00e4\u00e4\u00e4\u00e4", "\u00e4\u00e4"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HalfWidth m;
        const FittedText f = fit_text(c.text, c.box_w, c.box_h, c.want, c.least, m);
        EXPECT_EQ(f.px, c.px);
        EXPECT_EQ(f.lines, c.lines);
        EXPECT_EQ(f.cut, c.cut);
        // Whatever happens, the box holds it.
        EXPECT_LE(static_cast<int>(f.lines.size()) * m.line_height(f.px), std::max(c.box_h, m.line_height(f.px)));
        for (const auto& l : f.lines) EXPECT_LE(m.width(l, f.px), c.box_w) << l;
    }
}

TEST(TextFit, TheSameTextAndBoxGiveTheSameLines) {
    HalfWidth a, b;
    const std::string text = "Die Werkzeugtasten rechts bedienen die Teile f\u00fcr dich.";
    const FittedText x = fit_text(text, 180, 50, 30, 10, a), y = fit_text(text, 180, 50, 30, 10, b);
    EXPECT_EQ(x.px, y.px);
    EXPECT_EQ(x.lines, y.lines);
    ASSERT_GE(x.lines.size(), 2u);
    EXPECT_EQ(x.joined().find(x.lines[0] + "\n" + x.lines[1]), 0u);
}

}  // namespace
