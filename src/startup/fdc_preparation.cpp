// FDC preprocessing: comments, `preferences` lines, the fmod rewrite, the split at ";",
// the search-success block and the automatic noreturn switch.
#include "startup/fdc_preparation.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>

#include "base/fdc_lexer.hpp"
#include "base/line_text.hpp"
#include "base/statement_parser.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/client_channel.hpp"
#include "run/run.hpp"
#include "startup/preferences.hpp"

namespace fdc {
namespace {

std::string replace_elseif(std::string_view text) {
    if (!contains(text, "elseif")) return std::string(text);
    static const Pattern elseif("elseif");
    return elseif.replace_all(text, [](const Match&) { return std::string("elsif"); });
}

std::string without_open_brace(std::string_view text) {
    static const Pattern final_brace(R"(\s*\{\s*$)");
    return final_brace.replace_first(text, [](const Match&) { return std::string(); });
}

// The warning is not shown when TELMAR_PREFERENCES is set to a false value ("" or "0").
bool warning_wanted() {
    const char* value = std::getenv("TELMAR_PREFERENCES");
    if (!value) return true;
    std::string_view v(value);
    return !(v.empty() || v == "0");
}

class Preparation {
public:
    Preparation(Run& run, bool customCheck) : run_(run), customCheck_(customCheck) {}

    void take(std::string_view raw) {
        if (is_blank_or_comment(raw) || in_comment_block(raw)) return;
        if (take_preferences(raw)) return;
        // One buffer for every line: no allocation a line.
        std::string& line = line_;
        line.assign(raw);
        rewrite_fmod(line);
        drop_trailing_comment(line);
        note_status_reference(line);
        if (!within_custom_block(line)) {
            if (const std::vector<std::size_t> points = split_points(line); !points.empty()) {
                split(line, points);
                return;
            }
        }
        open_search_success_block(line);
        finish(line);
    }

    void reserve(std::size_t lines, std::size_t bytes) { lines_.reserve(lines, bytes); }

    TextLines result() {
        if (reference_found_ && !preferences_found_) run_.options.conditions_end_run = false;
        if (lines_.empty()) {
            record_message(ReturnSet(run_, 208, run_.options.fdc_file.value_or("")));
            Output(run_, kEndNormal);
        }
        if (socket_msgs_traced()) DebugPrint(run_.client_link, "QEL: FormatFDC new=" + lines_.joined());
        return std::move(lines_);
    }

private:
    static bool is_blank_or_comment(std::string_view line) {
        // Patterns are compiled only when a line first needs them: most lines return early.
        const std::string_view words = after_space(line);
        if (!words.empty() && words.front() != '#') return false;
        static const Pattern blank(R"(^\s*$)");
        static const Pattern comment(R"(^\s*#)");
        return blank.test(line) || comment.test(line);
    }

    // "#!" opens a block of comment lines, "!#" closes it; both lines belong to the block.
    bool in_comment_block(std::string_view line) {
        if (!comment_block_ && !contains(line, "#!")) return false;
        static const Pattern opens(R"(\#!)");
        static const Pattern closes(R"(!\#)");
        if (!comment_block_ && !opens.test(line)) return false;
        comment_block_ = true;
        if (contains(line, "!#") && closes.test(line)) comment_block_ = false;
        return true;
    }

    // Runs before the trailing-comment rule, so a comment behind the words counts as words.
    bool take_preferences(std::string_view line) {
        if (!after_space(line).starts_with("preferences")) return false;
        static const Pattern preferences(R"(^\s*preferences\s*(.*)$)");
        Match m = preferences.match(line);
        if (!m) return false;
        preferences_found_ = true;
        Preferences(run_, m.group(1));
        return true;
    }

    // x = fmod(a b) becomes x  = fmod(a,b); whatever follows the ")" stays.
    static void rewrite_fmod(std::string& line) {
        if (!contains(line, "fmod(")) return;
        static const Pattern fmod(R"((.+)=\s*\s*fmod\(\s*(\S+) (\S+)\s*\))");
        static const Pattern blank(R"(^\s*$)");
        Match m = fmod.match(line);
        if (!m) return;
        std::string rest = line.substr(m.end());
        std::string out = std::string(m.group(1)) + " = fmod(" + std::string(m.group(2)) + "," +
                          std::string(m.group(3)) + ")";
        if (blank.test(rest)) out += ";";
        line = out + rest;
    }

    static void drop_trailing_comment(std::string& line) {
        if (!contains(line, "#")) return;
        static const Pattern quoted_hash(R"(".*\#.*")");
        static const Pattern comment(R"(\s*\#.*$)");
        if (quoted_hash.test(line)) return;
        line = comment.replace_first(line, [](const Match&) { return std::string(); });
    }

    void note_status_reference(const std::string& line) {
        // The names in the order they are looked for; the first one the line holds counts.
        static constexpr std::string_view references[] = {
            "$End_of_File", "$Match_Fail", "$Undefined_Variable",
            "$Format_Mismatch", "$Invalid_Position", "$File_End", "QueryEndOfFile",
        };
        constexpr std::size_t count = std::size(references);
        // Which of them the line holds: each "$" is tried against the names, then the query.
        bool held[count] = {};
        bool any = false;
        for (std::size_t at = line.find('$'); at != std::string::npos; at = line.find('$', at + 1)) {
            const std::string_view from = std::string_view(line).substr(at);
            for (std::size_t i = 0; i + 1 < count; ++i) {
                if (from.starts_with(references[i])) held[i] = any = true;
            }
        }
        if (contains(line, references[count - 1])) held[count - 1] = any = true;
        if (!any) return;
        for (std::size_t i = 0; i < count; ++i) {
            if (!held[i]) continue;
            const std::string_view name =
                references[i].front() == '$' ? references[i].substr(1) : references[i];
            if (!preferences_found_ && !reference_found_ && warning_wanted()) {
                shared::error_push(noreturn_warning(name));
            }
            reference_found_ = true;
            return;
        }
    }

    // The lines of a custom block are Perl: from its head to the line where its braces
    // balance, none is split at ";", so that no statement loses its end.
    bool within_custom_block(const std::string& line) {
        static const Pattern custom_head(R"(^\s*custom\s*\{)");
        if (custom_depth_ == 0 && (!contains(line, "custom") || !custom_head.test(line))) return false;
        const BraceCount braces = braces_outside_quotes(line);
        custom_depth_ = std::max(0LL, custom_depth_ + braces.opens - braces.closes);
        return true;
    }

    // The offsets of the ";" where the line is split: those outside quoted texts and regexes,
    // and outside the braces of a one-line block, whose body the block walk cuts itself.
    std::vector<std::size_t> split_points(const std::string& line) const {
        if (!contains(line, ";")) return {};
        static const Pattern custom_head(R"(^\s*custom\s*\{)");
        static const Pattern for_head(R"(^\s*for\s+\(.*\))");
        if (custom_head.test(line) || customCheck_ || for_head.test(line)) return {};
        return statement_separators(line);
    }

    void split(const std::string& line, const std::vector<std::size_t>& points) {
        static const Pattern white_only(R"(^\s+$)");
        static const Pattern search_command("(find|replace)");
        static const Pattern ends_in_brace(R"(\{\s*$)");
        static const Pattern block_head(R"(^if|for|while|elseif\s*\()");
        static const Pattern statement_after_brace(R"(\s*\)\s*\{\s*(.+)\s*$)");
        static const Pattern brace_on(R"({.*)");
        for (std::string_view field : cut_at(line, points)) {
            if (white_only.test(field)) continue;
            std::string part = trim_both(field);
            std::optional<std::string> follow;
            if (search_command.test(part) && ends_in_brace.test(part)) {
                part = without_open_brace(part);
                follow = std::string(kSearchSuccessBlock.substr(0, kSearchSuccessBlock.size() - 1));
            } else if (block_head.test(part) && opens_a_block(part)) {
                // A block head with a statement behind its "{": the statement gets a line.
                // A block that closes on the part stays whole: the block walk reads it.
                if (Match m = statement_after_brace.match(part)) {
                    follow = std::string(m.group(1));
                    part = brace_on.replace_first(part, [](const Match&) { return std::string("{"); });
                }
            }
            // The "}" that closes a one-line block split here is a line of its own.
            const bool closes = part.size() > 1 && part.back() == '}' && braces_outside_quotes(part).opens == 0;
            if (closes) part = trim_right(part.substr(0, part.size() - 1));
            append(replace_elseif(part));
            if (follow) append(*follow);
            if (closes) append("}");
        }
    }

    static bool opens_a_block(std::string_view part) {
        const BraceCount braces = braces_outside_quotes(part);
        return braces.opens > braces.closes;
    }

    // A search command that opens a block: the line without its "{", then the success block.
    void open_search_success_block(std::string& line) {
        if (!contains(line, "{")) return;
        static const Pattern search_head(R"(^\s*(find|replace))");
        static const Pattern ends_in_brace(R"(\{\s*$)");
        if (!search_head.test(line) || !ends_in_brace.test(line)) return;
        append(without_open_brace(trim_left(line)));
        line = std::string(kSearchSuccessBlock);
    }

    // "sub" lines keep their trailing white space.
    void finish(std::string_view line) {
        if (!line.starts_with("sub")) line = after_space(line);
        if (!line.starts_with("sub")) {
            while (!line.empty() && is_perl_space(line.back())) line.remove_suffix(1);
        }
        std::string replaced;
        if (contains(line, "elseif")) line = replaced = replace_elseif(line);
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (after_space(line).empty()) {
            static const Pattern blank(R"(^\s*$)");
            if (blank.test(line)) return;
        }
        append(line);
    }

    // Every line that the run will walk passes here, so a `write` command is caught also
    // after a ";" and a word that merely holds "write" is not.
    void append(std::string_view line) {
        const RunOptions& options = run_.options;
        if (options.parse_type == ParseType::output && options.io_name_value_file.empty() &&
            after_space(line).starts_with("write") && write_command().test(line)) {
            record_message(ReturnSet(run_, 198, "Write command can only be used with input parsing\n"));
            Output(run_, kEndNormal);
        }
        lines_.push_back(line, "\n");
    }

    static const Pattern& write_command() {
        static const Pattern pattern(R"(^\s*write\b)");
        return pattern;
    }

    Run& run_;
    bool customCheck_;
    long long custom_depth_ = 0;  // open braces of the custom block being read
    bool comment_block_ = false;
    bool preferences_found_ = false;
    bool reference_found_ = false;
    std::string line_;
    TextLines lines_;
};

}  // namespace

TextLines FormatFDC(Run& run, bool customCheck) {
    Preparation preparation(run, customCheck);
    const TextLines& lines = run.fdc_lines.as_read;
    // Prepared lines are seldom longer than read ones: one more line end each at most.
    preparation.reserve(lines.size(), lines.text_size() + lines.size());
    for (std::string_view line : lines) preparation.take(line);
    return preparation.result();
}

std::string noreturn_warning(std::string_view name) {
    const std::string n(name);
    return "WARNING: Automatically setting (preferences noreturn) because your\n"
           "file parsing actions refer to (" + n + ").\n"
           "\n"
           "For backward compatibility with earlier versions of Kestrava,\n"
           "(preferences noreturn) allows file parsing to continue when certain\n"
           "exceptional conditions occur, but the recommended behavior is to\n"
           "terminate file parsing when these exceptions occur. The latter\n"
           "promotes better performance by eliminating the need for explicit error\n"
           "handling in your file parsing actions.\n"
           "\n"
           "If you do not want your file parsing actions to execute an automatic\n"
           "return when (" + n + ") or an error is encountered, you should add the\n"
           "following command to your actions before referring to (" + n + "):\n"
           "\n"
           "preferences noreturn\n"
           "\n"
           "Alternatively, if you want to immediately terminate file parsing when\n"
           "(" + n + ") or an error is encountered, you should add the following\n"
           "command to your actions before referring to (" + n + "):\n"
           "\n"
           "preferences\n";
}

}  // namespace fdc
