// The warning capture around one formatting call, kept behind one function so the
// formatting code does not depend on how the capture is switched.
#pragma once

#include <string>
#include <memory>
#include <type_traits>
#include <utility>

namespace fdc {

struct LoopState;

// Runs `call(context)` with interpreter warnings captured; returns the last warning text
// ("" when none). The capture is switched off again even when the call throws.
std::string capture_format_warnings(LoopState& loop, void (*call)(void* context), void* context);

// The same for any callable, called in place: no copy of it is made.
template <typename F>
std::string capture_format_warnings(LoopState& loop, F&& f) {
    using Callable = std::remove_reference_t<F>;
    return capture_format_warnings(
        loop, [](void* context) { (*static_cast<Callable*>(context))(); },
        const_cast<void*>(static_cast<const void*>(std::addressof(f))));
}

}  // namespace fdc
