#!/usr/bin/env bash
# Peak memory of passes through an output file of 5,000,000 lines (about 280 MB), read in
# windows: a search for a missing text, a far occurrence and a read, and 4,000 find/read
# pairs inside a `for` loop and at top level. Target: at most 64 MB each, whatever the size
# of the file (the windows stay within their budget inside a command and inside a block).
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

printf '%d lines, %d MB:\n' "$(wc -l < "$file")" $(($(wc -c < "$file") / 1000000))
for program in missing far block top; do
    case $program in
        missing) what='find "NOT_IN_THE_FILE" (-noreturn)';;
        far) what='find ... occurrence 40000, read';;
        block) what='for loop of 4,000 find/read';;
        top) what='4,000 find/read at top level';;
    esac
    rm -f t
    seconds_of t "$exe" -noreturn -o -n out.nv "$program.fdc" "$file"
    peak=$(peak_kb "$exe" -noreturn -o -n out.nv "$program.fdc" "$file")
    printf '  %-36s peak %6d KiB (%.1f MB), %.3fs, %s\n' "$what" "$peak" "$(awk -v k="$peak" 'BEGIN { print k * 1024 / 1e6 }')" \
        "$(median t)" "$(head -1 out.nv)"
done
