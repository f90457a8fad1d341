// Re-runs: resetting the run by mode, reloading its files, and running the FDC lines again.
#include "debugger/rerun.hpp"

#include <unistd.h>

#include "base/line_text.hpp"
#include "dispatch/dispatcher.hpp"
#include "embed/errors.hpp"
#include "embed/operations.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "results/name_value.hpp"
#include "results/status.hpp"
#include "run/client_channel.hpp"
#include "run/run.hpp"
#include "startup/fdc_file.hpp"
#include "startup/fdc_preparation.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc {
namespace {

// A field counts as given unless it is empty or exactly "{}".
bool given(const std::string& field) { return !field.empty() && field != "{}"; }

void clear_collected_records(DebuggerState& debugger) {
    // The list holds exactly one null entry after this, not none.
    debugger.collected_affects.assign(1, std::nullopt);
    debugger.collected_values.clear();
}

// Used only for replay and type change. A subroutine defined by the run is retired by name before
// the list is cleared, so each is retired once per reset.
void full_reset(Run& run) {
    shared::vars_clear();
    run.arrays.dimensions.clear();
    run.arrays.sizes.clear();
    run.work_file.clear_table();
    run.name_values.list_variables.clear();
    run.name_values.entries_read.clear();
    run.name_values.provided.clear();
    run.loop.warning_found.reset();
    run.loop.loops_translated = 0;
    run.outcome.return_called = false;
    for (const std::string& name : run.loop.defined_subroutines) retire_sub(name);
    run.loop.defined_subroutines.clear();
}

void reload_files(Run& run) {
    // Input parse: the template, if any, is copied in, the input/output file is unlinked, and the
    // name/values are read with no file argument.
    if (run.options.parse_type == ParseType::input) {
        if (run.options.template_file) CopyFile(run, *run.options.template_file);
        if (run.options.input_output_file) ::unlink(run.options.input_output_file->c_str());
        readNV(run);
        return;
    }
    const std::string file = run.options.input_output_file.value_or("");
    if (!file.empty()) CopyFile(run, file);
    if (given(run.options.io_name_value_file)) readNV(run, run.options.io_name_value_file);
    // When the working file is empty after the copy, status 201 is recorded with the file name and
    // Output is asked for a forced end.
    if (run.work_file.total_lines() == 0) {
        record_message(ReturnSet(run, 201, file));
        Output(run, kEndForced);
    }
}

// Declared [[noreturn]]: the call leaves only through Output not returning or through an
// exception, which Reinitialize catches.
[[noreturn]] void run_again(Run& run, std::string_view mode) {
    reset_for_rerun(run, mode);
    Conditional(run);
    Output(run, kEndNormal);
}

}  // namespace

void reset_for_rerun(Run& run, std::string_view mode) {
    // State for each run is cleared first, in every mode.
    run.outcome.ending = false;
    run.work_file.set_cursor_line(1);
    run.work_file.set_cursor_column(0);
    run.debugger.running_to_end = false;
    run.debugger.line_client_token.reset();
    run.debugger.break_points.clear();
    shared::errors_clear();
    run.outcome.exit_statuses.clear();
    run.loop.held_line.clear();
    run.loop.held_loop_text.clear();
    run.loop.line_number = 0;
    run.work_file.clear_lines();
    run.work_file.set_total_lines(0);

    const bool full = mode == kRerunReplay || mode == kRerunTypeChange;
    if (full) full_reset(run);
    // SVInit comes after the reset and before the reload, so name/values read by reload_files are
    // not wiped.
    SVInit();
    reload_files(run);

    if (mode == kRerunTypeChange) {
        run.debugger.stepping = false;
    } else if (mode == kRerunReplay || mode == kRerunAppend) {
        run.debugger.stepping = false;
        clear_collected_records(run.debugger);
        run.debugger.break_points["1"] = 1;
    } else {
        clear_collected_records(run.debugger);
        run.debugger.stepping = true;
    }
}

void Reinitialize(Run& run, std::string_view mode_in) {
    // A re-run asked for from inside a running re-run stores its mode and unwinds with ResetStack
    // to the outer loop below, which starts over in that mode.
    if (run.debugger.rerun_loop_active) {
        run.debugger.rerun_pending = std::string(mode_in);
        throw ResetStack{};
    }
    run.debugger.rerun_loop_active = true;
    std::string mode(mode_in);
    for (;;) {
        try {
            run_again(run, mode);
        } catch (const ResetStack&) {
            // A ResetStack with no pending mode clears the active flag and goes on unwinding; any
            // other exception also drops the pending mode.
            if (run.debugger.rerun_pending) {
                mode = *run.debugger.rerun_pending;
                run.debugger.rerun_pending.reset();
                continue;
            }
            run.debugger.rerun_loop_active = false;
            throw;
        } catch (...) {
            run.debugger.rerun_loop_active = false;
            run.debugger.rerun_pending.reset();
            throw;
        }
    }
}

void take_client_payload(Run& run, std::string_view payload, bool appendOnly) {
    static const Pattern close_brace(R"(\})");
    static const Pattern start_block(R"(_g_StartBlock)");
    static const Pattern end_block(R"(_g_EndBlock)");
    static const Pattern with_data(R"(^\s*\{(\S+)\s+)");
    static const Pattern dropped(R"(^\s*$|^\s*#|^\s*preferences)");
    static const Pattern without_data(R"(^\s*custom\s|^\s*\w+\s*\[.*\]\s*$|^\s*global\s)");

    std::size_t slot = 0;
    // Append starts after the existing lines. When client data is empty or its first entry is
    // null, an entry of "NONE" is given to every existing line.
    if (appendOnly) {
        slot = run.fdc_lines.as_read.size();
        run.debugger.append_mode = true;
        if (run.fdc_lines.client_data.empty() || !run.fdc_lines.client_data.front()) {
            run.fdc_lines.client_data.assign(run.fdc_lines.as_read.size(), std::string("NONE"));
        }
    } else {
        run.fdc_lines.as_read.clear();
        run.fdc_lines.client_data.clear();
        run.debugger.append_mode = false;
    }
    run.outcome.exit_statuses.clear();
    shared::errors_clear();
    run.options.conditions_end_run = true;

    // The payload is split at "}" before the block markers become braces, so braces from the
    // markers never split a record.
    for (const std::string& raw : perl_split(close_brace, payload)) {
        std::string piece = start_block.replace_all(raw, [](const Match&) { return std::string("{"); });
        piece = end_block.replace_all(piece, [](const Match&) { return std::string("}"); });
        std::string data;
        std::string text = piece;
        // A leading "{data " prefix supplies the client data and is cut from the text; without the
        // prefix, the data is "".
        if (Match m = with_data.match(piece)) {
            data = std::string(m.group(1));
            text = piece.substr(m.end());
        }
        if (dropped.test(text)) continue;
        text = trim_both(text);
        std::size_t at = slot;
        // With no slot before it, an else text keeps its own slot as written.
        if ((text.starts_with("elsif") || text.starts_with("else")) && slot > 0) {
            text = "} " + text;
            at = slot - 1;
        }
        // Custom heads, bracketed array forms and global lines always get "NONE".
        std::optional<std::string> slot_data = without_data.test(text) ? std::string("NONE") : data;
        // Growing the vector reaches slot `at`; slots skipped in client data are left null.
        if (run.fdc_lines.as_read.size() <= at) run.fdc_lines.as_read.resize(at + 1);
        if (run.fdc_lines.client_data.size() <= at) run.fdc_lines.client_data.resize(at + 1);
        run.fdc_lines.as_read.set(at, text);
        run.fdc_lines.client_data[at] = slot_data;
        slot = at + 1;
    }

    if (socket_msgs_traced()) {
        const std::string fdc = run.fdc_lines.as_read.joined();
        std::string client;
        for (std::size_t i = 0; i < run.fdc_lines.client_data.size(); ++i) {
            client += (i ? " " : "") + run.fdc_lines.client_data[i].value_or("");
        }
        DebugPrint(run.client_link, "QEL: (ParseFdc) fdc=<" + fdc + ">");
        DebugPrint(run.client_link, "QEL: (ParseFdc) client=<" + client + ">");
    }
}

// The payload is taken and the lines formatted before the re-run. Appending re-runs in append
// mode; otherwise the mode is "", which turns stepping on.
void ParseFdcWithClientData(Run& run, std::string_view payload, bool appendOnly) {
    take_client_payload(run, payload, appendOnly);
    run.debugger.replaying_client = true;
    run.fdc_lines.prepared = FormatFDC(run, false);
    Reinitialize(run, appendOnly ? kRerunAppend : "");
}

// The fields are the seven set_type groups, in this order: code, type, file, template, created,
// FDC file, and name-value file.
std::string take_new_type(Run& run, const std::vector<std::string>& fields) {
    auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    const std::string type = field(1);
    const std::optional<std::string> file = given(field(2)) ? std::optional<std::string>(field(2)) : std::nullopt;
    const std::optional<std::string> templ = given(field(3)) ? std::optional<std::string>(field(3)) : std::nullopt;
    const std::string created = field(4);
    const std::string fdc_file = field(5);
    run.options.io_name_value_file = given(field(6)) ? field(6) : std::string();

    // A type containing "input" anywhere makes `file` the name/value source and `created` the
    // input/output file. Any other type drops the template and swaps those two roles.
    if (type.find("input") != std::string::npos) {
        run.options.parse_type = ParseType::input;
        run.options.name_value_file = file;
        run.options.input_output_file = created;
        run.options.template_file = templ;
    } else {
        run.options.parse_type = ParseType::output;
        run.options.template_file.reset();
        run.options.input_output_file = file;
        run.options.name_value_file = created;
    }
    // "-" names standard input on the command line, never a file here.
    if (given(fdc_file) && fdc_file != "-" && ::access(fdc_file.c_str(), R_OK) == 0) load_fdc_file(run, fdc_file);

    // Code 1 means replay, code 2 means append, and any other value means type change. For
    // example, "set_type 2 output out.txt" parses output from out.txt and re-runs in append mode.
    const double code = Value::text(field(0)).num();
    if (code == 1) return std::string(kRerunReplay);
    if (code == 2) return std::string(kRerunAppend);
    return std::string(kRerunTypeChange);
}

void SetType(Run& run, const std::vector<std::string>& fields) {
    const std::string mode = take_new_type(run, fields);
    // The client-replay flag is cleared before a re-run that Reinitialize leaves only by
    // exception.
    run.debugger.replaying_client = false;
    Reinitialize(run, mode);
}

}  // namespace fdc
