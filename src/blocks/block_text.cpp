// Pieces of generated text shared by the block, subroutine and custom translators: the
// table-name rewrite, debugger hooks, the iteration guard and small text helpers.
#include <string>
#include <utility>

#include "blocks/translator.hpp"
#include "dispatch/dispatcher.hpp"
#include "dispatch/table_names.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

namespace fdc {

std::string join(const std::vector<std::string>& items, std::string_view between) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out.append(between);
        out.append(items[i]);
    }
    return out;
}

// Appends ";" unless the last non-blank character of `text` is one of `enders`; blank or empty
// text always gets one. The ";" goes after any trailing white space, since only the check uses the
// trimmed copy: with enders ";{}", "a() " becomes "a() ;" and "} " stays as it is.
std::string end_statement(std::string text, std::string_view enders) {
    const std::string body = trim_right(text);
    if (body.empty() || enders.find(body.back()) == std::string_view::npos) text += ";";
    return text;
}

// Each "$" followed by word characters becomes a table entry, so "$x+1" becomes
// "$main::_g_FdcVars{x}+1". A "$" with no word after it is kept bare, and text with no "$" is
// copied whole.
std::string table_name_rewrite(std::string_view text) {
    std::string out;
    std::size_t cut = text.find('$');
    out.append(text.substr(0, cut));
    while (cut != std::string_view::npos) {
        const std::size_t start = cut + 1;
        const std::size_t next = text.find('$', start);
        std::string_view piece = text.substr(start, next == std::string_view::npos ? text.size() - start : next - start);
        out += '$';
        // Names already rewritten, and the debugger's own names, pass through so that a second
        // rewrite leaves them unchanged.
        if (piece.starts_with("main::_g_FdcVars") || piece.starts_with("main::_g_Debug")) {
            out.append(piece);
        } else {
            std::size_t run = 0;
            while (run < piece.size() && is_word_char(piece[run])) ++run;
            if (run > 0) {
                out.append("main::_g_FdcVars{").append(piece.substr(0, run)).append("}");
            }
            out.append(piece.substr(run));
        }
        cut = next;
    }
    return out;
}

std::string debugger_hook(std::string_view hookLine, std::string_view lineId, bool spaced) {
    std::string quoted;
    for (char c : hookLine) {
        // Backslashes and single quotes are escaped so the line survives inside the Perl
        // single-quoted argument.
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return "&Debugger('" + quoted + (spaced ? "', '" : "','") + std::string(lineId) + "');";
}

namespace {

// A line that no form took, where the lines before it were taken, ends the run.
std::string taken(Run& run, bool valid, std::string text, std::string_view line) {
    // The flag was read before the translation, so only a line that made a valid run invalid ends
    // it, with status 198.
    if (valid && !run.loop.syntax_valid) {
        record_message(ReturnSet(run, 198, "Error with File Description Command: " + trim_both(line)));
        Output(run, kEndNormal);
    }
    return text;
}

}  // namespace

std::string command_text(Run& run, const std::string& line) {
    // Read before WhichCommandText, which may clear it.
    const bool valid = run.loop.syntax_valid;
    std::string text = WhichCommandText(run, line);
    return taken(run, valid, std::move(text), line);
}

std::string command_text(Run& run, const LexedLine& line) {
    return command_text(run, line, line_statement(run, line));
}

std::string command_text(Run& run, const LexedLine& line, const Statement& statement) {
    const bool valid = run.loop.syntax_valid;
    std::string text = WhichCommandText(run, line, statement);
    return taken(run, valid, std::move(text), line.text());
}

// Loops are guarded only for a positive limit; zero or less leaves them unguarded.
bool guard_loops(Run& run) { return SVGet(run, "Max_Iterations_Limit").num() > 0; }

// Each call numbers a new counter, so the third loop translated uses "__LoopIterator__3". The
// counter is reset before `head`, which must end with the loop's "{". The body's first step pushes
// status 216 once the counter reaches the limit, and otherwise counts the pass.
std::string iteration_guard(LoopState& loop, std::string_view head) {
    const std::string counter = table_entry("__LoopIterator__" + std::to_string(++loop.loops_translated));
    return counter + " = 0;\n" + std::string(head) + " if (" + counter + " >= " + table_entry("Max_Iterations_Limit") +
           ") {\n push(@main::_g_ErrorMsgs, &ReturnSet(216));\n } else {\n " + counter + "++;\n }";
}

}  // namespace fdc
