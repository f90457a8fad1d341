// The status-code table: the message text of every code, in one place.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct MessageArgs {
    std::string_view a2, a3, a4;
    std::string_view current_position;     // value of Current_Position, for 129
    std::string_view cursor_line;          // for 129
    std::string_view max_iterations;       // value of Max_Iterations_Limit, for 216
    std::string_view code_text;            // the code as text, for PGM_ERROR
};

// True when `code` has a text of its own in the table (0, 129-132, 194-218).
bool has_table_text(double code);

std::string status_message(double code, const MessageArgs& args);

// The usage text that follows the 202 message.
std::string_view usage_text();

}  // namespace fdc
