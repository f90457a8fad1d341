#!/usr/bin/env bash
# Time and peak memory of runs whose FDC file holds 10,000 to 100,000 top-level lines of
# commands, each line through the top-level loop and the dispatcher: assignments of every
# class, element stores, steps, query assignments, formats, moves, finds, blank, comment and
# lone "}" lines. Medians of RUNS runs (5). Target: the cost per line stays flat.
# usage: dispatch_lines.sh FDCPARSE    (LINES and RUNS may be set)
set -eu
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/timing.sh"
LINES=${LINES:-10000 100000}
enter_output_folder dispatch-lines

# make_fdc LINES > FILE: about LINES lines of commands.
make_fdc() {
    perl -e '
        my $n = shift;
        my @body = (
            "x = 1", "y = (\$x + 2) * 3", "a[2] = \$x + 1", "w = \"text \$x\"", "c = \"a\" . \"b\"",
            "n++", "q = QueryBlank()", "s = format(\"%5.2f\", \$y)", "moveto line 2", "find \"end\"",
            "", "# a comment", "}", "z = max(\$x, \$y, a[2])",
        );
        my $text = "a[3]\nn = 0\n";
        $text .= join("", map { "$_\n" } @body) x int($n / @body);
        print $text, "provide x, y, n\n";
    ' "$1"
}

printf '  %7s %10s %8s %12s %9s\n' lines bytes seconds 'us per line' 'peak MiB'
for n in $LINES; do
    fdc="lines-$n.fdc"
    make_fdc "$n" > "$fdc"
    rm -f secs.txt
    for _ in $(seq "$RUNS"); do seconds_of secs.txt "$exe" -o -n out.nv "$fdc" out.txt; done
    "$exe" -o -n out.nv "$fdc" out.txt > /dev/null 2>&1 || { echo "  run failed: $(head -c 80 out.nv)"; exit 1; }
    secs=$(median secs.txt)
    kb=$(peak_kb "$exe" -o -n out.nv "$fdc" out.txt)
    printf '  %7d %10d %8s %12s %9.1f\n' "$(($(wc -l < "$fdc")))" "$(($(wc -c < "$fdc")))" "$secs" \
        "$(awk -v s="$secs" -v n="$(wc -l < "$fdc")" 'BEGIN { printf "%.2f", s * 1e6 / n }')" \
        "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')"
done
