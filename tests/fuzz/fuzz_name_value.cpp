// Fuzz target: name/value file text read into the variable table, every name read provided
// and written back, and the written file read again.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "results/name_value.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = fdc::fuzzing::scratch_folder();
    const std::string in = folder + "/in.nv";
    const std::string out = folder + "/out.nv";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> names;
    {
        fdc::fuzzing::FreshRun run("i");
        fdc::fuzzing::run_guarded([&] {
            fdc::readNV(*run, in);
            for (const auto& entry : run->NvVars) names.push_back(entry.first);
            run->TypeOfParse = "o";
            for (const std::string& name : names) fdc::Provide(*run, name);
            fdc::createNV(*run, 0, out);
        });
    }
    {
        fdc::fuzzing::FreshRun run("i");
        fdc::fuzzing::run_guarded([&] { fdc::readNV(*run, out); });
    }
    return 0;
}
