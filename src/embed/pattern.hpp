// The system's own fixed patterns, matched with PCRE2 over bytes as Perl would match them:
// no UTF, newline LF only, "$" also before a final newline. Compile each once (a static).
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fdc {

// A match given up at one of the engine's limits (match, depth, heap): the subject is one the
// pattern cannot decide in bounded work, which a caller may report as a bad line.
class PatternLimit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The groups of a few-group pattern are kept inline: a match costs no allocation.
class Match {
public:
    bool matched() const { return count_ != 0; }
    explicit operator bool() const { return matched(); }
    // Group i (0 = whole match); "" when the group did not take part.
    std::string_view group(std::size_t i) const;
    bool has_group(std::size_t i) const;
    std::size_t start(std::size_t i = 0) const { return checked(i).first; }
    std::size_t end(std::size_t i = 0) const { return checked(i).second; }
    std::size_t group_count() const { return count_; }

private:
    friend class Pattern;
    using Span = std::pair<std::size_t, std::size_t>;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t kInline = 6;
    const Span& at(std::size_t i) const { return count_ <= kInline ? inline_[i] : spilled_[i]; }
    const Span& checked(std::size_t i) const;
    std::string_view subject_;
    std::size_t count_ = 0;
    Span inline_[kInline] = {};
    std::vector<Span> spilled_;  // all groups, when there are more than kInline
};

class Pattern {
public:
    enum Flags : unsigned { none = 0, caseless = 1, multiline = 2, dotall = 4, extended = 8 };
    explicit Pattern(std::string_view perl_pattern, unsigned flags = none);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // First match at or after `from`.
    Match match(std::string_view subject, std::size_t from = 0) const;
    // With `not_empty_at_start`, an empty match at `from` is not taken (Perl's rule after an
    // empty match, and split's rule at a field start).
    Match match_at(std::string_view subject, std::size_t from, bool not_empty_at_start) const;
    bool test(std::string_view subject) const { return match(subject).matched(); }
    // Every non-overlapping match, stepping as Perl's m//g does (an empty match advances one),
    // handed to `each` in order.
    template <typename F>
    void for_each_match(std::string_view subject, F each) const;
    std::vector<Match> match_all(std::string_view subject) const;
    // s///g: `replace` is called for each match and returns the replacement text.
    template <typename F>
    std::string replace_all(std::string_view subject, F replace) const;
    // s///: the first match only.
    template <typename F>
    std::string replace_first(std::string_view subject, F replace) const;

private:
    void* code_ = nullptr;        // pcre2_code_8*
    void* match_data_ = nullptr;  // pcre2_match_data_8*, reused: offsets are copied out of it
    bool jit_ = false;
};

// A pattern compiled the first time it is used, for the patterns that most runs never reach:
// compiling one costs far more than a match.
class LazyPattern {
public:
    explicit LazyPattern(std::string text, unsigned flags = Pattern::none) : text_(std::move(text)), flags_(flags) {}
    const Pattern& operator*() const;
    const Pattern* operator->() const { return &**this; }
    Match match(std::string_view subject, std::size_t from = 0) const { return (**this).match(subject, from); }
    bool test(std::string_view subject) const { return (**this).test(subject); }

private:
    std::string text_;
    unsigned flags_;
    mutable std::unique_ptr<Pattern> compiled_;
};

// Perl's split with a pattern: trailing empty fields are dropped unless a limit is given;
// a limit > 0 caps the number of fields. perl_split_whitespace is split ' '.
std::vector<std::string> perl_split(const Pattern& separator, std::string_view text, int limit = 0);
// The same with a one-byte separator (a pattern of that byte alone, which is no PCRE special).
std::vector<std::string> perl_split(char separator, std::string_view text, int limit = 0);
std::vector<std::string> perl_split_whitespace(std::string_view text, int limit = 0);

// After an empty match the next one may not be empty at the same place.
template <typename F>
void Pattern::for_each_match(std::string_view subject, F each) const {
    std::size_t pos = 0;
    bool after_empty = false;
    while (pos <= subject.size()) {
        Match m = match_at(subject, pos, after_empty);
        if (!m) break;
        after_empty = m.start() == m.end();
        pos = m.end();
        each(m);
    }
}

template <typename F>
std::string Pattern::replace_all(std::string_view subject, F replace) const {
    std::string out;
    std::size_t last = 0;
    for_each_match(subject, [&](const Match& m) {
        out.append(subject.substr(last, m.start() - last));
        out.append(replace(m));
        last = m.end();
    });
    out.append(subject.substr(last));
    return out;
}

template <typename F>
std::string Pattern::replace_first(std::string_view subject, F replace) const {
    Match m = match(subject);
    if (!m) return std::string(subject);
    std::string out(subject.substr(0, m.start()));
    out.append(replace(m));
    out.append(subject.substr(m.end()));
    return out;
}

}  // namespace fdc
