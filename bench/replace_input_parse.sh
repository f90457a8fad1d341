#!/usr/bin/env bash
# An input parse of a generated 100,000-line template with 10,000 replaces (every other one
# formatted), beside a plain Perl script that makes the same edits in one pass; the two
# input files are compared.
set -eu
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/fdc-replace-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
TIMEFORMAT=%R
cd "$work"

lines=100000; replaces=10000
perl "$here/replace_generate_template.pl" "$lines" "$replaces" template.txt data.nv cmds.fdc
echo "moveto line 1" > load_only.fdc

seconds() { { time "$@" > /dev/null 2>&1; } 2>&1; }
load=$(seconds "$exe" -i -n data.nv -t template.txt load_only.fdc load.txt)
parse=$(seconds "$exe" -i -n data.nv -t template.txt cmds.fdc input.txt)
plain=$(seconds perl -e '
    my %v; open(my $nv, "<", "data.nv") or die; while (<$nv>) { my ($n, $x) = split; $v{$n} = $x }
    open(my $in, "<", "template.txt") or die; open(my $out, ">", "plain.txt") or die;
    while (<$in>) {
        s/\@V(\d+)\@/$1 % 2 ? sprintf("%10.4f", $v{"v$1"}) : $v{"v$1"}/e;
        print $out $_;
    }')
if cmp -s input.txt plain.txt; then same="same input file"; else same="INPUT FILES DIFFER"; fi
per=$(awk -v t="$parse" -v l="$load" -v n="$replaces" 'BEGIN { printf "%.1f", (t - l) * 1e6 / n }')
printf '%d lines, %d replaces: fdcparse %.2fs (load alone %.2fs; %s us per replace)\n' \
    "$lines" "$replaces" "$parse" "$load" "$per"
printf '%36s plain perl one pass %.2fs; %s\n' "" "$plain" "$same"
