// The line ends of the loaded file found again by a scan of one granule's bytes.
#include "run/line_ends.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <stdexcept>

namespace fdc {

void LineEnds::clear(std::size_t granule) {
    std::vector<std::size_t>().swap(first_);
    granule_ = granule > 0 ? granule : kGranule;
    count_ = 0;
    bytes_ = 0;
    forget();
}

void LineEnds::forget() const {
    for (Scanned& s : scanned_) s.count = 0;
}

const LineEnds::Scanned& LineEnds::scan(std::size_t g) const {
    for (std::size_t i = 0; i < scanned_.size(); ++i) {
        if (scanned_[i].count > 0 && scanned_[i].granule == g) {
            last_ = i;
            return scanned_[i];
        }
    }
    Scanned& s = scanned_[next_];
    last_ = next_;
    next_ = (next_ + 1) % scanned_.size();
    s.count = 0;
    s.granule = g;
    s.first = first_[g];
    s.start = static_cast<std::uint64_t>(g) * granule_;
    const std::size_t want = lines_in_granule(g);
    s.ends.clear();
    if (want == 0) return s;
    const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(granule_, bytes_ - s.start));
    const char* data = reader_ ? reader_(context_, s.start) : nullptr;
    if (!data) throw std::logic_error("the line ends of the loaded file are read without its bytes");
    s.ends.resize(want + 64);  // room for a block's newlines past the last wanted
    std::uint32_t* into = s.ends.data();
    std::size_t found = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixty-four bytes a step, the newlines as a bit mask: a call to memchr per line costs
    // more than the line's bytes on files of short lines.
    const __m128i newline = _mm_set1_epi8('\n');
    auto bits = [&](std::size_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, newline))));
    };
    for (; i + 64 <= bytes && found < want; i += 64) {
        std::uint64_t mask = bits(i) | bits(i + 16) << 16 | bits(i + 32) << 32 | bits(i + 48) << 48;
        for (; mask != 0; mask &= mask - 1) {
            into[found++] = static_cast<std::uint32_t>(i + static_cast<std::size_t>(std::countr_zero(mask)) + 1);
        }
    }
#endif
    for (; i < bytes && found < want; ++i) {
        if (data[i] == '\n') into[found++] = static_cast<std::uint32_t>(i + 1);
    }
    s.ends.resize(std::min(found, want));
    // The last line may lack its newline.
    if (s.ends.size() + 1 == want && s.start + bytes == bytes_) s.ends.push_back(static_cast<std::uint32_t>(bytes));
    if (s.ends.size() != want) throw std::runtime_error("the working file changed while it was read");
    s.count = want;
    return s;
}

std::uint64_t LineEnds::find_end(std::size_t index) const {
    const auto g = static_cast<std::size_t>(std::upper_bound(first_.begin(), first_.end(), index) - first_.begin()) - 1;
    const Scanned& s = scan(g);
    return s.start + s.ends[index - s.first];
}

std::size_t LineEnds::lines_before(std::uint64_t offset) const {
    if (offset >= bytes_) return count_;
    const auto g = static_cast<std::size_t>(offset / granule_);
    if (g >= first_.size()) return count_;
    const Scanned& s = scan(g);
    const auto within = static_cast<std::uint32_t>(offset - s.start);
    // Ends at or before `offset` are of lines whose last byte lies before it.
    return s.first + static_cast<std::size_t>(std::upper_bound(s.ends.begin(), s.ends.end(), within) - s.ends.begin());
}

}  // namespace fdc
