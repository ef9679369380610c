/*
 * Calls one registered service and many unknown names in turn, 100000 calls in all, and checks the
 * answers, the bound on the call log and its newest entries.
 */
#include "engine/host/host_services.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostServices, TheCallLogKeepsTheLatestCallsAndStaysBounded) {
    engine::HostServices host;
    int shown = 0;
    host.registerService("show", [&] { ++shown; });
    for (int i = 0; i < 100000; ++i)
        EXPECT_EQ(host.call(i % 2 ? "show" : "absent" + std::to_string(i)), i % 2 == 1);
    EXPECT_EQ(shown, 50000);
    const auto& log = host.callLog();
    EXPECT_GE(log.size(), engine::HostServices::kKeptCalls);
    EXPECT_LT(log.size(), 2 * engine::HostServices::kKeptCalls);
    EXPECT_EQ(log.back(), "show");
    // 99998 is even, so this was an unknown name: failed calls are logged too.
    EXPECT_EQ(log[log.size() - 2], "absent99998");
}

}  // namespace
