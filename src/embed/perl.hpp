// The Perl headers, included only by the .cpp files that talk to the interpreter.
// They define many short macros; the ones that collide with C++ names are undone here.
#pragma once

// Every function that talks to the interpreter names it (dTHX, below, or its pTHX
// parameter); without this the headers would look it up again on every call.
#define PERL_NO_GET_CONTEXT
#include <EXTERN.h>
#include <perl.h>
#include <XSUB.h>

// The process has one interpreter: its pointer is kept here rather than fetched from
// thread-specific storage by every dTHX, which the value wrappers run millions of times.
namespace fdc {
extern PerlInterpreter* embedded_interpreter;
}
#undef dTHX
#define dTHX pTHX = ::fdc::embedded_interpreter

#undef do_open
#undef do_close
#undef read
#undef write
#undef close
#undef open
#undef seekdir
#undef setbuf
#undef abort
#undef bind
#undef accept
#undef connect
#undef listen
#undef socket
#undef shutdown
#undef getenv
#undef setenv
#undef stat
#undef fstat
#undef lstat
#undef unlink
#undef rename
#undef mkdir
#undef rmdir
#undef ctime
#undef localtime
#undef gmtime
#undef times
#undef fopen
#undef fclose
#undef fputs
#undef fputc
#undef fgets
#undef fgetc
#undef fflush
#undef printf
#undef sprintf
#undef vsprintf
#undef utime
#undef ioctl
#undef send
#undef recv
#undef select
#undef pipe
#undef chdir
#undef chmod
#undef chown
#undef dup
#undef dup2
#undef sleep
#undef exit
#undef fork
#undef getpid
