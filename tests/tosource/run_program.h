// Runs a built program of the product from an argument vector in a working
// directory, with standard input closed; returns its exit code and what it
// wrote on the screen.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_root.h"

struct ProgramRun {
    int exit_code = -1;
    std::string screen;
};

inline std::string program_path(const std::string& name) {
    const char* exe = std::getenv("VANTOR_EXE");
    return std::string(exe ? exe : VANTOR_TEST_ROOT "/exe") + "/" + name;
}

inline ProgramRun run_program(const std::string& name, const std::vector<std::string>& args,
                              const std::string& directory) {
    const std::string path = program_path(name);
    const std::string screen_file = directory + "/.screen";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ProgramRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(screen_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    run.screen = vantor_test::read_file(screen_file);
    unlink(screen_file.c_str());
    return run;
}
