// The top-level FDC loop: walks the prepared lines, gathers blocks by counting braces,
// hands include lines on, counts and runs every command line.
#include <algorithm>
#include <vector>

#include "base/fdc_lexer.hpp"
#include "base/statement_parser.hpp"

#include "dispatch/dispatcher.hpp"
#include "dispatch/dispatch_rows.hpp"
#include "dispatch/text_tools.hpp"
#include "results/status.hpp"
#include "base/line_text.hpp"
#include "run/limits.hpp"
#include "run/run.hpp"
#include "startup/include_files.hpp"

namespace fdc {

namespace {

[[noreturn]] void end_with_syntax_error(Run& run, const std::string& text) {
    record_message(ReturnSet(run, 198, text));
    Output(run, kEndNormal);
}

// Blocks nest across lines no deeper than brackets within a line: the block translator and
// the interpreter go one level deeper for each.
void check_block_depth(Run& run, long long open, std::string_view line) {
    if (open <= kMaxNesting) return;
    end_with_syntax_error(run, "Blocks nested deeper than " + std::to_string(kMaxNesting) +
                                   " levels at the FDC line: " + std::string(line));
}

// A block being gathered: its lines, the open braces, the construct that opened it.
struct PendingBlock {
    std::string text;
    std::string first_line;
    std::string keyword;
    long long open = 0;

    bool active() const { return !text.empty(); }

    // Adds a line; true when the braces balance afterwards.
    bool add(const LexedLine& line, std::string_view head) {
        if (!active()) {
            first_line = std::string(line.text());
            keyword = head;
        }
        text.append(line.text()).append("\n");
        // A brace inside a quoted text ("write \"{\"") neither opens nor closes.
        long long opens = 0;
        long long closes = 0;
        for (const Token& t : line.tokens()) {
            if (t.kind == Token::Kind::Open && line.text()[t.begin] == '{') ++opens;
            if (t.kind == Token::Kind::Close && line.text()[t.begin] == '}') ++closes;
        }
        open = std::max(0LL, open + opens - closes);
        return open == 0;
    }
};

void run_command(Run& run, const LexedLine& lexed, const Statement& statement) {
    const std::string_view line = lexed.text();
    ++run.loop.line_number;
    if (run.options.debug_mode) {
        invoke(run, "Debugger", {Value::text(line), Value::integer(run.loop.line_number)});
    }
    WhichCommand(run, lexed, statement);
    if (!run.loop.syntax_valid) {
        end_with_syntax_error(run, "Error with File Description Command: " + std::string(line));
    }
}

// A "}" alone: the end of a block that the walk has already gathered.
bool lone_close(const LexedLine& line, const Statement& s) {
    return s.kind == Statement::Kind::Other && s.tokens.last == s.tokens.first + 1 &&
           line[s.tokens.first].kind == Token::Kind::Close && line.view(s.tokens.first) == "}";
}

}  // namespace

void Conditional(Run& run) {
    static const LazyPattern passed_over(R"(^\s*$|^\s*#)");
    // A re-run rebuilds the lines and starts a new walk that never comes back here; each
    // line is copied before it runs so that nothing here points into the lines meanwhile.
    PendingBlock block;
    std::string raw;
    for (std::size_t i = 0; i < run.fdc_lines.prepared.size(); ++i) {
        // Between two commands no view of a line is held: windows of a large file may go.
        run.work_file.settle();
        raw = run.fdc_lines.prepared[i];
        run.loop.held_line = raw;
        const std::string_view line = chomp(raw);
        const LexedLine lexed(line);
        const std::string_view head = opening_head(lexed, HeadPlace::top);
        if (!head.empty() || block.active()) {
            if (run.options.syntax_only) continue;
            const bool complete = block.add(lexed, head);
            check_block_depth(run, block.open, line);
            if (complete) {
                const std::string keyword = block.keyword;
                const std::string first = block.first_line;
                std::string text = std::move(block.text);
                block = PendingBlock{};
                if (!run.block_handlers.Loop) {
                    end_with_syntax_error(run, "The " + keyword + " construct is not supported yet: " + first);
                }
                run.block_handlers.Loop(run, text);
            }
            continue;
        }
        if (std::optional<std::string_view> argument = include_argument(lexed)) {
            if (!run.block_handlers.includeSub) {
                end_with_syntax_error(run, "The include command is not supported yet: " + std::string(line));
            }
            run.block_handlers.includeSub(run, *argument);
            continue;
        }
        const std::string_view words = after_space(line);
        // Blank and comment lines are passed over by their line rule.
        const bool may_pass = words.empty() || words.front() == '#';
        if (may_pass && passed_over.test(line)) continue;
        const Statement statement = line_statement(run, lexed);
        if (lone_close(lexed, statement)) continue;
        run_command(run, lexed, statement);
    }
    if (block.active()) {
        end_with_syntax_error(run, "The braces of a block never balance; it begins: " + block.first_line);
    }
    Output(run, kEndNormal);
}

}  // namespace fdc
