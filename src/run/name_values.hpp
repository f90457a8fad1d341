// Name/value state: the entries read from name/value files, the list variables, and the
// names an output parse provides.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/text_map.hpp"

namespace fdc {

// The provided names in the order first given, each once: the order is the order of the
// name/value file that the end of the run writes.
class ProvidedNames {
public:
    // False when the name was provided before.
    bool add(const std::string& name) {
        if (!known_.insert(name).second) return false;
        in_order_.push_back(name);
        return true;
    }
    const std::vector<std::string>& in_order() const { return in_order_; }
    std::size_t size() const { return in_order_.size(); }
    bool empty() const { return in_order_.empty(); }
    void clear() {
        in_order_.clear();
        known_.clear();
    }

private:
    std::vector<std::string> in_order_;
    std::unordered_set<std::string> known_;
};

struct NameValueState {
    // Name -> right-hand text as read: scalars as they are, lists "{...}", arrays
    // "{dim sizes} {values}". Mostly views into the files' text, which it keeps.
    TextMap entries_read;
    // The list variables; the mark is 1, or 0 for an optional read of numbers only.
    std::unordered_map<std::string, int> list_variables;
    ProvidedNames provided;
};

// The declared arrays.
struct ArrayShapes {
    std::unordered_map<std::string, int> dimensions;     // name -> number of subscripts
    std::unordered_map<std::string, std::string> sizes;  // name -> sizes as "3,4"
};

}  // namespace fdc
