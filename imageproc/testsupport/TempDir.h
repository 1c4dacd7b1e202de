#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {

// A fresh directory under the test temp dir, named after prefix and removed
// with its files.
class TempDir {
public:
    explicit TempDir(const std::string& prefix)
    {
        std::string pattern = testing::TempDir() + prefix + "_XXXXXX";
        const char* made = mkdtemp(&pattern[0]);
        m_path = made ? made : "";
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

}  // namespace testsupport
