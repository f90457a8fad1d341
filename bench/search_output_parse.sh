#!/usr/bin/env bash
# An output parse of generated solver output: find/read pairs from the cursor, in files of
# 100,000 and 1,000,000 lines (1,000 and 10,000 pairs), beside a plain Perl extraction of the
# same values and grep -c over the same file, run in turn (medians of RUNS runs). Targets at
# 1,000,000 lines: at most 1.0x the Perl script, at most 6x grep -c, peak memory at most
# 1.3x the file size.
set -eu
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/timing.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/fdc-search-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

for size in 100000:1000 1000000:10000; do
    lines=${size%%:*}; pairs=${size##*:}
    dir="$work/$lines"; mkdir -p "$dir"; cd "$dir"
    perl "$here/search_generate_output.pl" "$lines" "$pairs" output.txt cmds.fdc
    echo "moveto line 1" > load_only.fdc
    cat > extract.pl <<'PERL'
while (<>) { if ((my $i = index($_, "Max residual =")) >= 0) {
    my ($v) = substr($_, $i + 14) =~ /(\S+)/; print "r", ++$n, " $v\n" } }
PERL
    for ((k = 0; k < RUNS; ++k)); do
        seconds_of load.t "$exe" -o -n load.nv load_only.fdc output.txt
        seconds_of parse.t "$exe" -o -n out.nv cmds.fdc output.txt
        seconds_writing perl.t perl.out perl extract.pl output.txt
        seconds_writing grep.t grep.out grep -c "Max residual =" output.txt
    done
    if [ -f out.nv ]; then
        status=$(head -1 out.nv); values=$(($(wc -l < out.nv) - 1))
    else
        status="no name/value file"; values=0
    fi
    # Each baseline must have done the whole work it stands for.
    if [ "$(cat grep.out)" != "$pairs" ] || [ "$(wc -l < perl.out)" != "$pairs" ]; then
        echo "a baseline did not count every value: grep $(cat grep.out), perl $(wc -l < perl.out) of $pairs"
    fi
    load=$(median load.t); parse=$(median parse.t); plain=$(median perl.t); count=$(median grep.t)
    peak=$(peak_kb "$exe" -o -n out.nv cmds.fdc output.txt)
    bytes=$(wc -c < output.txt)
    per_pair=$(awk -v t="$parse" -v l="$load" -v n="$pairs" 'BEGIN { printf "%.1f", (t - l) * 1e6 / n }')
    printf '%8d lines, %5d find/read pairs: fdcparse %.3fs (load alone %.3fs; %s us per pair); %s, %d values read\n' \
        "$lines" "$pairs" "$parse" "$load" "$per_pair" "$status" "$values"
    printf '%40s perl extraction %.3fs, grep -c %.3fs: %sx perl, %sx grep -c\n' "" "$plain" "$count" \
        "$(ratio "$parse" "$plain")" "$(ratio "$parse" "$count")"
    printf '%40s peak memory %d KiB for a file of %d KiB: %sx the file\n' "" "$peak" $((bytes / 1024)) \
        "$(ratio "$peak" $((bytes / 1024)))"
done
