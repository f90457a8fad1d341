// Inside the dispatcher: the context of one dispatch and the handlers of the command forms.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/statement_parser.hpp"
#include "embed/operations.hpp"
#include "embed/pattern.hpp"

namespace fdc {

struct Run;

// A line that assigns to a target as the rows read it: the target and the right side, or a
// comparison written where an assignment stands ("x == 1").
struct TargetForm {
    enum class Kind { none, assigns, compares };
    Kind kind = Kind::none;
    Span target;
    Span right;
};

struct Dispatch {
    Run& run;
    bool execute;
    std::string_view line;   // without its line end
    std::string_view raw;    // as passed
    const LexedLine& lexed;  // the line
    TargetForm target;       // read from the line's statement
};

// The text of a form in translate mode; nothing in execute mode or when the form yields none.
using RowText = std::optional<std::string>;

// Calls an operation by name, as the generated text would; a failure of the call (no such
// operation, an error raised by a user sub) ends the run as an evaluation error.
Value invoke(Run& run, std::string_view name, Args args);
// The same with text arguments: an operation with a text form takes them as they are.
Value invoke_texts(Run& run, std::string_view name, std::initializer_list<std::string_view> texts);

// Handlers of the rows with forms of their own; `m` is the row's match.
RowText moveto_row(Dispatch& d, const Match& m);
RowText write_row(Dispatch& d, const Match& m);
RowText find_row(Dispatch& d, const Match& m);
RowText replace_word_row(Dispatch& d, const Match& m);
RowText replace_row(Dispatch& d, const Match& m);

}  // namespace fdc
