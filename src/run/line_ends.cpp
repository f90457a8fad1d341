// The line ends of the loaded file found again by a scan of one granule's bytes.
#include "run/line_ends.hpp"

#include <algorithm>
#include <cstring>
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
    for (const char* at = data; s.ends.size() < want;) {
        const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(data + bytes - at));
        if (!newline) break;
        at = static_cast<const char*>(newline) + 1;
        s.ends.push_back(static_cast<std::uint32_t>(at - data));
    }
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
