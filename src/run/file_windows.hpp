// The bytes of a large unedited file, read from the file in windows when they are needed
// instead of held in memory whole: on these machines every first touch of a memory page is
// slow, so windows kept within a budget and reused cost far less than a copy of the file.
//
// Window k holds the lines that start in bytes [k * W, (k + 1) * W) of the file, each whole.
// A window handed out is held, and a pointer into it stays valid, until it is let go: by
// `settle`, which the caller calls only where no view of a line is held (between commands),
// or by `let_go(mark)`, which lets go of the windows first handed out after `hold_mark()`
// gave `mark` (a command inside a block, a step of a pass through the file). Windows let go
// of stay in memory within the budget: one read for the first time next to the one read
// before waits in a small queue; one read again after it left the queue, or reached by a
// jump, is kept, the least recently used going first beyond the budget. So a walk through
// the file reuses a few windows' memory, and the parts of a file a run goes back to stay
// read in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "run/line_ends.hpp"
#include "run/memory_sizes.hpp"

namespace fdc {

// What fstat says of a file: where it is and when it last changed. Reading on from a file
// whose stamp moved would mix two versions of it.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_s = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_s = 0;
    std::int64_t changed_ns = 0;
    // The stamp of the file open on `fd`; false when fstat fails.
    static bool of(int fd, FileStamp& stamp);
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class FileWindows {
public:
    // Called when the file no longer holds what was indexed; it is not expected to return.
    using Failure = std::function<void()>;

    FileWindows() = default;
    ~FileWindows() { close(); }
    FileWindows(FileWindows&& other) noexcept { *this = std::move(other); }
    FileWindows& operator=(FileWindows&& other) noexcept;

    // Window slots are carved from blocks of this size, in huge pages.
    static constexpr std::size_t kBlockBytes = memory_sizes::kSlotBlockBytes;
    static char* new_block();
    static void release_block(char* block);

    // Takes `fd` over; `ends_with_newline` tells whether the file's last line has its newline.
    // `stamp` is the file's when it was indexed: each read checks that it still holds.
    // `ends`, given to each read, are the file's lines, indexed by windows of `window_bytes`:
    // each read checks that the window holds as many newlines.
    // `first_block`, when given, is taken over as the first block of slots: memory the caller
    // already touched serves the first windows.
    void open(int fd, const FileStamp& stamp, std::size_t window_bytes, std::size_t budget_bytes,
              bool ends_with_newline, Failure on_failure, char* first_block = nullptr);
    void close();
    bool active() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    bool ends_with_newline() const { return ends_with_newline_; }

    // Byte `offset` of the file, in its window (read in when it is not).
    const char* at(std::uint64_t offset, const LineEnds& ends) const;
    // The same for a look that hands out no view: a window read in for it is not held, and
    // the pointer is valid until the next read of a window.
    const char* peek(std::uint64_t offset, const LineEnds& ends) const;
    // The first offset past the starts of the lines that share the window of `offset`.
    std::uint64_t window_limit(std::uint64_t offset) const { return (offset / window_ + 1) * window_; }
    // The first offset of the window of `offset`: the lines that share it start at or past it.
    std::uint64_t window_start(std::uint64_t offset) const { return offset / window_ * window_; }

    // Bytes [from, to) of the file (whole lines), in pieces of whole lines through one reused
    // buffer, without windows.
    void stream(std::uint64_t from, std::uint64_t to, const std::function<void(std::string_view)>& sink) const;
    // The bytes `stream` read ahead go: a later pass reads the file again, and sees a change.
    void drop_read_ahead() const { ahead_bytes_ = 0; }

    // Views handed out before may go: the least recently used windows beyond the budget.
    void settle() const { let_go(0); }
    // The windows handed out from now on are the ones a later `let_go` of this mark lets go.
    std::size_t hold_mark() const { return held_.size(); }
    // Views into the windows first handed out since `hold_mark()` gave `mark` may go.
    void let_go(std::size_t mark) const {
        if (mark < held_.size()) let_go_from(mark);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    enum Kept : unsigned char { kQueued, kKept };
    struct Window {
        char* data = nullptr;  // a slot of the pool, or its own block when longer
        std::size_t capacity = 0;
        std::size_t newer = kNone;  // in the list of its kind, newest first
        std::size_t older = kNone;
        Kept kept = kQueued;
        bool read_before = false;
        bool held = false;  // in held_, in no list
    };
    struct List {
        std::size_t newest = kNone;
        std::size_t oldest = kNone;
        std::size_t bytes = 0;
    };
    char* take_room(std::size_t bytes, std::size_t& capacity) const;
    void add_block(char* block) const;
    void give_back(Window& w) const;
    void load(std::size_t k, const LineEnds& ends) const;
    void hold(std::size_t k) const;
    void let_go_from(std::size_t mark) const;
    // The windows let go of beyond the budget go, the oldest first, but not window `keep`.
    void trim(std::size_t keep) const;
    void link_first(std::size_t k) const;
    void unlink(std::size_t k) const;
    [[noreturn]] void fail() const;
    // Reads the bytes, and checks that the file's stamp held.
    bool read_at(char* into, std::size_t bytes, std::uint64_t offset) const;
    // Whether window `k`, `size` bytes held in `data`, holds as many newlines as the file had
    // where it was indexed.
    bool newlines_in_place(const char* data, std::size_t k, std::size_t size, const LineEnds& ends) const;

    int fd_ = -1;
    FileStamp stamp_;
    std::uint64_t size_ = 0;
    std::size_t window_ = 1;
    std::size_t budget_ = 0;
    bool ends_with_newline_ = true;
    Failure on_failure_;
    mutable std::vector<Window> windows_;  // index k; data null while not read in
    mutable List lists_[2];  // by Kept: the windows let go of
    mutable std::vector<std::size_t> held_;  // the windows held, in the order first handed out
    mutable std::size_t last_read_ = kNone;
    // Window slots, carved from blocks of huge pages: a first touch of small pages is slow.
    std::size_t slot_bytes_ = 0;
    mutable std::vector<char*> blocks_;
    mutable std::vector<char*> free_slots_;
    // What `stream` read ahead: bytes [ahead_from_, ahead_from_ + ahead_bytes_) of the file.
    mutable std::unique_ptr<char[]> scratch_;
    mutable std::size_t scratch_bytes_ = 0;
    mutable std::uint64_t ahead_from_ = 0;
    mutable std::size_t ahead_bytes_ = 0;
};

}  // namespace fdc
