// The warning capture around one formatting call, kept behind one function so the
// formatting code does not depend on how the capture is switched.
#pragma once

#include <functional>
#include <string>

namespace fdc {

struct Run;

// Runs `f` with interpreter warnings captured; returns the last warning text ("" when none).
// The capture is switched off again even when `f` throws.
std::string capture_format_warnings(Run& run, const std::function<void()>& f);

}  // namespace fdc
