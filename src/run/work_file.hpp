// The working file: its lines, the cumulative byte table, the line count, the cursor, the
// word delimiter set and the fast-mode and tab switches, kept together by one class.
// The file is one buffer and a line is an offset into it; edited lines live in a side store.
// Once edited, the lines are held in chunks of at most kChunkLines lines with the chunks'
// first lines and byte sums, so that removing or inserting lines touches one or two chunks
// and the small index of chunks, however large the file is. A chunk holds runs: lines of the
// loaded file that follow each other, an edited line, or empty lines; so its memory follows
// the edits, and the loaded file's lines cost only its line index.
// The byte table is a base plus pending shifts (a Fenwick tree over blocks of elements and,
// per block, its touched elements), so that a shift, an entry and a lookup cost O(log n).
// The base is pieces (left by the first edit and by rebuilds) whose elements are running
// totals of the lines with a constant added, and explicit elements where an edit put them;
// edits keep the pieces' elements unchanged by moving the pieces or adding to the pending
// shifts, so a rebuild after removing or inserting lines costs no more than the change itself
// and the table's memory follows the edits rather than the line count.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/chunk_starts.hpp"
#include "run/file_windows.hpp"
#include "run/large_memory.hpp"
#include "run/line_ends.hpp"

// A view returned by a member lives no longer than the object: clang warns when it would.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::lifetimebound)
#define FDC_LIFETIMEBOUND [[clang::lifetimebound]]
#endif
#endif
#ifndef FDC_LIFETIMEBOUND
#define FDC_LIFETIMEBOUND
#endif

namespace fdc {

// The word delimiter set while no `delimiter` command has set one.
inline constexpr std::string_view kDefaultDelimiters = " \t\n\r\x0c";

// An absolute position (1-based) turned into a cursor.
struct CursorPlace {
    long long line = 1;    // 1-based
    long long column = 0;  // 0-based
};

class WorkFile {
public:
    // Gives back the memory of an adopted buffer.
    using Release = std::function<void(char*, std::size_t)>;

    WorkFile();

    // Loading: the lines of `contents` (CR LF to LF, tabs expanded in -tabs mode), the table
    // of their running totals and the line count. `adopt` takes a buffer over; it may stay
    // read-only until `make_writable` has been called, which happens only when a CR LF is
    // to be compacted.
    void load(std::string_view contents);
    void adopt(char* data, std::size_t size, Release release,
               const std::function<void()>& make_writable = {});
    // Indexes the regular file open on `fd` (of `size` bytes) and reads its lines from it in
    // windows of `window_bytes` when they are needed, keeping about `budget_bytes` of them
    // between commands, taking `fd` over. False, with `fd` left to the caller, when the file
    // is not one to read so (it holds a CR, a tab to expand or a very long line, or changed
    // while indexed): load it whole then.
    bool load_file(int fd, std::uint64_t size, std::size_t window_bytes, std::size_t budget_bytes,
                   FileWindows::Failure on_failure);
    // No view of a line is held: windows of the file beyond the few kept may go.
    void settle() { windows_.settle(); }
    // Views of lines handed out from now on are the ones a later `let_go` of this mark lets go
    // of: a command run inside a block holds none once it ended.
    std::size_t hold_mark() const { return windows_.hold_mark(); }
    void let_go(std::size_t mark) const { windows_.let_go(mark); }

    // The only way to a view of a line's bytes. Each read through a pass is a step: the views
    // that its earlier reads gave may go, and all of them go when the pass ends. So a loop
    // that reads through one pass, or through a pass of its own in each turn, holds at most
    // one step's windows, however far it goes, and cannot forget to let go of them; a copy
    // (`line_copy`) holds nothing. Views held from before the pass began stay valid. A pass
    // opened inside another is the one to read through until it ends: a read through the
    // outer one meanwhile would let go of what the inner one handed out.
    class Pass {
    public:
        explicit Pass(const WorkFile& wf) : wf_(wf), mark_(wf.hold_mark()), depth_(++wf.open_passes_) {}
        ~Pass() {
            wf_.let_go(mark_);
            --wf_.open_passes_;
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        const WorkFile& file() const { return wf_; }
        // Element `index` of the line array (below size()).
        std::string_view line(std::size_t index) const FDC_LIFETIMEBOUND {
            step();
            return wf_.line(index);
        }
        // The line of a 1-based number, when it lies in the array.
        std::optional<std::string_view> numbered(long long line) const FDC_LIFETIMEBOUND;
        // Stretches of neighbouring lines: WorkFile::stretch and stretch_back below.
        std::string_view stretch(std::size_t first, std::size_t limit, std::size_t& end,
                                 std::size_t bytes = kStretchBytes) const FDC_LIFETIMEBOUND {
            step();
            return wf_.stretch(first, limit, end, bytes);
        }
        std::string_view stretch_back(std::size_t last, std::size_t floor, std::size_t& begin,
                                      std::size_t bytes = kStretchBytes) const FDC_LIFETIMEBOUND {
            step();
            return wf_.stretch_back(last, floor, begin, bytes);
        }

    private:
        void step() const;

        const WorkFile& wf_;
        std::size_t mark_;
        std::size_t depth_;
    };
    // A line's text, holding no view of the file: for one look at a line, in a loop or not.
    std::string line_copy(std::size_t index) const { return std::string(Pass(*this).line(index)); }

    // Switches.
    bool fast_mode() const { return fast_mode_; }
    void set_fast_mode(bool on) { fast_mode_ = on; }
    bool expand_tabs() const { return expand_tabs_; }
    void set_expand_tabs(bool on) { expand_tabs_ = on; }

    // Lines: elements of the line array, 0-based. An element may be empty (a hole) or lack
    // its final newline.
    std::size_t size() const { return pristine_ ? ends_.size() : starts_.back(); }
    std::size_t length(std::size_t index) const;
    // Whether element `index` is one of the loaded file's own lines, ending with its newline:
    // such a line holds no other newline, and telling so reads none of its bytes.
    bool is_whole_file_line(std::size_t index) const;
    // The length of the line of a 1-based number, "\n" included; 0 when it lies outside the
    // array.
    long long numbered_length(long long line) const {
        if (line < 1 || static_cast<std::size_t>(line) > size()) return 0;
        return static_cast<long long>(length(static_cast<std::size_t>(line - 1)));
    }
    // The same without the line's newline: where blanks added to the line would begin.
    long long numbered_text_length(long long line) const {
        const long long with_newline = numbered_length(line);
        if (with_newline == 0) return 0;
        const Pass pass(*this);
        return pass.line(static_cast<std::size_t>(line - 1)).back() == '\n' ? with_newline - 1 : with_newline;
    }

    void set_line(std::size_t index, std::string_view text);
    // Appends empty elements until the array holds `count`.
    void pad_to(std::size_t count);
    void push_line(std::string_view text);
    void insert_lines(std::size_t at, const std::vector<std::string>& texts);
    void erase_lines(std::size_t first, std::size_t end);
    // Every line goes; the byte table stays (a re-run keeps it).
    void clear_lines();

    // Line count (Total_Lines), which the commands keep apart from the array size.
    long long total_lines() const { return total_lines_; }
    void set_total_lines(long long n) { total_lines_ = n; }

    // Cursor: 1-based line, 0-based column.
    long long cursor_line() const { return cursor_line_; }
    long long cursor_column() const { return cursor_column_; }
    void set_cursor_line(long long line) { cursor_line_ = line; }
    void set_cursor_column(long long column) { cursor_column_ = column; }
    void set_cursor(long long line, long long column) {
        cursor_line_ = line;
        cursor_column_ = column;
    }

    // Byte table: `table_size` elements, element i (0-based) the bytes up to line i + 1.
    std::size_t table_size() const { return size_; }
    long long table_entry(std::size_t index) const;
    // The element of a 1-based line (element line - 1); 0 for line 0 and missing elements.
    long long table_at(long long line) const;
    std::optional<long long> table_last() const;
    // Adds `change` to the elements from `first` up to the line count (created as 0 when
    // missing), then the line count becomes the array size. Nothing in fast mode; returns
    // whether the table was touched.
    bool shift(long long change, std::size_t first);
    // The table becomes the running totals of the first `count` lines.
    void rebuild(std::size_t count);
    // A "\n" line is appended and counted: the element after the counted lines becomes the
    // one before it plus 1.
    void append_counted_line();
    void clear_table();
    // The first line whose element reaches `position`, or the line after the last.
    CursorPlace lookup(long long position) const;
    // The first element below `limit` that reaches `position`; `limit` when none does.
    std::size_t first_reaching(long long position, std::size_t limit) const;

    // Word delimiters: the set as the `delimiter` command stores it (a class body, with
    // backslashes before the non-word characters) and as a byte test.
    const std::string& delimiters() const { return delim_; }
    void set_delimiters(std::string set);
    const std::bitset<256>& delimiter_bytes() const { return delim_bytes_; }
    bool is_delimiter(unsigned char c) const { return delim_bytes_.test(c); }

    // Stretches (read through a pass): the unbroken stretch of lines from `first` up to (not
    // including) `limit` that lie next to each other in memory, ending with the line that
    // reaches `bytes`: their text, and through `end` the index after the last. `stretch_back`
    // the same backward: the unbroken stretch of lines that ends with line `last`, starts at
    // or after line `floor` and reaches back about `bytes`; through `begin` its first line.
    static constexpr std::size_t kStretchBytes = std::size_t{1} << 16;
    // The line of a stretch from `first` to `end` that holds byte `offset` of its text, and
    // the byte's column in that line.
    std::pair<std::size_t, std::size_t> place_in_stretch(std::size_t first, std::size_t end,
                                                         std::size_t offset) const;

    // The file's bytes in order, as few chunks as it is stored in.
    void write(const std::function<void(std::string_view)>& sink) const;

    // Throws std::logic_error naming the first invariant broken; O(file), for tests and debug builds.
    void check_invariants() const;

private:
    // The readers behind Pass: a view stays valid until its window is let go.
    std::string_view line(std::size_t index) const;
    std::string_view stretch(std::size_t first, std::size_t limit, std::size_t& end, std::size_t bytes) const;
    std::string_view stretch_back(std::size_t last, std::size_t floor, std::size_t& begin, std::size_t bytes) const;
    // The passes open on the file, for the check that a read goes through the innermost one.
    mutable std::size_t open_passes_ = 0;

    // No line: `valid_` while the whole table is up to date.
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // Beyond this many pieces the table's base is written out whole (many edits without a rebuild).
    static constexpr std::size_t kMaxPieces = 64;

    // A line: offset into the buffer and length, or with the top bit set a side-store slot
    // and the length, so that a length needs no look at the side store. A length field of
    // kSide means the side line is that long or longer (a line of the buffer never is).
    static constexpr unsigned kLenBits = 24;
    static constexpr std::uint64_t kSide = (std::uint64_t{1} << kLenBits) - 1;
    static constexpr std::uint64_t kSideFlag = std::uint64_t{1} << 63;
    static std::uint64_t pack(std::uint64_t at, std::uint64_t len) { return (at << kLenBits) | len; }
    static bool is_side(std::uint64_t entry) { return (entry & kSideFlag) != 0; }
    static std::size_t slot_of(std::uint64_t entry) { return static_cast<std::size_t>((entry & ~kSideFlag) >> kLenBits); }
    static std::uint64_t side_length_field(std::size_t length) { return std::min<std::uint64_t>(length, kSide); }

    std::uint64_t make_entry(std::string_view text);
    void drop_entry(std::uint64_t entry);
    void index_buffer();
    // The line of an index as an entry, and the lines as chunks of runs from then on (before
    // the first edit of an unedited file; with `special_lines`, right after indexing, lines
    // with tabs to expand and very long lines go to the side store).
    std::uint64_t entry(std::size_t index) const {
        if (index - hint_first_ < hint_count_) return run_entry(hint_what_, index - hint_first_);
        return find_entry(index);
    }
    std::uint64_t find_entry(std::size_t index) const;
    // The run of line `index` becomes the one last read (not while pristine).
    void hint_run(std::size_t index) const;
    void unpack(bool special_lines = false);
    // Byte `offset` of the loaded file, from the buffer or its window.
    const char* bytes_at(std::uint64_t offset) const {
        return windows_.active() ? windows_.at(offset, ends()) : buffer_.get() + offset;
    }
    // Bytes [offset, offset + length) of the loaded file. An empty view touches no window: an
    // empty line may start where the file ends, past every window.
    std::string_view loaded_view(std::uint64_t offset, std::size_t length) const {
        return length == 0 ? std::string_view() : std::string_view(bytes_at(offset), length);
    }
    // The loaded file's line index, and the reader it scans the bytes with.
    const LineEnds& ends() const { return ends_.bound_to(this); }
    static const char* loaded_bytes_at(const void* context, std::uint64_t offset);
    // The table and the switches of a freshly indexed file.
    void reset_after_index(bool plain_lines);
    // The end of the run of lines from `first` (one of the file's own, ending at `next`) that
    // follow each other in the file, below `limit` and starting before `cap`; `next` becomes
    // the run's end.
    std::size_t run_end(std::size_t first, std::size_t limit, std::uint64_t cap, std::uint64_t& next) const;
    // Bytes [from, to) of the loaded file to `sink`.
    void emit(std::uint64_t from, std::uint64_t to, const std::function<void(std::string_view)>& sink) const;
    // Writes out the table that the loaded lines imply, before anything changes them.
    void materialize();

    // Byte table upkeep.
    void record_length_change(std::size_t index, long long delta);
    void record_event(std::size_t index, long long change);
    void invalidate_from(std::size_t index);
    void range_add(std::size_t first, std::size_t end, long long change);
    void point_add(std::size_t index, long long change);
    long long pending(std::size_t index) const;
    void grow_table(std::size_t count);
    void drop_pending_from(std::size_t index);
    void reserve_tree(std::size_t count);
    void set_entry(std::size_t index, long long value);
    // Element `index` minus the one before it (0 < index < size_).
    long long step_at(std::size_t index) const;
    // base_ written out, for elements that need values of their own.
    void ensure_base();
    bool sorted() const;

    // A run of table elements whose base is the running total of a line: element i has
    // bytes_through(min(i + delta, cap)) + add. `cap` is a line of the array, or -1. A piece
    // `of_file` shows lines of the loaded file that are gone from the array: element i has
    // the end of the file's line min(i + delta, cap) plus add, and edits leave it as it is.
    struct Piece {
        std::size_t from;
        std::size_t to;
        long long delta;
        long long cap;
        long long add;
        bool of_file = false;
    };
    long long base_at(std::size_t index) const { return pieces_.empty() ? base_[index] : piece_base(index); }
    long long piece_base(std::size_t index) const;
    const Piece* piece_of(std::size_t index) const;
    long long piece_value(const Piece& piece, std::size_t index) const {
        const long long line = std::min(static_cast<long long>(index) + piece.delta, piece.cap);
        if (piece.of_file) return static_cast<long long>(ends().end(static_cast<std::size_t>(line))) + piece.add;
        return bytes_through(line) + piece.add;
    }
    // The pieces' elements written out as explicit ones.
    void flatten_pieces();
    // Keeps the pieces' elements as they are while lines change: `delta` bytes more in line
    // `index`; `count` lines of `bytes` inserted at `at`; lines from `first` removed, with
    // `before` the bytes before them and `gone` their runs.
    struct GoneRun {
        std::size_t line;  // the array's line where the run began
        std::size_t count;
        std::uint64_t what;  // as Run::what
        long long before;  // the bytes before its first line
    };
    // The running total of removed line `line` (from the start).
    long long gone_through(const std::vector<GoneRun>& gone, long long line) const;
    void keep_pieces_on_length(std::size_t index, long long delta);
    void keep_pieces_on_insert(std::size_t at, std::size_t count, long long bytes);
    void keep_pieces_on_erase(std::size_t first, long long before, const std::vector<GoneRun>& gone);

    // The chunked line store.
    static constexpr std::size_t kChunkLines = 1024;
    // A run of a chunk's lines: `count` lines of the loaded file from line `what` without
    // kFileRun, `count` empty lines (`what` 0), or one line of the side store (`what` its entry).
    static constexpr std::uint64_t kFileRun = std::uint64_t{1} << 62;
    struct Run {
        std::uint64_t what;
        std::uint32_t count;
        // The chunk's line where the run starts and the chunk's bytes before it, counted for
        // the runs below the chunk's `runs_made`.
        std::uint32_t first = 0;
        std::uint64_t before = 0;
        // Its own bytes, and for the file's lines where they start: counting the runs again
        // and writing the file read no line of the file.
        std::uint64_t bytes = 0;
        std::uint64_t at = 0;
    };
    static bool is_file_run(std::uint64_t what) { return (what & kFileRun) != 0 && !is_side(what); }
    struct Chunk {
        std::vector<Run> runs;
        std::size_t lines = 0;
        std::uint64_t bytes = 0;
        mutable std::size_t runs_made = 0;
        // Runs from `r` on changed: their firsts are counted again.
        void runs_changed_from(std::size_t r) { runs_made = std::min(runs_made, r); }
    };
    // Line `k` of a run as an entry.
    std::uint64_t run_entry(std::uint64_t what, std::size_t k) const {
        if (!is_file_run(what)) return what;
        const std::size_t line = static_cast<std::size_t>(what & ~kFileRun) + k;
        const std::uint64_t at = ends().start(line);
        return pack(at, ends().end(line) - at);
    }
    // The chunk's runs with their firsts counted; the run that holds line `k` of the chunk.
    const std::vector<Run>& counted_runs(const Chunk& chunk) const;
    std::size_t run_of(const Chunk& chunk, std::size_t k) const;
    // A run of chunk `c` starts at its line `k` (split when one held it inside): its index.
    std::size_t split_at(std::size_t c, std::size_t k);
    // Adds a run after the chunk's last one, joining it to that one when they go on.
    static void add_run(Chunk& chunk, Run run);
    std::size_t entry_length(std::uint64_t entry) const {
        const std::uint64_t len = entry & kSide;
        return len == kSide ? side_[slot_of(entry)].size() : static_cast<std::size_t>(len);
    }
    // The chunk of line `index` (the last one found is tried first).
    std::size_t chunk_of(std::size_t index) const {
        const std::size_t c = chunk_hint_;
        if (c < chunks_.size() && index >= starts_[c] && index < starts_[c + 1]) return c;
        return find_chunk(index);
    }
    std::size_t find_chunk(std::size_t index) const;
    void set_chunk_bytes(std::size_t chunk, long long delta);
    // The chunks' first lines from chunk `from` on, after chunks changed their line counts.
    void restart_chunks(std::size_t from);
    // The chunks after `chunk` start `change` lines later (no chunk came or went).
    void move_starts(std::size_t chunk, long long change);
    void reset_chunks();
    void append_entry(std::uint64_t entry);
    // Chunk `c`, grown past kChunkLines, becomes chunks of half as many lines each.
    void split_chunk(std::size_t c);
    // The bytes of lines 0..line, 0 for line -1.
    long long bytes_through(long long line) const;
    // The bytes of lines 0..k of chunk c.
    std::uint64_t bytes_within(std::size_t c, std::size_t k) const;
    // The bytes of the first `k` lines of a run.
    std::uint64_t bytes_into(const Run& run, std::size_t k) const;

    // The buffer and the lines.
    std::unique_ptr<char, std::function<void(char*)>> buffer_;
    std::size_t buffer_size_ = 0;
    FileWindows windows_;  // the file's bytes when it is read in windows (buffer_ is empty)
    LineEnds ends_;  // the loaded file's lines: the lines while pristine_
    std::vector<Chunk> chunks_;  // the lines otherwise, none empty
    ChunkStarts starts_;  // each chunk's first line, then the line count
    mutable std::size_t chunk_hint_ = 0;
    // The run last read, as the lines from hint_first_ (none while pristine, and none after
    // lines came or went).
    mutable std::uint64_t hint_what_ = 0;
    mutable std::size_t hint_first_ = 0;
    mutable std::size_t hint_count_ = 0;
    void forget_hint() { hint_count_ = 0; }
    // Fenwick tree over the chunks' byte sums, made again when first needed after chunks
    // came or went.
    mutable std::vector<std::uint64_t> chunk_sums_;
    mutable bool sums_made_ = false;
    // The bytes before chunk prefix_chunk_ (kNone when none is held), read from chunk_sums_
    // and kept while the chunks before it keep their sums: reads walk the lines in order.
    mutable std::size_t prefix_chunk_ = kNone;
    mutable std::uint64_t prefix_bytes_ = 0;
    std::deque<std::string> side_;  // stable addresses: a view of one line survives adding another
    std::vector<std::uint32_t> free_slots_;

    // The table: element i is its base plus the pending shifts at or below i. The base of
    // element i is base_[i] unless i lies in a piece; base_ is empty while the pieces cover
    // the whole table, and size_ long otherwise.
    std::size_t size_ = 0;
    bool implicit_ = false;  // no piece made yet: each element is the end of its line
    bool pristine_ = false;  // every line is the buffer's own, each right after the one before
    LargeVector<long long> base_;
    std::vector<Piece> pieces_;  // in order, apart, within the table
    mutable std::size_t piece_hint_ = 0;
    // Pending shifts, none at or past size_: per block of kShiftBlock elements, its touched
    // elements with their shifts (in order, none 0) in diff_, and the blocks' sums in the
    // Fenwick tree tree_ (both allocated on the first shift); touched_ has a bit for each
    // block whose list is not empty, so that a drop finds them without a walk of every block.
    static constexpr std::size_t kShiftBlock = 256;
    struct Shift {
        std::size_t index;
        long long change;
    };
    std::vector<std::vector<Shift>> diff_;
    std::vector<long long> tree_;
    std::vector<std::uint64_t> touched_;
    // Since the last rebuild, below valid_: element i minus the running total of line i is
    // the sum of the events at or below i. Past kMaxEvents they are folded into a recount.
    static constexpr std::size_t kMaxEvents = 4096;
    std::vector<std::pair<std::size_t, long long>> events_;
    std::size_t valid_ = 0;
    mutable int sorted_ = 1;  // 1 non-decreasing, -1 not, 0 not known

    long long total_lines_ = 0;
    long long cursor_line_ = 1;
    long long cursor_column_ = 0;
    std::string delim_;
    std::bitset<256> delim_bytes_;
    bool fast_mode_ = false;
    bool expand_tabs_ = false;
};

// One line with its tabs expanded to stops every 8 columns.
std::string expand_tabs(std::string_view line);

}  // namespace fdc
