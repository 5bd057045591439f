#include "tests/support/temp_root.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vantor_test {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vantor-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

void TempDir::write(const std::string& name, const std::string& bytes) const {
    fs::path p = file(name);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempDir::read(const std::string& name) const { return read_file(file(name)); }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TempProductRoot::TempProductRoot(bool with_slash) {
    for (const char* d : {"exe", "dat", "doc"}) fs::create_directories(dir_.file(d));
    if (const char* v = std::getenv("VANTOR")) saved_ = v;
    std::string value = dir_.path() + (with_slash ? "/" : "");
    ::setenv("VANTOR", value.c_str(), 1);
}

TempProductRoot::~TempProductRoot() {
    if (saved_) ::setenv("VANTOR", saved_->c_str(), 1);
    else ::unsetenv("VANTOR");
}

void TempProductRoot::write_data(const std::string& name, const std::string& bytes) const {
    dir_.write("dat/" + name, bytes);
}

void TempProductRoot::copy_data(const std::string& source_path, const std::string& name) const {
    write_data(name, read_file(source_path));
}

}  // namespace vantor_test
