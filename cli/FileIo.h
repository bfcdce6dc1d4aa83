// Whole-file input and all-or-nothing output for the commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "AtomicFile.h"

struct ReadResult {
    std::string bytes; // the content, when error is empty
    std::string error; // "cannot read 'FILE': <system error>", without the program name
};

// Reads the bytes of path as they are; "-" reads standard input. Reading stops at its end, or once
// more than maxBytes have come: bytes then holds maxBytes + 1 of them, which tells the caller that
// there was more (an endless stream such as /dev/zero ends so too).
ReadResult readInput(const std::string& path, std::size_t maxBytes = SIZE_MAX - 1);

// Writes data to standard output. Returns an error message, or an empty string.
std::string writeStandardOutput(std::string_view data);

// Replaces path by a file holding data, or leaves it untouched: data goes to a temporary file in
// the same folder, which is renamed onto path only when all of it has been written, and removed
// on any failure. A file that already exists keeps its permissions; a new one gets 0666 less the
// umask. A symbolic link is followed and the file it names replaced. A device or pipe
// (/dev/stdout, a named pipe) is written in place, as it cannot be replaced; a folder is refused.
// "-" writes to standard output. Returns an error message naming the file, or an empty string.
std::string writeOutputFile(const std::string& path, std::string_view data);
