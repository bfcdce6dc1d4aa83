// A fresh, empty folder as the working directory while the object lives: the one before is
// restored and the folder removed with everything in it afterwards. For tests of code that reads
// and writes files beside the program, such as its settings file. Throws std::runtime_error (or
// std::filesystem::filesystem_error) when the folder cannot be made or entered.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "TempFolder.h"

namespace testkit {

class WorkingFolder {
public:
    WorkingFolder() : m_path(std::filesystem::absolute(m_folder.path())), m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(m_path);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // The folder's absolute path, and the absolute path of `name` inside it.
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    TempFolder m_folder; // made first, removed last
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

} // namespace testkit
