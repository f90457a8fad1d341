// Fuzz target: FDC text run against a small fixed working file. The first byte picks the
// parse type, whether a template was given, and whether conditions stop the run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "workfile/workfile.hpp"

namespace {

constexpr std::string_view kWorkingFile =
    " iterations   42\n"
    " max deflection  1.8734E-03 m\n"
    "\tstress 2.4510E+08 Pa, 12abc -.25 1.5D+03\n"
    "\n"
    "node temperatures 301.2 305.7 310.4\n"
    "@LENGTH@ @WIDTH@ \"quoted text\" 'single'\r\n"
    "converged yes";

// Inputs that name device or system files would read without end or from the terminal.
bool reaches_outside(std::string_view text) {
    for (std::string_view fenced : {"/dev", "/proc", "/sys"}) {
        if (text.find(fenced) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (reaches_outside(text)) return 0;
    const std::uint8_t mode = data[0];
    fdc::fuzzing::FreshRun run((mode & 1) ? fdc::ParseType::input : fdc::ParseType::output);
    fdc::fuzzing::run_guarded([&] {
        if (mode & 1) {
            if (mode & 4) run->options.template_file = "template.txt";
            fdc::load_contents(*run, (mode & 4) ? kWorkingFile : std::string_view());
        } else {
            fdc::load_contents(*run, kWorkingFile);
        }
        if (mode & 2) run->options.conditions_end_run = false;
        fdc::fuzzing::run_fdc(*run, text);
    });
    return 0;
}
