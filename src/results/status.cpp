// Conditions and the end of the run: ReturnSet, ReturnFatal, Output and friends.
#include "results/status.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/line_text.hpp"
#include "embed/errors.hpp"
#include "embed/operations.hpp"
#include "embed/pattern.hpp"
#include "embed/perl_io.hpp"
#include "embed/shared_vars.hpp"
#include "results/status_messages.hpp"
#include "run/change_reports.hpp"
#include "run/client_channel.hpp"
#include "run/run.hpp"
#include "run/temporary_fdc.hpp"
#include "variables/variables.hpp"

namespace fdc {

namespace {

// An end of the run that starts while the run is already ending.
struct NestedEnd {};

struct StatusVariable {
    int code;
    const char* reference;  // the FDC status reference that selects the row as written
    const char* name;
};

const StatusVariable status_variables[] = {
    {129, "$Invalid_Position", "Invalid_Position"},       {130, "$Undefined_Variable", "Undefined_Variable"},
    {131, "$Match_Fail", "Match_Fail"},                   {132, "$Format_Mismatch", "Format_Mismatch"},
    {194, "$File_Does_Not_Exist", "File_Does_Not_Exist"}, {195, "$File_Creation_Failure", "File_Creation_Failure"},
    {196, "$End_of_File", "End_of_File"},
};

int exit_status_of(const RunOutcome& outcome) {
    return outcome.exit_statuses.empty() ? 0 : outcome.exit_statuses.back();
}

// Perl's int() of a code, as the exit status takes it.
int as_status(double code) {
    if (std::isnan(code)) return 0;
    if (code > 2147483647.0) return 2147483647;
    if (code < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(std::trunc(code));
}

// Joined messages, a message equal to the one before it left out.
std::string joined_messages(const std::vector<std::string>& messages, std::size_t from) {
    std::string out;
    std::string previous = from > 0 ? messages[from - 1] : std::string();
    for (std::size_t i = from; i < messages.size(); ++i) {
        if (messages[i] != previous) out += messages[i];
        previous = messages[i];
    }
    return out;
}

// Messages and reports: on the client's error channel as one line, else on standard error.
// A link lost while they are sent leaves them to standard error.
void print_messages(Run& run, const std::string& text) {
    if (run.client_link.connected) {
        send_error_line(run, text);
        if (run.client_link.connected) return;
    }
    io::print_stderr(text);
}

void report_line(Run& run, const std::string& text) {
    if (run.client_link.connected) {
        send_error_line(run, text);
        if (run.client_link.connected) return;
    }
    io::print_stderr(text + "\n");
}

std::string elapsed_text(double start) {
    using namespace std::chrono;
    double now = duration<double>(system_clock::now().time_since_epoch()).count();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f seconds", now - start);
    return buf;
}

[[noreturn]] void end_run(Run& run, int level);

class StatusConditions final : public Conditions {
public:
    std::string set(Run& run, std::string_view code, std::string_view a2, std::string_view a3,
                    std::string_view a4) override;
    void fatal(Run& run, int stop, int code, std::string_view a2, std::string_view a3, std::string_view a4) override;
    [[noreturn]] void end(Run& run, int level) override;
};

}  // namespace

Conditions& status_conditions() {
    static StatusConditions conditions;
    return conditions;
}

namespace {

bool is_included(const RunOutcome& outcome, const std::optional<std::string>& file) {
    struct stat st {};
    if (!file || file->empty() || ::stat(file->c_str(), &st) != 0) return false;
    return std::any_of(outcome.included_files.begin(), outcome.included_files.end(),
                       [&](const FileIdentity& f) { return f.device == st.st_dev && f.inode == st.st_ino; });
}

}  // namespace

std::string included_result_refusal(const Run& run) {
    const RunOptions& options = run.options;
    if (options.parse_type == ParseType::output && is_included(run.outcome, options.name_value_file)) {
        return "Output parse requires a NameValue file different from the include files.";
    }
    if (options.parse_type == ParseType::input && is_included(run.outcome, options.input_output_file)) {
        return "Input parse requires an input file different from the include files.";
    }
    if (options.parse_type == ParseType::input && is_included(run.outcome, options.io_name_value_file)) {
        return "Input parse requires a -io NameValue file different from the include files.";
    }
    return {};
}

void ReturnCalled(RunOutcome& outcome) { outcome.return_called = true; }

std::string StatusConditions::set(Run& run, std::string_view code_arg, std::string_view a2_in,
                                  std::string_view a3_in, std::string_view a4_in) {
    std::string a2(trim_both(a2_in));
    std::string a3(trim_both(a3_in));
    std::string a4(trim_both(a4_in));

    Value resolved = SVGet(run, code_arg);
    double code = resolved.num();
    std::string code_text = resolved.str();

    for (const StatusVariable& row : status_variables) {
        if (code == row.code || code_arg == row.reference) {
            SVSet(run, row.name, Value::integer(row.code));
            code = row.code;
            code_text = std::to_string(row.code);
            if (row.code == 130) {
                static const Pattern has_reference("\\$\\w");
                if (!has_reference.test(a2)) a2 = "$" + a2;
            }
            break;
        }
    }

    // Both reads happen on every call, so every call refreshes the position variables.
    // Read without the unknown-name report: a user may have removed them from the table.
    std::string position = SVGetText(run, "Current_Position", 0);
    std::string max_iterations = SVGetText(run, "Max_Iterations_Limit", 0);
    std::string line = std::to_string(run.work_file.cursor_line());
    MessageArgs args{a2, a3, a4, position, line, max_iterations, code_text};
    std::string message = status_message(code, args);

    if (run.outcome.return_called || run.options.conditions_end_run || code > 132) {
        run.outcome.exit_statuses.push_back(as_status(code));
    }

    if (run.outcome.return_called) Output(run, kEndNormal);
    if (code == 216) {
        if (!run.client_link.connected) io::print_stdout(message);
        Output(run, kEndNormal);
    }
    return message;
}

void StatusConditions::fatal(Run& run, int stop, int code, std::string_view a2, std::string_view a3,
                             std::string_view a4) {
    std::string negated = std::to_string(-code);
    ShowDebugData(run, std::nullopt, negated, negated);
    if (run.options.conditions_end_run || stop != 0) {
        std::size_t recorded = run.outcome.exit_statuses.size();
        record_message(ReturnSet(run, code, a2, a3, a4));
        // The run ends on this condition, so its code is the exit status even when
        // -noreturn kept ReturnSet from recording it.
        if (run.outcome.exit_statuses.size() == recorded) run.outcome.exit_statuses.push_back(code);
        Output(run, stop < 0 ? kEndForced : kEndNormal);
    }
    if (code > 132) {
        record_message(ReturnSet(run, code, a2, a3, a4));
    } else {
        ReturnSet(run, code, a2, a3, a4);
    }
}

void StatusConditions::end(Run& run, int level) {
    if (run.outcome.ending) throw NestedEnd{};
    run.outcome.ending = true;
    try {
        end_run(run, level);
    } catch (const NestedEnd&) {
        throw RunEnd{exit_status_of(run.outcome)};
    } catch (const ResetStack&) {
        // The run is over but the process goes on (the client's next pass): a later end
        // is a new end, not a nested one.
        run.outcome.ending = false;
        throw;
    }
}

namespace {

// A result file that an include line read at the end, or that one names at start-up, is
// refused as the files named on the command line are.
bool refuse_included_result(Run& run) {
    const std::string refusal = included_result_refusal(run);
    if (refusal.empty()) return false;
    run.outcome.result_files_refused = true;
    record_message(ReturnSet(run, 195, refusal));
    return true;
}

[[noreturn]] void end_run(Run& run, int level) {
    delete_temporary_fdc(run.options);
    const bool debugging = level != kEndDebuggerQuit && run.options.debug_mode;
    if (level == kEndDebuggerQuit) level = kEndNormal;

    std::size_t printed = 0;
    if (debugging) {
        // The end-of-run dialogue may quit or re-run: each starts an end of its own.
        run.outcome.ending = false;
        call_operation("Debugger", {Value::text(""), Value::integer(0)});
        run.outcome.ending = true;
        printed = shared::error_count();
    } else {
        std::vector<std::string> messages = shared::error_messages();
        print_messages(run, joined_messages(messages, 0));
        printed = messages.size();
    }

    // Writes a result file; a condition that would end the run again inside it is recorded
    // once and shown after the others, and the run still ends only here.
    auto write_result = [&](void (*writer)(Run&, int)) {
        if (!writer || run.outcome.result_files_refused || refuse_included_result(run)) return;
        try {
            writer(run, exit_status_of(run.outcome));
        } catch (const NestedEnd&) {
        }
    };
    auto finish = [&]() -> int {
        std::vector<std::string> now = shared::error_messages();
        if (now.size() > printed) print_messages(run, joined_messages(now, printed));
        return exit_status_of(run.outcome);
    };

    const RunOptions& options = run.options;
    if (!debugging && (level != kEndNormal || options.syntax_only)) {
        if (options.parse_type == ParseType::output && !options.syntax_only) write_result(run.result_writers.createNV);
        throw RunEnd{finish()};
    }
    // Under a client the debugger writes the results when it reaches the end of the FDC (and
    // a quit after that must not write them again); a run that "g" took out of the debugger
    // reaches its end here only, and writes them now.
    if (!options.syntax_only && !(run.client_link.connected && options.debug_mode)) {
        write_result(run.result_writers.CreateAllFiles);
    }

    if (options.benchmark_start) {
        report_line(run, "Benchmark Results are Execution Time = " + elapsed_text(options.benchmark_start));
    }
    if (options.report_positions) {
        std::string position = SVGetText(run, "Current_Position");
        std::string line_end = SVGetText(run, "Line_End");
        std::string file_end = SVGetText(run, "File_End");
        const WorkFile& work = run.work_file;
        report_line(run, "Positional Data is:\nPosition: " + position + "\nColumn: " +
                             std::to_string(work.cursor_column()) + "\nLine: " + std::to_string(work.cursor_line()) +
                             "\nLine_End: " + line_end + "\nFile_End: " + file_end +
                             "\nTotal_Lines: " + std::to_string(work.total_lines()));
    }
    const int status = finish();
    if (debugging) throw ResetStack{};
    throw RunEnd{status};
}

}  // namespace

void OpenFailed(Run& run, std::string_view file, bool forced) {
    record_message(ReturnSet(run, 205, file));
    if (forced && !run.client_link.connected) {
        delete_temporary_fdc(run.options);
        throw RunEnd{1};
    }
    Output(run, kEndForcedArgs);
}

void BadArgs(Run& run, int code, std::string_view text) {
    record_message(ReturnSet(run, code, text));
    Output(run, kEndForcedArgs);
}

void NoVarMsg(Run& run, std::string_view value, std::string_view text) {
    std::string part = text.empty() ? std::string("Returned undefined result") : std::string(text);
    record_message(ReturnSet(run, 198, std::string(value) + " " + part));
    Output(run, kEndNormal);
}

}  // namespace fdc
