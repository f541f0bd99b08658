// SPDX-License-Identifier: GPL-2.0-or-later
// Forced into every translation unit of the program (not the host): the C library's and the
// standard library's own doors to the operating system fail to compile there, so the program
// reaches the machine only through Machine. The standard headers that declare them come first,
// so their own declarations stay untouched; only uses after this point are refused.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__GNUC__) || defined(__clang__)
// Files, consoles and streams: the program has Machine's file services and console streams.
// (remove is left alone: it is also the name of an algorithm.)
#pragma GCC poison fopen freopen fclose fread fwrite fflush fgetc fgets fputc fputs getc getchar
#pragma GCC poison gets putc putchar puts printf fprintf vprintf vfprintf scanf fscanf vscanf
#pragma GCC poison perror rename tmpfile tmpnam
#pragma GCC poison cin cout cerr clog wcin wcout wcerr wclog ifstream ofstream fstream filebuf
// The end of the process: the program ends by unwinding to its entry.
#pragma GCC poison exit _Exit quick_exit abort atexit at_quick_exit
// The environment and other processes.
#pragma GCC poison getenv setenv unsetenv putenv system popen
// Threads: the program runs on one thread; the host owns the others.
#pragma GCC poison thread jthread
#endif
