#!/usr/bin/env bash
# Word, line, column and absolute moves with position reads in generated files of 100,000
# and 1,000,000 lines; the times per command should be the same for both sizes.
set -eu
exe=$1
driver=$(dirname "$exe")/workfile_moves
here=$(cd "$(dirname "$0")" && pwd)
data=$(dirname "$exe")/bench-data
mkdir -p "$data"
for lines in 100000 1000000; do
    file=$data/words_$lines.txt
    [ -s "$file" ] || bash "$here/generate_words.sh" "$lines" > "$file"
done
"$driver" "$data/words_100000.txt" "$data/words_1000000.txt"
