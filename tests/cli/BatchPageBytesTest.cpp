// The bytes of the pages `tessara batch` writes stay those of its earlier releases, for every kind
// of page: preview size and true size, BMP at each depth, PNG, captions and logo, a label sheet, a
// checked batch, PDF. Each case is held to one SHA-256 over its files' names and SHA-256s.
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "ProcessRunner.h"

namespace {

namespace fs = std::filesystem;

// Reads through stream buffer iterators, which skip no whitespace, and in binary mode, so the
// string holds exactly the file's bytes. A file that cannot be opened gives an empty string and no
// error; its digest is then that of empty input.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The view passes pointer and length, so zero bytes inside a BMP or PNG are hashed like any
// others. The result is 64 lowercase hex digits, the spelling the expected digests use, since they
// are compared as plain text.
std::string sha256(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// SHA-256 of "NAME\nSHA-256 of the file\n" for the files of folder in page order (1, 2 ... 10).
std::string folderDigest(const fs::path& folder, std::size_t& files) {
    std::vector<std::string> names;
    // The iterator gives the entries in no specified order, which is why the names are collected
    // and sorted before anything is hashed. It throws when the folder does not exist, which fails
    // the test.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Shorter names come first and equal lengths go by alphabet: "2.png" stands before "10.png",
    // where a plain string comparison would put "10.png" first. This is page order as long as the
    // names differ only in a number without leading zeros.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::string list;
    // The name goes into the hashed list next to the content's digest, so a renamed, missing or
    // extra page changes the result even if the other pages keep their bytes.
    for (const std::string& name : names)
        list += name + "\n" + sha256(fileBytes(folder / name)) + "\n";
    // The count goes out separately so that a failure tells a wrong number of pages from pages
    // whose bytes changed.
    files = names.size();
    return sha256(list);
}

// One run of the command and what it must leave behind. The name is also the output folder's name,
// so it must be unique among the cases and differ from the two CSV names.
struct PageBytesCase {
    const char* name;
    const char* input; // urls.csv (40 URLs) or mixed.csv (three texts, one beyond ASCII)
    std::vector<std::string> options;
    // For page images this follows from the grid: 40 URLs at 3 x 2 per page fill six pages and
    // part of a seventh, so 7. A PDF counts as one file however many pages it has.
    std::size_t files;
    const char* digest;
    const char* file = nullptr; // a PDF: its name in the case's folder
};

TEST(BatchPageBytes, PagesKeepTheirBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    {
        // The enclosing block closes this stream, and so flushes the rows to disk, before the
        // first run reads the file.
        std::ofstream urls(root / "urls.csv", std::ios::binary);
        for (int k = 0; k < 40; ++k) {
            char line[64];
            // The number is padded to six digits, so each URL has the same length: 34 characters
            // here and 6 letters after it, well within the buffer.
            std::snprintf(line, sizeof line, "https://example.com/item/%06d?k=", k);
            urls << line;
            // The tail is computed, not random, because the digests depend on it: k = 0 picks the
            // indices 0, 3, 6, 1, 4, 7 and gives "adgbeh", k = 1 gives "hcfadg".
            for (int j = 0; j < 6; ++j)
                urls << "abcdefgh"[(k * 7 + j * 3) % 8];
            urls << "\n";
        }
        std::ofstream(root / "mixed.csv", std::ios::binary) << "Hello 世界\nSecond text\nfourth 4444\n";
    }
    const std::string logo = TESSARA_TEST_LOGO;
    // Each digest belongs to exactly these rows and options; a change to the CSV contents above or
    // to an option list changes page bytes and thus the digest.
    const PageBytesCase cases[] = {
        {"preview",
         "urls.csv",
         {"--rows", "3", "--cols", "2", "--paper", "A4"},
         7,
         "725575161833958696c6bd65935858efe81c15d52b337042e66d0807d3a91e68"},
        {"dpi300",
         "urls.csv",
         {"--rows", "4", "--cols", "3", "--paper", "100x150", "--dpi", "300"},
         4,
         "bf638503d7d7f8a08bc5c9def16bc3bafbc8c6e28692cdc24a25caea9a2f2027"},
        {"png",
         "urls.csv",
         {"--rows", "3", "--cols", "3", "--paper", "A4", "--dpi", "100", "-f", "png"},
         5,
         "f5494cea36f0613769f6de2e33e4882fe60fc68ea6373691034bf9b48e5e7112"},
        {"png-caption",
         "mixed.csv",
         {"--rows", "2", "--cols", "2", "--paper", "A6", "--dpi", "200", "-f", "png", "--caption"},
         1,
         "d1d7dc8df58b0085a6a4d4d9571e59db31c7747566eb2bf8c2719fcc0f6d5a32"},
        {"depth1",
         "urls.csv",
         {"--rows", "3", "--cols", "3", "--paper", "100x100", "--depth", "1"},
         5,
         "021f2ad9c987858d0b9f4478c583529c055905c0ff820eb93c10d9c42ef937d7"},
        {"depth4",
         "urls.csv",
         {"--rows", "3", "--cols", "3", "--paper", "100x100", "--depth", "4", "--fg", "#336699"},
         5,
         "635f0340043d1eabf6925d641eb1e698faa5aa507628879d24a6797da3ab51e1"},
        {"depth8",
         "urls.csv",
         {"--rows", "3", "--cols", "3", "--paper", "100x100", "--depth", "8", "--fg", "#336699"},
         5,
         "b1dbaf98b54a59c9bf34681e25120dd759f0678f4ff41ecfa93708a758a56052"},
        {"depth32",
         "urls.csv",
         {"--rows", "3", "--cols", "3", "--paper", "100x100", "--depth", "32"},
         5,
         "3df0eda1c9c485961d1299a5521f3bcebff3b47e34c31671f7351ba6db49f4f2"},
        {"caption-logo",
         "mixed.csv",
         {"--rows", "2", "--cols", "2", "--paper", "A5", "--dpi", "150", "--caption", "--logo", logo, "-l", "H"},
         1,
         "6b883f257f2cf5afbf5babcb137be242a28103fabdfb9c6da66c72798b523ec6"},
        {"labels",
         "urls.csv",
         {"--labels", "a4-3x7-63.5x38.1", "--dpi", "150", "--caption", "--label-outlines"},
         2,
         "1a5e075d9c6d1f80a83cc1d5ba5f69cb3f54c3cfb6b841c9f38b33a3bc6917c2"},
        {"frame",
         "mixed.csv",
         {"--frame", "333x201", "--margin", "4", "--no-grid"},
         3,
         "f402141cc54b8a30a392b6c3ed386e2a2d83d301a378211be827dc19b44b6188"},
        {"check",
         "urls.csv",
         {"--rows", "2", "--cols", "2", "--paper", "100x100", "--dpi", "300", "--depth", "1", "--check"},
         10,
         "f86ccd6f240dd7c31c678c90efd2cd0be9f6ad973f55cc2670204890b6da0f8b"},
        {"pdf",
         "mixed.csv",
         {"--rows", "2", "--cols", "2", "--paper", "A5", "--caption", "--logo", logo, "-l", "H"},
         1,
         "e8be12bbb6742ac469ffc3091281a91d7a9d2f1eabfe533b0940696e0fea8b31",
         "pages.pdf"},
        {"pdf-labels",
         "urls.csv",
         {"--labels", "a4-3x7-63.5x38.1"},
         1,
         "798fb74755742ac8253325b25febd20eb0d7a23d70eb280ab483b893b5daa721",
         "pages.pdf"},
    };
    for (const PageBytesCase& c : cases) {
        fs::path output = root / c.name;
        // With a PDF, -o names a file and its folder is made here first. For page images -o names
        // the folder itself, which the test leaves to the command to create.
        if (c.file != nullptr) {
            fs::create_directory(output);
            output /= c.file;
        }
        std::vector<std::string> args = {"batch", (root / c.input).string(), "-o", output.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessResult run = runTessara(args);
        // A failed run ends the whole test, since there may be no folder to hash. A wrong digest
        // below only marks its case, and the remaining cases still run.
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        std::size_t files = 0;
        // The case's folder is passed, not output, which is a file for the PDF cases. This call
        // also sets files, so it has to come before the count is compared.
        EXPECT_EQ(folderDigest(root / c.name, files), c.digest) << c.name;
        EXPECT_EQ(files, c.files) << c.name;
    }
}

} // namespace
