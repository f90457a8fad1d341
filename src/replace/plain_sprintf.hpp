// The common format computed here instead of through the interpreter: one plain conversion
// of a plain number, with the interpreter's own result. Anything else is left to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "embed/value.hpp"

namespace fdc {

// The interpreter's sprintf(format, value), or nullopt when the format or value is not one
// this code gives the same text for without a warning. Handled: optional literal text without
// "%", one conversion %[-+ #0][width][.precision] with f, e, E, g, G or d, and a value that is
// a finite number or the text of a plain decimal number.
std::optional<std::string> plain_sprintf(std::string_view format, const Value& value);

// True when `text` is [+-]digits[.digits][e[+-]digits] (at least one mantissa digit): a text
// the interpreter reads as a number with no warning and no other reading.
bool plain_decimal(std::string_view text);

}  // namespace fdc
