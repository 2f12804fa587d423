// FakeWindowBeacons: an in-memory table of claimed titles. Tests add titles held by "another
// copy" with holdElsewhere and see which close requests were posted.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/window_beacons.h"

namespace quillet {

class FakeWindowBeacons final : public WindowBeacons {
  public:
    bool claim(const std::string& title, std::function<void()> onCloseRequest) override {
        if (elsewhere.count(title)) return false;
        owned[title] = std::move(onCloseRequest);
        claims.push_back(title);
        return true;
    }
    void release(const std::string& title) override { owned.erase(title); }
    bool exists(const std::string& title) override {
        return elsewhere.count(title) > 0 || owned.count(title) > 0;
    }
    bool postClose(const std::string& title) override {
        posted.push_back(title);
        if (auto it = owned.find(title); it != owned.end()) {
            if (it->second) it->second();
            return true;
        }
        if (elsewhere.count(title)) {
            if (closeRemovesElsewhere) elsewhere.erase(title);
            return true;
        }
        return false;
    }

    // A title held by another copy of the program.
    void holdElsewhere(const std::string& title) { elsewhere.insert(title); }
    bool ownsTitle(const std::string& title) const { return owned.count(title) > 0; }

    std::map<std::string, std::function<void()>> owned;  // titles this copy holds
    std::set<std::string> elsewhere;                     // titles other copies hold
    std::vector<std::string> claims;                     // successful claims, in order
    std::vector<std::string> posted;                     // close requests, in order
    bool closeRemovesElsewhere = true;  // the other copy obeys a close request at once
};

}  // namespace quillet
