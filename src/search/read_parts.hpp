// Pieces of the read command shared by its files: the outcome of one way of reading, the
// parsed format and the format step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fdc {

struct Run;

struct ReadOutcome {
    std::optional<std::string> text;  // no value: nothing read
    bool reported = false;            // a condition was reported: store nothing
    long long affect_start = 0;       // columns of the text read on the cursor's final line
    long long affect_end = 0;
};

ReadOutcome optional_read(Run& run, std::string_view rest);

struct ReadFormat {
    std::string written;  // the format text as resolved
    long long width = 0;  // 0: none
    char letter = 0;      // lower case
};

// Parses a format text; reports 198 and gives no value when it is not a usable format.
std::optional<ReadFormat> parse_read_format(Run& run, const std::string& written);

// Restricts and checks the text read; moves the cursor back over what it cuts off.
void apply_read_format(Run& run, const ReadFormat& format, std::string& text,
                       long long& affect_end);

}  // namespace fdc
