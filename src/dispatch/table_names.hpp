// Where generated Perl reaches the FDC variable table: a "$" name as its table entry, in Perl
// code and inside the texts that interpolate, never inside a text that does not; and FDC text
// written as a Perl literal that gives it back byte for byte.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fdc {

// "$main::_g_FdcVars{" + name + "}"
std::string table_entry(std::string_view name);

// Which "$" names become table entries; empty: every one.
using BoundNames = std::function<bool(std::string_view name)>;

// A quoted or quote-like text as written, its unescaped "$" names (not package names) made
// table entries when it interpolates; `named` is set when one became an entry.
std::string table_names_in_quoted(std::string_view token_text, const BoundNames& bound = {}, bool* named = nullptr);

// A double-quoted text of FDC where it is written into Perl: its "$" names as above, and every
// "@" that the user did not escape escaped, since FDC has no "@" variables ("@NAME@" is text).
// Any other quoted text as table_names_in_quoted gives it.
std::string fdc_quoted_text(std::string_view token_text, bool* named_any = nullptr);

// Perl code with every "$" name in code and in interpolating texts made its table entry;
// package names, "my $x" declarations and texts that do not interpolate stay as written.
std::string table_names_in_code(std::string_view code);

// FDC code written as Perl (the expression of a subroutine's return line): as
// table_names_in_code, its double-quoted texts as fdc_quoted_text writes them.
std::string table_names_in_fdc_code(std::string_view code);

// A single-quoted Perl literal whose value is `text` exactly.
std::string perl_literal(std::string_view text);

}  // namespace fdc
