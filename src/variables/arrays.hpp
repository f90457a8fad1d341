// FDC arrays of one to three dimensions: declarations, element references, reading,
// storing, the flattened list and the "{ { dim ..." text form.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "embed/value.hpp"

namespace fdc {

struct Run;

// A resolved element reference: the array, its indices and the element name written with
// its resolved subscripts (a[2] for $a[$i] while i is 2).
struct ArrayElement {
    std::string name;
    std::vector<long long> indices;
    std::string element_name;
};

// Declares an array (`initialiser` false: arrayScope is a bracket text such as "[3][$n]")
// or initialises one (`initialiser` true: arrayScope is a list text such as "[1,2,3]").
void ArrayDeclare(Run& run, std::string_view arrayName, std::string_view arrayScope,
                  bool initialiser = false);

// Stores one element; `variable` is an element reference.
void ArraySet(Run& run, std::string_view variable, const Value& value);

// An element's value, a row's, plane's or whole array's flattened list, or undefined.
Value ArrayGet(Run& run, std::string_view arrayName, int mustExist = 1);

// Resolves an element reference (reports 130, 214, 218); nothing when the array does not
// exist and mustExist is 0.
std::optional<ArrayElement> formatArray(Run& run, std::string_view array, int mustExist = 1);

// The flattened list of a whole array, row or plane; undefined when it is no array.
Value deRef(Run& run, std::string_view arrayName);

// The flattened list of the array `name` (a plain name), whole or at 1 or 2 resolved
// indices; undefined when it is no array.
Value flatten_array(Run& run, std::string_view name, std::span<const long long> indices = {});

// True when arrays of these declared sizes could hold more cells than one array may (every
// size counted as at least one, since walking an array visits each level).
bool exceeds_cell_limit(const std::vector<std::string>& sizes);
// The cells that arrays of these sizes hold, counted that way.
double array_cells(const std::vector<std::string>& sizes);
// The cells an array line of a name/value file with this "dim" text walks, as ArrayNV counts
// them against the cap; 0 when it walks none (no size, or more than three).
double name_value_array_cells(std::string_view varDim);

// Builds an array from an array line of a name/value file.
void ArrayNV(Run& run, std::string_view varName, std::string_view varDim,
             std::string_view dataList);

// The array text form. An undefined `value` reads the array itself; `dim` 0 means the
// array's own dimension count.
std::string ArrayDebug(Run& run, std::string_view name, const Value& value = Value(),
                       int dim = 0);

}  // namespace fdc
