// Streams over the process's standard input, output and error for the subcommands that talk in
// streams. The program includes no <iostream>: its static set-up of the standard stream objects
// (and of the C++ locale with them) would run at every start, also for a game that never uses them.
#pragma once

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <istream>
#include <ostream>

/// Behaves like std::cin, std::cout and std::cerr: unbuffered over C's stdio (output mixes with
/// printf in order), reading flushes the output first, errors go out at once.
struct StdStreams {
  __gnu_cxx::stdio_sync_filebuf<char> inBuf{stdin}, outBuf{stdout}, errBuf{stderr};
  std::istream in{&inBuf};
  std::ostream out{&outBuf};
  std::ostream err{&errBuf};

  StdStreams() {
    in.tie(&out);
    err.tie(&out);
    err.setf(std::ios::unitbuf);
  }
  StdStreams(const StdStreams&) = delete;
  StdStreams& operator=(const StdStreams&) = delete;
};
