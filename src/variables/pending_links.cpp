// Temporary stand-ins while the working file and the arrays are being built in parallel;
// the real definitions override these. Removed once both have landed.
#include <stdexcept>

#include "variables/arrays.hpp"
#include "workfile/positions.hpp"

namespace fdc {

__attribute__((weak)) PositionValues position_values(Run&) { throw std::logic_error("position values not built yet"); }
__attribute__((weak)) Value ArrayGet(Run&, std::string_view, int) { throw std::logic_error("arrays not built yet"); }
__attribute__((weak)) void ArraySet(Run&, std::string_view, const Value&) {
    throw std::logic_error("arrays not built yet");
}

}  // namespace fdc
