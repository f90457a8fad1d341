// Fuzz target: name/value file text read into the variable table, a fixed set of FDC lines
// using the values read (arithmetic, functions, conditions, text, subroutine arguments),
// every name read provided and written back, and the written file read again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "results/name_value.hpp"
#include "run/limits.hpp"
#include "variables/arrays.hpp"

namespace {

// Arrays just below the cell cap are correct but slow under the sanitizers, and the fuzzer
// drifts towards them; they have tests of their own. An input with an array line of more
// cells than this, and not past the cap (refused at once), is passed over. The cells are
// counted by the reader's own code.
constexpr double kLargestArrayFuzzed = 2000;

bool slow_array(std::string_view text) {
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line = text.substr(from, end - from);
        from = end + 1;
        if (line.find('{') == std::string_view::npos) continue;
        std::optional<fdc::BracedArray> array = fdc::braced_array(line, true);
        if (!array) array = fdc::braced_array(line, false);
        if (!array) continue;
        const double cells = fdc::name_value_array_cells(array->sizes);
        if (cells > kLargestArrayFuzzed && cells <= static_cast<double>(fdc::kMaxArrayCells)) return true;
    }
    return false;
}

// Values from the file meet every place where an FDC line uses a value: none of them may
// ever reach the evaluator (the tripwire sub of the dictionary would end the process).
constexpr std::string_view kUsingValues =
    "subroutine twice(v, target) {\n"
    "global target result\n"
    "result = $v * 2\n"
    "}\n"
    "t = $a + $b\n"
    "u = A[0] + A[1]\n"
    "v = min($a, A[1], $b)\n"
    "w = \"$s and $a\"\n"
    "if ($a > 1) {\n"
    "k = $b - 1\n"
    "}\n"
    "while ($n < 3) {\n"
    "n = $n + 1\n"
    "}\n"
    "q = format(\"%8s\", $s)\n"
    "r = sum(A)\n"
    "call twice($a, d)\n"
    "call twice($b, e)\n"
    "f = sqrt(abs($b)) + length($s)\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string folder = fdc::fuzzing::scratch_folder();
    const std::string in = folder + "/in.nv";
    const std::string out = folder + "/out.nv";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> names;
    {
        fdc::fuzzing::FreshRun run(fdc::ParseType::input);
        if (slow_array(text)) return 0;
        fdc::fuzzing::run_guarded([&] {
            fdc::readNV(*run, in);
            for (const auto& entry : run->name_values.entries_read) names.emplace_back(entry.name);
            run->options.parse_type = fdc::ParseType::output;
            for (const std::string& name : names) fdc::Provide(*run, name);
            fdc::createNV(*run, 0, out);
        });
    }
    {
        fdc::fuzzing::FreshRun run(fdc::ParseType::input);
        fdc::fuzzing::run_guarded([&] { fdc::readNV(*run, out); });
    }
    {
        fdc::fuzzing::FreshRun run(fdc::ParseType::input);
        run->options.conditions_end_run = false;
        fdc::fuzzing::run_guarded([&] {
            fdc::readNV(*run, in);
            fdc::fuzzing::run_fdc(*run, kUsingValues);
        });
    }
    return 0;
}
