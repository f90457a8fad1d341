// The command line: the option table in its fixed order, the two positional files and the
// checks after the options.
#include "app/options.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "base/file_places.hpp"
#include "base/line_text.hpp"
#include "blocks/blocks.hpp"
#include "embed/pattern.hpp"
#include "embed/perl_io.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "startup/fdc_file.hpp"
#include "startup/preferences.hpp"
#include "moves/load.hpp"

namespace fdc {
namespace {

using Handler = void (*)(Run& run, const std::string& value);

// One row: the argument either contains `contains` or matches `pattern`.
struct OptionRow {
    const char* contains;
    const char* pattern;
    bool takes_value;
    Handler apply;
};

void set_parse_type(Run& run, ParseType type) {
    if (run.options.parse_type != ParseType::none) BadArgs(run, 206);
    run.options.parse_type = type;
}

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The first matching row wins, so "-notes" is taken by -n and "-tabsfile" by -tabs.
// -server and -custom match only as the whole argument: a file named "my-custom.fdc" is
// no option.
const OptionRow option_rows[] = {
    {nullptr, R"(^\s*-server\s*$)", true, [](Run& run, const std::string& port) { run.options.server_port = port; }},
    {nullptr, R"(^\s*-custom\s*$)", false,
     [](Run& run, const std::string&) { custom_check_of_command_line(run); }},
    {"-benchmark", nullptr, false, [](Run& run, const std::string&) { run.options.benchmark_start = now_seconds(); }},
    {"-positiondata", nullptr, false, [](Run& run, const std::string&) { run.options.report_positions = true; }},
    {nullptr, R"(^\s*\-d.*\s*$)", false,
     [](Run& run, const std::string&) {
         run.options.debug_mode = true;
         io::set_stdout_unbuffered();
     }},
    {nullptr, R"(^\s*\-fastmode\s*$)", false, [](Run& run, const std::string&) { run.work_file.set_fast_mode(true); }},
    {nullptr, R"(^\s*\-wc\s*$)", false, [](Run&, const std::string&) {}},
    {nullptr, R"(^\s*\-s.*\s*$)", false, [](Run& run, const std::string&) { run.options.syntax_only = true; }},
    {nullptr, R"(^\s*\-i\s*$)", false, [](Run& run, const std::string&) { set_parse_type(run, ParseType::input); }},
    {nullptr, R"(^\s*\-o\s*$)", false, [](Run& run, const std::string&) { set_parse_type(run, ParseType::output); }},
    {nullptr, R"(^\s*\-io\s*$)", true,
     [](Run& run, const std::string& file) {
         run.options.io_name_value_file = file;
         if (run.options.parse_type == ParseType::output) CheckFile(run, file);
     }},
    {nullptr, R"(^\s*\-tabs.*$)", false, [](Run& run, const std::string&) { run.work_file.set_expand_tabs(true); }},
    {nullptr, R"(^\s*\-noreturn.*$)", false,
     [](Run& run, const std::string&) { run.options.conditions_end_run = false; }},
    {nullptr, R"(^\s*\-t.*\s*$)", true,
     [](Run& run, const std::string& file) {
         run.options.template_file = file;
         CheckFile(run, file);
     }},
    {nullptr, R"(^\s*\-n.*\s*$)", true,
     [](Run& run, const std::string& file) {
         // Checked before the name is taken, so the end of the run never writes its status
         // over the -io file.
         if (!run.options.io_name_value_file.empty() && file == run.options.io_name_value_file) {
             run.outcome.result_files_refused = true;
             BadArgs(run, 195, "Bi-Directional parse requires two different NameValue filenames.");
         }
         run.options.name_value_file = file;
         if (run.options.parse_type == ParseType::input) CheckFile(run, file);
     }},
};

// The option text that a pattern `^\s*\-name...` requires after the white space: "-name".
std::string required_start(std::string_view pattern) {
    constexpr std::string_view head = R"(^\s*)";
    std::string start;
    for (std::size_t i = pattern.starts_with(head) ? head.size() : pattern.size(); i < pattern.size(); ++i) {
        if (pattern.substr(i).starts_with(R"(\-)")) {
            start += '-';
            ++i;
        } else if (pattern[i] == '-' || std::isalpha(static_cast<unsigned char>(pattern[i]))) {
            start += pattern[i];
        } else {
            break;
        }
    }
    return start;
}

struct OptionPattern {
    std::string start;  // what the argument begins with after white space, for a match
    LazyPattern pattern;
};

const OptionRow* matching_row(std::string_view argument) {
    // Each pattern is compiled and tried only on an argument that begins as it requires.
    static const auto patterns = [] {
        std::vector<std::unique_ptr<OptionPattern>> compiled;
        for (const OptionRow& row : option_rows) {
            compiled.push_back(row.pattern ? std::make_unique<OptionPattern>(
                                                 OptionPattern{required_start(row.pattern), LazyPattern(row.pattern)})
                                           : nullptr);
        }
        return compiled;
    }();
    const std::string_view words = after_space(argument);
    for (std::size_t i = 0; i < std::size(option_rows); ++i) {
        const OptionRow& row = option_rows[i];
        bool hit = row.contains ? argument.find(row.contains) != std::string_view::npos
                                : words.starts_with(patterns[i]->start) && patterns[i]->pattern.test(argument);
        if (hit) return &row;
    }
    return nullptr;
}

// A result file and another file of the run: one file or one place, whether or not either
// exists yet.
bool same_file(const std::string& result, const std::optional<std::string>& other) {
    return other && !other->empty() && same_file_or_place(result, *other);
}

// The input file is deleted at start-up and written at the end: it must not be one of the
// files the run reads, nor its -io result file, existing or not.
void guard_input_file(Run& run) {
    const RunOptions& options = run.options;
    struct stat st {};
    // A device, FIFO or folder is never deleted and replaced by a file (a link is: only the
    // link goes).
    if (::lstat(options.input_output_file->c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        BadArgs(run, 195, "Input parse requires an input file that is a regular file or does not exist yet.");
    }
    const std::string& input = *options.input_output_file;
    if (same_file(input, options.fdc_file) || same_file(input, options.name_value_file) ||
        same_file(input, options.io_name_value_file) || same_file(input, options.template_file)) {
        BadArgs(run, 195,
                "Input parse requires an input file different from the FDC, NameValue and template files.");
    }
}

// The name/value result file must not be a file the run reads either, in whatever order
// the arguments came: the end of the run would replace it.
void guard_name_value_result(Run& run) {
    const RunOptions& options = run.options;
    const bool input_parse = options.parse_type == ParseType::input;
    const std::optional<std::string> result =
        input_parse ? std::optional<std::string>(options.io_name_value_file) : options.name_value_file;
    if (!result || result->empty()) return;
    run.outcome.result_files_refused = true;
    if (input_parse && (same_file(*result, options.fdc_file) || same_file(*result, options.name_value_file) ||
                        same_file(*result, options.template_file))) {
        BadArgs(run, 195, "Input parse requires a -io NameValue file different from the FDC, NameValue and template files.");
    }
    if (!input_parse && (same_file(*result, options.fdc_file) ||
                         same_file(*result, std::optional<std::string>(options.io_name_value_file)) ||
                         same_file(*result, options.input_output_file))) {
        BadArgs(run, 195, "Output parse requires a NameValue file different from the FDC, -io NameValue and output files.");
    }
    run.outcome.result_files_refused = false;
}

// Nor may a result file be a file that an include line names: the run reads it when it
// reaches that line, after the input file was deleted.
void guard_included_results(Run& run) {
    const std::string refusal = included_result_refusal(run);
    if (refusal.empty()) return;
    run.outcome.result_files_refused = true;
    BadArgs(run, 195, refusal);
}

void take_input_file(Run& run, const std::string& argument) {
    const RunOptions& options = run.options;
    run.options.input_output_file = argument;
    const bool input_parse = options.parse_type == ParseType::input;
    const bool output_parse = options.parse_type == ParseType::output;
    // Whatever other options came (a -t refused later in an output parse included).
    if (input_parse || output_parse) {
        guard_name_value_result(run);
        guard_included_results(run);
    }
    if (options.template_file && input_parse) {
        guard_input_file(run);
        CopyFile(run, *options.template_file, options.input_output_file);
        ::unlink(argument.c_str());
    } else if (!options.template_file && output_parse) {
        CheckFile(run, argument);
    } else if (!options.template_file && input_parse) {
        guard_input_file(run);
        ::unlink(argument.c_str());
    }
}

}  // namespace

void read_command_line(Run& run, const std::vector<std::string>& args) {
    const std::size_t count = args.size();
    if ((count < 5 || count > 18) && !(count > 0 && args[0] == "-custom")) BadArgs(run, 199);

    for (std::size_t i = 0; i < count; ++i) {
        const std::string& argument = args[i];
        if (const OptionRow* row = matching_row(argument)) {
            std::string value;
            if (row->takes_value) {
                if (i + 1 >= count) BadArgs(run, 199);
                value = args[++i];
            }
            row->apply(run, value);
        } else if (i + 2 == count) {
            load_fdc_file(run, argument);
        } else if (i + 1 == count) {
            take_input_file(run, argument);
        } else {
            BadArgs(run, 202, argument);
        }
    }

    const RunOptions& options = run.options;
    if (options.parse_type == ParseType::none || !options.name_value_file || !options.fdc_file ||
        !options.input_output_file) {
        BadArgs(run, 199);
    }
    if (options.template_file && options.parse_type == ParseType::output) BadArgs(run, 203);
}

}  // namespace fdc
