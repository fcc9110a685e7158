// The main of every test program. A program holds the tests of one folder;
// `--quelle=NAME` runs only the cases written in NAME.cpp, which is how each
// test source becomes a CTest test of its own.
#include <cstdio>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// "core/tests/kopf/samkopf_test.cpp" (or with backslashes) -> "samkopf_test".
std::string_view stamm(std::string_view pfad) {
    if (const auto schnitt = pfad.find_last_of("/\\"); schnitt != std::string_view::npos) pfad.remove_prefix(schnitt + 1);
    if (const auto punkt = pfad.rfind('.'); punkt != std::string_view::npos) pfad.remove_suffix(pfad.size() - punkt);
    return pfad;
}

// The filter naming every case of the source `quelle`; empty when it has none.
std::string filter_fuer(std::string_view quelle) {
    std::string filter;
    const testing::UnitTest& einheit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < einheit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *einheit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& fall = *suite.GetTestInfo(t);
            if (stamm(fall.file()) != quelle) continue;
            if (!filter.empty()) filter += ':';
            filter.append(suite.name()).append(".").append(fall.name());
        }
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
        const std::string filter = filter_fuer(quelle);
        if (filter.empty()) {
            std::fprintf(stderr, "no test cases in %.*s.cpp\n", static_cast<int>(quelle.size()), quelle.data());
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
