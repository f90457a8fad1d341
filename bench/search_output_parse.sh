#!/usr/bin/env bash
# An output parse of generated solver output: find/read pairs from the cursor, in files of
# 100,000 and 1,000,000 lines (1,000 and 10,000 pairs). The time per pair should be the same
# for both sizes; grep -c and a plain Perl extraction over the same file are shown beside it.
set -eu
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/fdc-search-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
TIMEFORMAT=%R

seconds() { { time "$@" > /dev/null 2>&1; } 2>&1; }

for size in 100000:1000 1000000:10000; do
    lines=${size%%:*}; pairs=${size##*:}
    dir="$work/$lines"; mkdir -p "$dir"; cd "$dir"
    perl "$here/search_generate_output.pl" "$lines" "$pairs" output.txt cmds.fdc
    echo "moveto line 1" > load_only.fdc
    load=$(seconds "$exe" -o -n load.nv load_only.fdc output.txt)
    parse=$(seconds "$exe" -o -n out.nv cmds.fdc output.txt)
    if [ -f out.nv ]; then
        status=$(head -1 out.nv); values=$(($(wc -l < out.nv) - 1))
    else
        status="no name/value file"; values=0
    fi
    grep_time=$(seconds grep -c "Max residual =" output.txt)
    perl_time=$(seconds perl -ne 'if ((my $i = index($_, "Max residual =")) >= 0) {
        my ($v) = substr($_, $i + 14) =~ /(\S+)/; print "r", ++$n, " $v\n" }' output.txt)
    per_pair=$(awk -v t="$parse" -v l="$load" -v n="$pairs" 'BEGIN { printf "%.1f", (t - l) * 1e6 / n }')
    printf '%8d lines, %5d find/read pairs: fdcparse %6.2fs (load alone %.2fs; %s us per pair)\n' \
        "$lines" "$pairs" "$parse" "$load" "$per_pair"
    printf '%40s %s, %d values read\n' "" "$status" "$values"
    printf '%40s grep -c %.2fs, perl extraction %.2fs\n' "" "$grep_time" "$perl_time"
done
