// The run context: every piece of global state that is not shared with evaluated Perl text.
// The main program's run and the fallback run (for Perl that runs before or after it) are
// the only two in the tool; tests make their own. Operations receive one by reference.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "run/debugger_state.hpp"
#include "run/fdc_lines.hpp"
#include "run/handlers.hpp"
#include "run/loop_state.hpp"
#include "run/name_values.hpp"
#include "run/outcome.hpp"
#include "run/reserved_names.hpp"
#include "run/run_options.hpp"
#include "run/work_file.hpp"

namespace fdc {

class ChangeReports;
class Conditions;

struct Run {
    RunOptions options;

    FdcLines fdc_lines;

    // The working file: lines, byte table, line count, cursor, delimiters, fast mode, tabs.
    WorkFile work_file;

    NameValueState name_values;
    ArrayShapes arrays;
    ReservedNames reserved_names;

    RunOutcome outcome;
    LoopState loop;

    DebuggerState debugger;
    ClientLink client_link;

    // Seams, set at start-up by the program (and by test fixtures).
    ChangeReports* change_reports = nullptr;  // the debugger's change reports
    Conditions* conditions = nullptr;         // ReturnSet, ReturnFatal, Output
    ResultWriters result_writers;             // none: the end of the run writes no result file
    BlockHandlers block_handlers;

    // Lines of a custom block inside a subroutine, gathered one call at a time.
    std::vector<std::string> custom_block_found;
    // Set while a subroutine or include-file group is translated: its custom blocks bind only
    // the names they declare local.
    bool translating_subroutine = false;
};

// The process-wide run; set by the main program (and by test fixtures).
Run& current_run();
void set_current_run(Run* run);

// The run that current_run() gives while none is set.
Run& fallback_run();

}  // namespace fdc
