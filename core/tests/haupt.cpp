// The main of every test program. A program holds the tests of one folder;
// `--quelle=NAME` runs only the cases written in NAME.cpp, which is how each
// test source becomes a CTest test of its own.
#include <cstdio>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// "core/tests/kopf/samkopf_test.cpp" (or with backslashes) -> "samkopf_test".
std::string_view stamm(std::string_view pfad) {
    if (const auto schnitt = pfad.find_last_of("/\\"); schnitt != std::string_view::npos) pfad.remove_prefix(schnitt + 1);
    if (const auto punkt = pfad.rfind('.'); punkt != std::string_view::npos) pfad.remove_suffix(pfad.size() - punkt);
    return pfad;
}

// The filter naming every case of the source `quelle`, or why there is
// none: it has no cases, or one of its names also names a case of another
// source, which the filter would run as well.
std::expected<std::string, std::string> filter_fuer(std::string_view quelle) {
    const testing::UnitTest& einheit = *testing::UnitTest::GetInstance();
    std::vector<std::string> eigene;
    std::map<std::string, std::string_view> fremde;  // case -> its source
    for (int s = 0; s < einheit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *einheit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& fall = *suite.GetTestInfo(t);
            std::string name = std::string(suite.name()) + "." + fall.name();
            if (stamm(fall.file()) == quelle) {
                eigene.push_back(std::move(name));
            } else {
                fremde.emplace(std::move(name), stamm(fall.file()));
            }
        }
    }
    if (eigene.empty()) return std::unexpected("no test cases in " + std::string(quelle) + ".cpp");
    std::string filter;
    for (const std::string& name : eigene) {
        if (const auto f = fremde.find(name); f != fremde.end()) {
            return std::unexpected("test case " + name + " of " + std::string(quelle) + ".cpp is also written in " +
                                   std::string(f->second) + ".cpp: a filter by its name would run both");
        }
        if (!filter.empty()) filter += ':';
        filter += name;
    }
    return filter;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    constexpr std::string_view kSchalter = "--quelle=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view wort = argv[i];
        if (!wort.starts_with(kSchalter)) continue;
        const std::string_view quelle = wort.substr(kSchalter.size());
        const auto filter = filter_fuer(quelle);
        if (!filter) {
            std::fprintf(stderr, "%s\n", filter.error().c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, *filter);
    }
    return RUN_ALL_TESTS();
}
