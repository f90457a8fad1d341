// Literal substring search with optional ASCII case folding.
#include "search/literal.hpp"

#include <string.h>  // memmem

#include <algorithm>

namespace fdc {
namespace {

constexpr std::size_t kShortText = 256;

unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

std::size_t find_folded(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
    auto eq = [](char a, char b) {
        return fold(static_cast<unsigned char>(a)) == fold(static_cast<unsigned char>(b));
    };
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                          needle.begin(), needle.end(), eq);
    if (it == text.end()) return std::string_view::npos;
    return static_cast<std::size_t>(it - text.begin());
}

}  // namespace

std::size_t find_literal(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case) {
    if (needle.empty()) return std::string_view::npos;
    if (ignore_case) return find_folded(text, needle, from);
    if (from > text.size()) return std::string_view::npos;
    // A single line is searched faster without memmem's setup; its length bounds the work.
    if (text.size() - from <= kShortText) return text.find(needle, from);
    // memmem: the texts searched can be whole stretches of a file of many megabytes.
    const void* hit = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

LiteralSearcher::LiteralSearcher(std::string_view needle, bool ignore_case)
    : needle_(needle), reversed_(needle.rbegin(), needle.rend()), ignore_(ignore_case) {}

std::size_t LiteralSearcher::find(std::string_view text, std::size_t from) const {
    return find_literal(text, needle_, from, ignore_);
}

long long LiteralSearcher::count(std::string_view text) const {
    long long n = 0;
    for (std::size_t p = find(text); p != std::string_view::npos; p = find(text, p + size())) ++n;
    return n;
}

std::size_t LiteralSearcher::find_kth_from_right(std::string_view text, long long k) const {
    if (needle_.empty() || k < 1) return std::string_view::npos;
    std::string rev(text.rbegin(), text.rend());
    std::size_t p = 0;
    for (long long seen = 0;; p += size()) {
        p = ignore_ ? find_folded(rev, reversed_, p) : std::string_view(rev).find(reversed_, p);
        if (p == std::string_view::npos) return p;
        if (++seen == k) break;
    }
    return text.size() - p - size();
}

}  // namespace fdc
