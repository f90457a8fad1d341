// FDC subroutines: a block with a subroutine head becomes the text of a Perl sub definition;
// Globalize hands a value back to the caller's variable when the sub ends.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/fdc_lexer.hpp"
#include "base/line_text.hpp"
#include "base/statement_parser.hpp"
#include "blocks/blocks.hpp"
#include "blocks/subroutine_lines.hpp"
#include "blocks/translator.hpp"
#include "dispatch/dispatcher.hpp"
#include "dispatch/expression_perl.hpp"
#include "dispatch/table_names.hpp"
#include "dispatch/text_tools.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/change_reports.hpp"
#include "run/limits.hpp"
#include "run/reserved_names.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

// "(" + the parameters' table entries + ") = @_;"
std::string parameter_binding(const std::string& list) {
    static const Pattern comma(",");
    static const Pattern blank(R"(\s)");
    std::vector<std::string> entries;
    for (std::string item : perl_split(list.find(',') != std::string::npos ? comma : blank, list)) {
        std::erase_if(item, is_perl_space);
        if (!item.empty() && item.front() == '$') item.erase(0, 1);
        if (!item.empty()) entries.push_back(table_entry(item));
    }
    return "(" + join(entries, ",") + ") = @_;";
}

class Definition {
public:
    Definition(Run& run, std::string_view incFile) : run_(run), file_(incFile), flag_(!run.client_link.connected) {}

    std::vector<std::string> translate(const std::vector<std::string>& subCmds) {
        // Each line is lexed once; the lexed lines point into `lines`, which stays as it is.
        std::vector<std::string> lines;
        lines.reserve(subCmds.size());
        for (const std::string& raw : subCmds) {
            lines.push_back(raw.ends_with('\n') ? raw.substr(0, raw.size() - 1) : raw);
        }
        std::vector<LexedLine> lexed;
        lexed.reserve(lines.size());
        for (const std::string& line : lines) lexed.emplace_back(line);
        // The global lines hold for the whole subroutine, also for the lines before them.
        std::vector<std::pair<std::string, std::string>> reads;
        for (const LexedLine& line : lexed) {
            std::optional<GlobalLine> global = global_line(line, whole(line));
            if (global) reads.emplace_back(global->from, global->to);
        }
        std::swap(run_.loop.global_reads, reads);
        struct Restore {
            LoopState& loop;
            std::vector<std::pair<std::string, std::string>>& saved;
            ~Restore() { std::swap(loop.global_reads, saved); }
        } restore{run_.loop, reads};
        for (const LexedLine& line : lexed) {
            for (const Span statement : statements_of(line)) texts_.push_back(finish(text_of(line, statement)));
        }
        add_globals();
        if (run_.options.debug_mode && head_met_) insert_before_last(exit_print());
        return texts_;
    }

private:
    Run& run_;
    std::string file_;
    bool flag_;          // a custom block is gathered line by line
    std::string name_;
    bool head_met_ = false;
    long long k_ = 0;
    std::vector<std::pair<std::string, std::string>> globals_;
    std::vector<std::string> texts_;
    long long custom_depth_ = 0;  // of the custom block being gathered

    std::string line_id() {
        if (file_.empty()) return std::to_string(++run_.loop.line_number);
        return name_ + "-" + std::to_string(++k_);
    }

    std::string hook(const std::string& line, const std::string& id) {
        return run_.options.debug_mode ? debugger_hook(line, id, false) : std::string();
    }

    static Span whole(const LexedLine& line) { return {0, line.size()}; }

    // An include file's lines are not split at ";" when the file is read: its statements are
    // cut here, outside quoted texts and brackets, so that each one runs. Custom blocks keep
    // their Perl whole.
    std::vector<Span> statements_of(const LexedLine& line) const {
        if (line.text().find(';') == std::string_view::npos || !run_.custom_block_found.empty() ||
            first_word(line, whole(line)) == "custom") {
            return {whole(line)};
        }
        check_line_nesting(run_, line);
        const std::vector<Statement> statements = parse_statements(line);
        if (statements.size() < 2) return {whole(line)};
        std::vector<Span> out;
        for (const Statement& s : statements) out.push_back(s.tokens);
        return out;
    }

    std::string text_of(const LexedLine& lexed, Span statement) {
        const std::string line(lexed.span(statement.first, statement.last));
        if (!run_.custom_block_found.empty()) return gathered_custom_line(line);
        if (std::optional<SubroutineHead> head = subroutine_head(lexed, statement)) {
            name_ = head->name;
            head_met_ = true;
            run_.loop.defined_subroutines.push_back(name_);
            std::string text = hook(line, line_id()) + "sub " + name_ + " {";
            if (!head->parameters.empty()) text += parameter_binding(head->parameters);
            if (run_.options.debug_mode) text += entry_print();
            return text + depth_guard();
        }
        if (std::optional<GlobalLine> global = global_line(lexed, statement)) {
            globals_.emplace_back(global->from, global->to);
            if (run_.client_link.connected) {
                if (file_.empty()) ++run_.loop.line_number;
                return "";
            }
            return hook(line, line_id());
        }
        const KeywordLine keyword = keyword_line(lexed, statement);
        if (keyword == KeywordLine::local) return "";
        if (!opening_head(lexed, statement, HeadPlace::subroutine).empty()) {
            const std::string id = line_id();
            std::string text = LoopConversion(run_, flag_, id, {line});
            // A custom block left open on its line is gathered from the next line on.
            if (!run_.custom_block_found.empty()) custom_depth_ = std::max(1LL, custom_brace_depth(line, 0));
            return text;
        }
        // Perl of the user's: its "$" names are FDC variables, as in a block.
        if (keyword == KeywordLine::print) return table_names_in_code(line);
        std::string text = hook(line, line_id());
        // The ";" goes on before the names, whose entries may leave the text ending in "}".
        if (keyword == KeywordLine::return_line) return text + table_names_in_fdc_code(end_statement(line, ";{}"));
        // A line of one statement goes on as the line already lexed.
        const bool whole_line = statement.first == 0 && statement.last == lexed.size();
        return text + (whole_line ? command_text(run_, lexed) : command_text(run_, line));
    }

    // A line of a custom block left open on an earlier line: gathered with the statement end
    // it lost to the ";" split, until the braces outside quoted texts balance; the last line
    // gives the block's text. Each line is the last one handed over, as a block line is.
    std::string gathered_custom_line(const std::string& line) {
        const std::string entry = trim_left(end_statement(line, "}{"));
        run_.loop.held_loop_text = entry + "\n";
        run_.custom_block_found.push_back(entry);
        custom_depth_ = custom_brace_depth(entry, custom_depth_);
        if (custom_depth_ > 0) return "";
        std::string text = custom_block_text(run_, join(run_.custom_block_found, "\n"), CustomPlace::subroutine);
        run_.custom_block_found.clear();
        return text;
    }

    // Every text was written with its table entries: only the statement's end is added.
    static std::string finish(std::string text) {
        if (trim_right(text).empty()) return text;
        return end_statement(text, ";{}");
    }

    // The Globalize calls go before the last text, the subroutine's closing "}"; the reads of
    // FROM were written as reads of TO when the texts were made.
    void add_globals() {
        if (globals_.empty() || texts_.empty()) return;
        std::string last = std::move(texts_.back());
        texts_.pop_back();
        for (const auto& [from, to] : globals_) texts_.push_back("&Globalize('" + from + "','" + to + "');");
        texts_.push_back(std::move(last));
    }

    void insert_before_last(std::string text) {
        texts_.insert(texts_.end() - (texts_.empty() ? 0 : 1), std::move(text));
    }

    // Every call counts itself for as long as it runs, so a subroutine that calls itself
    // without end stops at the limit instead of growing until memory runs out.
    std::string depth_guard() const {
        return "local $main::_g_CallDepth = ($main::_g_CallDepth // 0) + 1;&CallTooDeep('" + name_ +
               "') if $main::_g_CallDepth > " + std::to_string(kMaxCallDepth) + ";";
    }

    std::string entry_print() const {
        std::string text = "print \"Using FDC in Subroutine \\\"" + name_ + "\\\"";
        if (!file_.empty()) text += " found in file \\\"" + double_quote_body(file_) + "\\\"";
        return text + " ...\\n\";";
    }

    std::string exit_print() const {
        std::string text = "print \"Exiting Subroutine \\\"" + name_ + "\\\"";
        if (!file_.empty()) text += " found in file \\\"" + double_quote_body(file_) + "\\\"";
        return text + " after next FDC\\n\";";
    }
};

}  // namespace

std::vector<std::string> SubCmd(Run& run, std::string_view incFile, const std::vector<std::string>& subCmds) {
    run.custom_block_found.clear();
    // Set for as long as the definition is translated, also when the translation ends the run.
    struct Place {
        bool& flag;
        bool outer;
        ~Place() { flag = outer; }
    } place{run.translating_subroutine, std::exchange(run.translating_subroutine, true)};
    return Definition(run, incFile).translate(subCmds);
}

void CallTooDeep(Run& run, std::string_view name) {
    ReturnFatal(run, kStopForced, 198,
                "call " + std::string(name) + "\n Subroutine calls nested deeper than " +
                    std::to_string(kMaxCallDepth) + " levels");
    Output(run, kEndForced);
}

void Globalize(Run& run, std::string_view fromName, std::string_view toName) {
    // A reserved name is refused as an assignment to it would be; the name stored into may
    // come from a value.
    auto refuse_reserved = [&](const std::string& name) {
        if (!is_unassignable(run.reserved_names, name)) return;
        ReturnFatal(run, kStopAlways, 197, run.options.fdc_file.value_or(""),
                    "global " + std::string(fromName) + " " + std::string(toName), name);
    };
    const Value to = shared::var_get(toName);
    if (to.defined()) {
        const Value target = shared::var_get(fromName);
        if (!target.defined()) return;
        const std::string name = target.str();
        refuse_reserved(name);
        shared::var_set(name, to);
        if (shared::var_defined(name)) ShowDebugData(run, name + " " + to.str());
        return;
    }
    refuse_reserved(std::string(toName));
    shared::var_set(toName, SVGet(run, fromName));
    const Value now = shared::var_get(toName);
    if (now.defined()) ShowDebugData(run, std::string(toName) + " " + now.str());
}

}  // namespace fdc
