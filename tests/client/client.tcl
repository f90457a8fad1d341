# A client as fdcparse expects one: it listens on the port it passes with -server, reads the
# system's port from the first connection (the error channel), connects to that port (the
# command connection) and exchanges command lines and framed messages there.
namespace eval client {
    variable buffer      ;# channel -> bytes received and not yet taken
    variable closed      ;# channel -> 1 at end of file
    variable accepted {}
    variable exit_status
    variable watchdog_ms 60000
    array set buffer {}
    array set closed {}
}

# Bytes arrive through fileevents, so a missing message ends the test through the watchdog
# instead of blocking it forever.
proc client::watch {chan} {
    variable buffer
    variable closed
    fconfigure $chan -blocking 0 -translation binary -buffering none
    set buffer($chan) ""
    set closed($chan) 0
    fileevent $chan readable [list client::take $chan]
}

proc client::take {chan} {
    variable buffer
    variable closed
    append buffer($chan) [read $chan]
    if {[eof $chan]} {
        fileevent $chan readable {}
        set closed($chan) 1
    }
    set ::client::tick 1
}

# Waits until `condition` (a script) is true; returns 0 when the watchdog ends the wait.
proc client::wait {condition} {
    variable watchdog_ms
    set timer [after $watchdog_ms {set ::client::timed_out 1; set ::client::tick 1}]
    set ::client::timed_out 0
    while {![uplevel #0 $condition] && !$::client::timed_out} {
        vwait ::client::tick
    }
    after cancel $timer
    return [expr {!$::client::timed_out}]
}

proc client::listen {} {
    variable accepted {}
    set server [socket -server client::on_accept -myaddr 127.0.0.1 0]
    return [list $server [lindex [fconfigure $server -sockname] 2]]
}

proc client::on_accept {chan addr port} {
    variable accepted
    watch $chan
    lappend accepted $chan
    set ::client::tick 1
}

# A port on which nothing listens (taken from the system and given back).
proc client::free_port {} {
    set s [socket -server {apply {{c a p} {close $c}}} -myaddr 127.0.0.1 0]
    set port [lindex [fconfigure $s -sockname] 2]
    close $s
    return $port
}

# Starts fdcparse in `dir`; its standard output and error before the link is up are kept.
proc client::start {exe dir env_pairs arguments} {
    set saved [pwd]
    cd $dir
    set command [list env -u ORV_QZ_SOCKET_MSGS -u ORV_QZ_NEXT_INFO -u TELMAR_PREFERENCES {*}$env_pairs \
                     $exe {*}$arguments 2>@1]
    set chan [open |$command r]
    cd $saved
    watch $chan
    return $chan
}

# The exit status of the process behind `chan`, once its output has ended.
proc client::finish {chan} {
    variable closed
    if {![wait [list set ::client::closed($chan)]]} { return "timeout" }
    fconfigure $chan -blocking 1
    if {[catch {close $chan} message options]} {
        set code [dict get $options -errorcode]
        switch -- [lindex $code 0] {
            CHILDSTATUS { return [lindex $code 2] }
            CHILDKILLED { return "signal [lindex $code 2]" }
        }
        return 0
    }
    return 0
}

# The next piece of `chan` that ends with `marker`, or "" after the watchdog or end of file.
proc client::next {chan marker} {
    variable buffer
    variable closed
    wait [list apply {{chan marker} {
        expr {[string first $marker $::client::buffer($chan)] >= 0 || $::client::closed($chan)}
    }} $chan $marker]
    set at [string first $marker $buffer($chan)]
    if {$at < 0} { return "" }
    set end [expr {$at + [string length $marker] - 1}]
    set piece [string range $buffer($chan) 0 $end]
    set buffer($chan) [string range $buffer($chan) [expr {$end + 1}] end]
    return $piece
}

proc client::framed {chan} { return [next $chan "\x01@EOD\n"] }
proc client::line {chan} { return [next $chan "\n"] }

# What is left on `chan` once the other side has closed it.
proc client::rest {chan} {
    variable buffer
    wait [list set ::client::closed($chan)]
    set text $buffer($chan)
    set buffer($chan) ""
    return $text
}

# A command line; a system that has gone is noticed by the reads that follow.
proc client::send {chan text} {
    catch {
        puts -nonewline $chan "$text\n"
        flush $chan
    }
}

proc client::connect {port} {
    set chan [socket 127.0.0.1 $port]
    watch $chan
    return $chan
}

proc client::first_accepted {} {
    wait {expr {[llength $::client::accepted] > 0}}
    return [lindex $::client::accepted 0]
}
