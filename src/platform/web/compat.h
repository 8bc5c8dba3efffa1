#pragma once
// Force-included in the WebAssembly build only: Debian's emscripten brings libc++ 13, which lacks a few C++20
// pieces the code uses. Each is bridged here, once, so the sources stay plain C++20 (and include/coroutine
// stands in for <coroutine>).
#include <version>

#ifndef __cpp_lib_bit_cast
#include <cstring>
#include <type_traits>
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) To
    bit_cast(const From& from)
noexcept {
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>
namespace std {
// The shortest text that reads back as the same value, as the real floating-point to_chars gives.
inline to_chars_result to_chars(char* first, char* last, double v) {
    char buf[32];
    int n = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, errc{}};
}
inline to_chars_result to_chars(char* first, char* last, float v) {
    char buf[32];
    int n = 0;
    for (int precision = 1; precision <= 9; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, errc{}};
}
}  // namespace std
#endif
