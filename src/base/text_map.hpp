// A map from names to texts that holds its texts in a few large blocks: a file read whole can
// be kept as it is and its names and values stored as views into it, with no copy of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fdc {

class TextMap {
public:
    struct Entry {
        std::string_view name;
        std::string_view value;
    };

    // Keeps `text` until clear() and returns a view of it, whose parts set_held may store.
    std::string_view hold(std::string text);
    // Stores a copy of the name and the value, replacing the value of a name already set.
    void set(std::string_view name, std::string_view value) { set_held(copy(name), copy(value)); }
    // The same without the copies: both are views into text this map holds (hold, copy).
    void set_held(std::string_view name, std::string_view value);
    // A copy of `text` held by the map until clear().
    std::string_view copy(std::string_view text);

    std::optional<std::string_view> find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name).has_value(); }
    // Room for `more` names beyond those set, so that setting them does not regrow the index.
    void reserve(std::size_t more);
    void clear();

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The entries in the order their names were first set.
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    static std::uint32_t hash_of(std::string_view name);
    // The slot that holds `name`, or the empty slot where it would go.
    std::size_t slot_of(std::string_view name, std::uint32_t hash) const;
    void grow_index(std::size_t names);

    std::vector<Entry> entries_;
    // Open addressing, linear probing: the high half is the name's hash, the low half the
    // entry's index + 1 (0 for an empty slot). Its size is a power of two, at most half full.
    std::vector<std::uint64_t> slots_;
    std::deque<std::string> held_;    // whole texts, as given to hold()
    std::deque<std::string> copies_;  // blocks that copy() fills; never reallocated
};

}  // namespace fdc
