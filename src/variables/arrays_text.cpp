// Arrays as text: the flattened list, the "{ { dim ..." text form and arrays read from a
// name/value line.
#include "variables/arrays.hpp"

#include <cmath>

#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "run/conditions.hpp"
#include "run/limits.hpp"
#include "run/run.hpp"
#include "variables/arrays_cells.hpp"

namespace fdc {
namespace {

// Splits at every comma and keeps empty fields, so "3,,4" gives "3", "", "4", and empty text gives
// one empty field.
std::vector<std::string> comma_fields(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(',', from);
        fields.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return fields;
        from = at + 1;
    }
}

// The comma goes in only once the text is non-empty, so an empty first size adds no separator.
std::string joined_sizes(const std::vector<std::string>& sizes) {
    std::string text;
    for (const std::string& size : sizes) text += (text.empty() ? "" : ",") + size;
    return text;
}

// A dimension past the recorded sizes counts as 0, so a walk at that level visits no cells.
double size_of(const std::vector<std::string>& sizes, std::size_t d) {
    return d < sizes.size() ? Value::text(sizes[d]).num() : 0.0;
}

std::string replace_commas(std::string text) {
    for (char& c : text) {
        if (c == ',') c = ' ';
    }
    return text;
}

}  // namespace

Value flatten_array(Run& run, std::string_view name, std::span<const long long> indices) {
    std::string key(name);
    auto dimension = run.arrays.dimensions.find(key);
    if (dimension == run.arrays.dimensions.end()) return Value();
    std::vector<std::string> sizes = comma_fields(run.arrays.sizes[key]);
    Value root = shared::var_get(key);
    // Only a whole-array read of a name/value list variable wraps each cell in double quotes.
    bool quoted = indices.empty() && run.name_values.list_variables.contains(key);

    std::string out;
    bool first = true;
    std::vector<long long> path;
    auto add_cell = [&] {
        std::optional<Value> cell = cells::fetch(root, path);
        std::string text = "0";
        // Absent, undefined and placeholder cells are all shown as "0", so each walked position
        // still yields one field.
        if (cell && cell->defined() && !cells::is_placeholder(*cell)) text = cell->str();
        if (!first) out += ",";
        first = false;
        out += quoted ? "\"" + text + "\"" : text;
    };
    // Each size is read as a number once, not once for every cell.
    std::vector<double> limits;
    // Three limits are always filled so that any level up to 2 can be indexed; missing sizes are
    // 0.
    for (std::size_t d = 0; d < 3; ++d) limits.push_back(size_of(sizes, d));
    // Walks the dimensions from `level`, below the fixed indices already on `path`.
    auto walk = [&](auto&& self, std::size_t level, std::size_t last) -> void {
        // The bound is a double, so a size of "2.5" walks indices 0, 1 and 2.
        for (long long i = 0; i < limits[level]; ++i) {
            path.push_back(i);
            if (level == last) {
                add_cell();
            } else {
                self(self, level + 1, last);
            }
            path.pop_back();
        }
    };

    // A one-dimension array is walked whole, whatever indices were given. Two or three dimensions
    // are walked below the given indices down to the last dimension: with sizes 2,3,4 and indices
    // {1}, the paths run 1,0,0 through 1,2,3, which is 12 cells. A full set of indices, or more
    // than three dimensions, gives undefined.
    int dims = dimension->second;
    if (dims == 1) {
        walk(walk, 0, 0);
    } else if ((dims == 2 && indices.size() <= 1) || (dims == 3 && indices.size() <= 2)) {
        path.assign(indices.begin(), indices.end());
        walk(walk, indices.size(), static_cast<std::size_t>(dims - 1));
    } else {
        return Value();
    }
    return Value::text(out);
}

Value deRef(Run& run, std::string_view arrayName) {
    static const Pattern has_brackets(R"(\[.+\])");
    if (has_brackets.test(arrayName)) {
        // With mustExist 0, an array that does not exist yields undefined.
        std::optional<ArrayElement> element = formatArray(run, arrayName, 0);
        if (!element) return Value();
        return flatten_array(run, element->name, element->indices);
    }
    static const Pattern table_reference(R"(\$?main::_g_FdcVars\{(\w+)\})");
    static const Pattern first_word(R"(\w+)");
    std::string text = table_reference.replace_first(arrayName, [](const Match& m) { return std::string(m.group(1)); });
    Match word = first_word.match(text);
    return word ? flatten_array(run, word.group(0)) : Value();
}

// Each size is rounded up, and sizes of 1 or less or not numbers count as 1, so "2.5","0","3"
// gives 3*1*3 = 9.
double array_cells(const std::vector<std::string>& sizes) {
    double cells = 1;
    for (const std::string& size : sizes) {
        const double n = Value::text(size).num();
        if (std::isnan(n) || n <= 1) continue;
        cells *= std::ceil(n);
    }
    return cells;
}

bool exceeds_cell_limit(const std::vector<std::string>& sizes) {
    return array_cells(sizes) > static_cast<double>(kMaxArrayCells);
}

double name_value_array_cells(std::string_view varDim) {
    const std::vector<std::string> sizes = perl_split_whitespace(varDim);
    if (sizes.empty() || sizes.size() > 3) return 0;
    // The cells are walked from the sizes joined with commas and split there again, so a
    // size such as "1,1e8" counts as the two it becomes, not as the number Perl reads in it.
    return array_cells(comma_fields(joined_sizes(sizes)));
}

void ArrayNV(Run& run, std::string_view varName, std::string_view varDim, std::string_view dataList) {
    std::string name(varName);
    std::vector<std::string> sizes = perl_split_whitespace(varDim);
    const std::string index_text = joined_sizes(sizes);
    // The cap is checked before anything is recorded, so a refused line leaves the array's
    // dimensions and sizes as they were.
    if (name_value_array_cells(varDim) > static_cast<double>(kMaxArrayCells)) {
        std::string sized;
        for (const std::string& size : sizes) sized += (sized.empty() ? "" : " ") + size;
        ReturnFatal(run, kStopForced, 198,
                    "name/value array " + name + " { dim " + sized + " } would hold more than " +
                        std::to_string(kMaxArrayCells) + " cells");
        return;
    }
    std::vector<std::string> items = perl_split_whitespace(dataList);
    // Dimensions are recorded before the range check, so a line with no sizes, or more than three,
    // still leaves the name with empty sizes.
    run.arrays.dimensions[name] = static_cast<int>(sizes.size());
    if (sizes.empty() || sizes.size() > 3) {
        run.arrays.sizes[name] = "";
        return;
    }

    // Values from a file are data: a number is taken as its decimal value, never evaluated.
    static const Pattern number_like(R"(^[-+eE.\d]+$)");
    std::vector<Value> values;
    for (const std::string& item : items) {
        Value text = Value::text(item);
        // The pattern and the numeric check must both pass: "1e3" becomes the number 1000, while
        // "e" matches the pattern but stays text.
        values.push_back(number_like.test(item) && text.looks_numeric() ? Value::number(text.num()) : text);
    }

    run.arrays.sizes[name] = index_text;

    // One dimension keeps every value whatever its declared size.
    if (sizes.size() == 1) {
        shared::var_set(name, cells::list_of(values));
        return;
    }
    // Several dimensions are filled in row order until either the sizes or the values run out.
    // With "dim 2 3" and four values, [0][0], [0][1], [0][2] and [1][0] are set; extra values are
    // dropped and unfilled cells stay absent.
    shared::var_set(name, cells::list_of({}));
    std::size_t next = 0;
    std::vector<long long> path;
    std::vector<double> limits;
    for (std::size_t d = 0; d < sizes.size(); ++d) limits.push_back(size_of(sizes, d));
    auto fill = [&](auto&& self, std::size_t level) -> void {
        for (long long i = 0; i < limits[level] && next < values.size(); ++i) {
            path.push_back(i);
            if (level + 1 == sizes.size()) {
                cells::store(name, path, values[next++]);
            } else {
                self(self, level + 1);
            }
            path.pop_back();
        }
    };
    fill(fill, 0);
}

std::string ArrayDebug(Run& run, std::string_view name, const Value& value, int dim) {
    (void)dim;  // the value is written as given, whatever part of the array it holds
    // The read uses mustExist 0, so an unset array gives an undefined value instead of ending the
    // run.
    Value shown = value.defined() ? value : ArrayGet(run, name, 0);
    if (name.find('[') != std::string_view::npos) return shown.str();
    // Commas become spaces: sizes "2,3" and cells "1,2" give "{ { dim 2 3} { 1 2 } }". An element
    // reference has already returned its text unchanged.
    std::string cells_text = shown.defined() ? replace_commas(shown.str()) : " ";
    auto sizes = run.arrays.sizes.find(std::string(name));
    std::string sizes_text = sizes == run.arrays.sizes.end() ? "" : replace_commas(sizes->second);
    return "{ { dim " + sizes_text + "} { " + cells_text + " } }";
}

}  // namespace fdc
