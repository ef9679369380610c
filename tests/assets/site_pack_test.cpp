// The browser site carries the pack in pack.data, laid out by pack.js's file
// list. It must be the one pack every build shares, file for file and byte for
// byte: the page then plays what the tests here have checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SitePack, HoldsExactlyTheSharedPack) {
    const fs::path site = TW_WEB_SITE_DIR;
    if (!fs::exists(site / "pack.js") || !fs::exists(site / "pack.data")) {
        if (std::getenv("TW_REQUIRE_WEB")) FAIL() << "no site at " << site << " (scripts/web --build)";
        GTEST_SKIP() << "no site at " << site << " (scripts/web --build makes it)";
    }
    const std::string index = slurp(site / "pack.js");
    const std::string data = slurp(site / "pack.data");

    std::map<std::string, std::string> inSite;
    const std::regex entry(R"re(\{"filename": "/pack/([^"]+)", "start": (\d+), "end": (\d+))re");
    for (std::sregex_iterator it(index.begin(), index.end(), entry), end; it != end; ++it) {
        const size_t start = std::stoul((*it)[2]), stop = std::stoul((*it)[3]);
        ASSERT_LE(start, stop);
        ASSERT_LE(stop, data.size()) << (*it)[1];
        inSite[(*it)[1]] = data.substr(start, stop - start);
    }
    ASSERT_FALSE(inSite.empty()) << "pack.js lists no file of /pack";

    size_t shared = 0;
    for (const auto& e : fs::directory_iterator(TW_ASSET_DIR)) {
        if (!e.is_regular_file()) continue;
        ++shared;
        const std::string name = e.path().filename().string();
        const auto it = inSite.find(name);
        if (it == inSite.end()) {
            ADD_FAILURE() << name << " is in the pack but not in the site's";
            continue;
        }
        EXPECT_TRUE(it->second == slurp(e.path())) << name << " differs between the site and the pack";
    }
    EXPECT_EQ(inSite.size(), shared) << "the site's pack holds files the shared pack lacks";
}

}  // namespace
