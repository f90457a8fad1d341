// Writing the result files: name/value files with their status line, and the input file
// of an input parse.
#include "results/result_files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "embed/perl_io.hpp"
#include "embed/shared_vars.hpp"
#include "results/name_value.hpp"
#include "results/result_file.hpp"
#include "results/status.hpp"
#include "run/client_channel.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

constexpr std::size_t kTabStop = 8;

// One line without its line end: every full 8-column chunk ending in two or more blanks
// gets a tab in their place; the last, partial chunk stays.
std::string unexpand_line(std::string_view raw) {
    std::string line = expand_tabs(raw);
    std::string out;
    std::size_t full = line.size() / kTabStop * kTabStop;
    for (std::size_t at = 0; at < full; at += kTabStop) {
        std::string_view chunk(line.data() + at, kTabStop);
        std::size_t keep = chunk.find_last_not_of(' ');
        keep = keep == std::string_view::npos ? 0 : keep + 1;
        if (chunk.size() - keep >= 2) {
            out.append(chunk.substr(0, keep));
            out += '\t';
        } else {
            out.append(chunk);
        }
    }
    out.append(line, full);
    return out;
}

// The text of a value as it goes into a name/value line.
std::string line_value(Run& run, const std::string& name, const Value& raw, int dims) {
    std::string text;
    if (run.arrays.dimensions.contains(name)) {
        text = ArrayDebug(run, name, ZeroPad(raw), dims);
    } else if (run.name_values.list_variables.contains(name)) {
        text = "{ " + zero_padded(raw.str()) + " }";
    } else {
        static const Pattern quoted(R"(^".*"$)");
        text = zero_padded(raw.str());
        // `\s` anywhere, and the number pattern, which needs no more than one digit.
        const bool spaced = std::any_of(text.begin(), text.end(), is_perl_space);
        const bool numeric = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        const bool is_quoted = text.starts_with('"') && quoted.test(text);
        // Bare, a value that begins with "{" would read back as a list or an array.
        const bool braced = text.starts_with('{');
        if ((spaced || !numeric || braced) && !is_quoted) text = "\"" + text + "\"";
    }
    replace_every(text, "\n", "<\\NewLine/>");
    return text;
}

void print_undefined(Run& run, const std::string& name) {
    // Without a client this is standard error; the client's error channel reads the same line.
    if (run.client_link.connected) {
        send_error_raw(run, "Undefined_Variable: " + name + "\n");
    } else {
        io::print_stderr("Undefined_Variable: " + name + "\n");
    }
}

[[noreturn]] void cannot_write(Run& run, const ResultFile& out) {
    BadArgs(run, 195, "Could not write the result file " + out.target() + ": " + out.error());
}

// A result file that cannot be made (a folder at its name, a folder that takes no new file)
// ends the run with 195 and says why.
void check_opened(Run& run, const ResultFile& out) {
    if (!out.ok()) cannot_write(run, out);
}

// Puts the finished file in place; a failed write or rename ends the run with 195 and
// leaves the old file as it was.
void commit(Run& run, ResultFile& out, std::optional<mode_t> mode = std::nullopt) {
    if (!out.commit(mode)) cannot_write(run, out);
}

void write_input_file(Run& run, int status) {
    if (!run.options.input_output_file) OpenFailed(run, "", true);
    const std::string& path = *run.options.input_output_file;
    ResultFile out(path);
    check_opened(run, out);
    // Whole stretches of the file at once; under -tabs each goes through the unexpansion,
    // which works line by line.
    const bool tabs = run.work_file.expand_tabs();
    run.work_file.write([&](std::string_view chunk) {
        if (tabs) {
            out.write(unexpand_tabs(chunk));
        } else {
            out.write(chunk);
        }
    });
    // The built input file takes the template's permissions, readable and writable by its owner.
    std::optional<mode_t> mode;
    struct stat info {};
    const std::optional<std::string>& template_file = run.options.template_file;
    if (template_file && ::stat(template_file->c_str(), &info) == 0) mode = (info.st_mode & 0777) | 0600;
    commit(run, out, mode);
    if (!run.options.io_name_value_file.empty()) createNV(run, status, run.options.io_name_value_file);
}

}  // namespace

std::string unexpand_tabs(std::string_view text) {
    std::string out;
    std::size_t from = 0;
    while (true) {
        std::size_t end = text.find('\n', from);
        out += unexpand_line(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        if (end == std::string_view::npos) return out;
        out += '\n';
        from = end + 1;
    }
}

void createNV(Run& run, int status) {
    if (!run.options.name_value_file) OpenFailed(run, "", true);
    createNV(run, status, *run.options.name_value_file);
}

namespace {

// The value SVGet gives for a plain name with a defined entry: word bytes, not all digits and
// exponent letters (no literal), none of the names SVGet works out itself, and no array. Its
// entry is finished as SVGet finishes it: a number as it is, a text without its quotes.
// Nothing for any other name, which goes through SVGet.
std::optional<Value> plain_entry(std::string_view name) {
    static constexpr std::string_view worked_out[] = {"Current_Position", "Line_End", "Line_Start", "File_End",
                                                      "_g_TimeIt_"};
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), is_word_char) &&
                       name.find_first_not_of("0123456789eE") != std::string_view::npos &&
                       std::find(std::begin(worked_out), std::end(worked_out), name) == std::end(worked_out);
    if (!plain) return std::nullopt;
    Value entry = shared::var_get(name);
    if (!entry.defined() || entry.is_array_ref()) return std::nullopt;
    if (entry.is_number()) return entry;
    std::string text = entry.str();
    if (text.find('"') == std::string::npos) return entry;
    std::erase(text, '"');
    return Value::text(text);
}

// The provided variables as name/value lines.
void append_provided(Run& run, std::string& lines) {
    // Compiled only when a provided name holds a "[".
    static const LazyPattern element(R"((\w+)\[(.+)\])");
    const ProvidedNames& provided = run.name_values.provided;
    for (std::size_t i = 0; i < provided.size(); ++i) {
        std::string name = provided.in_order()[i];
        Value value;
        int dims = 0;
        if (Match m = contains(name, "[") ? element.match(name) : Match()) {
            value = ArrayGet(run, name);
            dims = static_cast<int>(std::count(name.begin(), name.end(), '['));
            name = std::string(m.group(1));
        } else if (std::optional<Value> plain = plain_entry(name)) {
            value = std::move(*plain);
        } else if (shared::var_defined(name)) {
            value = SVGet(run, name);
        } else {
            print_undefined(run, name);
            continue;
        }
        if (!value.defined()) continue;
        lines.append(name).append(" ").append(line_value(run, name, value, dims)).append("\n");
    }
}

}  // namespace

void createNV(Run& run, int status, const std::string& file) {
    ResultFile out(file);
    check_opened(run, out);
    std::string lines;
    try {
        append_provided(run, lines);
    } catch (...) {
        // A condition met on a later value ends the run from here: the lines before it are
        // kept under the status that condition gave, so the file never reads as a success.
        const int now = run.outcome.exit_statuses.empty() ? status : run.outcome.exit_statuses.back();
        if (now != 0) {
            out.write("TelmarStatus " + std::to_string(now) + "\n" + lines);
            out.commit();
        }
        throw;
    }
    out.write("TelmarStatus " + std::to_string(status) + "\n" + lines);
    commit(run, out);
}

void CreateAllFiles(Run& run, int status) {
    if (run.options.parse_type == ParseType::output) createNV(run, status);
    if (run.options.parse_type == ParseType::input) write_input_file(run, status);
}

void install_result_writers(ResultWriters& writers) {
    writers.createNV = [](Run& r, int status) { createNV(r, status); };
    writers.CreateAllFiles = [](Run& r, int status) { CreateAllFiles(r, status); };
}

}  // namespace fdc
