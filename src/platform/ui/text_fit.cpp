#include "platform/ui/text_fit.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Where the UTF-8 character starting at i ends.
std::size_t next_char(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

std::vector<std::string_view> paragraphs(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// Greedy word wrap of one paragraph; false when a word alone is wider than the box and words may not break.
bool wrap(std::string_view para, int box_width, int px, TextMeasure& m, bool break_words,
          std::vector<std::string>& out) {
    std::string line;
    std::size_t i = 0;
    auto fits = [&](const std::string& s) { return m.width(s, px) <= box_width; };
    while (i <= para.size()) {
        // One word and the spaces before it.
        std::size_t start = i;
        while (i < para.size() && para[i] == ' ') ++i;
        const std::size_t word_start = i;
        while (i < para.size() && para[i] != ' ') ++i;
        if (word_start == i && i == para.size()) break;
        const std::string_view word = para.substr(word_start, i - word_start);
        const std::string with = line + std::string(para.substr(start, i - start));
        if (line.empty() || fits(with)) {
            line = line.empty() ? std::string(word) : with;
        } else {
            out.push_back(line);
            line = std::string(word);
        }
        if (!fits(line)) {
            if (!break_words) return false;
            // Cut the word between characters, as many as each line takes (at least one).
            std::string rest = line;
            line.clear();
            while (!rest.empty()) {
                std::size_t n = next_char(rest, 0);
                while (n < rest.size() && fits(rest.substr(0, next_char(rest, n)))) n = next_char(rest, n);
                if (n >= rest.size()) {
                    line = rest;
                    break;
                }
                out.push_back(rest.substr(0, n));
                rest.erase(0, n);
            }
        }
        if (i >= para.size()) break;
    }
    out.push_back(line);
    return true;
}

}  // namespace

std::string FittedText::joined() const {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

FittedText fit_text(std::string_view text, int box_width, int box_height, int want_px, int least_px, TextMeasure& m) {
    const int least = std::clamp(least_px, 1, std::max(1, want_px));
    FittedText r;
    const auto lines = paragraphs(text);
    auto fits = [&](int px) {
        return static_cast<long>(r.lines.size()) * m.line_height(px) <= box_height &&
               std::all_of(r.lines.begin(), r.lines.end(),
                           [&](const std::string& l) { return m.width(l, px) <= box_width; });
    };
    // First smaller, keeping the lines as written (a table's columns stay in step), then wrapped at words.
    for (int px = std::max(1, want_px); px >= least; --px) {
        r.px = px;
        r.lines.assign(lines.begin(), lines.end());
        if (fits(px)) return r;
    }
    for (int px = std::max(1, want_px); px >= least; --px) {
        r.px = px;
        r.lines.clear();
        bool ok = true;
        for (std::string_view para : lines) ok = ok && wrap(para, box_width, px, m, false, r.lines);
        if (ok && fits(px)) return r;
    }
    // Nothing fits: the least size, words broken where they must, and what the box cannot hold left out.
    r.px = least;
    r.lines.clear();
    r.cut = true;
    for (std::string_view para : paragraphs(text)) wrap(para, box_width, least, m, true, r.lines);
    const long room = std::max(1L, static_cast<long>(box_height) / std::max(1, m.line_height(least)));
    if (static_cast<long>(r.lines.size()) > room) {
        r.lines.resize(static_cast<std::size_t>(room));
        std::string& last = r.lines.back();
        while (!last.empty() && m.width(last + std::string(kEllipsis), least) > box_width) {
            std::size_t cut = last.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(last[cut]) & 0xC0) == 0x80) --cut;
            last.erase(cut);
        }
        last += kEllipsis;
    }
    return r;
}

}  // namespace platform
