#pragma once
// Fitting a text into its box: the largest whole pixel size, from the one asked for down to a least one, at which
// the text fits the box in both directions with its lines as written; failing that, the largest at which it fits
// wrapped at word boundaries; failing that, the least size with long words broken between characters and the
// lines past the box's foot left out, the last shown ending in "...", so a text never spills out of its box. Whole
// sizes and whole-pixel widths keep it repeatable: the same font gives the same lines on every machine.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A font's metrics at a whole pixel size.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int width(std::string_view utf8, int px) = 0;  // of one line
    virtual int line_height(int px) = 0;                   // from one line's top to the next one's
};

struct FittedText {
    int px = 0;
    std::vector<std::string> lines;
    bool cut = false;            // even at the least size it did not fit: characters or lines were left out
    std::string joined() const;  // the lines with a line feed between each two
};

// want_px below least_px is kept as it is (a text is never grown).
FittedText fit_text(std::string_view text, int box_width, int box_height, int want_px, int least_px, TextMeasure& m);

}  // namespace platform
