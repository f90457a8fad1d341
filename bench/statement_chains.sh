#!/usr/bin/env bash
# Time and peak memory of runs whose FDC file holds long statement structures: an if with
# 1,000 to 20,000 elsif branches on one line, the same chain over many lines (one line per
# head and per body), and blocks of 1,000 to 100,000 lines nested 200 deep (the cap is 256)
# in runs of such nests, one after the other inside one block. One run each, cut off after
# LIMIT seconds (60); a row shows the exit status with the wall time and peak memory. Target:
# time and memory grow linearly with the text.
# usage: statement_chains.sh FDCPARSE    (BRANCHES, LINES and LIMIT may be set)
set -eu
exe=$1
. "$(dirname "$0")/timing.sh"
BRANCHES=${BRANCHES:-1000 5000 10000 20000}
LINES=${LINES:-1000 10000 100000}
LIMIT=${LIMIT:-60}
enter_output_folder statement-chains

# make_fdc FORM SIZE > FILE: the FDC text of one row; the last branch is the one taken.
make_fdc() {
    perl -e '
        my ($form, $n) = @ARGV;
        my $text = "x = " . ($n - 1) . "\ny = -1\n";
        if ($form eq "elsif_one_line") {
            $text .= "if (\$x == 0) {y = 0}" . join("", map { " elsif (\$x == $_) {y = $_}" } 1 .. $n - 1) . "\n";
        } elsif ($form eq "elsif_lines") {
            $text .= "if (\$x == 0) {\ny = 0\n" . join("", map { "} elsif (\$x == $_) {\ny = $_\n" } 1 .. $n - 1) . "}\n";
        } else {
            # Nests of 200 levels, each 401 lines, repeated to about n lines inside one block.
            my $nest = join("", map { "if (\$x >= 0) {\n" } 1 .. 200) . "y = \$x\n" . "}\n" x 200;
            my $count = int($n / 401) || 1;
            $text .= "if (1 == 1) {\n" . $nest x $count . "}\n";
        }
        print $text, "provide y\n";
    ' "$1" "$2"
}

run_row() {
    local form=$1 size=$2 fdc="$1-$2.fdc"
    make_fdc "$form" "$size" > "$fdc"
    limited_run "$LIMIT" y "$exe" -o -n out.nv "$fdc" out.txt
    printf '  %-15s %7d %6d %10d %8s %9.1f %7s   %s\n' "$form" "$size" "$(($(wc -l < "$fdc")))" \
        "$(($(wc -c < "$fdc")))" "$run_secs" "$run_mib" "$run_value" \
        "$run_status $(head -c 60 err.txt | tr '\n' ' ')"
}

printf '  %-15s %7s %6s %10s %8s %9s %7s   %s\n' form size lines bytes seconds 'peak MiB' y 'exit status, start of stderr'
for n in $BRANCHES; do
    for form in elsif_one_line elsif_lines; do run_row "$form" "$n"; done
done
for n in $LINES; do run_row nested_blocks "$n"; done
