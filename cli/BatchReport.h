// What the terminal is told when a batch of files (pages, or one file per code) ends, and the exit
// status it ends with: shared by the writers of `tessara batch`.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

#include "BatchWriter.h"

class PageChecker;

// Exit status after Ctrl+C, as shells report a process ended by SIGINT.
inline constexpr int INTERRUPTED_STATUS = 128 + SIGINT;

// How a batch ended, with what the terminal is to be told of it.
struct BatchEnd {
    BatchOutcome::End end = BatchOutcome::End::Done;
    std::size_t written = 0;              // files standing whole
    std::size_t total = 0;                // files the batch meant to write
    std::string unit = "page";            // what a file is, in the count ("3 of 5 pages written")
    std::string stopMessage;              // with Stopped: the failure that stopped the batch
    std::string outputError;              // the list of files could not be written to standard output
    const PageChecker* checker = nullptr; // with --check
    std::int64_t firstRow = 1;            // the sheet row of the first text, for the check's rows
    bool writeFailed = false;             // a file could not be written
    bool textsFailed = false;             // a text could not be encoded
};

// Tells how the batch ended on standard error (the stop or the interruption with the count of files
// written, or the check's summary) and returns the exit status: 3 before 1 before 4, 130 after Ctrl+C.
int reportBatchEnd(const BatchEnd& end);

// "cannot write 'PATH': reason" for file path that failed() was told of: file.error, or the errno.
std::string writeFailureMessage(const std::string& path, int error, const MadeFile& file);
