// A list of lines held as one text and the offset where each line starts, instead of one
// string (and one allocation) a line. A line read through [] is a view, valid until the list
// changes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fdc {

class TextLines {
public:
    TextLines() = default;
    TextLines(std::initializer_list<std::string_view> lines);
    // The lines of `text`, each with its line end ("\n", "\r\n" or a lone "\r"); the last may
    // lack one. Takes the text as it is.
    static TextLines split(std::string text);
    // A line of split without its line end.
    static std::string_view without_end(std::string_view line);

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        return std::string_view(text_).substr(starts_[i], end - starts_[i]);
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    // The bytes of all lines together.
    std::size_t text_size() const { return text_.size(); }
    // The lines as the interpreter writes an array into a string: one blank between them.
    std::string joined() const;

    // A new last line: `line` followed by `end`.
    void push_back(std::string_view line, std::string_view end = {});
    // Line i becomes `line`; cheap for the last line, a move of the lines after it otherwise.
    void set(std::size_t i, std::string_view line);
    // Drops lines from the end, or adds empty ones.
    void resize(std::size_t lines);
    void clear();
    void reserve(std::size_t lines, std::size_t bytes);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        const_iterator() = default;
        const_iterator(const TextLines* lines, std::size_t i) : lines_(lines), i_(i) {}
        std::string_view operator*() const { return (*lines_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

    private:
        const TextLines* lines_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::string text_;
    std::vector<std::size_t> starts_;  // where each line begins in text_
};

}  // namespace fdc
