// Golden-file checks for the design text writers: what a writer produces
// through a text-mode file (CR LF line ends) is compared byte for byte with
// tests/tosource/golden/<name>. With VANTOR_UPDATE_GOLDEN set the file is
// written instead, to be reviewed by eye.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "lib/design_text.h"
#include "platform/dos_file.h"
#include "tests/support/temp_root.h"

inline std::string golden_path(const std::string& name) {
    return std::string(VANTOR_TEST_FIXTURES) + "/tosource/golden/" + name;
}

// Runs the writer with the emitter writing into a fresh text-mode file from
// a fresh emitter state; returns the bytes on disk.
inline std::string written_text(const std::function<void()>& writer) {
    vantor_test::TempDir dir;
    const std::string path = dir.file("out.vnx");
    std::FILE* file = dos_fopen(path, "w");
    src_reset_state();
    src_set_fault_handler(nullptr);
    src_set_output(file);
    // The file is closed also when the writer's fault leaves it.
    struct Closer {
        std::FILE* file;
        ~Closer() {
            src_set_output(nullptr);
            std::fclose(file);
        }
    };
    {
        Closer closer{file};
        writer();
    }
    return vantor_test::read_file(path);
}

inline void expect_golden(const std::string& name, const std::string& bytes) {
    const std::string path = golden_path(name);
    if (std::getenv("VANTOR_UPDATE_GOLDEN")) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return;
    }
    const std::string expected = vantor_test::read_file(path);
    ASSERT_FALSE(expected.empty()) << "no golden file " << path;
    EXPECT_EQ(bytes, expected) << "differs from " << path;
}
