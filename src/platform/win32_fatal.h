#pragma once

// Writes a report to standard error, its first line ending with text, then a trace of
// the calls in progress, and ends the process with exit status 2. Nothing is torn down.
[[noreturn]] void fatalStop(const char* text);
