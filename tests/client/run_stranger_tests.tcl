# The client link refuses a program of another user: one that squats the client's port, and
# one that races the real client to fdcparse's own port. Run by run_stranger_tests inside a
# private network namespace, as root, with a second uid and gid that need no user entry.
# usage: tclsh run_stranger_tests.tcl FDCPARSE UID GID
source [file join [file dirname [info script]] client.tcl]

lassign $argv exe stranger_uid stranger_gid
set exe [file normalize $exe]
set failures 0
set work [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] "fdc-stranger-[pid]"]
file mkdir $work
set f [open [file join [file dirname [info script]] stranger.pl] r]
set stranger_script [read $f]
close $f

proc check {name got want} {
    if {$got ne $want} {
        incr ::failures
        puts "FAIL: $name\n  expected: [string map {"\n" <NL>} $want]\n  got:      [string map {"\n" <NL>} $got]"
    }
}

proc run_dir {name} {
    set dir [file join $::work $name]
    file mkdir $dir
    foreach {file content} [list x.fdc "moveto line 2\n" out.txt "one\ntwo\nthree\n"] {
        set f [open [file join $dir $file] w]
        puts -nonewline $f $content
        close $f
    }
    return $dir
}

# The stranger, started as the other user; its script comes on standard input, so it need not
# be able to read the source tree.
proc stranger {arguments} {
    set command [list setpriv --reuid=$::stranger_uid --regid=$::stranger_gid --clear-groups \
                     perl - {*}$arguments << $::stranger_script 2>@1]
    set chan [open |$command r]
    client::watch $chan
    return $chan
}

# Whatever the stranger tried, nothing of it ran: status 1, the message, no file written.
proc check_refused {name dir process message} {
    check "$name: message" [client::rest $process] $message
    check "$name: exit status" [client::finish $process] 1
    foreach file {PWNED nv.txt} {
        check "$name: no $file" [file exists [file join $dir $file]] 0
    }
}

# A stranger listens on the -server port (on an IPv4 socket, or on an IPv6 socket that also
# takes IPv4): fdcparse must not even tell it its own port.
proc test_squatter {family} {
    set name "squatter $family"
    set dir [run_dir squat_$family]
    set stranger [stranger [list squat $family]]
    set line [client::line $stranger]
    if {[string match "unsupported*" $line]} {
        puts "skipped: $name: no IPv6 here ([string trim $line])"
        client::finish $stranger
        return
    }
    if {![regexp {^listening ([0-9]+)\n$} $line -> port]} {
        check "$name: stranger listening" $line "listening PORT\n"
        return
    }
    set process [client::start $::exe $dir {} [list -server $port -o -n nv.txt x.fdc out.txt]]
    check_refused $name $dir $process \
        "client link: the program listening on port $port belongs to another user; connection refused\n"
    check "$name: the stranger got nothing" [client::rest $stranger] ""
    client::finish $stranger
}

# The real client listens, but a stranger connects to fdcparse's port before it does.
proc test_racer {} {
    set dir [run_dir race]
    lassign [client::listen] server port
    set process [client::start $::exe $dir {} [list -server $port -o -n nv.txt x.fdc out.txt]]
    set errors [client::first_accepted]
    set own [string trimright [client::line $errors] "\n"]
    if {![string is integer -strict $own]} {
        check "racer: the system's port" $own PORT
        client::finish $process
        return
    }
    set stranger [stranger [list race $own]]
    check "racer: stranger connected first" [client::line $stranger] "connected\n"
    check_refused racer $dir $process \
        "client link: the program connecting to port $own belongs to another user; connection refused\n"
    client::finish $stranger
    close $errors
    close $server
}

test_squatter inet
test_squatter inet6
test_racer

file delete -force $work
if {$failures} {
    puts "client link strangers: $failures failed"
    exit 1
}
puts "client link strangers: all passed"
