// The `delimiter` command: the word delimiter set that the word commands use.
#include "base/line_text.hpp"
#include "run/run.hpp"
#include "moves/load.hpp"

namespace fdc {

void Delimiter(WorkFile& wf, std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    std::string set(kDefaultDelimiters);
    for (char c : text) {
        if (kDefaultDelimiters.find(c) != std::string_view::npos) continue;
        // Escaped so that the set means each character literally inside a class.
        if (!is_word_char(c)) set.push_back('\\');
        set.push_back(c);
    }
    wf.set_delimiters(std::move(set));
}

}  // namespace fdc
