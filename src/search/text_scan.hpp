// Helpers that the find, query and read commands share: the word delimiter set, the text of
// a working-file line, absolute positions from the byte table, and number tests.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include "run/work_file.hpp"

namespace fdc {

struct Run;

// Word scanning over the run's delimiter set.
class Delimiters {
public:
    explicit Delimiters(const std::bitset<256>& set) : set_(set) {}
    bool is_delim(char c) const { return set_[static_cast<unsigned char>(c)]; }
    // Index of the first byte at or after `from` that is (not) a delimiter; text.size() if none.
    std::size_t skip_delims(std::string_view text, std::size_t from) const;
    std::size_t skip_word(std::string_view text, std::size_t from) const;
    bool all_delims(std::string_view text) const;

private:
    const std::bitset<256>& set_;
};

// The delimiter set of the run (valid until the working file's set changes).
Delimiters delimiters(const WorkFile& wf);

// Line n (1-based) of the working file, read through `pass`; none when it does not exist.
std::optional<std::string_view> file_line(const WorkFile::Pass& pass, long long n);

// The line's text from column `col` on ("" past its end or for a missing line).
std::string_view text_from(const WorkFile::Pass& pass, long long n, long long col);

// Number of lines the searches may scan: the line count, bounded by the line array.
long long scan_lines(const WorkFile& work);

// The absolute position of the byte at `col` of line `n` from the byte table as it stands.
long long absolute_position(const WorkFile& work, long long n, long long col);

// `^([-+]?[0-9]*\.?[0-9]*[0-9]\.?)([eE]?[-+]?[0-9]*)?$`, and not a lone "e" or "E".
bool is_number_word(std::string_view word);

// A whole number written in digits only (`^\d+$`); the value (saturated) when it is.
std::optional<long long> digits_value(std::string_view text);

// A count as resolved (digits, or a number's text) less `taken`, as Perl's arithmetic gives
// it: exact up to 2**64 - 1, where `digits_value` saturates; a floating-point number past it.
std::string count_less(std::string_view count, long long taken);

// `^\s*(".+")`: after leading white space, a double quote up to the last double quote of its
// line, with at least one byte between them. The quoted part, as a view into `text`.
std::optional<std::string_view> leading_quoted(std::string_view text);

// An argument's text as SVGetText gives it. A double-quoted one loses its quotes without the
// lookups, unless they could give anything else: a "[", a table reference or a line break
// inside, or an entry of the table under the quoted text itself.
std::string argument_text(Run& run, std::string_view written);

// The text without one trailing newline.
std::string_view without_newline(std::string_view text);

}  // namespace fdc
