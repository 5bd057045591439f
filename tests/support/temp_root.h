// Temporary directories and a temporary product root for tests.
//
// TempDir makes a fresh directory and removes it with everything in it.
// TempProductRoot lays out <dir>/dat (and exe, doc) and points VANTOR at the
// root for its lifetime, restoring the previous value afterwards.
#pragma once

#include <optional>
#include <string>

namespace vantor_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    // Writes a file byte for byte (no line-end translation).
    void write(const std::string& name, const std::string& bytes) const;
    // Reads a file byte for byte; empty when it does not exist.
    std::string read(const std::string& name) const;

private:
    std::string path_;
};

class TempProductRoot {
public:
    // `with_slash`: VANTOR ends with "/" (else with nothing).
    explicit TempProductRoot(bool with_slash = true);
    ~TempProductRoot();
    TempProductRoot(const TempProductRoot&) = delete;
    TempProductRoot& operator=(const TempProductRoot&) = delete;
    const std::string& root() const { return dir_.path(); }
    // Writes a file into <root>/dat.
    void write_data(const std::string& name, const std::string& bytes) const;
    // Copies a file of the source tree's dat/ or of a fixture into <root>/dat.
    void copy_data(const std::string& source_path, const std::string& name) const;

private:
    TempDir dir_;
    std::optional<std::string> saved_;
};

// Reads a whole file byte for byte; empty when it does not exist.
std::string read_file(const std::string& path);

}  // namespace vantor_test
