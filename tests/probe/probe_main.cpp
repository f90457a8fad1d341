// A probe executable over the real process entry: its main program prints $0, $^X and
// @ARGV, then evaluates the first argument as Perl text. Used to test the entry itself.
#include <cstdlib>
#include <string>

#include "embed/eval_guard.hpp"
#include "app/program.hpp"
#include "embed/interpreter.hpp"
#include "embed/perl_io.hpp"

namespace {

void probe_program() {
    fdc::Value shown = fdc::eval_text(
        "join('', \"0=$0\\n\", \"X=$^X\\n\", map { \"[$_]\\n\" } @ARGV)");
    fdc::io::print_stdout(shown.str());
    fdc::eval_text(fdc::eval_text("$ARGV[0] // ''").str());
}

}  // namespace

int main(int argc, char** argv) {
    fdc::Program probe = fdc::fdcparse_program();
    probe.main = probe_program;
    std::exit(fdc::process_entry(argc, argv, probe));
}
