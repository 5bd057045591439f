// Captures what the design text emitter writes, from a fresh emitter state.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/design_text.h"

class EmitCapture {
public:
    EmitCapture() {
        file_ = open_memstream(&buffer_, &length_);
        src_set_output(file_);
        src_reset_state();
        src_set_fault_handler(nullptr);
    }
    ~EmitCapture() {
        src_set_output(nullptr);
        std::fclose(file_);
        std::free(buffer_);
    }
    EmitCapture(const EmitCapture&) = delete;
    EmitCapture& operator=(const EmitCapture&) = delete;

    std::string text() {
        std::fflush(file_);
        return std::string(buffer_, length_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t length_ = 0;
    std::FILE* file_ = nullptr;
};
