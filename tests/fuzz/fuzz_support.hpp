// What the fuzz targets share: one interpreter for the whole process, a fresh run for every
// input, and the only ways an input may end: returning, or ending the run with a status.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.hpp"

namespace fdc::fuzzing {

// A run as the main program starts one (built-ins, reserved names, block handlers), set as
// the current run, writing no result files unless the target installs the writers. The
// process is as a fresh one would have it: the previous input's subroutines, any operation
// that Perl text redefined, its %SIG and signal handlers, %ENV, special and package variables
// are gone. A run that keeps the CPU budget waiting, or goes past it in the system's own
// work, stops the fuzzer as a finding.
class FreshRun {
public:
    explicit FreshRun(fdc::ParseType parse_type);
    ~FreshRun();
    FreshRun(const FreshRun&) = delete;
    FreshRun& operator=(const FreshRun&) = delete;
    Run& operator*() { return *run_; }
    Run* operator->() { return run_.get(); }

private:
    std::unique_ptr<Run> run_;
};

// Runs `body`. The end of a run is a normal outcome; any other exception would reach the
// user as its bare text, so it stops the fuzzer as a finding.
void run_guarded(const std::function<void()>& body);

// Loads the FDC lines and walks them to the end of the run.
void run_fdc(Run& run, std::string_view fdc_text);

// A private folder of this process for the files a target writes; created once.
const std::string& scratch_folder();

}  // namespace fdc::fuzzing
