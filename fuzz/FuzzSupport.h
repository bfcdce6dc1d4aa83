// Helpers shared by the libFuzzer harnesses: a private scratch folder per process, and files
// written into it from the fuzzer's bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace fuzzsupport {

// Prints what broke and stops the process, so that libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool condition, const char* what) {
    if (!condition)
        fail(what);
}

// A folder of this process under TMPDIR (or /tmp), removed with its files at exit.
class ScratchDir {
public:
    ScratchDir() {
        const char* base = std::getenv("TMPDIR");
        m_path = std::string(base && *base ? base : "/tmp") + "/tessara-fuzz-XXXXXX";
        if (!mkdtemp(m_path.data()))
            fail("cannot create the scratch folder");
    }
    ~ScratchDir() {
        for (const std::string& name : m_files)
            unlink(name.c_str());
        rmdir(m_path.c_str());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The full path of name inside the folder; the file is removed at exit.
    std::string file(const std::string& name) {
        const std::string full = m_path + "/" + name;
        for (const std::string& known : m_files)
            if (known == full)
                return full;
        m_files.push_back(full);
        return full;
    }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

inline ScratchDir& scratch() {
    static ScratchDir dir;
    return dir;
}

// Replaces path with exactly the given bytes.
inline void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        fail("cannot open the scratch file");
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        fail("cannot write the scratch file");
    if (std::fclose(f) != 0)
        fail("cannot close the scratch file");
}

// FNV-1a over the input: a stable choice of which inputs get the expensive checks.
inline std::uint32_t hashOf(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

} // namespace fuzzsupport
