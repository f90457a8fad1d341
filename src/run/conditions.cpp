// ReturnSet, ReturnFatal and Output, handed to the conditions that the run holds.
#include "run/conditions.hpp"

#include <stdexcept>
#include <string>

#include "embed/shared_vars.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

// Every entry point goes through here, so a run built without conditions fails with logic_error
// instead of dereferencing a null pointer.
Conditions& conditions_of(const Run& run) {
    if (!run.conditions) throw std::logic_error("a condition was reported in a run without conditions");
    return *run.conditions;
}

}  // namespace

std::string ReturnSet(Run& run, std::string_view code, std::string_view a2, std::string_view a3,
                      std::string_view a4) {
    return conditions_of(run).set(run, code, a2, a3, a4);
}

// The number goes through as its decimal text, so 131 takes the same path as the string "131".
std::string ReturnSet(Run& run, int code, std::string_view a2, std::string_view a3, std::string_view a4) {
    return ReturnSet(run, std::to_string(code), a2, a3, a4);
}

void ReturnFatal(Run& run, int stop, int code, std::string_view a2, std::string_view a3, std::string_view a4) {
    conditions_of(run).fatal(run, stop, code, a2, a3, a4);
}

// end is declared noreturn, but an override could still return; the throw below keeps the caller
// from going on past an end.
void Output(Run& run, int level) {
    conditions_of(run).end(run, level);
    throw std::logic_error("the conditions let a run go on after its end");  // never reached
}

void record_message(std::string_view text) { shared::error_push(text); }

}  // namespace fdc
