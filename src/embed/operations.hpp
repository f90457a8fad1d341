// The system's operations as Perl subs of package main: one table of (name, function),
// one XS wrapper for all of them, and the call path the system itself uses by name.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "embed/value.hpp"

namespace fdc {

using Args = std::vector<Value>;
// Arguments that are texts, as the dispatcher has them: no interpreter value is made.
using TextArgs = std::span<const std::string_view>;

// An operation as the bridge calls it: the program binds each one to what it acts on, so the
// bridge hands on nothing and knows no type of the program's.
using Operation = Value (*)(Args&);
using TextOperation = Value (*)(TextArgs);

struct OperationEntry {
    const char* name;
    Operation fn;
    // The same operation on texts, for the system's own calls; absent for most.
    TextOperation text_fn = nullptr;
};

// The program's registration table, handed in once by the composition root, which knows
// every subsystem; the bridge knows none of them.
void use_operations(std::span<const OperationEntry> table);

// The table handed in (empty before).
std::span<const OperationEntry> operation_table();

// Argument helpers for the adapters: absent arguments read as undefined.
const Value& arg(const Args& args, std::size_t i);
std::string arg_text(const Args& args, std::size_t i);

// The i-th text argument; "" when absent, as an absent value reads.
std::string_view text_arg(TextArgs args, std::size_t i);

// Registers every operation of the table as a sub of package main.
void register_operations();
void register_operations(std::span<const OperationEntry> table);

// Calls the operation `name` as the system's own command forms do: the registered C++
// function directly, or the sub that evaluated text has since defined under that name.
Value call_operation(std::string_view name, Args args);

// The same with text arguments: the operation's text form when `name` still holds the
// registered operation and it has one, else the texts made values and called as above.
Value call_operation_texts(std::string_view name, TextArgs args);

// True while `name` still holds the registered operation.
bool operation_is_builtin(std::string_view name);

// Takes the sub of package main called `name` out of its name. The sub itself is kept
// alive: a re-run can start from inside it, and its frames are still unwound later.
void retire_sub(std::string_view name);

}  // namespace fdc
