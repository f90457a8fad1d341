// Formats of the read command: the pattern of each conversion letter and the format step
// that cuts the text read to its width and to the letter's pattern.
#include <algorithm>
#include <cctype>

#include "embed/pattern.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "search/read.hpp"
#include "search/read_parts.hpp"
#include "search/text_scan.hpp"

namespace fdc {
namespace {

// The letter's pattern, anchored at the start of the text; nullptr for a letter without one.
const LazyPattern* anchored_pattern(char letter) {
    static const LazyPattern integer("^(?:" + GetFormat('d') + ")");
    static const LazyPattern real("^(?:" + GetFormat('f') + ")");
    static const LazyPattern chars("^(?:" + GetFormat('s') + ")");
    switch (letter) {
        case 'd': case 'i': case 'u': return &integer;
        case 'f': case 'e': case 'g': return &real;
        case 'c': case 's': return &chars;
        default: return nullptr;
    }
}

void move_back(WorkFile& wf, std::size_t bytes, long long& affect_end) {
    wf.set_cursor_column(std::max(0LL, wf.cursor_column() - static_cast<long long>(bytes)));
    affect_end = wf.cursor_column() - 1;
}

// "1.5D+03" -> "1.5e+03", "-.25" -> "-0.25".
void normalise_real(std::string& text) {
    const auto e = std::find_if(text.begin(), text.end(), [](char c) { return c == 'd' || c == 'D' || c == 'E'; });
    if (e != text.end()) *e = 'e';
    std::size_t dot = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (dot < text.size() && text[dot] == '.') text.insert(dot, "0");
}

}  // namespace

std::string GetFormat(char formatType) {
    switch (formatType) {
        case 'd': case 'i': case 'u': return R"([+-]?\d+)";
        case 'f': case 'e': case 'g': return R"([+-]?(\d+(\.\d*)?|\.\d+)([eEdD][+-]?\d+)?)";
        case 'c': case 's': return ".*";
        default: return "";
    }
}

std::optional<ReadFormat> parse_read_format(Run& run, const std::string& written) {
    static const Pattern shape(R"(^\s*%\s*(\d*)(\.\d*)?\s*([a-zA-Z])\s*$)");
    // The reads of one FDC file mostly repeat one format: the last one parsed is kept.
    static ReadFormat last;
    if (!last.written.empty() && written == last.written) return last;
    Match m = shape.match(written);
    if (!m) {
        ReturnFatal(run, kStopAlways, 198, "read format " + written);
        return std::nullopt;
    }
    ReadFormat format;
    format.written = written;
    format.width = digits_value(m.group(1)).value_or(0);
    format.letter = static_cast<char>(std::tolower(static_cast<unsigned char>(m.group(3)[0])));
    if (GetFormat(format.letter).empty()) {
        ReturnFatal(run, kStopAlways, 198, "Unknown format " + written);
        return std::nullopt;
    }
    last = format;
    return format;
}

void apply_read_format(Run& run, const ReadFormat& format, std::string& text,
                       long long& affect_end) {
    if (format.letter != 'c') text.erase(0, delimiters(run.work_file).skip_delims(text, 0));
    if (format.width > 0 && static_cast<long long>(text.size()) > format.width) {
        move_back(run.work_file, text.size() - static_cast<std::size_t>(format.width), affect_end);
        text.resize(static_cast<std::size_t>(format.width));
    }
    Match m = anchored_pattern(format.letter)->match(text);
    if (!m) {
        // Under noreturn the run goes on with the text as it was read.
        ReturnFatal(run, kStopIfNoReturn, 132, text, format.written);
        return;
    }
    move_back(run.work_file, text.size() - m.end(), affect_end);
    text.resize(m.end());
    if (format.letter == 'e' || format.letter == 'f' || format.letter == 'g') normalise_real(text);
}

}  // namespace fdc
