// Which addresses the sync accepts: https, or http to this machine only.
#include "sync/url_rules.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

TEST(UrlRules, HttpsAnywhereHttpOnlyOnLoopback) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://dav.example.org/cal/", true},
        {"  https://dav.example.org  ", true},
        {"http://127.0.0.1:5232/", true},
        {"http://127.4.5.6/", true},
        {"http://[::1]:8080/", true},
        {"http://LOCALHOST/", true},
        {"http://dav.example.org/", false},
        {"http://192.168.1.2/", false},
        {"http://127.0.0.1.example.org/", false},
        {"https://user:secret@dav.example.org/", false},
        {"ftp://dav.example.org/", false},
        {"dav.example.org", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckServerUrl(ReadServerUrl(c.url)).empty(), c.accepted) << c.url;
}

}  // namespace
}  // namespace quillet::sync
