// The two Perl variables shared with evaluated text: %main::_g_FdcVars and
// @main::_g_ErrorMsgs. C++ reaches them only through these functions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "embed/value.hpp"

namespace fdc::shared {

// Creates the two variables (and caches their globs). Called once at install.
void bind();

// %main::_g_FdcVars. Lookups go through the glob each time: user Perl may replace the hash.
Value var_get(std::string_view name);             // copy of the entry; undefined when absent
bool var_defined(std::string_view name);
// What var_text found under a name.
enum class EntryText { absent, text, other };
// Reads the entry's text in place when it is a plain text scalar (no magic; its text is
// what a copy's text would be, and reading it changes nothing), sparing the copy var_get
// makes. `other` (and `text` left alone) for anything else, and when the table is tied.
EntryText var_text(std::string_view name, std::string& text);
// As var_text, and `bare` tells whether that text is all the entry holds: no number beside
// it, not UTF-8. A new text scalar made from it is then what a copy of the entry would be.
EntryText var_text(std::string_view name, std::string& text, bool& bare);
bool var_exists(std::string_view name);
void var_set(std::string_view name, const Value& value);
// The same for a value no longer needed: its own scalar goes into the table when nothing
// else holds it, which spares a copy.
void var_store(std::string_view name, Value&& value);
// Stores a new text scalar under `name`, as var_store(name, Value::text(text)) would.
void var_store_text(std::string_view name, std::string_view text);
// var_set(name, Value::integer(value)) without making the value first.
void var_set_integer(std::string_view name, long long value);
// Names stored after nearly every find and replace. Their keys are made once, with their
// hash, and an entry already holding the integer is left as it is.
enum class Known { match_fail, match_start, match_end, file_end };
void var_set_integer(Known name, long long value);
void var_delete(std::string_view name);
void vars_clear();
// Makes room for `more` entries beyond those held, so that storing them does not regrow it.
void vars_reserve(std::size_t more);
std::vector<std::string> var_names();            // in the hash's own order
// The table as a Perl reference ("\%main::_g_FdcVars"), for passing to evaluated code.
Value vars_ref();

// @main::_g_ErrorMsgs
void error_push(std::string_view text);
std::vector<std::string> error_messages();
std::size_t error_count();
void errors_clear();

}  // namespace fdc::shared
