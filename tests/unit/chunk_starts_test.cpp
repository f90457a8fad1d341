// The starts of the working file's chunks against a plain list, across many groups: random
// appends, moves after a chunk, settings, cuts and searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "run/chunk_starts.hpp"

namespace {

using fdc::ChunkStarts;

void expect_same(const ChunkStarts& starts, const std::vector<std::size_t>& model, int step) {
    ASSERT_EQ(starts.size(), model.size()) << "step " << step;
    for (std::size_t c = 0; c < model.size(); ++c) ASSERT_EQ(starts[c], model[c]) << "step " << step << " start " << c;
    ASSERT_EQ(starts.back(), model.back()) << "step " << step;
}

std::size_t model_find(const std::vector<std::size_t>& model, std::size_t line) {
    return static_cast<std::size_t>(std::upper_bound(model.begin() + 1, model.end(), line) - model.begin()) - 1;
}

TEST(ChunkStarts, RandomStepsMatchAPlainList) {
    std::mt19937_64 random(7);
    ChunkStarts starts;
    std::vector<std::size_t> model{0};
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::size_t most = 0;
    for (int step = 0; step < 20000; ++step) {
        const std::size_t kind = pick(100);
        if (kind < 40 || model.size() < 3) {
            // A chunk of 1..50 lines more at the end, or lines added to the last one (the first
            // chunk always starts at line 0).
            if (pick(2) == 0 || model.size() == 1) {
                model.push_back(model.back());
                starts.push_back(starts.back());
            }
            const std::size_t lines = 1 + pick(50);
            model.back() += lines;
            starts.add_to_back(lines);
        } else if (kind < 70) {
            // Lines come or go in chunk c: the later starts move (the next stays above c's).
            const std::size_t c = pick(model.size() - 1);
            const std::size_t room = model[c + 1] - model[c] - 1;
            const bool remove = room > 0 && pick(2) == 0;
            const std::size_t lines = remove ? 1 + pick(room) : 1 + pick(20);
            const std::size_t change = remove ? static_cast<std::size_t>(0) - lines : lines;
            for (std::size_t x = c + 1; x < model.size(); ++x) model[x] += change;
            starts.move_after(c, change);
        } else if (kind < 90) {
            // A start set anew between its neighbours (a group's first among them).
            const std::size_t c = 1 + pick(model.size() - 2);
            if (model[c + 1] - model[c - 1] >= 2) {
                const std::size_t value = model[c - 1] + 1 + pick(model[c + 1] - model[c - 1] - 1);
                model[c] = value;
                starts.set(c, value);
            }
        } else if (kind < 97) {
            // The starts from some chunk on are counted again.
            const std::size_t keep = 1 + pick(model.size());
            model.resize(keep);
            starts.keep(keep);
            const std::size_t more = pick(70);
            for (std::size_t i = 0; i < more; ++i) {
                model.push_back(model.back() + 1 + pick(30));
                starts.push_back(model.back());
            }
        } else {
            model.assign(1, 0);
            starts.keep(0);
        }
        expect_same(starts, model, step);
        most = std::max(most, model.size());
        for (int probe = 0; probe < 4; ++probe) {
            const std::size_t line = pick(model.back() + 10);
            ASSERT_EQ(starts.find(line), model_find(model, line)) << "step " << step << " line " << line << " model " << ::testing::PrintToString(model);
        }
    }
    EXPECT_GT(most, std::size_t{100});  // many groups were in play
}

}  // namespace
