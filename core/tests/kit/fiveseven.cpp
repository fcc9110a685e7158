#include "kit/fiveseven.hpp"

#include <fmt/format.h>

#include "formate/textur.hpp"
#include "formate/upkg.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/hud.hpp"
#include "kit/obj.hpp"
#include "kit/spiel.hpp"
#include "kit/waffenpaket.hpp"
#include "kit/waffentexturen.hpp"

namespace kit {

Obj fiveseven_koerper() {
    Obj o;
    o.zeile("# body").zeile("o body");
    o.quader({-0.1f, 0.31f, -0.7f}, {0.1f, 0.4f, 0.5f});  // slide: bare corners
    // Grip: p/t/n with one uv and one normal.
    o.vt(0.5f, 0.5f).vn(0, 0, 1);
    o.quader({-0.1f, -0.5f, 0.2f}, {0.1f, 0.3f, 0.9f}, "/1/1");
    // Lamp plate on the +y side of the game's frame.
    const std::uint32_t p = o.positionen() + 1;
    o.v(-0.12f, 0.315f, -0.14f).v(-0.12f, 0.37f, -0.14f).v(-0.12f, 0.37f, -0.10f).v(-0.12f, 0.315f, -0.10f);
    o.vt(0.2f, 0.8f).vt(0.2f, 0.6f).vt(0.4f, 0.6f).vt(0.4f, 0.8f).vn(-1, 0, 0);
    o.f(fmt::format("{}/2/2 {}/3/2 {}/4/2 {}/5/2", p, p + 1, p + 2, p + 3));
    // Magazine reaching below the grip: p//n with a normal past the list.
    o.quader({-0.06f, -0.6f, 0.35f}, {0.06f, 0.3f, 0.6f}, "//99");
    // Magazine well: p/t with a uv past the list.
    o.quader({-0.05f, -0.3f, 0.4f}, {0.05f, 0.1f, 0.9f}, "/77");
    // Two triangles whose shared edge is written twice, equal in millionths.
    const std::uint32_t z = o.positionen() + 1;
    o.v(0.3f, 0, 0).v(0.4f, 0, 0).v(0.3f, 0.1f, 0);
    o.v(0.4000001f, 0, 0).v(0.4f, 0.1f, 0).v(0.3f, 0.1000002f, 0);
    o.f(fmt::format("{} {} {}", z, z + 1, z + 2)).f(fmt::format("{} {} {}", z + 3, z + 4, z + 5));
    // Two of its corners weld into one.
    const std::uint32_t d = o.positionen() + 1;
    o.v(0.5f, 0, 0).v(0.5000001f, 0, 0).v(0.6f, 0.1f, 0);
    o.f(fmt::format("{} {} {}", d, d + 1, d + 2));
    return o;
}

namespace {

std::string kasten(const Obj::P& min, const Obj::P& max, bool crlf = false) {
    Obj o;
    o.vt(0.25f, 0.75f).vn(0, 1, 0);
    o.quader(min, max, "/1/1");
    return o.text(crlf);
}

constexpr std::array<const char*, 4> kFiveSevenSaetze{"FiveSeven", "beamshot", "bullets", "suppressor"};
constexpr std::array<const char*, 5> kFiveSevenArten{"albedo", "AO", "normal", "metallic", "roughness"};
constexpr std::array<std::uint32_t, 4> kFiveSevenKanten{256, 128, 256, 256};

}  // namespace

std::array<std::string, 4> fiveseven_modelle() {
    return {fiveseven_koerper().text(), kasten({-0.02f, -0.2f, 0.5f}, {0.02f, -0.16f, 0.6f}),
            kasten({-0.05f, -0.1f, -0.3f}, {0.05f, 0.0f, 0.1f}, true),
            kasten({-0.08f, 0.25f, -2.0f}, {0.08f, 0.4f, -0.5f})};
}

einbau::Buendel fiveseven_gruppe() {
    std::vector<einbau::Eintrag> e;
    const auto modelle = fiveseven_modelle();
    for (std::size_t i = 0; i < modelle.size(); ++i) {
        e.push_back({fmt::format("model_{}.obj", i), Bytes(modelle[i].begin(), modelle[i].end())});
    }
    for (std::size_t s = 0; s < kFiveSevenSaetze.size(); ++s) {
        for (std::size_t a = 0; a < kFiveSevenArten.size(); ++a) {
            if (s == 2 && a == 1) continue;  // bullets without AO
            // FiveSeven's albedo is the one picture larger than a quarter of
            // a 512 atlas.
            const std::uint32_t kante = s == 0 && a == 0 ? 512 : kFiveSevenKanten[s];
            e.push_back({fmt::format("{}_{}.png", kFiveSevenSaetze[s], kFiveSevenArten[a]),
                         png_flaeche(kante, kante, FIVESEVEN_FARBEN[s][a])});
        }
    }
    return einbau::Buendel(std::move(e));
}

UmdBau fiveseven_spiel() {
    std::vector<WaffenObjekt> objekte;
    const std::array<std::string, 5> namen{"FN57_SAM_Frame", "FN57_SAM_Slide", "FN57_SAM_Mag", "FN57_SAM_OCPMK2",
                                           "FN57_SAM_Glow"};
    for (std::size_t i = 0; i < namen.size(); ++i) {
        auto bau = quadrat_bei(2.0f * static_cast<float>(i), 0, 0);
        // The mount around the point it is folded into, the glow's bounds
        // taking it lifted.
        if (namen[i] == "FN57_SAM_OCPMK2") bau = quadrat_bei(11.7f, -0.5f, -0.5f);
        if (namen[i] == "FN57_SAM_Glow") {
            bau = quadrat_bei(1, 1.3f, 0);
            bau.box_max[1] = 2.3f;
        }
        objekte.push_back({namen[i], bau});
    }
    UmdBau bau = einbau_container();
    bau.teile[0].daten = waffenpaket(objekte, {"FN57_SAM", "FN57_SAM_Glow_ON"});
    bau.teile[2].daten = waffentexturen({blatt("FN57_SAM_D", {90, 90, 90, 255}, 64, 64),
                                         blatt("FN57_SAM_N", {128, 128, 255, 255}, 64, 64),
                                         blatt("FN57_SAM_S", {40, 40, 40, 255}, 64, 64)});
    return bau;
}

std::array<std::pair<std::uint32_t, std::uint32_t>, 3> pistolenblatt_kanten(std::span<const std::uint8_t> paket) {
    std::array<std::pair<std::uint32_t, std::uint32_t>, 3> aus{};
    const auto p = upkg::Paket::lese(paket);
    if (!p) return aus;
    const std::array<const char*, 3> namen{"FN57_SAM_D", "FN57_SAM_N", "FN57_SAM_S"};
    for (std::size_t i = 0; i < namen.size(); ++i) {
        const auto index = p->finde_export(namen[i]);
        const auto daten = index ? p->objekt_daten(paket, *index) : std::nullopt;
        if (!daten) continue;
        if (const auto t = textur::lese(*daten, p->namen)) aus[i] = {t->usize, t->vsize};
    }
    return aus;
}

}  // namespace kit
