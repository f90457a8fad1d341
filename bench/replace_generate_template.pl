#!/usr/bin/env perl
# Writes a template of LINES lines holding REPLACES placeholders "@Vk@" (in file order), the
# name/value file with their values, and the FDC file that replaces each one in turn, every
# other one through a format.
# usage: replace_generate_template.pl LINES REPLACES TEMPLATE NV_FILE FDC_FILE
use strict;
use warnings;

my ($lines, $replaces, $template, $nv_file, $fdc_file) = @ARGV;
die "usage: $0 LINES REPLACES TEMPLATE NV_FILE FDC_FILE\n" unless defined $fdc_file;
my $every = int($lines / $replaces);
srand(13);

open(my $t, '>', $template) or die "$template: $!\n";
my $k = 0;
for my $n (1 .. $lines) {
    if ($n % $every == 0 && $k < $replaces) {
        $k++;
        print $t "  value $k = \@V$k\@ units\n";
    } else {
        printf $t "  card %d %.4f %d\n", $n, rand(100), int(rand(1000));
    }
}
close($t);

open(my $nv, '>', $nv_file) or die "$nv_file: $!\n";
printf $nv "v%d %.6f\n", $_, rand(1000) for 1 .. $replaces;
close($nv);

open(my $fdc, '>', $fdc_file) or die "$fdc_file: $!\n";
for my $i (1 .. $replaces) {
    my $as = $i % 2 ? ' as "%10.4f"' : '';
    print $fdc "replace \"\@V$i\@\" with \$v$i$as\n";
}
close($fdc);
