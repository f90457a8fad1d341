// Literal substring search with optional ASCII case folding.
#include "search/literal.hpp"

#include <string.h>  // memchr, memcmp, memmem

#include <algorithm>
#include <array>

#include "search/two_way.hpp"

namespace fdc {
namespace {

constexpr std::size_t kShortText = 256;
// A needle this short is compared at each place: at most this many bytes a byte of the text.
constexpr std::size_t kShortNeedle = 8;

unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

std::size_t memmem_from(std::string_view text, std::string_view needle, std::size_t from) {
    const void* hit = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

// A search whose time does not depend on the bytes (from <= text.size()): the searcher's own
// two-way search of the folded needle when it has one, else one made for the call; a short
// needle compared at each place; the library's search of the exact bytes.
std::size_t find_linear(std::string_view text, std::string_view needle, std::size_t from, bool folded,
                        const TwoWaySearch* own) {
    if (!folded) return needle.size() <= kShortNeedle ? text.find(needle, from) : memmem_from(text, needle, from);
    if (own) return own->find(text, from);
    if (needle.size() > kShortNeedle) return TwoWaySearch(needle, true).find(text, from);
    if (needle.size() > text.size() - from) return std::string_view::npos;
    auto eq = [](char a, char b) {
        return fold(static_cast<unsigned char>(a)) == fold(static_cast<unsigned char>(b));
    };
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                          needle.begin(), needle.end(), eq);
    if (it == text.end()) return std::string_view::npos;
    return static_cast<std::size_t>(it - text.begin());
}

// How common a byte is in the text files searched, higher for more common: white space,
// lower-case letters and digits first, then punctuation, capitals, and the rest.
constexpr std::array<unsigned char, 256> byte_commonness() {
    std::array<unsigned char, 256> rank{};
    for (int c = 0x21; c < 0x7f; ++c) rank[c] = 120;  // punctuation
    for (int c = 'A'; c <= 'Z'; ++c) rank[c] = 110;
    constexpr const char* by_use = "etaoinsrhldcumfpgwybvkxjqz";  // most used first
    for (int i = 0; by_use[i]; ++i) {
        rank[static_cast<unsigned char>(by_use[i])] = static_cast<unsigned char>(240 - 4 * i);
        rank[static_cast<unsigned char>(by_use[i] - 'a' + 'A')] = static_cast<unsigned char>(130 - i);
    }
    for (int c = '0'; c <= '9'; ++c) rank[c] = 225;
    for (unsigned char c : {'.', '-', '+', '=', ',', ':', '_', '(', ')', '/'}) rank[c] = 200;
    rank[' '] = 255;
    rank['\n'] = 230;
    rank['\t'] = 215;
    rank['\r'] = 180;
    rank[0] = 100;
    return rank;
}

constexpr std::array<unsigned char, 256> kCommonness = byte_commonness();

// The position in the needle of its least common byte: candidates are found by memchr for
// that byte and confirmed with memcmp. With `ignore_case` a letter counts in both cases.
std::size_t rarest_byte(std::string_view needle, bool ignore_case = false) {
    auto commonness = [ignore_case](char c) {
        const auto b = static_cast<unsigned char>(c);
        return ignore_case ? std::max(kCommonness[fold(b)], kCommonness[b]) : kCommonness[b];
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < needle.size(); ++i) {
        if (commonness(needle[i]) < commonness(needle[best])) best = i;
    }
    return best;
}

bool folded_equal(const char* at, std::string_view needle) {
    for (std::size_t i = 0; i < needle.size(); ++i) {
        if (fold(static_cast<unsigned char>(at[i])) != fold(static_cast<unsigned char>(needle[i]))) return false;
    }
    return true;
}

// The first byte in [p, end) that is `a` or `b`, or null. Each byte is looked for by memchr in
// blocks that double from a small one: a byte that does not occur near costs the scan of a
// block, not of the rest of the text, so that searching a long text from each occurrence in
// turn costs what one pass does.
const char* find_either(const char* p, const char* end, char a, char b) {
    if (a == b) return p < end ? static_cast<const char*>(::memchr(p, a, static_cast<std::size_t>(end - p))) : nullptr;
    constexpr std::size_t kFirstBlock = 64;
    constexpr std::size_t kLastBlock = std::size_t{1} << 16;
    for (std::size_t block = kFirstBlock; p < end; block = std::min(block * 2, kLastBlock)) {
        const std::size_t n = std::min(block, static_cast<std::size_t>(end - p));
        const auto* at_a = static_cast<const char*>(::memchr(p, a, n));
        const std::size_t before_a = at_a ? static_cast<std::size_t>(at_a - p) : n;
        const auto* at_b = before_a > 0 ? static_cast<const char*>(::memchr(p, b, before_a)) : nullptr;
        if (at_b) return at_b;
        if (at_a) return at_a;
        p += n;
    }
    return nullptr;
}

// First occurrence at or after `from` of a non-empty needle in a long text (from <= size):
// the candidates are the places of the needle's rare byte (in either case when `folded`),
// confirmed byte by byte. When the byte turns out common in this text (candidates close
// together), or the confirmations cost more than a few times the bytes passed (long near
// misses), the rest of the text goes to a search whose cost does not depend on the bytes.
std::size_t find_long(std::string_view text, std::string_view needle, std::size_t rare, std::size_t from,
                      bool folded, const TwoWaySearch* own) {
    const std::size_t n = needle.size();
    if (n > text.size() - from) return std::string_view::npos;
    const char* const base = text.data();
    const char* const scan_end = base + (text.size() - n) + rare + 1;  // past the last rare byte of a match
    const char lower = folded ? static_cast<char>(fold(static_cast<unsigned char>(needle[rare]))) : needle[rare];
    const char upper = folded && lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
    const char* const first = base + from + rare;
    std::size_t misses = 0;
    for (const char* at = find_either(first, scan_end, lower, upper); at; at = find_either(at + 1, scan_end, lower, upper)) {
        const char* candidate = at - rare;
        if (folded ? folded_equal(candidate, needle) : ::memcmp(candidate, needle.data(), n) == 0) {
            return static_cast<std::size_t>(candidate - base);
        }
        // Past 16 misses, fewer than 64 bytes a miss means memchr stops too often to gain; a
        // confirmation costs up to the needle's length, which the bytes passed must pay for.
        ++misses;
        const auto passed = static_cast<std::size_t>(at + 1 - first);
        if ((misses >= 16 && passed < 64 * misses) || (misses - 1) * n > 4 * passed + 16 * n) {
            const auto rest = static_cast<std::size_t>(candidate + 1 - base);
            return find_linear(text, needle, rest, folded, own);
        }
    }
    return std::string_view::npos;
}

std::size_t find_from(std::string_view text, std::string_view needle, std::size_t rare, std::size_t from,
                      bool folded, const TwoWaySearch* own = nullptr) {
    if (from > text.size()) return std::string_view::npos;
    // A single line is searched faster without the long search's setup.
    if (text.size() - from <= kShortText) return find_linear(text, needle, from, folded, own);
    // The texts searched can be whole stretches of a file of many megabytes.
    return find_long(text, needle, rare, from, folded, own);
}

}  // namespace

std::size_t find_literal(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case) {
    if (needle.empty()) return std::string_view::npos;
    // The rare byte is only worth finding for a long text: most texts searched are one line.
    const bool is_long = from <= text.size() && text.size() - from > kShortText;
    return find_from(text, needle, is_long ? rarest_byte(needle, ignore_case) : 0, from, ignore_case);
}

LiteralSearcher::LiteralSearcher(std::string_view needle, bool ignore_case)
    : needle_(needle),
      rare_(rarest_byte(needle, ignore_case)),
      ignore_(ignore_case),
      folded_(ignore_case ? needle : std::string_view(), true),
      backward_(needle, ignore_case, TwoWaySearch::Direction::backward) {}

std::size_t LiteralSearcher::find(std::string_view text, std::size_t from) const {
    if (needle_.empty()) return std::string_view::npos;
    return find_from(text, needle_, rare_, from, ignore_, &folded_);
}

long long LiteralSearcher::count(std::string_view text) const {
    long long n = 0;
    for (std::size_t p = find(text); p != std::string_view::npos; p = find(text, p + size())) ++n;
    return n;
}

std::size_t LiteralSearcher::find_kth_from_right(std::string_view text, long long k) const {
    if (needle_.empty() || k < 1) return std::string_view::npos;
    // From the right end, each occurrence ending where the one found before starts at most.
    std::size_t passed = 0;
    for (long long seen = 0;;) {
        const std::size_t at = backward_.find(text, passed);
        if (at == std::string_view::npos || ++seen == k) return at;
        passed = text.size() - at;
    }
}

}  // namespace fdc
