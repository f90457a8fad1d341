#!/usr/bin/env bash
# Time and peak memory of runs whose FDC file holds one block of 3,000 to 30,000 lines, a third
# each of one-line `if`/`elsif` heads with quoted brackets and ";", `for` heads of two items a
# field, and assignments of a subroutine call, a product and a WordCount, run once and run 200
# times by the `while` around them. One run each, cut off after LIMIT seconds (60); a row shows
# the exit status with the wall time and peak memory. Target: time and memory grow linearly
# with the block; the repeats cost the interpreter's time only.
# usage: block_heads.sh FDCPARSE    (LINES, REPEATS and LIMIT may be set)
set -eu
exe=$1
. "$(dirname "$0")/timing.sh"
LINES=${LINES:-3000 30000}
REPEATS=${REPEATS:-1 200}
LIMIT=${LIMIT:-60}
enter_output_folder block-heads

# make_fdc LINES REPEATS > FILE: the FDC text of one row.
make_fdc() {
    perl -e '
        my ($n, $repeats) = @ARGV;
        my $text = "subroutine f(v) {\nreturn \$v + 1\n}\nk = 0\nx = 0\ns = 0\nwhile (\$k < $repeats) {\n";
        for my $i (1 .. $n) {
            $text .= $i % 3 == 0 ? "if (\$x < $i && \"a;b)\" ne \";\") {x = call f(\$x)} elsif (max(\$x, 2) == $i) {x = 0}\n"
                   : $i % 3 == 1 ? "for (i = 0, j = 1; i < 1; i++, j = j + 1) {s = \$s + \$j}\n"
                   : "y = call f(\$k) * 2 + WordCount(1)\n";
        }
        print $text, "k = \$k + 1\n}\nprovide k, x, s\n";
    ' "$1" "$2"
}

run_row() {
    local lines=$1 repeats=$2 fdc="block-$1-$2.fdc"
    make_fdc "$lines" "$repeats" > "$fdc"
    limited_run "$LIMIT" k "$exe" -o -n out.nv "$fdc" out.txt
    printf '  %7d %7d %10d %8s %9.1f %7s   %s\n' "$lines" "$repeats" "$(($(wc -c < "$fdc")))" "$run_secs" \
        "$run_mib" "$run_value" "$run_status $(head -c 60 err.txt | tr '\n' ' ')"
}

printf '  %7s %7s %10s %8s %9s %7s   %s\n' lines repeats bytes seconds 'peak MiB' k 'exit status, start of stderr'
for n in $LINES; do
    for r in $REPEATS; do run_row "$n" "$r"; done
done
