# End-to-end tests of the client link: fdcparse started with -server and driven by the client
# of client.tcl over its two connections.
# usage: tclsh run_client_tests.tcl FDCPARSE
source [file join [file dirname [info script]] client.tcl]

set exe [file normalize [lindex $argv 0]]
set failures 0
set work [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] "fdc-client-[pid]"]
file mkdir $work

proc check {name got want} {
    if {$got ne $want} {
        incr ::failures
        puts "FAIL: $name\n  expected: [string map {"\x07" <BEL> "\x01" <SOH> "\n" <NL>} $want]\n  got:      [string map {"\x07" <BEL> "\x01" <SOH> "\n" <NL>} $got]"
    }
}

proc check_match {name got pattern} {
    if {![regexp -- $pattern $got]} {
        incr ::failures
        puts "FAIL: $name\n  expected to match: $pattern\n  got: [string map {"\x07" <BEL> "\x01" <SOH> "\n" <NL>} $got]"
    }
}

# A fresh run folder holding `files` (name content ...).
proc run_dir {name files} {
    set dir [file join $::work $name]
    file mkdir $dir
    foreach {file content} $files {
        set f [open [file join $dir $file] w]
        fconfigure $f -translation binary
        puts -nonewline $f $content
        close $f
    }
    return $dir
}

proc read_file {path} {
    if {![file exists $path]} { return "<absent>" }
    set f [open $path r]
    fconfigure $f -translation binary
    set text [read $f]
    close $f
    return $text
}

set five_lines "line one\nline two\nline three\nline four\nline five\n"

# The system starts its link and hands over its port; returns {process error command}.
proc connected_run {name dir env_pairs arguments} {
    lassign [client::listen] server port
    set process [client::start $::exe $dir $env_pairs [linsert $arguments 0 -server $port]]
    set errors [client::first_accepted]
    check "$name: error channel accepted" [expr {$errors ne ""}] 1
    if {$errors eq ""} { return [list $process "" ""] }
    set own [string trimright [client::line $errors] "\n"]
    check_match "$name: the system's port comes first" $own {^[0-9]+$}
    check "$name: a port of its own" [expr {$own ne $port}] 1
    if {![string is integer -strict $own] || [catch {client::connect $own} command]} {
        return [list $process $errors ""]
    }
    close $server
    return [list $process $errors $command]
}

# No client listening on the -server port: status 1, nothing printed, no file written.
proc test_no_listener {} {
    set dir [run_dir no_listener [list x.fdc "moveto line 3\n" out.txt $::five_lines]]
    set process [client::start $::exe $dir {} \
                     [list -server [client::free_port] -o -n nv.txt x.fdc out.txt]]
    set output [client::rest $process]
    check "no listener: exit status" [client::finish $process] 1
    check "no listener: nothing printed" $output ""
    check "no listener: no name/value file" [read_file [file join $dir nv.txt]] "<absent>"
}

# A stepped run: banner, next_show with the change report of a move, the end of the FDC, quit.
proc test_stepping {} {
    set dir [run_dir stepping [list x.fdc "moveto line 3\n" out.txt $::five_lines]]
    lassign [connected_run stepping $dir {ORV_QZ_SOCKET_MSGS=1} {-o -n nv.txt x.fdc out.txt}] process errors command
    if {$command eq ""} { client::finish $process; return }
    check "stepping: banner of line 1" [client::framed $command] \
        "Next FDC to Process (line #1) =<moveto line 3>\x01@EOD\n"
    client::send $command "next_show m1"
    check "stepping: change report of the move" [client::framed $command] \
        "A: {m1 3 19 0 {0} 0 0} \x07\x01@EOD\n"
    check_match "stepping: end of the FDC" [client::framed $command] "^Finished processing all FDC"
    client::send $command "q"
    check "stepping: quit echoed" [client::framed $command] "dbg> q\x01@EOD\n"
    check "stepping: no messages, one empty error-channel line" [client::rest $errors] "\n"
    check "stepping: exit status" [client::finish $process] 0
    # Before the link was up the trace line went to standard output; after it, to the log.
    check "stepping: standard output before the link" [client::rest $process] \
        "QEL: FormatFDC new=moveto line 3\n\n"
    check_match "stepping: trace log" [read_file [file join $dir qel_dbg.log]] \
        "(^|\n)time=\[0-9\]+, QEL: \\(Debugger\\) #1, line=<moveto line 3>\n"
    close $command
    close $errors
}

# An output file without data ends the run at once; the message reaches the error channel.
proc test_empty_output_file {} {
    set dir [run_dir empty_output [list x.fdc "moveto line 3\n" out.txt ""]]
    lassign [connected_run empty_output $dir {} {-o -n nv.txt x.fdc out.txt}] process errors command
    if {$command eq ""} { client::finish $process; return }
    check_match "empty output: end of the FDC" [client::framed $command] "^Finished processing all FDC"
    client::send $command "q"
    check "empty output: quit echoed" [client::framed $command] "dbg> q\x01@EOD\n"
    set lines [client::rest $errors]
    set message "Invalid_Output_file:\x07 Output file is empty and contains no data\x07 file=out.txt\x07\n"
    check "empty output: recorded message last on the error channel" \
        [string range $lines end-[expr {[string length $message] - 1}] end] $message
    check "empty output: exit status" [client::finish $process] 201
    close $command
    close $errors
}

# A client that goes away: the process ends by itself, not by a signal.
proc test_client_gone {} {
    set dir [run_dir client_gone [list x.fdc "moveto line 3\nmoveto line 4\n" out.txt $::five_lines]]
    lassign [connected_run client_gone $dir {} {-o -n nv.txt x.fdc out.txt}] process errors command
    if {$command eq ""} { client::finish $process; return }
    client::framed $command
    close $command
    close $errors
    check_match "client gone: the process exits with a status" [client::finish $process] {^[0-9]+$}
}

# Framed messages up to the banner of line `id`; returns that one, or "" when none came.
proc until_banner {command id} {
    while {[set message [client::framed $command]] ne ""} {
        if {[string match "Next FDC to Process (line #$id) =*" $message]} { return $message }
    }
    return ""
}

# A client that goes away mid-run, in each way it can: the run ends as a console debug run
# ends at the end of its input. The lines run so far count, the result files are written with
# status 1, and standard error says the link was lost.
proc test_client_lost {} {
    set fdc "x = 1\nprovide x\nmoveto line 3\ny = 2\nprovide y\n"
    foreach {way last_words} [list \
        "closed after n" "" \
        "closed after a NUL byte" "\x00" \
        "closed after a binary line" "\xff\xfe\x01\x80 \x00zz\n" \
    ] {
        set name "client lost, $way"
        set dir [run_dir [string map {" " _} $name] [list x.fdc $fdc out.txt $::five_lines]]
        lassign [connected_run $name $dir {} {-o -n nv.txt x.fdc out.txt}] process errors command
        if {$command eq ""} { client::finish $process; continue }
        client::framed $command
        client::send $command "n"
        client::send $command "n"
        check "$name: banner of line 3" [until_banner $command 3] "Next FDC to Process (line #3) =<moveto line 3>\x01@EOD\n"
        if {$last_words ne ""} {
            puts -nonewline $command $last_words
            flush $command
        }
        close $command
        check "$name: exit status" [client::finish $process] 1
        check "$name: standard error" [client::rest $process] "client link: the link to the client was lost\n"
        check "$name: name/value file" [read_file [file join $dir nv.txt]] "TelmarStatus 1\nx 1\n"
        close $errors
    }
    # Gone while the system writes to it: line 1 runs, the report of the next line finds no one.
    set dir [run_dir client_lost_while_writing [list x.fdc $fdc out.txt $::five_lines]]
    lassign [connected_run "client lost while written to" $dir {} {-o -n nv.txt x.fdc out.txt}] \
        process errors command
    if {$command ne ""} {
        client::framed $command
        client::send $command "n"
        close $command
        close $errors
        check "client lost while written to: exit status" [client::finish $process] 1
        check "client lost while written to: standard error" [client::rest $process] \
            "client link: the link to the client was lost\n"
        check "client lost while written to: name/value file" [read_file [file join $dir nv.txt]] "TelmarStatus 1\n"
    } else {
        client::finish $process
    }
    # An input parse writes its input file; the error channel gone first changes nothing.
    set dir [run_dir client_lost_input [list in.fdc "write \"X\"\nmoveto line 2\n" tpl.txt "abc\ndef\n" in.nv "v 7\n"]]
    lassign [connected_run "client lost, input parse" $dir {} {-i -n in.nv -t tpl.txt in.fdc built.txt}] \
        process errors command
    if {$command eq ""} { client::finish $process; return }
    client::framed $command
    client::send $command "n"
    until_banner $command 2
    close $errors
    close $command
    check "client lost, input parse: exit status" [client::finish $process] 1
    check "client lost, input parse: standard error" [client::rest $process] \
        "client link: the link to the client was lost\n"
    check "client lost, input parse: input file" [read_file [file join $dir built.txt]] "Xbc\ndef\n"
}

# The affect records of the framed messages up to the end of the FDC, in order.
proc records_until_end {command} {
    set records {}
    while {[set message [client::framed $command]] ne ""} {
        if {[string match "Finished processing all FDC*" $message]} { return $records }
        foreach record [split [string range $message 0 end-[string length "\x01@EOD\n"]] "\x07"] {
            if {[string match "A: *" $record]} { lappend records $record }
        }
    }
    return $records
}

# The lines of `before` with one record applied: a whole line (LINE/n), or the columns from
# start to end of line n, counted from 1 for byte ranges ("from A to B": the first byte is
# column 1, a later line starts at 0) and from 0 for the column forms (delete word).
proc apply_record {lines record from_one} {
    if {![regexp {^A: \{\S+ (\d+) \d+ \d+ \{[^\}]*\} (\S+) (\S+) (\S+)\} $} $record -> line start end change]} {
        return [list "<record not understood: $record>"]
    }
    set at [expr {$line - 1}]
    set text [lindex $lines $at]
    if {[string match LINE/* $start]} {
        if {$start ne "LINE/$line" || $end ne "LINE/$line"} { return [list "<other line in $record>"] }
        if {$change ne 1 && $change ne "-[string length $text]"} {
            return [list "<change $change for a line of [string length $text] bytes>"]
        }
        return [lreplace $lines $at $at ""]
    }
    if {$from_one} {
        set first [expr {max($start, 1) - 1}]
        set last [expr {$end - 1}]
    } else {
        set first $start
        set last $end
    }
    if {$last >= [string length $text] || $first > $last + 1} { return [list "<range past line $line in $record>"] }
    return [lreplace $lines $at $at [string replace $text $first $last]]
}

# Each delete whose report is made part-way through: every record names a line of the file
# before the command and a range inside it, and the records applied in order to the file before
# give the file after, as a client that keeps a view of the file would do.
proc test_delete_records {} {
    set file "TOP\na=12\nb=3\nc=456\nEND\n"
    foreach {name lines records from_one} [list \
        "inside line 2 to inside line 4" {delete from 7 to 15} \
            {"A: {d1 2 5 5 {0} 3 5 -2} " "A: {d1 3 10 4 {0} LINE/3 LINE/3 -4} " "A: {d1 4 14 2 {0} 0 2 -2} "} 1 \
        "inside one line" {delete from 6 to 7} {"A: {d1 2 5 3 {0} 2 3 -1} "} 1 \
        "a line emptied to its newline" {delete from 5 to 8} {"A: {d1 2 5 5 {0} 1 5 -4} "} 1 \
        "the last line met left as its newline" {delete from 7 to 12} \
            {"A: {d1 2 5 5 {0} 3 5 -2} " "A: {d1 3 10 4 {0} LINE/3 LINE/3 -4} "} 1 \
        "from a line start across lines" {delete from 5 to 15} \
            {"A: {d1 2 5 5 {0} 1 5 -4} " "A: {d1 3 10 4 {0} LINE/3 LINE/3 -4} " "A: {d1 4 14 2 {0} 0 2 -2} "} 1 \
        "the whole file" {delete from 1 to 23} \
            {"A: {d1 1 1 4 {0} 1 4 -3} " "A: {d1 2 5 5 {0} LINE/2 LINE/2 -5} " "A: {d1 3 10 4 {0} LINE/3 LINE/3 -4} "
             "A: {d1 4 14 6 {0} LINE/4 LINE/4 -6} " "A: {d1 5 20 4 {0} LINE/5 LINE/5 -4} "} 1 \
        "a word that empties its line" {moveto line 2} {"A: {d1 2 5 0 {0} 0 3 -4} " "A: {d1 2 5 0 {0} LINE/2 LINE/2 1} "} 0 \
    ] {
        if {$lines eq "moveto line 2"} { set fdc "moveto line 2\ndelete word 1\n" } else { set fdc "$lines\n" }
        set dir [run_dir "records_[string map {" " _} $name]" [list x.fdc $fdc deck.tpl $file in.nv "v 1\n"]]
        lassign [connected_run "records, $name" $dir {} {-i -n in.nv -t deck.tpl x.fdc deck.in}] process errors command
        if {$command eq ""} { client::finish $process; continue }
        client::framed $command
        if {$lines eq "moveto line 2"} {
            client::send $command "n"
            until_banner $command 2
        }
        client::send $command "next_show d1"
        set got [records_until_end $command]
        # The input file is written at the end of the FDC: the file after.
        set after [read_file [file join $dir deck.in]]
        check "records, $name: the records" [join $got "\n"] [join $records "\n"]
        set view [lrange [split $file "\n"] 0 end-1]
        set view [lmap line $view { string cat $line "\n" }]
        foreach record $got { set view [apply_record $view $record $from_one] }
        check "records, $name: the records applied to the file before give the file after" [join $view ""] $after
        client::send $command "q"
        client::framed $command
        client::finish $process
        close $command
        close $errors
    }
}

# An input parse with a template and a second name/value file (an output parse: `out` the
# output file, `back.nv` its name/value file); the name/value result is planted beforehand so
# that a write shows as a changed file.
proc result_run_dir {name} {
    return [run_dir $name [list in.fdc "write \"X\"\nprovide v\n" out.fdc "v = 7\nprovide v\n" \
                                 tpl.txt "abc\n" in.nv "v 7\n" back.nv "planted\n" out.txt "abc\n"]]
}

# Framed messages up to the end of the FDC; returns that one, or "" when none came.
proc until_end_of_fdc {command} {
    while {[set message [client::framed $command]] ne ""} {
        if {[string match "Finished processing all FDC*" $message]} { return $message }
    }
    return ""
}

# A syntax-only run writes no file, also when the client runs it to the end of the FDC: the
# input parse with its built file and -io file, and the output parse with its -n file.
proc test_syntax_only_writes_nothing {} {
    foreach {form arguments} {
        input {-s -i -n in.nv -io back.nv -t tpl.txt in.fdc built.txt}
        output {-s -o -n back.nv out.fdc out.txt}
    } {
        set name "syntax only $form"
        set dir [result_run_dir "syntax_only_$form"]
        lassign [connected_run $name $dir {} $arguments] process errors command
        if {$command eq ""} { client::finish $process; continue }
        client::send $command "c"
        check "$name: end of the FDC" [expr {[until_end_of_fdc $command] ne ""}] 1
        client::send $command "q"
        client::framed $command
        check "$name: exit status" [client::finish $process] 0
        check "$name: name/value file untouched" [read_file [file join $dir back.nv]] "planted\n"
        check "$name: no built file" [read_file [file join $dir built.txt]] "<absent>"
        close $command
        close $errors
    }
}

# After "g" the run goes to its end without the debugger and writes its results there.
proc test_go_writes_results {} {
    set dir [result_run_dir go]
    lassign [connected_run go $dir {} {-i -n in.nv -io back.nv -t tpl.txt in.fdc built.txt}] \
        process errors command
    if {$command eq ""} { client::finish $process; return }
    check_match "go: banner of line 1" [client::framed $command] {^Next FDC to Process \(line #1\)}
    client::send $command "g"
    client::rest $command
    check "go: exit status" [client::finish $process] 0
    check "go: built file written" [read_file [file join $dir built.txt]] "Xbc\n"
    check "go: -io file written" [read_file [file join $dir back.nv]] "TelmarStatus 0\nv 7\n"
    close $command
    close $errors
}

# Run to the end of the FDC under the debugger, the results are written there, and the end of
# the run that follows does not write them again.
proc test_debugged_end_writes_results_once {} {
    set dir [result_run_dir debugged_end]
    lassign [connected_run "debugged end" $dir {} {-i -n in.nv -io back.nv -t tpl.txt in.fdc built.txt}] \
        process errors command
    if {$command eq ""} { client::finish $process; return }
    client::send $command "c"
    check "debugged end: end of the FDC" [expr {[until_end_of_fdc $command] ne ""}] 1
    check "debugged end: built file written at the end of the FDC" \
        [read_file [file join $dir built.txt]] "Xbc\n"
    check "debugged end: -io file written at the end of the FDC" \
        [read_file [file join $dir back.nv]] "TelmarStatus 0\nv 7\n"
    file delete [file join $dir built.txt] [file join $dir back.nv]
    client::send $command "q"
    client::framed $command
    check "debugged end: exit status" [client::finish $process] 0
    check "debugged end: not written again at the quit" [read_file [file join $dir built.txt]] "<absent>"
    check "debugged end: -io file not written again" [read_file [file join $dir back.nv]] "<absent>"
    close $command
    close $errors
}

test_no_listener
test_stepping
test_empty_output_file
test_client_gone
test_client_lost
test_delete_records
test_syntax_only_writes_nothing
test_go_writes_results
test_debugged_end_writes_results_once

file delete -force $work
if {$failures} {
    puts "client link: $failures failed"
    exit 1
}
puts "client link: all passed"
