// PCRE2 behind fdc::Pattern, configured to match as Perl does on byte strings.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "embed/pattern.hpp"

#include <pcre2.h>

#include <new>
#include <stdexcept>

namespace fdc {

// Returns a view into the caller's subject text, so it stays valid only while that text does; an
// absent or unset group gives an empty view.
std::string_view Match::group(std::size_t i) const {
    if (!has_group(i)) return {};
    const Span& s = at(i);
    return subject_.substr(s.first, s.second - s.first);
}

// An unset group is marked by npos in its start offset; an index past the group count reads as
// false rather than throwing.
bool Match::has_group(std::size_t i) const { return i < count_ && at(i).first != npos; }

// Only the index is checked, so start() or end() of an unset group returns npos, and any index on
// a failed match (count_ 0) throws.
const Match::Span& Match::checked(std::size_t i) const {
    if (i >= count_) throw std::out_of_range("no such group in the match");
    return at(i);
}

Pattern::Pattern(std::string_view perl_pattern, unsigned flags) {
    uint32_t options = 0;
    if (flags & caseless) options |= PCRE2_CASELESS;
    if (flags & multiline) options |= PCRE2_MULTILINE;
    if (flags & dotall) options |= PCRE2_DOTALL;
    if (flags & extended) options |= PCRE2_EXTENDED;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
    // LF as the only newline lets "$" and "." treat just "\n" as a line end; the BSR setting makes
    // \R match every line-break character, not only CR, LF and CRLF.
    pcre2_set_newline(ctx, PCRE2_NEWLINE_LF);
    pcre2_set_bsr(ctx, PCRE2_BSR_UNICODE);
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(perl_pattern.data()), perl_pattern.size(), options,
                          &error, &offset, ctx);
    // The compiled code no longer needs the context once compiled.
    pcre2_compile_context_free(ctx);
    if (!code_) {
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(error, buf, sizeof buf);
        throw std::logic_error("bad pattern " + std::string(perl_pattern) + ": " +
                               reinterpret_cast<const char*>(buf));
    }
    // A failed JIT compile is not an error: jit_ stays false and match_at uses the interpreting
    // matcher.
    jit_ = pcre2_jit_compile(static_cast<pcre2_code*>(code_), PCRE2_JIT_COMPLETE) == 0;
    // One match data block, sized for this pattern's groups, is reused by every match; match_at
    // copies the offsets out before returning.
    match_data_ = pcre2_match_data_create_from_pattern(static_cast<pcre2_code*>(code_), nullptr);
    if (!match_data_) {
        // The constructor is about to throw, so the destructor will not run to free the code.
        pcre2_code_free(static_cast<pcre2_code*>(code_));
        throw std::bad_alloc();
    }
}

Pattern::~Pattern() {
    pcre2_match_data_free(static_cast<pcre2_match_data*>(match_data_));
    pcre2_code_free(static_cast<pcre2_code*>(code_));
}

namespace {

// One process-wide match context with work caps; hitting a cap surfaces in match_at as
// PatternLimit.
pcre2_match_context* match_context() {
    static pcre2_match_context* ctx = [] {
        pcre2_match_context* c = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(c, 100000000);
        pcre2_set_depth_limit(c, 10000000);
        return c;
    }();
    return ctx;
}

}  // namespace

const Pattern& LazyPattern::operator*() const {
    // If compiling throws, compiled_ stays null and the next use tries again.
    if (!compiled_) compiled_ = std::make_unique<Pattern>(text_, flags_);
    return *compiled_;
}

Match Pattern::match(std::string_view subject, std::size_t from) const {
    return match_at(subject, from, false);
}

Match Pattern::match_at(std::string_view subject, std::size_t from, bool not_empty_at_start) const {
    Match m;
    m.subject_ = subject;
    // A start past the end yields an unmatched Match (count_ 0).
    if (from > subject.size()) return m;
    const auto* code = static_cast<const pcre2_code*>(code_);
    auto* md = static_cast<pcre2_match_data*>(match_data_);
    // An empty view may have no data; PCRE2 wants a pointer all the same.
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data() ? subject.data() : "");
    const uint32_t options = not_empty_at_start ? PCRE2_NOTEMPTY_ATSTART : 0;
    // The compiled code directly: pcre2_match would only check the arguments and call it.
    int rc = jit_ ? pcre2_jit_match(code, text, subject.size(), from, options, md, match_context())
                  : pcre2_match(code, text, subject.size(), from, options, md, match_context());
    if (rc < 0) {
        if (rc == PCRE2_ERROR_NOMATCH) return m;
        const std::string failed = "pattern match failed (" + std::to_string(rc) + ")";
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
            rc == PCRE2_ERROR_JIT_STACKLIMIT) {
            throw PatternLimit(failed);
        }
        throw std::runtime_error(failed);
    }
    // The pair count covers every group of the pattern, whatever rc is: "(a)|(b)" on "a" gives rc
    // 2 and 3 pairs, so group 2 is marked unset.
    const uint32_t pairs = pcre2_get_ovector_count(md);
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    Match::Span* out = m.inline_;
    // More than kInline pairs go to spilled_; at() picks the store by count_, which is set to this
    // same count below.
    if (pairs > Match::kInline) {
        m.spilled_.resize(pairs);
        out = m.spilled_.data();
    }
    for (uint32_t i = 0; i < pairs; ++i) {
        // Groups past the highest one that took part are left unset by PCRE2.
        if (i >= static_cast<uint32_t>(rc) || ov[2 * i] == PCRE2_UNSET) {
            out[i] = {Match::npos, Match::npos};
        } else {
            out[i] = {ov[2 * i], ov[2 * i + 1]};
        }
    }
    m.count_ = pairs;
    return m;
}

std::vector<Match> Pattern::match_all(std::string_view subject) const {
    std::vector<Match> out;
    for_each_match(subject, [&](Match& m) { out.push_back(std::move(m)); });
    return out;
}

// As Perl's split: each separator match must end at least one byte after the field start.
std::vector<std::string> perl_split(const Pattern& separator, std::string_view text, int limit) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    std::size_t s = 0;
    int iterations = 0;
    // A positive limit stops after limit-1 separators so the rest becomes the last field: limit 2
    // on "a,b,c" gives "a" and "b,c".
    while (s < text.size() && (limit <= 0 || iterations < limit - 1)) {
        // Refusing an empty match at s lets an empty pattern split "abc" into "a", "b", "c": the
        // empty match at s+1 still counts.
        Match m = separator.match_at(text, s, true);
        if (!m) break;
        fields.emplace_back(text.substr(s, m.start() - s));
        // Capture groups go between the fields, unset ones as "".
        for (std::size_t g = 1; g < m.group_count(); ++g) fields.emplace_back(m.group(g));
        s = m.end();
        ++iterations;
    }
    // With separator "," and limit 0, "a,b,," gives "a", "b", "" and the empty tail is popped to
    // "a", "b"; a negative limit keeps trailing empties, so "a," gives "a", "".
    if (s < text.size() || (iterations > 0 && limit != 0)) fields.emplace_back(text.substr(s));
    if (limit == 0) {
        while (!fields.empty() && fields.back().empty()) fields.pop_back();
    }
    return fields;
}

std::vector<std::string> perl_split(char separator, std::string_view text, int limit) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    std::size_t s = 0;
    int iterations = 0;
    while (s < text.size() && (limit <= 0 || iterations < limit - 1)) {
        const std::size_t at = text.find(separator, s);
        if (at == std::string_view::npos) break;
        fields.emplace_back(text.substr(s, at - s));
        s = at + 1;
        ++iterations;
    }
    if (s < text.size() || (iterations > 0 && limit != 0)) fields.emplace_back(text.substr(s));
    if (limit == 0) {
        while (!fields.empty() && fields.back().empty()) fields.pop_back();
    }
    return fields;
}

std::vector<std::string> perl_split_whitespace(std::string_view text, int limit) {
    static const Pattern space("\\s+");
    std::size_t i = 0;
    // Leading bytes of the six ASCII whitespace kinds are skipped first, so "  a b" gives "a", "b"
    // with no leading empty field.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v')) {
        ++i;
    }
    return perl_split(space, text.substr(i), limit);
}

}  // namespace fdc
