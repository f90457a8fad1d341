// Unit-test entry: one embedded interpreter, installed as for a run, shared by every test.
#include <gtest/gtest.h>

#include "app/program.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    char name[] = "unit_tests";
    char* args[] = {name, nullptr};
    fdc::start_interpreter_for_tests(1, args, fdc::fdcparse_program());
    return RUN_ALL_TESTS();
}
