#!/usr/bin/env perl
# Writes a solver output file of LINES lines holding BLOCKS iteration blocks, each ending in a
# "Max residual =" line, and the FDC file that finds and reads every one of those values.
# usage: search_generate_output.pl LINES BLOCKS OUTPUT_FILE FDC_FILE
use strict;
use warnings;

my ($lines, $blocks, $out_file, $fdc_file) = @ARGV;
die "usage: $0 LINES BLOCKS OUTPUT_FILE FDC_FILE\n" unless defined $fdc_file;
my $per_block = int($lines / $blocks);
srand(11);

open(my $out, '>', $out_file) or die "$out_file: $!\n";
for my $b (1 .. $blocks) {
    print $out "Iteration $b\n";
    for my $k (2 .. $per_block - 1) {
        printf $out "  step %d residual %.6e norm %.4f dt %.3e\n", $k, rand(), rand(100), rand();
    }
    printf $out "  Max residual = %.6e at node %d\n", rand() / $b, int(rand(100000));
}
close($out);

open(my $fdc, '>', $fdc_file) or die "$fdc_file: $!\n";
for my $b (1 .. $blocks) {
    print $fdc "find \"Max residual =\"\n";
    print $fdc "read r$b as \"%e\"\n";
}
print $fdc "provide ", join(', ', map { "r$_" } 1 .. $blocks), "\n";
close($fdc);
