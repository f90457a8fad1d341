// The word delimiter set: the `delimiter` command and the byte test the word commands use.
#include "startup/run.hpp"
#include "workfile/workfile.hpp"

namespace fdc {
namespace {
constexpr std::string_view kDefaultDelim = " \t\n\r\x0c";

bool is_word_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

void Delimiter(Run& run, std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    std::string set(kDefaultDelim);
    for (char c : text) {
        if (kDefaultDelim.find(c) != std::string_view::npos) continue;
        // Escaped so that the set means each character literally inside a class.
        if (!is_word_char(static_cast<unsigned char>(c))) set.push_back('\\');
        set.push_back(c);
    }
    run.Delim = set;
}

const std::bitset<256>& delimiter_bytes(Run& run) {
    if (run.DelimCachedFor != run.Delim || run.DelimBytes.none()) {
        run.DelimBytes.reset();
        const std::string& d = run.Delim;
        for (std::size_t i = 0; i < d.size(); ++i) {
            if (d[i] == '\\' && i + 1 < d.size()) ++i;
            run.DelimBytes.set(static_cast<unsigned char>(d[i]));
        }
        run.DelimCachedFor = d;
    }
    return run.DelimBytes;
}

bool is_delimiter(Run& run, unsigned char c) { return delimiter_bytes(run).test(c); }

}  // namespace fdc
