// FakeLauncher: records what would have been opened or started; applies the same refusal of
// non-web addresses as the real one.
#pragma once

#include <string>
#include <vector>

#include "platform/launcher.h"

namespace quillet {

class FakeLauncher final : public Launcher {
  public:
    LaunchResult openWebAddress(const std::string& address) override {
        webAddresses.push_back(address);
        if (!IsAllowedWebAddress(address)) return {false, "refused: not an http or https address"};
        return {succeed, succeed ? "" : "scripted failure"};
    }
    LaunchResult openDocument(const std::string& path) override {
        documents.push_back(path);
        return {succeed, succeed ? "" : "scripted failure"};
    }
    LaunchResult startProgram(const std::string& path) override {
        programs.push_back(path);
        return {succeed, succeed ? "" : "scripted failure"};
    }

    std::vector<std::string> webAddresses;  // every request, refused ones included
    std::vector<std::string> documents;
    std::vector<std::string> programs;
    bool succeed = true;
};

}  // namespace quillet
