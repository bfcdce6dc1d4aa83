// The zip packages of .xlsx and .ods workbooks opened on the input's one stream, and owners that
// close what libzip hands out.
#pragma once

#include <zip.h>

class InputFile;

struct ZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The package of file, read through a stdio stream on its descriptor. Throws ImportFailure
// (Damaged, ZipUnreadable, with libzip's words) when it is not a zip archive libzip can read.
zip_t* openZip(const InputFile& file);
