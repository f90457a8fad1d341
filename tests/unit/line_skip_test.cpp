// Passing over the lines a literal needle is not on: in whole files and files read in
// windows, with edited lines among the unedited ones and lines without their newline, the
// lines passed over hold no occurrence and the line returned is one the walk must examine.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "run/work_file.hpp"
#include "search/line_skip.hpp"
#include "work_file_snapshot.hpp"

namespace {

using fdc::LineSkip;
using fdc::LiteralSearcher;
using fdc::WorkFile;

bool holds(const std::string& line, const std::string& needle, bool ignore) {
    return fdc::find_literal(line, needle, 0, ignore) != std::string::npos;
}

// Walks every line from `first` as the replace commands do and checks each step; returns how
// many lines were examined.
std::size_t check_walk(const WorkFile& wf, const std::string& needle, bool ignore, std::size_t first, const std::string& where) {
    const std::vector<std::string> lines = fdc::lines_of(wf);
    const LiteralSearcher searcher(needle, ignore);
    LineSkip skip;
    std::vector<std::size_t> examined;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::size_t next = fdc::next_line_to_examine(wf, searcher, i, lines.size(), skip);
        EXPECT_GE(next, i) << where;
        if (next < i || next >= lines.size()) {
            ADD_FAILURE() << where << ": line " << next << " from " << i;
            return 0;
        }
        for (std::size_t k = i; k < next; ++k) {
            EXPECT_FALSE(holds(lines[k], needle, ignore)) << where << ": passed over line " << k;
            EXPECT_TRUE(lines[k].empty() || lines[k].back() == '\n') << where << ": passed over line " << k;
        }
        examined.push_back(next);
        i = next;
    }
    // Every line that holds the needle, lacks its newline or ends the file was examined.
    for (std::size_t k = first; k < lines.size(); ++k) {
        const bool must = holds(lines[k], needle, ignore) || (!lines[k].empty() && lines[k].back() != '\n') ||
                          k + 1 == lines.size();
        if (must) {
            EXPECT_NE(std::find(examined.begin(), examined.end(), k), examined.end()) << where << ": line " << k;
        }
    }
    return examined.size();
}

TEST(LineSkip, LinesPassedOverHoldNoOccurrence) {
    for (unsigned seed = 1; seed <= 16; ++seed) {
        std::mt19937 random(seed);
        const bool windowed = seed % 2 == 0;
        const std::size_t count = 200 + random() % 4000;
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            // Sparse occurrences, so that long stretches hold none.
            const std::size_t n = random() % 5;
            for (std::size_t w = 0; w < n; ++w) text += random() % 200 == 0 ? "Gamma " : random() % 2 ? "alpha " : "x ";
            text += "\n";
        }
        if (seed % 3 == 0) text.pop_back();  // the last line without its newline
        WorkFile wf;
        if (windowed) {
            ASSERT_TRUE(fdc::load_in_windows(wf, text, 64 + random() % 1024)) << seed;
        } else {
            wf.load(text);
        }
        // Edited lines among the others, dense in one part of the file; some without a newline.
        const std::size_t edits = random() % 200;
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t at = e < edits / 2 ? random() % wf.size() : random() % std::min<std::size_t>(wf.size(), 300);
            std::string fresh = random() % 3 == 0 ? "gAmMa here" : "edited";
            if (random() % 7 != 0) fresh += "\n";
            wf.set_line(at, fresh);
        }
        for (const auto& [needle, ignore] : std::vector<std::pair<std::string, bool>>{
                 {"Gamma", false}, {"gamma", true}, {"gamma", false}, {"zzz", false}}) {
            for (std::size_t first : {std::size_t{0}, wf.size() / 2, wf.size() - 1}) {
                const std::string where = "seed " + std::to_string(seed) + " needle " + needle + " from " + std::to_string(first);
                check_walk(wf, needle, ignore, first, where);
            }
        }
    }
}

// Past a densely edited part of the file, where lines go one at a time, the walk goes back to
// long stretches: few of the unedited lines are examined.
TEST(LineSkip, AfterDenseEditsTheWalkGoesBackToStretches) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "alpha x\n";
    for (const bool windowed : {false, true}) {
        WorkFile wf;
        if (windowed) {
            ASSERT_TRUE(fdc::load_in_windows(wf, text, 4096));
        } else {
            wf.load(text);
        }
        for (std::size_t at = 0; at < 600; at += 2) wf.set_line(at, "edited\n");
        const std::size_t examined = check_walk(wf, "zzz", false, 0, windowed ? "windowed" : "whole");
        EXPECT_LT(examined, std::size_t{1500}) << windowed;
    }
}

}  // namespace
