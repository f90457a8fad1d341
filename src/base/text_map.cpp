/*
 * Maps names to text views: `entries_` holds name/value pairs in insertion order, and `slots_` is
 * an open-addressing index over them. Each slot packs the name's 32-bit hash in its high half and
 * the entry's position plus one in its low half. A slot of 0 is empty. `set_held` stores the views
 * as given, while `hold` and `copy` give texts a place in the map to point at. `clear` drops
 * entries, index and stored texts together.
 */
#include "base/text_map.hpp"

#include <algorithm>
#include <functional>
#include <utility>

namespace fdc {
namespace {

// Each copy block's capacity; a text longer than this gets a block of its own length.
constexpr std::size_t kCopyBlock = 64 * 1024;

// Stores the entry's position plus one, so that a slot of 0 always means empty.
std::uint32_t index_in(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
std::uint32_t hash_in(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }

}  // namespace

std::string_view TextMap::hold(std::string text) {
    held_.push_back(std::move(text));
    return held_.back();
}

std::string_view TextMap::copy(std::string_view text) {
    // Returned without touching a block, so empty texts never start one.
    if (text.empty()) return "";
    if (copies_.empty() || copies_.back().capacity() - copies_.back().size() < text.size()) {
        // Appending within the capacity never moves a block, so the views stay valid.
        copies_.emplace_back().reserve(std::max(kCopyBlock, text.size()));
    }
    std::string& block = copies_.back();
    const std::size_t at = block.size();
    block.append(text);
    return std::string_view(block).substr(at, text.size());
}

std::uint32_t TextMap::hash_of(std::string_view name) {
    const std::uint64_t h = std::hash<std::string_view>{}(name);
    // Folds the 64-bit hash into 32 bits so it fits the slot's high half.
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t TextMap::slot_of(std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    // Linear probing always reaches a 0 slot, because `set_held` keeps at most half the slots in
    // use.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == 0) return i;
        // The stored hash is compared first, so names are compared only when the hashes match.
        if (hash_in(slot) == hash && entries_[index_in(slot) - 1].name == name) return i;
    }
}

void TextMap::grow_index(std::size_t names) {
    std::size_t size = 16;
    while (size < 2 * names) size *= 2;
    // The index never shrinks, and the slots are already big enough here.
    if (size <= slots_.size()) return;
    std::vector<std::uint64_t> old = std::exchange(slots_, std::vector<std::uint64_t>(size, 0));
    const std::size_t mask = size - 1;
    for (std::uint64_t slot : old) {
        if (slot == 0) continue;
        // Re-placed by the stored hash, with no name hashed again.
        std::size_t i = hash_in(slot) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void TextMap::set_held(std::string_view name, std::string_view value) {
    // Growing before the insert keeps the index at most half full for the new entry.
    if (2 * (entries_.size() + 1) > slots_.size()) grow_index(entries_.size() + 1);
    const std::uint32_t hash = hash_of(name);
    std::uint64_t& slot = slots_[slot_of(name, hash)];
    if (slot != 0) {
        // A name already there keeps its entry and position, and only its value view is replaced.
        entries_[index_in(slot) - 1].value = value;
        return;
    }
    entries_.push_back({name, value});
    // The new entry's position plus one equals the size after `push_back`.
    slot = (std::uint64_t{hash} << 32) | static_cast<std::uint32_t>(entries_.size());
}

std::optional<std::string_view> TextMap::find(std::string_view name) const {
    // After `clear` or before any insert `slots_` is empty, and `slot_of` would read through a
    // mask of size minus one.
    if (entries_.empty()) return std::nullopt;
    const std::uint64_t slot = slots_[slot_of(name, hash_of(name))];
    if (slot == 0) return std::nullopt;
    return entries_[index_in(slot) - 1].value;
}

void TextMap::reserve(std::size_t more) {
    entries_.reserve(entries_.size() + more);
    grow_index(entries_.size() + more);
}

void TextMap::clear() {
    entries_.clear();
    slots_.clear();
    held_.clear();
    copies_.clear();
}

}  // namespace fdc
