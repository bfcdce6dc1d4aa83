/*
 * Finds out what kind of spreadsheet a path holds and hands the path to the matching reader. Both
 * public functions go through detect, which returns a format or, with Unknown, a message giving
 * the reason. The import puts that message into its result, while the plain format query drops it.
 * The probe's file handle is closed before a reader starts, so each reader gets only the path and
 * the limits.
 */
#include "WorkbookReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include "ColumnCollector.h"
#include "CsvReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

namespace {

constexpr unsigned char OLE2_MAGIC[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Lowers ASCII letters only, whatever the locale: "LIST.CSV" gives ".csv" and matches.
bool hasCsvExtension(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension == ".csv";
}

// The format, or an error message when the file can't be read.
WorkbookFormat detect(const std::string& path, std::string& error) {
    struct stat info {};
    // Opening a folder for reading can succeed on POSIX systems, so it is ruled out first. A
    // failed stat is not reported here: fopen then meets the problem and supplies the errno text.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "it is a folder";
        return WorkbookFormat::Unknown;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::string("it cannot be opened (") + std::strerror(errno) + ")";
        return WorkbookFormat::Unknown;
    }
    unsigned char head[8] = {};
    // A short read is no error: an empty file gives got = 0, skips both signature tests and can
    // still be Csv by its name.
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    if (std::ferror(file.get())) {
        error = std::string("it cannot be read (") + std::strerror(errno) + ")";
        return WorkbookFormat::Unknown;
    }
    // A zip begins with a local file header, or with the end record when it is empty. Text that
    // merely starts with "PK" (a list of codes) stays text.
    if (got >= 4 && head[0] == 'P' && head[1] == 'K' &&
        ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
        return WorkbookFormat::Xlsx;
    if (got == sizeof head && std::memcmp(head, OLE2_MAGIC, sizeof head) == 0)
        return WorkbookFormat::Xls;
    // The name counts only after the signatures, so a zip named "list.csv" goes to the Xlsx
    // reader.
    if (hasCsvExtension(path))
        return WorkbookFormat::Csv;
    error = "it is not a workbook (.xlsx, .xls or .csv)";
    return WorkbookFormat::Unknown;
}

} // namespace

WorkbookFormat detectWorkbookFormat(const std::string& path) {
    std::string error;
    return detect(path, error);
}

ImportResult importWorkbookColumnA(const std::string& path, const ImportLimits& limits) {
    std::string error;
    switch (detect(path, error)) {
    case WorkbookFormat::Xlsx:
        return readXlsxColumnA(path, limits);
    case WorkbookFormat::Xls:
        return readXlsColumnA(path, limits);
    case WorkbookFormat::Csv:
        return readCsvColumnA(path, limits);
    case WorkbookFormat::Unknown:
        break;
    }
    ImportResult result;
    result.error = importErrorMessage(path, error);
    return result;
}
