// Test helpers for record files: a temporary directory of a test's own (optionally the current
// directory while it lives), and reading back what was written.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace vantrel::testing {

class TempDir {
  public:
    enum class Enter { No, Yes };

    explicit TempDir(Enter enter = Enter::No) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-rec-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error(
                "mkdtemp", std::error_code(errno, std::generic_category()));
        }
        m_path = pattern;
        if (enter == Enter::Yes) {
            m_previous = std::filesystem::current_path();
            std::filesystem::current_path(m_path);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        if (!m_previous.empty()) {
            std::filesystem::current_path(m_previous, ignored);
        }
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }
    // The path with a trailing '/', as RecordSession takes its directory.
    std::string prefix() const { return m_path.string() + "/"; }

    // The names of the entries in the directory.
    std::set<std::string> names() const {
        std::set<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            result.insert(entry.path().filename().string());
        }
        return result;
    }

    std::string read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_path / name, std::ios::binary) << bytes;
    }

  private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

// Splits a record file into its lines; every line must end in CR LF (a missing final line end
// shows up as a last element that does not end in "\r\n").
inline std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start + 2));
        start = end + 2;
    }
    return lines;
}

}  // namespace vantrel::testing
