#pragma once
// Starting a program with its quoted path and the parameter text as its command line.

#include <string>

// Starts program (as application name) with the command line "\"program\" parameters" (the
// program alone when parameters is empty), so that argv[0] is the program and argv[1] the first
// parameter; without handle inheritance, in the caller's environment and current folder. With
// wait, waits at most 10 s. Failures are logged; nothing is started when the command line is too
// long (4095 characters at most) or CreateProcessW fails. True when the program started.
bool runExeFile(const std::wstring& program, const std::wstring& parameters, bool wait);
