// Fuzz target: FDC text in a whole run against a small fixed working file, with a name/value
// file read and the result files written. The first byte picks the parse type, whether a
// template and a -io file were given, and whether conditions stop the run.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "results/name_value.hpp"
#include "run/run.hpp"
#include "moves/load.hpp"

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

// The files of the whole run, in the scratch folder: a name/value file to read (scalars, a
// list and arrays), the output file, and where the results go.
struct RunFiles {
    std::string name_values, io_name_values, output, result, io_result, input_file;
};

const RunFiles& run_files() {
    static const RunFiles files = [] {
        const std::string folder = fdc::fuzzing::scratch_folder();
        RunFiles f{folder + "/in.nv",     folder + "/io.nv",     folder + "/out.txt",
                   folder + "/result.nv", folder + "/io-out.nv", folder + "/deck.in"};
        const std::string name_values =
            "TelmarStatus 0\nLENGTH 2.5\nWIDTH .75\nload 1.2E+04\nmaterial \"carbon steel\"\n"
            "list {1, 2, 3}\ntemps { { dim 3} { 301.2 305.7 310.4 } }\ngrid {dim 2 2}{1 2 3 4}\n";
        std::ofstream(f.name_values, std::ios::binary | std::ios::trunc) << name_values;
        std::ofstream(f.io_name_values, std::ios::binary | std::ios::trunc) << name_values;
        std::ofstream(f.output, std::ios::binary | std::ios::trunc) << kWorkingFile;
        return f;
    }();
    return files;
}

}  // namespace

// The whole run, as the main program makes it: the name/value file read (input parse) or the
// -io file (output parse, mode bit 3), the FDC lines, and the result files written at the end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (reaches_outside(text)) return 0;
    const std::uint8_t mode = data[0];
    const RunFiles& files = run_files();
    fdc::fuzzing::FreshRun run((mode & 1) ? fdc::ParseType::input : fdc::ParseType::output);
    fdc::install_result_writers(run->result_writers);
    fdc::fuzzing::run_guarded([&] {
        fdc::RunOptions& options = run->options;
        if (mode & 2) options.conditions_end_run = false;
        if (mode & 1) {
            options.name_value_file = files.name_values;
            options.input_output_file = files.input_file;
            if (mode & 8) options.io_name_value_file = files.io_result;
            if (mode & 4) options.template_file = "template.txt";
            fdc::load_contents(*run, (mode & 4) ? kWorkingFile : std::string_view());
            fdc::readNV(*run);
        } else {
            options.name_value_file = files.result;
            options.input_output_file = files.output;
            fdc::load_contents(*run, kWorkingFile);
            if (mode & 8) {
                options.io_name_value_file = files.io_name_values;
                fdc::readNV(*run, options.io_name_value_file);
            }
        }
        fdc::fuzzing::run_fdc(*run, text);
    });
    return 0;
}
