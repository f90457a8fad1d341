// Reading a large file in windows: each read checked against the line ends found when the
// file was indexed, so that a file changed under the run is reported, never parsed as
// something it no longer is.
#include "run/file_windows.hpp"

#include "run/large_memory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace fdc {
namespace {

using memory_sizes::kStreamBytes;
using memory_sizes::kWalkQueueBytes;

}  // namespace

bool FileStamp::of(int fd, FileStamp& stamp) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified_s = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    stamp.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    stamp.changed_s = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    stamp.changed_ns = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return true;
}

FileWindows& FileWindows::operator=(FileWindows&& other) noexcept {
    if (this == &other) return *this;
    close();
    fd_ = std::exchange(other.fd_, -1);
    stamp_ = other.stamp_;
    size_ = other.size_;
    window_ = other.window_;
    budget_ = other.budget_;
    ends_with_newline_ = other.ends_with_newline_;
    on_failure_ = std::move(other.on_failure_);
    windows_ = std::move(other.windows_);
    lists_[kQueued] = std::exchange(other.lists_[kQueued], List{});
    lists_[kKept] = std::exchange(other.lists_[kKept], List{});
    held_ = std::move(other.held_);
    last_read_ = std::exchange(other.last_read_, kNone);
    slot_bytes_ = other.slot_bytes_;
    blocks_ = std::move(other.blocks_);
    free_slots_ = std::move(other.free_slots_);
    scratch_ = std::move(other.scratch_);
    scratch_bytes_ = std::exchange(other.scratch_bytes_, 0);
    ahead_from_ = std::exchange(other.ahead_from_, 0);
    ahead_bytes_ = std::exchange(other.ahead_bytes_, 0);
    return *this;
}

char* FileWindows::new_block() { return static_cast<char*>(large_memory_allocate(kBlockBytes)); }

void FileWindows::release_block(char* block) { large_memory_release(block, kBlockBytes); }

void FileWindows::open(int fd, const FileStamp& stamp, std::size_t window_bytes, std::size_t budget_bytes,
                       bool ends_with_newline, Failure on_failure, char* first_block) {
    close();
    fd_ = fd;
    stamp_ = stamp;
    size_ = stamp.size;
    window_ = std::max<std::size_t>(window_bytes, 1);
    budget_ = budget_bytes;
    // Room for a window's last line running on past its end; a window whose lines run on
    // further gets its own block. Slack in every slot is memory first touched for nothing.
    slot_bytes_ = std::min(window_ + window_ / 16 + 64, kBlockBytes);
    ends_with_newline_ = ends_with_newline;
    on_failure_ = std::move(on_failure);
    windows_.resize(static_cast<std::size_t>(size_ / window_ + 1));
    if (first_block) add_block(first_block);
}

void FileWindows::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    for (Window& w : windows_) {
        if (w.data) give_back(w);
    }
    windows_.clear();
    lists_[kQueued] = lists_[kKept] = List{};
    held_.clear();
    last_read_ = kNone;
    free_slots_.clear();
    for (char* block : blocks_) release_block(block);
    blocks_.clear();
    scratch_.reset();
    scratch_bytes_ = 0;
    ahead_from_ = 0;
    ahead_bytes_ = 0;
}

char* FileWindows::take_room(std::size_t bytes, std::size_t& capacity) const {
    if (bytes > slot_bytes_) {
        capacity = bytes;
        return new char[bytes];
    }
    if (free_slots_.empty()) add_block(new_block());
    capacity = slot_bytes_;
    char* slot = free_slots_.back();
    free_slots_.pop_back();
    return slot;
}

void FileWindows::add_block(char* block) const {
    blocks_.push_back(block);
    // Taken from the back: the block's first slot first.
    for (std::size_t i = kBlockBytes / slot_bytes_; i-- > 0;) free_slots_.push_back(block + i * slot_bytes_);
}

void FileWindows::give_back(Window& w) const {
    if (w.capacity > slot_bytes_) {
        delete[] w.data;
    } else {
        free_slots_.push_back(w.data);
    }
    w.data = nullptr;
    w.capacity = 0;
}

void FileWindows::link_first(std::size_t k) const {
    Window& w = windows_[k];
    List& list = lists_[w.kept];
    w.newer = kNone;
    w.older = list.newest;
    if (list.newest != kNone) windows_[list.newest].newer = k;
    list.newest = k;
    if (list.oldest == kNone) list.oldest = k;
    list.bytes += w.capacity;
}

void FileWindows::unlink(std::size_t k) const {
    Window& w = windows_[k];
    List& list = lists_[w.kept];
    (w.newer != kNone ? windows_[w.newer].older : list.newest) = w.older;
    (w.older != kNone ? windows_[w.older].newer : list.oldest) = w.newer;
    w.newer = w.older = kNone;
    list.bytes -= w.capacity;
}

bool FileWindows::read_at(char* into, std::size_t bytes, std::uint64_t offset) const {
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ::pread(fd_, into + got, bytes - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    // Newlines in place are not enough: a line rewritten at its length keeps them.
    FileStamp now;
    return FileStamp::of(fd_, now) && now == stamp_;
}

void FileWindows::fail() const {
    if (on_failure_) on_failure_();
    throw std::runtime_error("the working file changed while it was read");
}

const char* FileWindows::at(std::uint64_t offset, const LineEnds& ends) const {
    const auto k = static_cast<std::size_t>(offset / window_);
    const Window& w = windows_[k];
    if (!w.data) {
        load(k, ends);
    } else if (!w.held) {
        unlink(k);
        hold(k);
    }
    return windows_[k].data + (offset - static_cast<std::uint64_t>(k) * window_);
}

void FileWindows::hold(std::size_t k) const {
    windows_[k].held = true;
    held_.push_back(k);
}

void FileWindows::let_go_from(std::size_t mark) const {
    // In the order first handed out: the last one goes in as the newest.
    for (std::size_t i = mark; i < held_.size(); ++i) {
        const std::size_t k = held_[i];
        windows_[k].held = false;
        link_first(k);
    }
    held_.resize(mark);
    trim(kNone);
}

void FileWindows::trim(std::size_t keep) const {
    for (Kept kind : {kQueued, kKept}) {
        List& list = lists_[kind];
        const std::size_t limit = kind == kQueued ? std::min(kWalkQueueBytes, budget_) : budget_;
        while (list.bytes > limit && list.oldest != kNone && list.oldest != keep) {
            const std::size_t k = list.oldest;
            unlink(k);
            give_back(windows_[k]);
        }
    }
}

void FileWindows::load(std::size_t k, const LineEnds& ends) const {
    const std::uint64_t first = static_cast<std::uint64_t>(k) * window_;
    const std::uint64_t limit = std::min<std::uint64_t>(first + window_, size_);
    // The window runs to the end of the line that holds its last starting byte: the first
    // newline from there, found in what a slot holds or, for a longer line, in more.
    std::size_t capacity = 0;
    char* data = take_room(slot_bytes_, capacity);
    std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(size_ - first, capacity));
    bool read = read_at(data, got, first);
    std::size_t looked = static_cast<std::size_t>(limit - 1 - first);
    std::size_t bytes = 0;
    while (read) {
        if (const void* newline = std::memchr(data + looked, '\n', got - looked)) {
            bytes = static_cast<std::size_t>(static_cast<const char*>(newline) - data) + 1;
            break;
        }
        if (first + got == size_) {
            bytes = got;
            break;
        }
        const auto more = static_cast<std::size_t>(std::min<std::uint64_t>(size_ - first, std::uint64_t{capacity} * 2));
        char* longer = new char[more];
        std::memcpy(longer, data, got);
        Window old{data, capacity};
        give_back(old);
        data = longer;
        capacity = more;
        read = read_at(data + got, more - got, first + got);
        looked = got;
        got = more;
    }

    Window& w = windows_[k];
    w.data = data;
    w.capacity = capacity;
    if (!read || !newlines_in_place(w.data, k, bytes, ends)) {
        give_back(w);  // a later read tries again, and fails again
        fail();
    }
    // A window next to the one read last belongs to a walk through the file: it waits in the
    // queue. One read again, or reached by a jump, is kept.
    const bool walking = last_read_ != kNone && (k + 1 == last_read_ || k == last_read_ + 1);
    w.kept = w.read_before || !walking ? kKept : kQueued;
    w.read_before = true;
    last_read_ = k;
    hold(k);
}

const char* FileWindows::peek(std::uint64_t offset, const LineEnds& ends) const {
    const auto k = static_cast<std::size_t>(offset / window_);
    if (!windows_[k].data) {
        // Read for a look at its bytes, not handed out: it joins the windows let go of.
        load(k, ends);
        held_.pop_back();
        windows_[k].held = false;
        link_first(k);
        trim(k);
    }
    return windows_[k].data + (offset - static_cast<std::uint64_t>(k) * window_);
}

bool FileWindows::newlines_in_place(const char* data, std::size_t k, std::size_t size, const LineEnds& ends) const {
    // As many newlines as lines were indexed as ending there: those whose last byte is in the
    // window's own bytes, and the one that runs past them. A last line without its newline
    // ends with none.
    const std::uint64_t first = static_cast<std::uint64_t>(k) * window_;
    const std::uint64_t limit = std::min<std::uint64_t>(first + window_, size_);
    const bool open_end = !ends_with_newline_ && size_ > 0;
    std::size_t expected = ends.lines_in_granule(k);
    if (open_end && (size_ - 1) / window_ == k) --expected;
    if (first + size > limit && !(open_end && first + size == size_)) ++expected;
    return static_cast<std::size_t>(std::count(data, data + size, '\n')) == expected;
}

void FileWindows::stream(std::uint64_t from, std::uint64_t to, const std::function<void(std::string_view)>& sink) const {
    std::size_t capacity = std::max(kStreamBytes, scratch_bytes_);
    while (from < to) {
        // The bytes are read ahead a block at a time: writing an edited file asks for many
        // short runs of lines in a row, each a system call of its own otherwise.
        if (from < ahead_from_ || from >= ahead_from_ + ahead_bytes_) {
            if (scratch_bytes_ < capacity) {
                scratch_.reset(new char[capacity]);
                scratch_bytes_ = capacity;
            }
            const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(size_ - from, capacity));
            ahead_bytes_ = 0;
            if (!read_at(scratch_.get(), bytes, from)) fail();
            ahead_from_ = from;
            ahead_bytes_ = bytes;
        }
        const char* data = scratch_.get() + (from - ahead_from_);
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, ahead_from_ + ahead_bytes_ - from));
        // Pieces end with a line: the sink may work line by line.
        std::size_t piece = want;
        if (from + want < to) {
            const void* newline = ::memrchr(data, '\n', want);
            if (!newline) {
                if (ahead_from_ == from) capacity *= 2;  // a line longer than the block
                ahead_bytes_ = 0;  // read again from the line's start
                continue;
            }
            piece = static_cast<std::size_t>(static_cast<const char*>(newline) - data) + 1;
        }
        // The piece must also end where a line ended.
        if (data[piece - 1] != '\n' && !(from + piece == size_ && !ends_with_newline_)) fail();
        sink(std::string_view(data, piece));
        from += piece;
    }
}

}  // namespace fdc
