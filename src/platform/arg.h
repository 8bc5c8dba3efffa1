#pragma once
// The one argument a message or bound method may carry: nothing, an int, a float or a string.

#include <optional>
#include <string>
#include <variant>

namespace platform {

using Arg = std::variant<std::monostate, int, float, std::string>;

enum class ArgKind { none, integer, real, text, boolean };

// Conversions a bound method applies to what it receives; nullopt when the value cannot be read as that kind.
std::optional<int> arg_int(const Arg& a);
std::optional<float> arg_float(const Arg& a);
std::string arg_text(const Arg& a);
std::optional<bool> arg_bool(const Arg& a);
bool arg_empty(const Arg& a);

}  // namespace platform
