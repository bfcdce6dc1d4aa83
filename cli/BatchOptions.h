// The options of `tessara batch`: its table and help, and the reading of a command line into the
// request of a batch of pages (or of one file per code), checked before anything is read.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "BatchRequest.h"
#include "PagePlan.h"
#include "PerCodeFiles.h"

// One `tessara batch` as its command line asks for it.
struct BatchCommandLine {
    // Pages: the request and its pages' size; the logo is read from logoFile when given.
    BatchRequest request;
    PagePlan plan;
    std::string logoFile;
    int logoPercent = 0;
    // --per-code: one file per text, imported with request.import.
    bool perCode = false;
    PerCodeBatch perCodeBatch;
    // --list: the file of the labels' list (empty: none).
    std::string list;
};

// Reads args (after "batch") into line. Returns the exit status when the command ends here (help,
// --labels list, a usage error, an output that cannot be written), else nothing.
std::optional<int> parseBatchCommand(std::span<const char* const> args, BatchCommandLine& line);
