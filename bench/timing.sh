# Sourced by the benchmark scripts: wall seconds and peak memory of commands, medians of
# several runs taken in turn, so that a ratio between two commands holds on a noisy machine.
RUNS=${RUNS:-5}

# seconds_of FILE COMMAND...: appends the wall seconds of one run to FILE.
seconds_of() {
    local file=$1; shift
    local TIMEFORMAT=%R
    { time "$@" > /dev/null 2>&1; } 2>> "$file"
}

# seconds_writing FILE OUT COMMAND...: as seconds_of, with the command's output written to OUT.
# Baselines write their results as the tool does: GNU grep stops at its first match when its
# output is /dev/null, and would time only its own start.
seconds_writing() {
    local file=$1 out=$2; shift 2
    local TIMEFORMAT=%R
    { time "$@" > "$out" 2>/dev/null; } 2>> "$file"
}

# median FILE: the median of the numbers in FILE, one per line.
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# peak_kb COMMAND...: the peak resident memory of one run, in KiB.
peak_kb() {
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -1
    else
        echo 0
    fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# limited_run LIMIT VAR EXE ARGS...: one output parse cut off after LIMIT seconds (TERM first,
# so the run ends itself and its peak up to the cut counts; KILL 5 seconds later). Sets
# run_secs, run_mib, run_status (124: cut off) and run_value (VAR in out.nv, or "-"); the
# start of its standard error is in err.txt.
limited_run() {
    local limit=$1 var=$2 kb; shift 2
    rm -f out.nv time.txt
    set +e
    /usr/bin/time -o time.txt -f '%e %M' timeout -k 5 "$limit" "$@" > /dev/null 2> err.txt
    run_status=$?
    set -e
    read -r run_secs kb < <(tail -1 time.txt | grep -E '^[0-9.]+ [0-9]+$' || echo "? 0")
    [ "$run_status" = 124 ] && run_status="124 (cut off)"
    run_mib=$(awk -v k="$kb" 'BEGIN { print k / 1024 }')
    run_value=$(sed -n "s/^$var //p" out.nv 2>/dev/null || true)
    run_value=${run_value:--}
}

# enter_output_folder NAME: a fresh folder of its own, removed at exit, made the current one,
# holding out.txt, the small output file that the output parses of limited_run read.
enter_output_folder() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/fdc-$1-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    cd "$work"
    printf 'header\n\n  \nend\n' > out.txt
}
