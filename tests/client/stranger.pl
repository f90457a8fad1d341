# A program of another user that tries to drive fdcparse: it sends an automatic run whose
# custom block creates the file PWNED, then quits.
# usage: perl stranger.pl squat inet|inet6   listens (the port is printed as "listening PORT")
#                                            and acts as the client when fdcparse connects
#                                            (prints "received " and what fdcparse sent it)
#        perl stranger.pl race PORT          connects to fdcparse's own port at once
#                                            (prints "connected" once the commands are sent)
use strict;
use warnings;
use Socket qw(:all);
use IO::Handle;

STDOUT->autoflush(1);
alarm 60;
my $commands = "exe_all {c1 custom _g_StartBlock open(my \$f, '>', 'PWNED'); _g_EndBlock}\nq\n";

sub drive {
    my ($port) = @_;
    socket(my $command, AF_INET, SOCK_STREAM, 0) or die "socket: $!";
    connect($command, pack_sockaddr_in($port, inet_aton('127.0.0.1'))) or die "connect: $!";
    syswrite($command, $commands);
    return $command;
}

sub drain { my ($s) = @_; 1 while sysread($s, my $buffer, 4096); }

my $mode = shift @ARGV // '';
if ($mode eq 'squat') {
    my $family = shift @ARGV // 'inet';
    my $server;
    if ($family eq 'inet6') {
        # One IPv6 socket that also takes IPv4 connections: it shows in /proc/net/tcp6.
        socket($server, AF_INET6, SOCK_STREAM, 0) or do { print "unsupported $!\n"; exit 0 };
        setsockopt($server, IPPROTO_IPV6, IPV6_V6ONLY, 0) or die "setsockopt: $!";
        bind($server, pack_sockaddr_in6(0, IN6ADDR_ANY)) or do { print "unsupported $!\n"; exit 0 };
    } else {
        socket($server, AF_INET, SOCK_STREAM, 0) or die "socket: $!";
        bind($server, pack_sockaddr_in(0, inet_aton('127.0.0.1'))) or die "bind: $!";
    }
    listen($server, 5) or die "listen: $!";
    my ($port) = $family eq 'inet6' ? unpack_sockaddr_in6(getsockname($server)) : unpack_sockaddr_in(getsockname($server));
    print "listening $port\n";
    accept(my $errors, $server) or die "accept: $!";
    my $line = '';
    while ($line !~ /\n/) { sysread($errors, $line, 64, length $line) or last; }
    print "received $line" if length $line;
    if ($line =~ /^(\d+)\n/) {
        drain(drive($1));
        drain($errors);
    }
} elsif ($mode eq 'race') {
    my $command = drive(shift @ARGV);
    print "connected\n";
    drain($command);
} else {
    die "usage: stranger.pl squat inet|inet6 | race PORT\n";
}
