/*
 * Converts a message argument to the kind a bound method wants, by testing which alternative it
 * holds. Text must be readable as a whole, and a value with no such reading gives nullopt, or
 * empty text from arg_text.
 */
#include "platform/arg.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform {

std::optional<int> arg_int(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) {
        if (!std::isfinite(*f)) return std::nullopt;
        // Cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
        return static_cast<int>(*f);
    }
    if (auto* s = std::get_if<std::string>(&a)) {
        int v = 0;
        auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
        // "12" passes, while "12px" and "1.5" leave characters over and give nullopt.
        if (ec == std::errc() && p == s->data() + s->size()) return v;
    }
    return std::nullopt;
}

std::optional<float> arg_float(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* s = std::get_if<std::string>(&a)) {
        // strtof consumes nothing from an empty string, so the end test below would pass and
        // return 0.
        if (s->empty()) return std::nullopt;
        char* end = nullptr;
        float v = std::strtof(s->c_str(), &end);
        if (end == s->c_str() + s->size()) return v;
    }
    return std::nullopt;
}

std::string arg_text(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a)) {
        char buf[32];
        // Without a format this gives the shortest text that reads back as the same float, such as
        // "0.5".
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *f);
        return std::string(buf, ec == std::errc() ? p : buf);
    }
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
}

std::optional<bool> arg_bool(const Arg& a) {
    if (auto* s = std::get_if<std::string>(&a)) {
        if (*s == "true" || *s == "1") return true;
        if (*s == "false" || *s == "0") return false;
        return std::nullopt;
    }
    // Numbers go through arg_int, so a float loses its fraction first: 1.5 is true, 0.5 is false.
    if (auto i = arg_int(a)) return *i != 0;
    return std::nullopt;
}

bool arg_empty(const Arg& a) { return std::holds_alternative<std::monostate>(a); }

}  // namespace platform
