#pragma once

// Running the Debian symbol generators from tests and benchmarks: shell
// quoting, command output and scratch directories for their files.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace symboltools {

// Single-quotes a text for /bin/sh.
inline std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs a shell command and returns its standard output (its standard error
// is discarded); ok tells whether it exited with status 0.
inline std::string run(const std::string& command, bool* ok = nullptr)
{
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        if (ok)
            *ok = false;
        return output;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    if (ok)
        *ok = status == 0;
    return output;
}

// The output of a command that succeeded; empty when it failed.
inline std::string runChecked(const std::string& command)
{
    bool ok = false;
    std::string output = run(command, &ok);
    return ok ? output : std::string();
}

// A fresh directory below parent (the system temp folder when empty);
// empty when none can be made.
inline std::string makeTempDir(const std::string& parent = std::string(), const std::string& prefix = "sym")
{
    std::string base = parent;
    if (base.empty()) {
        std::error_code error;
        base = std::filesystem::temp_directory_path(error).string();
        if (error)
            base = "/tmp";
    }
    if (base.back() != '/')
        base += '/';
    std::string pattern = base + prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

inline void removeTempDir(const std::string& dir)
{
    if (dir.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// A directory from makeTempDir that goes, with its files, when this does.
struct ScratchDir {
    ScratchDir(const std::string& parent, const std::string& prefix) : path(makeTempDir(parent, prefix)) {}
    ~ScratchDir() { removeTempDir(path); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string path;
};

// Writes bytes to a file in dir and returns its path.
inline std::string writeFile(const std::string& dir, const std::string& name, const std::string& bytes)
{
    std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace symboltools
