// `tessara batch --per-code`: one file per text, each the symbol as `tessara encode` writes it,
// through the one batch writer (BatchWriter.h). Messages go to standard error as "tessara: ...",
// the names of the files written to standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EncodeCommand.h"
#include "PerCodeNames.h"

struct PerCodeBatch {
    std::string input;              // the workbook the texts come from, for messages
    std::vector<std::string> texts; // texts[k] is sheet row firstRow + k; empty texts get no file
    std::int64_t firstRow = 1;
    // The sheet row (without a sheet: the running number) of each text when the labels are made
    // (JobLabels.h), for messages; empty: firstRow + k.
    std::vector<std::int64_t> rows;
    std::string folder; // exists; names are printed as folder + "/" + name
    PerCodeNaming naming = PerCodeNaming::Row;
    // A file (or link) of a name the batch writes is replaced; without it, left as it is.
    bool overwrite = false;
    // The symbols as `tessara encode` makes them: format (bmp, png, svg or pdf), style, version,
    // level, eci (UTF-8), bit depth of bmp; with check, every file is checked as `tessara encode
    // --check` checks it.
    EncodeSettings settings;
};

// Side of the largest raster file of the batch, in pixels, before any file is made: at
// a printed size what --size and --dpi ask for, else a version 40 symbol's.
long long largestPerCodeSide(const PictureStyle& style);

// The name of each text's file in the folder (as the batch names them; empty texts get none).
std::vector<std::string> perCodeNamesOf(const PerCodeBatch& batch);

// Writes the files in row order and prints the name of each one written. A text that cannot be
// encoded gets no file and is reported as "row N of 'FILE': why; no file written". Without
// batch.overwrite, the names that exist before the batch starts are left as they are and told at the
// end with their count (the first ten named), which makes the exit status 3. interrupted is
// asked while the batch runs (Ctrl+C): true stops it after the file being written, leaving only whole
// files. With settings.check, a summary as the page batch gives it goes to standard error at the end.
// Returns the exit status of `tessara batch`: 3 when a file could not be written, else 1 when a text
// could not be encoded, else 4 when a symbol fails the check, else 0; 128 + SIGINT when interrupted.
int writePerCodeFiles(const PerCodeBatch& batch, const std::function<bool()>& interrupted);
