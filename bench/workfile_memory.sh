#!/usr/bin/env bash
# Peak memory of passes through an output file of 5,000,000 lines (about 280 MB), read in
# windows: a search for a missing text, a far occurrence and a read, 4,000 find/read pairs
# inside a `for` loop and at top level, and (the file as the template of an input parse) a
# replace of all 50,000 occurrences of a text spread over the whole file. Target: at most
# 64 MB each beyond the edited lines, whatever the size of the file (the windows stay within
# their budget inside a command and inside a block).
set -eu
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/timing.sh"
data=$(dirname "$exe")/bench-data
mkdir -p "$data"
file=$data/output_5000000.txt
[ -s "$file" ] || perl "$here/search_generate_output.pl" 5000000 50000 "$file" /dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/fdc-memory-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '%s\n' 'find "NOT_IN_THE_FILE"' > missing.fdc
printf '%s\n' 'find "Max residual =" occurrence 40000' 'read r' 'provide r' > far.fdc
printf '%s\n' 'Max_Iterations_Limit = 100000' 'r[4000]' 'for (i = 0; i < 4000; i++) {' \
    'find "Max residual =" occurrence 10' 'read r[$i]' '}' 'x = r[3999]' 'provide x' > block.fdc
for i in $(seq 0 3999); do printf '%s\n' 'find "Max residual =" occurrence 10' "read r$i"; done > top.fdc
echo 'provide r3999' >> top.fdc
printf '%s\n' 'replace "Max residual" with "MAXRES" occurrence all' > replace_all.fdc
echo "x 1" > in.nv

printf '%d lines, %d MB:\n' "$(wc -l < "$file")" $(($(wc -c < "$file") / 1000000))
for program in missing far block top replace_all; do
    case $program in
        missing) what='find "NOT_IN_THE_FILE" (-noreturn)';;
        far) what='find ... occurrence 40000, read';;
        block) what='for loop of 4,000 find/read';;
        top) what='4,000 find/read at top level';;
        replace_all) what='replace ... occurrence all (50,000)';;
    esac
    command=("$exe" -noreturn -o -n out.nv "$program.fdc" "$file")
    [ "$program" = replace_all ] && command=("$exe" -noreturn -i -n in.nv -io out.nv -t "$file" "$program.fdc" out.txt)
    rm -f t
    seconds_of t "${command[@]}"
    peak=$(peak_kb "${command[@]}")
    printf '  %-36s peak %6d KiB (%.1f MB), %.3fs, %s\n' "$what" "$peak" "$(awk -v k="$peak" 'BEGIN { print k * 1024 / 1e6 }')" \
        "$(median t)" "$(head -1 out.nv)"
done
