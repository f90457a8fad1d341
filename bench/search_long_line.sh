#!/usr/bin/env bash
# Searches that ignore case beside the exact ones, on one line of 2,000,000 bytes with
# 800,000 occurrences: find forward and backward to the 200,000th occurrence, find all, and
# replace all and up to a count (by the same text), each REPS times in a run (medians of RUNS runs, the time of
# a run that only loads the file taken off, per search). Then near misses: a text of 1,000
# "a" over 8 MB of lines of 999 "a" and a "b", found forward, backward and counted (find all),
# once a run. Target: each search that ignores case within 3x of the exact one.
set -eu
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/timing.sh"
REPS=${REPS:-50}
work=$(mktemp -d "${TMPDIR:-/tmp}/fdc-long-line-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
perl -e 'print "yyyy.abcde" x 200000, "\n"' > line.txt
echo "x 1" > in.nv
echo 'moveto line 1' > load.fdc

# name|exact commands|ignoring case (\n between commands)
cases='find 200000th|find "y" occurrence 200000|find "Y" ignore occurrence 200000
find 200000th backward|moveto line 2\nfind "y" backward occurrence 200000|moveto line 2\nfind "Y" ignore backward occurrence 200000
find all|find "yyyy" occurrence all|find "YYYY" occurrence all ignore
replace all|replace "y" with "y" occurrence all|replace "Y" with "y" occurrence all ignore
replace 200000|replace "y" with "y" occurrence 200000|replace "Y" with "y" ignore occurrence 200000'

run_one() {  # FILE FDC: one run into the times in FILE
    case $2 in
        replace*) seconds_of "$1" "$exe" -i -n in.nv -t line.txt "$2" out.txt;;
        *) seconds_of "$1" "$exe" -o -n out.nv "$2" line.txt;;
    esac
}
while IFS="|" read -r -u 3 name exact ignoring; do
    : > exact.fdc; : > ignoring.fdc
    for ((r = 0; r < REPS; ++r)); do
        printf 'moveto line 1\n%b\n' "$exact" >> exact.fdc; printf 'moveto line 1\n%b\n' "$ignoring" >> ignoring.fdc
    done
    a=exact.fdc; b=ignoring.fdc
    if [[ $exact == replace* ]]; then mv exact.fdc replace_exact.fdc; mv ignoring.fdc replace_ignoring.fdc; a=replace_$a; b=replace_$b; fi
    rm -f base.t a.t b.t
    for ((k = 0; k < RUNS; ++k)); do
        seconds_of base.t "$exe" -o -n out.nv load.fdc line.txt
        run_one a.t "$a"; run_one b.t "$b"
    done
    base=$(median base.t)
    ta=$(awk -v t="$(median a.t)" -v b="$base" -v n="$REPS" 'BEGIN { printf "%.6f", (t > b ? (t - b) / n : 0) }')
    tb=$(awk -v t="$(median b.t)" -v b="$base" -v n="$REPS" 'BEGIN { printf "%.6f", (t > b ? (t - b) / n : 0) }')
    printf '  %-22s exact %.2f ms, ignoring case %.2f ms: %sx\n' "$name" "$(awk -v t="$ta" 'BEGIN { print t * 1000 }')" \
        "$(awk -v t="$tb" 'BEGIN { print t * 1000 }')" "$(ratio "$tb" "$ta")"
done 3<<< "$cases"

# Near misses: every line holds the search text but its last letter.
perl -e 'print "a" x 999, "b\n" for 1 .. 8000' > near.txt
needle=$(perl -e 'print "a" x 1000')
# name|command before the search|the search's options
near='find|moveto line 1|
find backward|moveto line 8001|backward
find all|moveto line 1|occurrence all'
while IFS="|" read -r -u 3 name before options; do
    printf '%s\nfind "%s" %s\n' "$before" "$needle" "$options" > near_exact.fdc
    printf '%s\nfind "%s" ignore %s\n' "$before" "$needle" "$options" > near_ignoring.fdc
    rm -f base.t a.t b.t
    for ((k = 0; k < RUNS; ++k)); do
        seconds_of base.t "$exe" -noreturn -o -n out.nv load.fdc near.txt
        seconds_of a.t "$exe" -noreturn -o -n out.nv near_exact.fdc near.txt
        seconds_of b.t "$exe" -noreturn -o -n out.nv near_ignoring.fdc near.txt
    done
    base=$(median base.t)
    ta=$(awk -v t="$(median a.t)" -v b="$base" 'BEGIN { printf "%.6f", (t > b ? t - b : 0) }')
    tb=$(awk -v t="$(median b.t)" -v b="$base" 'BEGIN { printf "%.6f", (t > b ? t - b : 0) }')
    printf '  near miss, %-13s exact %.2f ms, ignoring case %.2f ms: %sx\n' "$name" "$(awk -v t="$ta" 'BEGIN { print t * 1000 }')" \
        "$(awk -v t="$tb" 'BEGIN { print t * 1000 }')" "$(ratio "$tb" "$ta")"
done 3<<< "$near"
