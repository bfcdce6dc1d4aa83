/*
 * Opens a zip archive read-only over a stdio stream, passing ownership on from stream to source to
 * archive, so that a failure at any step closes the stream once.
 */
#include "ZipArchive.h"

#include <cstdio>
#include <memory>

#include "ImportFailure.h"
#include "InputFile.h"

namespace {

struct ZipSourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

} // namespace

zip_t* openZip(const InputFile& file) {
    zip_error_t error;
    zip_error_init(&error);
    std::FILE* const stream = file.openStream();
    // The source owns the stream from here on; the archive owns the source once it is open.
    std::unique_ptr<zip_source_t, ZipSourceFree> source(zip_source_filep_create(stream, 0, -1, &error));
    if (!source)
        std::fclose(stream);
    zip_t* zip = source ? zip_open_from_source(source.get(), ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        // Built before zip_error_fini, which frees the text that zip_error_strerror may return.
        ImportFailure failure{.reason = ImportReason::Damaged,
                              .damage = DamageDetail::ZipUnreadable,
                              .detail = zip_error_strerror(&error)};
        zip_error_fini(&error);
        throw failure;
    }
    // The open archive now owns the source; freeing it here too would be a double free.
    source.release();
    zip_error_fini(&error);
    return zip;
}
