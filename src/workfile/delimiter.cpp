// The `delimiter` command: the word delimiter set that the word commands use.
#include "run/run.hpp"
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
    run.Work.set_delimiters(std::move(set));
}

}  // namespace fdc
