// Runs a command-line tool as a user does, with its output and messages captured in files of
// a scratch folder, for the tests that check what the tools print and how they exit.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quillet::test {

struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One shell word, whatever the argument holds.
inline std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& scratch) {
    // A program that hung (on a FIFO, say) would hold the test for ever: it is stopped after a
    // while and the test fails with status 124.
    std::string cmd = "timeout -k 5 60 " + Quote(program);
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote((scratch / "out").string()) + " 2>" + Quote((scratch / "err").string()) +
           " </dev/null";
    const int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(scratch / "out");
    r.err = ReadFile(scratch / "err");
    return r;
}

}  // namespace quillet::test
