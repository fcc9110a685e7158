#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "einbau/baustellen.hpp"

namespace {

using einbau::Baustellen;

// The error text of a result: a text itself, or a mesh error's display text.
template <class T>
std::string fehlertext(const std::expected<T, std::string>& r) {
    return r ? std::string() : r.error();
}
template <class T>
std::string fehlertext(const std::expected<T, staticmesh::MeshFehler>& r) {
    return r ? std::string() : r.error().anzeige();
}

TEST(Baustellen, UngebauteAntwortenKlarStattNichtsZuTun) {
    const Baustellen b;
    staticmesh::StaticMesh mesh;
    const upkg::Paket paket;
    const dasam::DaHaut haut{{skelett::RenderVertex{}}, {}};
    const std::vector<std::pair<std::string, std::function<std::string()>>> faelle{
        {"runde_buegel", [&] { return fehlertext(b.runde_buegel(mesh, 64)); }},
        {"service_zerlegen", [&] { return fehlertext(b.service_zerlegen("x")); }},
        {"ocp_anpassen", [&] { return fehlertext(b.ocp_anpassen(mesh, 0.5f)); }},
        {"service_atlas_bauen", [&] { return fehlertext(b.service_atlas_bauen("x", {})); }},
        {"da_google_vorbereiten", [&] { return fehlertext(b.da_google_vorbereiten({})); }},
        {"brille_plan", [&] { return fehlertext(b.brille_plan({})); }},
        {"paket_veredeln_ausser",
         [&] { return fehlertext(b.paket_veredeln_ausser({}, 2, 2, nullptr, 0.3f, nullptr, nullptr, {})); }},
        {"verpflanzen", [&] { return fehlertext(b.verpflanzen({}, paket, haut, {}, {}, std::nullopt)); }},
        {"brille_paket_bauen",
         [&] { return fehlertext(b.brille_paket_bauen({}, 2, 2, std::nullopt, 0.3f, std::nullopt, nullptr, {}, b)); }},
    };
    for (const auto& [name, aufruf] : faelle) {
        SCOPED_TRACE(name);
        const std::string text = aufruf();
        EXPECT_NE(text.find("Noch nicht gebaut: "), std::string::npos) << text;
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
