#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "einbau/baustellen.hpp"

namespace baustellen_test {

namespace {

using einbau::Baustellen;

// The error text of a result.
template <class T>
std::string fehlertext(const std::expected<T, std::string>& r) {
    return r ? std::string() : r.error();
}

// Every member is built; on input that cannot be worked its answer is a
// plain error, never a success that did nothing.
TEST(Baustellen, AntwortenKlarStattNichtsZuTun) {
    const Baustellen b;
    const upkg::Paket paket;
    const dasam::DaHaut haut{{skelett::RenderVertex{}}, {}};
    const std::vector<std::pair<std::string, std::function<std::string()>>> faelle{
        {"verpflanzen", [&] { return fehlertext(b.verpflanzen({}, paket, haut, {}, {}, std::nullopt)); }},
    };
    for (const auto& [name, aufruf] : faelle) {
        SCOPED_TRACE(name);
        const std::string text = aufruf();
        EXPECT_FALSE(text.empty());
        // The window would show these as missing write access.
        EXPECT_EQ(text.find("Zugriff"), std::string::npos);
        EXPECT_EQ(text.find("denied"), std::string::npos);
        EXPECT_EQ(text.find("os error 5"), std::string::npos);
    }
}

TEST(Baustellen, EinzelneGliederLassenSichErsetzen) {
    Baustellen b;
    b.brille_plan = [](std::span<const std::uint8_t> paket) -> einbau::Ergebnis<std::vector<samkopf::Brilleplan>> {
        return std::vector<samkopf::Brilleplan>(paket.size());
    };
    const std::vector<std::uint8_t> bytes(3);
    EXPECT_EQ(b.brille_plan(bytes).value().size(), 3u);
    EXPECT_FALSE(b.da_google_vorbereiten({}).has_value());
}

}  // namespace

}  // namespace baustellen_test
