// Fuzz target: name/value file text read into the variable table, every name read provided
// and written back, and the written file read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "results/name_value.hpp"
#include "run/limits.hpp"

namespace {

// Arrays just below the cell cap are correct but slow under the sanitizers, and the fuzzer
// drifts towards them; they have tests of their own. An input whose "dim" sizes multiply to
// more than this, and not past the cap (refused at once), is passed over.
constexpr double kLargestArrayFuzzed = 2000;

bool slow_array(std::string_view text) {
    for (std::size_t at = text.find("dim"); at != std::string_view::npos; at = text.find("dim", at + 3)) {
        const std::size_t end = text.find('}', at);
        const std::string sizes(text.substr(at + 3, end == std::string_view::npos ? end : end - at - 3));
        double cells = 1;
        const char* p = sizes.c_str();
        while (*p) {
            char* after = nullptr;
            const double n = std::strtod(p, &after);
            if (after == p) {
                ++p;
                continue;
            }
            if (n > 1) cells *= n;
            p = after;
        }
        if (cells > kLargestArrayFuzzed && cells <= static_cast<double>(fdc::kMaxArrayCells)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (slow_array(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    const std::string folder = fdc::fuzzing::scratch_folder();
    const std::string in = folder + "/in.nv";
    const std::string out = folder + "/out.nv";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> names;
    {
        fdc::fuzzing::FreshRun run(fdc::ParseType::input);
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
    return 0;
}
