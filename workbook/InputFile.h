// A workbook file opened once for the whole import: the format check and the reader share one
// descriptor, so a pipe or a device is never opened twice. Internal to the workbook readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class InputFile {
public:
    // Opens path for reading and reads its first bytes (up to HEAD_BYTES) for the format check. Throws
    // ImportFailure when it is a folder or cannot be opened or read.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return m_path; }
    int descriptor() const { return m_fd; }
    // A regular file: its size is known and it can be read at any offset. Anything else (a pipe,
    // a terminal, a device) is a stream that is read once, from where head() left off.
    bool isRegular() const { return m_regular; }
    std::uint64_t size() const { return m_size; }
    // The first bytes of the file. For a stream they have been consumed: readers take them first.
    std::string_view head() const { return std::string_view(m_head, m_headSize); }

    // A new stdio stream on the file at offset 0, for libraries that read through one and close it
    // themselves. Regular files only. Throws ImportFailure on failure.
    std::FILE* openStream() const;

private:
    std::string m_path;
    int m_fd = -1;
    bool m_regular = false;
    std::uint64_t m_size = 0;
    // Enough for the media type that an OpenDocument package stores at offset 38.
    static constexpr std::size_t HEAD_BYTES = 128;
    char m_head[HEAD_BYTES] = {};
    std::size_t m_headSize = 0;
};

// Reads up to size bytes from fd, retrying after interruptions; 0 at the end. Throws ImportFailure
// naming the system's reason when the read fails.
std::size_t readSome(int fd, char* buffer, std::size_t size);
