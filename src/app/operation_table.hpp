// Every operation of the system that evaluated Perl text can call, by name.
#pragma once

#include <span>

#include "embed/operations.hpp"

namespace fdc {

std::span<const OperationEntry> system_operations();

}  // namespace fdc
