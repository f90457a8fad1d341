// The run's configuration: what the command line and the preferences line set.
#pragma once

#include <optional>
#include <string>

namespace fdc {

// -i reads the name/value file into the working file; -o reads the working file into it.
enum class ParseType { none, input, output };

struct RunOptions {
    ParseType parse_type = ParseType::none;
    std::optional<std::string> name_value_file;       // -n
    std::string io_name_value_file;                   // -io, read and written; "" = none
    std::optional<std::string> template_file;         // -t
    std::optional<std::string> fdc_file;
    std::optional<std::string> temporary_fdc_file;    // set only when this run created the copy
    std::optional<std::string> input_output_file;     // the working file's path
    std::optional<std::string> server_port;
    bool syntax_only = false;                         // -s: no result files
    bool conditions_end_run = true;                   // -noreturn clears it
    bool report_positions = false;                    // -positiondata
    bool debug_mode = false;
    double benchmark_start = 0;                       // 0 = no run-time report
};

}  // namespace fdc
