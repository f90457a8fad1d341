#!/usr/bin/env bash
# Time and peak memory of runs whose FDC file holds one long line: an assignment of calls
# nested 1,000 to 20,000 deep (max(1,max(1,...1...))), the same nesting in an `if` head and
# on a `call` line, an assignment of 10,000 to 200,000 calls added up (1 + abs(1) + ...),
# and a condition of as many `QueryBlank() == 5` joined by `||`. One run each, cut off after
# LIMIT seconds (60) so that the bench ends; a row shows the exit status (124: cut off,
# 134/139: abort or crash) with the wall time and peak memory of that run. Target: time and
# memory grow linearly with the line; a nesting past the cap ends at once with 198.
# usage: long_lines.sh FDCPARSE    (DEPTHS, COUNTS and LIMIT may be set)
set -eu
exe=$1
. "$(dirname "$0")/timing.sh"
DEPTHS=${DEPTHS:-1000 2000 5000 10000 20000}
COUNTS=${COUNTS:-10000 50000 100000 200000}
LIMIT=${LIMIT:-60}
enter_output_folder long-lines

# make_fdc FORM SIZE > FILE: the FDC text of one row.
make_fdc() {
    perl -e '
        my ($form, $n) = @ARGV;
        my $nest = "max(1," x $n . "1" . ")" x $n;
        my $sum = join(" + ", 1, ("abs(1)") x $n);
        my $or = join(" || ", ("QueryBlank() == 5") x $n);
        my %text = (
            nest_assign => "x = $nest\n",
            nest_if => "x = 0\nif ($nest == 1) {\nx = 1\n}\n",
            nest_call => "subroutine f(a) {\nx = \$a\nreturn 0\n}\ncall f($nest)\n",
            calls_assign => "x = $sum\n",
            or_condition => "moveto line 2\nx = 0\nif ($or) {\nx = 1\n}\n",
        );
        print $text{$form}, "provide x\n";
    ' "$1" "$2"
}

# run_row FORM SIZE: one run, one row of the table.
run_row() {
    local form=$1 size=$2 fdc="$1-$2.fdc"
    make_fdc "$form" "$size" > "$fdc"
    limited_run "$LIMIT" x "$exe" -o -n out.nv "$fdc" out.txt
    printf '  %-13s %7d %9d %8s %9.1f %6s   %s\n' "$form" "$size" "$(($(wc -c < "$fdc")))" "$run_secs" \
        "$run_mib" "$run_value" "$run_status $(head -c 60 err.txt | tr '\n' ' ')"
}

printf '  %-13s %7s %9s %8s %9s %6s   %s\n' form size bytes seconds 'peak MiB' x 'exit status, start of stderr'
for depth in $DEPTHS; do
    for form in nest_assign nest_if nest_call; do run_row "$form" "$depth"; done
done
for count in $COUNTS; do
    for form in calls_assign or_condition; do run_row "$form" "$count"; done
done
