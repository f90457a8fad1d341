/*
 * Keeps every line in one string, with `starts_` holding the offset where each line begins, so a
 * line is read as the slice up to the next start or the text's end. `split` and `push_back` build
 * the offsets as they go. `set` and `resize` edit the text and then move the offsets after the
 * change so the slices stay exact.
 */
#include "base/text_lines.hpp"

#include <algorithm>
#include <utility>

namespace fdc {

TextLines::TextLines(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) push_back(line);
}

TextLines TextLines::split(std::string text) {
    TextLines lines;
    // One line per LF plus a last one; lines ended by a lone CR are not counted and grow the
    // vector past this.
    lines.starts_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // An empty text gives no lines, and text after the last line end becomes a last line without
    // an end.
    for (std::size_t start = 0; start < text.size();) {
        lines.starts_.push_back(start);
        // A lone CR ends a line too, as LF and CR LF do.
        std::size_t end = text.find_first_of("\r\n", start);
        // For "a\r\nb" the search stops at the CR (1), the LF after it moves the end to 2, and the
        // next line starts at 3.
        if (end != std::string::npos && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    lines.text_ = std::move(text);
    return lines;
}

std::string_view TextLines::without_end(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::string TextLines::joined() const {
    std::string out;
    out.reserve(text_.size() + starts_.size());
    // Each line goes in as stored, with its line end if it has one.
    for (std::size_t i = 0; i < size(); ++i) out.append(i ? " " : "").append((*this)[i]);
    return out;
}

void TextLines::push_back(std::string_view line, std::string_view end) {
    starts_.push_back(text_.size());
    text_.append(line).append(end);
}

void TextLines::set(std::size_t i, std::string_view line) {
    const std::size_t start = starts_[i];
    // The last line has no start after it to move, so cutting the text at its start and appending
    // is enough.
    if (i + 1 == starts_.size()) {
        text_.resize(start);
        text_.append(line);
        return;
    }
    const std::size_t old_size = starts_[i + 1] - start;
    text_.replace(start, old_size, line);
    // Replacing "ab\n" (3 bytes) with "x" moves every later start back by 2.
    for (std::size_t j = i + 1; j < starts_.size(); ++j) starts_[j] = starts_[j] - old_size + line.size();
}

void TextLines::resize(std::size_t lines) {
    // When growing, no text is cut, and each new line starts at the text's end, so it is empty.
    if (lines < starts_.size()) text_.resize(starts_[lines]);
    starts_.resize(lines, text_.size());
}

void TextLines::clear() {
    text_.clear();
    starts_.clear();
}

void TextLines::reserve(std::size_t lines, std::size_t bytes) {
    starts_.reserve(lines);
    text_.reserve(bytes);
}

}  // namespace fdc
