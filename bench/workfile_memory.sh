#!/usr/bin/env bash
# Peak memory of passes through an output file of 5,000,000 lines (about 280 MB), read in
# windows: a search for a missing text, a far occurrence and a read, 4,000 find/read pairs
# inside a `for` loop and at top level, and (the file as the template of an input parse) a
# replace of all 50,000 occurrences of a text spread over the whole file and a delete of all
# its lines but the first and the last. Then the same on a file of twice the lines and the
# same occurrences. Target: at most 64 MB each, the same on both files (the windows stay
# within their budget inside a command and inside a block, and the line index costs a
# number per 16 KiB of the file).
set -eu
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/timing.sh"
data=$(dirname "$exe")/bench-data
mkdir -p "$data"
work=$(mktemp -d "${TMPDIR:-/tmp}/fdc-memory-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

for lines in 5000000 10000000; do
    # The same 50,000 blocks (and occurrences to replace) in both files.
    file=$data/output_$lines.txt
    [ "$lines" = 5000000 ] || file=$data/output_${lines}_blocks_50000.txt
    [ -s "$file" ] || perl "$here/search_generate_output.pl" $lines 50000 "$file" /dev/null
    cd "$work"

    printf '%s\n' 'find "NOT_IN_THE_FILE"' > missing.fdc
    printf '%s\n' 'find "Max residual =" occurrence 40000' 'read r' 'provide r' > far.fdc
    printf '%s\n' 'Max_Iterations_Limit = 100000' 'r[4000]' 'for (i = 0; i < 4000; i++) {' \
        'find "Max residual =" occurrence 10' 'read r[$i]' '}' 'x = r[3999]' 'provide x' > block.fdc
    for i in $(seq 0 3999); do printf '%s\n' 'find "Max residual =" occurrence 10' "read r$i"; done > top.fdc
    echo 'provide r3999' >> top.fdc
    printf '%s\n' 'replace "Max residual" with "MAXRES" occurrence all' > replace_all.fdc
    printf '%s\n' "delete line from 2 to $((lines - 1))" > delete_all.fdc
    echo "x 1" > in.nv

    printf '%d lines, %d MB:\n' "$(wc -l < "$file")" $(($(wc -c < "$file") / 1000000))
    for program in missing far block top replace_all delete_all; do
        case $program in
            missing) what='find "NOT_IN_THE_FILE" (-noreturn)';;
            far) what='find ... occurrence 40000, read';;
            block) what='for loop of 4,000 find/read';;
            top) what='4,000 find/read at top level';;
            replace_all) what='replace ... occurrence all (50,000)';;
            delete_all) what='delete line from 2 to the last but one';;
        esac
        command=("$exe" -noreturn -o -n out.nv "$program.fdc" "$file")
        case $program in replace_all|delete_all)
            command=("$exe" -noreturn -i -n in.nv -io out.nv -t "$file" "$program.fdc" out.txt);;
        esac
        rm -f t
        seconds_of t "${command[@]}"
        peak=$(peak_kb "${command[@]}")
        printf '  %-38s peak %6d KiB (%.1f MB), %.3fs, %s\n' "$what" "$peak" "$(awk -v k="$peak" 'BEGIN { print k * 1024 / 1e6 }')" \
            "$(median t)" "$(head -1 out.nv)"
    done
done
