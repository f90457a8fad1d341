#!/usr/bin/env bash
# Prints N lines of words separated by blanks and tabs, of varying lengths.
set -eu
awk -v n="$1" 'BEGIN {
    srand(7)
    for (i = 1; i <= n; i++) {
        words = 1 + int(rand() * 8); line = ""
        for (w = 0; w < words; w++) {
            len = 1 + int(rand() * 9); word = ""
            for (c = 0; c < len; c++) word = word sprintf("%c", 97 + int(rand() * 26))
            line = line (w ? (rand() < 0.2 ? "\t" : " ") : "") word
        }
        print line
    }
}'
