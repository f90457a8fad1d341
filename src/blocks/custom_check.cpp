// The custom check (-custom): evaluates every custom block of an FDC file without running
// the file, and lists the first block that fails with its error and warning.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file_text.hpp"
#include "base/statement_parser.hpp"
#include "blocks/blocks.hpp"
#include "blocks/translator.hpp"
#include "dispatch/evaluation.hpp"
#include "dispatch/text_tools.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/perl_io.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "startup/fdc_preparation.hpp"

namespace fdc {
namespace {

// Reads the file whole and cuts it into lines; a file that cannot be read goes to OpenFailed.
TextLines read_lines(Run& run, const std::string& file) {
    std::optional<std::string> read = read_file_text(file);
    if (!read) OpenFailed(run, file, false);
    return TextLines::split(std::move(*read));
}

// The warning and error text of one block; "" when it passed.
std::string test_block(LoopState& loop, const std::string& text) {
    std::string error;
    std::string warning = with_trapped_warnings(loop, [&] {
        try {
            eval_text(text);
        } catch (const PerlError& e) {
            error = e.what();
        }
    });
    // Warnings about uninitialized values or undeclared package names are expected for a block run
    // alone, so any warning text containing them is dropped in full.
    if (warning.find("uninitialized value") != std::string::npos ||
        warning.find("requires explicit package name") != std::string::npos) {
        warning.clear();
    }
    if (!error.empty()) warning += "\n" + error;
    return warning;
}

std::string listing(const std::string& text, const std::string& result) {
    std::string out;
    std::size_t k = 0;
    for (std::size_t start = 0; start < text.size(); ++k) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (std::size_t at = line.find("custom:"); at != std::string::npos) line.replace(at, 7, "custom");
        out += "\nline " + std::to_string(k) + ": " + line;
        start = end + 1;
    }
    return out + "\n" + result;
}

}  // namespace

int customCheck(Run& run, std::string_view fdcFile) {
    run.options.fdc_file = std::string(fdcFile);
    run.fdc_lines.as_read = read_lines(run, *run.options.fdc_file);
    const TextLines lines = FormatFDC(run, true);
    std::vector<std::string> block;
    long long depth = 0;
    for (std::string_view line : lines) {
        // Lines are skipped until one whose head is "custom" starts a block.
        if (block.empty() && opening_head(LexedLine(chomp(line)), HeadPlace::top) != "custom") continue;
        // Every brace counts, as where the run gathers the block: "if ($h{a}) {" opens one.
        depth = custom_brace_depth(line, depth);
        block.emplace_back(line);
        // The block ends when its braces balance; a one-line block with balanced braces ends on
        // its own line.
        if (depth > 0) continue;
        // The label form "custom:" lets the block evaluate as a labelled Perl block.
        block.front().replace(block.front().find("custom"), 6, "custom:");
        const std::string text = join(block, " ");
        block.clear();
        const std::string result = test_block(run.loop, text);
        if (result.empty()) continue;
        // Only the first failing block is listed; the check stops there.
        io::print_stdout(listing(text, result) + "\n");
        return 1;
    }
    return 0;
}

void custom_check_of_command_line(Run& run) {
    // The arguments come from Perl's @ARGV, so the FDC file is the last one; with none, the run
    // fails with 199.
    const std::vector<Value> args = eval_text_list("@ARGV");
    if (args.empty()) BadArgs(run, 199);
    throw RunEnd{customCheck(run, args.back().str())};
}

}  // namespace fdc
