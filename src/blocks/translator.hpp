// Inside the block translator: the steps that blocks, subroutine definitions and custom
// blocks share, and the pieces of text they are built from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_text.hpp"  // trim_left, trim_right, is_word_char
#include "base/statement_parser.hpp"  // LexedLine, Span

namespace fdc {

struct LoopState;
struct Run;

// A debugger line id handed down by the subroutine translator; none: take the next number.
using LineId = std::optional<std::string>;

// The Perl text of `lines` (without their line ends). `inSubCmd`: a subroutine hands its
// lines over one at a time, so a custom block is gathered across calls.
std::string LoopConversion(Run& run, bool inSubCmd, const LineId& curLineNum,
                           const std::vector<std::string>& lines);

// The texts of one subroutine definition or include-file group, in order.
std::vector<std::string> SubCmd(Run& run, std::string_view incFile, const std::vector<std::string>& subCmds);

// A `for` head, from its "(" up to the "{", as a Perl `for` head: tokens `head` of a line
// already lexed, or a text of its own.
std::string For(Run& run, const LexedLine& line, Span head);
std::string For(Run& run, std::string_view forArgs);

// The condition of an `if`, `elsif` or `while` head with query calls, WordCount, element
// comparisons by word and position variables turned into calls: tokens `condition` of a line
// already lexed, or a text of its own.
std::string rewrite_condition(Run& run, const LexedLine& line, Span condition);
std::string rewrite_condition(Run& run, std::string_view condition);

// The FDC line as a debugger hook shows it: every "$" + name as "$main::_g_FdcVars{" + name +
// "}". For that display only: generated Perl gets its table entries where it is written.
std::string table_name_rewrite(std::string_view text);

// "&Debugger('" + line + "'," + ... : the line quoted for a single-quoted Perl text.
// `spaced`: the form with a blank after the comma.
std::string debugger_hook(std::string_view hookLine, std::string_view lineId, bool spaced);

// The loop statement with its iteration guard around `head`, which ends in its opening text.
std::string iteration_guard(LoopState& loop, std::string_view head);
// True while loops translated now get an iteration guard.
bool guard_loops(Run& run);

// The dispatcher's text for a line of a block or subroutine. A line that no command form
// takes (a write or moveto form it does not know) ends the run with 198 naming that line,
// while the block is translated.
std::string command_text(Run& run, const std::string& line);
// The same for a line already lexed, without its line end, and for one already parsed too:
// `statement` is its line_statement.
std::string command_text(Run& run, const LexedLine& line);
std::string command_text(Run& run, const LexedLine& line, const Statement& statement);

// Custom blocks. The block's text (its lines joined by "\n") is Perl, read once by the lexer
// and cut into pieces at the ";", "{" and "}" that stand outside quoted texts, regexes,
// quote-like forms and comments. In a block every "$" name is the FDC variable but those that
// "my" declares; in a subroutine or include file only the names that the block declares with
// "local" are.
enum class CustomPlace { block, subroutine };
// The pieces as written: each statement or opening text with its separator (" ;", " {", " }").
std::vector<std::string> ParseCustomCmds(std::string_view text);
// The Perl texts of the pieces, which the caller joins with one blank.
std::vector<std::string> CustomCmd(Run& run, std::string_view text, CustomPlace place);
std::string custom_block_text(Run& run, std::string_view text, CustomPlace place);
// Where a custom block is being translated now.
CustomPlace custom_place(const Run& run);
// The brace depth of a custom block after `line`, from `depth`: the braces outside quoted
// texts, regexes and comments, never below 0.
long long custom_brace_depth(std::string_view line, long long depth);


// Helpers over one text.
std::string join(const std::vector<std::string>& items, std::string_view between);
// Appends ";" unless the text ends, before trailing white space, in one of `enders`.
std::string end_statement(std::string text, std::string_view enders);

}  // namespace fdc
