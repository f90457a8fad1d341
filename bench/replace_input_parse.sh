#!/usr/bin/env bash
# Input parses of generated templates, 100,000 lines with 10,000 replaces and 1,000,000 lines
# with 100,000 (every other one formatted), beside a plain Perl script that makes the same
# edits in one pass, run in turn (medians of RUNS runs); the input files are compared.
# Targets: at most 1.5x the Perl script at 100,000 lines and 1.0x at 1,000,000.
set -eu
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/timing.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/fdc-replace-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

for size in 100000:10000 1000000:100000; do
    lines=${size%%:*}; replaces=${size##*:}
    dir="$work/$lines"; mkdir -p "$dir"; cd "$dir"
    perl "$here/replace_generate_template.pl" "$lines" "$replaces" template.txt data.nv cmds.fdc
    echo "moveto line 1" > load_only.fdc
    cat > plain.pl <<'PERL'
my %v; open(my $nv, "<", "data.nv") or die; while (<$nv>) { my ($n, $x) = split; $v{$n} = $x }
open(my $in, "<", "template.txt") or die; open(my $out, ">", "plain.txt") or die;
while (<$in>) {
    s/\@V(\d+)\@/$1 % 2 ? sprintf("%10.4f", $v{"v$1"}) : $v{"v$1"}/e;
    print $out $_;
}
PERL
    for ((k = 0; k < RUNS; ++k)); do
        seconds_of load.t "$exe" -i -n data.nv -t template.txt load_only.fdc load.txt
        seconds_of parse.t "$exe" -i -n data.nv -t template.txt cmds.fdc input.txt
        seconds_of perl.t perl plain.pl
    done
    if cmp -s input.txt plain.txt; then same="same input file"; else same="INPUT FILES DIFFER"; fi
    load=$(median load.t); parse=$(median parse.t); plain=$(median perl.t)
    per=$(awk -v t="$parse" -v l="$load" -v n="$replaces" 'BEGIN { printf "%.1f", (t - l) * 1e6 / n }')
    printf '%7d lines, %6d replaces: fdcparse %.3fs (load alone %.3fs; %s us per replace)\n' \
        "$lines" "$replaces" "$parse" "$load" "$per"
    printf '%34s plain perl one pass %.3fs: %sx perl; %s\n' "" "$plain" "$(ratio "$parse" "$plain")" "$same"
done
