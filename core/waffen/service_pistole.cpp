// The redesigned service pistol: its parts from the body and magazine models,
// the rail mount fitted to its frame, and its atlases.
#include <algorithm>
#include <cmath>
#include <optional>

#include "basis/datei.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "formate/pngweg.hpp"
#include "waffen/service.hpp"

namespace service {

using vektor::V3;

namespace {

// Model axes (x across, y up, muzzle towards +z) into the game's: game x =
// 104.1785 z + 2.0424, y = 104.1785 x + 0.0042, z = 104.1785 y + 4.5661.
constexpr Einpassung kSpiel{{104.1785f, 104.1785f, 104.1785f}, {2.0424f, 0.0042f, 4.5661f}};

// Where each model's pictures sit in the atlas, inset by 0.0015.
constexpr std::array<float, 2> kKoerperViertel{0.5015f, 0.0015f};
constexpr std::array<float, 2> kMagazinViertel{0.0015f, 0.5015f};

// The suppressor is what of the magazine model starts at model z 0.122 or
// later; squeezed, it ends where the game's own suppressor ends.
constexpr float kDaempferAb = 0.122f;
constexpr float kDaempferEnde = 0.2568054f;
constexpr float kDaempferEndeX = 28.796f;  // kDaempferEnde in game x

// The seam between slide and frame lies between these heights; a piece
// across it goes by its centre.
constexpr float kFugeUnten = -0.0117f;
constexpr float kFugeOben = -0.0093f;
constexpr float kFugeMitte = -0.0105f;

// The rail accessory sits on the game's frame at this height.
constexpr float kSchieneSpiel = 1.5f;

// Whole text of a model file; one that is not UTF-8 is refused like one that
// cannot be read.
Ergebnis<std::string> modelltext(const std::filesystem::path& ordner, std::string_view name) {
    const auto pfad = ordner / name;
    const auto bytes = datei::lies(pfad);
    if (!bytes) return std::unexpected(text::f("{}: {}", datei::pfadtext(pfad), bytes.error().anzeige()));
    const auto t = text::utf8_text(*bytes);
    if (!t) return std::unexpected(text::f("{}: {}", datei::pfadtext(pfad), t.error()));
    return std::string(*t);
}

void anhaengen(std::vector<Dreieck>& ziel, const Roh& roh, const Insel& insel, std::array<float, 2> viertel,
               const Anpassung& anpassung = {}) {
    for (const std::uint32_t t : insel.dreiecke) ziel.push_back(teildreieck(roh, t, kSpiel, viertel, anpassung));
}

}  // namespace

Ergebnis<Bauteile> zerlegen(const std::filesystem::path& ordner) {
    VERSUCH(koerper, modelltext(ordner, "model_1.obj"));
    VERSUCH(magazin, modelltext(ordner, "model_0.obj"));
    return zerlegen_aus_text(koerper, magazin);
}

Ergebnis<Bauteile> zerlegen_aus_text(std::string_view koerper_text, std::string_view magazin_text) {
    VERSUCH(koerper, obj_lesen(koerper_text));
    VERSUCH(modell, obj_lesen(magazin_text));
    const auto koerperteile = inseln(koerper);
    const auto modellteile = inseln(modell);

    float zmin = Insel::kGross;
    float zmax = -Insel::kGross;
    for (const Insel& i : modellteile) {
        if (!(i.min[2] >= kDaempferAb)) continue;
        zmin = std::min(zmin, i.min[2]);
        zmax = std::max(zmax, i.max[2]);
    }
    if (!(zmax > zmin)) return std::unexpected(std::string("kein Daempfer in model_0 gefunden"));
    const float f = (kDaempferEnde - zmin) / (zmax - zmin);
    // Starting at or beyond the end it would be collapsed or mirrored.
    if (!(f > 0 && std::isfinite(f))) {
        return std::unexpected(text::f("model_0: Daempfer von z {:.4} bis {:.4} laesst sich nicht bis x {} stauchen",
                                       zmin, zmax, kDaempferEndeX));
    }
    const Anpassung stauchen{Anpassung::Art::Stauchen, zmin, f};

    Bauteile b;
    b.bericht.push_back(
        text::f("Daempfer: Modell z {:.4}..{:.4} -> gestaucht x{:.3} (Ende {})", zmin, zmax, f, kDaempferEndeX));

    std::size_t quer = 0;
    for (const Insel& i : koerperteile) {
        bool schlitten = i.min[1] >= kFugeUnten;
        if (!schlitten && !(i.max[1] <= kFugeOben)) {
            ++quer;
            schlitten = (i.min[1] + i.max[1]) / 2 > kFugeMitte;
        }
        anhaengen(schlitten ? b.schlitten : b.rahmen, koerper, i, kKoerperViertel);
    }
    if (quer > 0) b.bericht.push_back(text::f("{} Koerper-Inseln lagen quer zur Fuge", quer));

    std::size_t sichtbar = 0;
    std::size_t verdeckt = 0;
    for (const Insel& i : modellteile) {
        const V3 c = vektor::mal(vektor::plus(i.min, i.max), 0.5f);
        const bool im_magazin = c[2] >= -0.0955f && c[2] <= -0.0148f && c[1] >= -0.14f && c[1] <= -0.0125f &&
                                std::fabs(c[0]) <= 0.0125f;
        if (im_magazin) {
            // Small pieces are rounds; those deep in the magazine never show.
            const bool patrone = vektor::laenge(vektor::minus(i.max, i.min)) < 0.014f;
            if (patrone && !(i.max[1] >= -0.035f)) {
                ++verdeckt;
                continue;
            }
            if (patrone) ++sichtbar;
            anhaengen(b.magazin, modell, i, kMagazinViertel);
        } else if (i.min[2] >= kDaempferAb) {
            anhaengen(b.rahmen, modell, i, kMagazinViertel, stauchen);
        } else if (i.min[1] >= 0.008f) {
            anhaengen(b.schlitten, modell, i, kMagazinViertel);
        } else if (c[2] > 0.122f || std::fabs(c[0]) > 0.015f || std::fabs(c[1]) > 0.015f || c[2] < -0.02f) {
            anhaengen(b.rahmen, modell, i, kMagazinViertel);
        } else {
            // A central piece keeps only its front: behind z 0.09 the body
            // has its own.
            for (const std::uint32_t t : i.dreiecke) {
                const auto& d = modell.dreiecke[t];
                const bool vorn =
                    std::ranges::all_of(d, [&](const Eckindizes& e) { return modell.positionen[e[0]][2] >= 0.09f; });
                if (vorn) b.rahmen.push_back(teildreieck(modell, t, kSpiel, kMagazinViertel, {}));
            }
        }
    }
    b.bericht.push_back(text::f("Patronen im Magazin: {} sichtbar behalten, {} verdeckte weg", sichtbar, verdeckt));
    b.bericht.push_back(text::f("Dreiecke: Schlitten {}, Rahmen {}, Magazin {}", b.schlitten.size(), b.rahmen.size(),
                                b.magazin.size()));
    return b;
}

Ergebnis<void> Bauteile::schlitten_einsetzen(staticmesh::StaticMesh& mesh) const { return einsetzen(mesh, schlitten); }

Ergebnis<void> Bauteile::rahmen_einsetzen(staticmesh::StaticMesh& mesh) const { return einsetzen(mesh, rahmen); }

Ergebnis<void> Bauteile::magazin_einsetzen(staticmesh::StaticMesh& mesh) const { return einsetzen(mesh, magazin); }

float Bauteile::schiene_unterkante() const {
    std::optional<float> tiefste;
    for (const Dreieck& d : rahmen) {
        for (const Ecke& e : d) {
            const V3& p = e.position;
            if (p[0] >= 8.0f && p[0] <= 12.5f && std::fabs(p[1]) <= 1.2f && p[2] < 2.6f) {
                tiefste = std::min(tiefste.value_or(p[2]), p[2]);
            }
        }
    }
    return tiefste.value_or(kSchieneSpiel);
}

staticmesh::Ergebnis<> ocp_anpassen(staticmesh::StaticMesh& mesh, float hoehe) {
    // std::clamp would pass NaN on into every position.
    const float s = std::isnan(hoehe) ? 0.0f : std::clamp(hoehe, -1.0f, 1.0f);
    std::vector<staticmesh::Vektor> positionen;
    std::vector<std::array<float, 2>> uv;
    positionen.reserve(mesh.vertices.size());
    uv.reserve(mesh.vertices.size());
    for (const auto& v : mesh.vertices) {
        positionen.push_back({v.position[0], v.position[1], v.position[2] + s});
        uv.push_back(uv_original({v.u, v.v}));
    }
    return mesh.ersetze_geometrie_gleicher_topologie(positionen, uv);
}

std::array<float, 2> uv_original(std::array<float, 2> uv) {
    // min before max, so that NaN lands on 0.
    const auto stelle = [](float c) { return std::max(0.0f, std::min(c, 1.0f)) * 0.497f + 0.0015f; };
    return {stelle(uv[0]), stelle(uv[1])};
}

// ---------------------------------------------------------------------------
// Atlases.

namespace {

constexpr std::uint32_t kViertel = 1024;

// A picture set and the top-left pixel of its quarter.
struct Satz {
    std::string_view name;
    std::uint32_t x;
    std::uint32_t y;
};
constexpr std::array<Satz, 2> kSaetze{{{"Body", kViertel, 0}, {"Magazine", 0, kViertel}}};

std::string dateiname(const Satz& s, std::string_view art) { return text::f("ServicePistol_{}_{}.png", s.name, art); }

Ergebnis<bild::Bild> satzbild(const std::filesystem::path& ordner, const Satz& s, std::string_view art) {
    VERSUCH(roh, atlas::png(ordner, dateiname(s, art)));
    return atlas::auf_1024(std::move(roh));
}

// The emission lights the base colour up, at most to white; alpha stays.
void aufhellen(bild::Bild& basis, const bild::Bild& leuchten) {
    auto& d = basis.daten;
    for (std::size_t i = 0; i + 3 < d.size() && i + 3 < leuchten.daten.size(); i += 4) {
        for (std::size_t k = 0; k < 3; ++k) {
            d[i + k] = static_cast<std::uint8_t>(std::min(255u, d[i + k] + leuchten.daten[i + k] * 217u / 255u));
        }
    }
}

}  // namespace

Ergebnis<bild::Bild> atlas::png(const std::filesystem::path& ordner, std::string_view name) {
    const auto pfad = ordner / name;
    auto b = bild::pngweg::lese(pfad);
    if (!b) return std::unexpected(text::f("{}: {}", datei::pfadtext(pfad), b.error()));
    return std::move(*b);
}

Ergebnis<bild::Bild> atlas::auf_1024(bild::Bild bild) { return auf_kante(std::move(bild), kViertel); }

void atlas::setze(bild::Bild& atlas, const bild::Bild& bild) { kopiere(atlas, bild, 0, 0, kViertel); }

Ergebnis<std::array<bild::Bild, 3>> atlas::bauen(const std::filesystem::path& ordner,
                                                 std::array<bild::Bild, 3> spielblaetter) {
    constexpr std::uint32_t kante = 2 * kViertel;
    // A new atlas with the game's sheet (consumed) in its top-left quarter.
    const auto mit_spielblatt = [&spielblaetter](std::size_t nr, bild::Pixel fuellung) -> Ergebnis<bild::Bild> {
        VERSUCH(blatt, auf_1024(std::move(spielblaetter[nr])));
        bild::Bild atlas = gefuellt(kante, fuellung);
        setze(atlas, blatt);
        return atlas;
    };

    VERSUCH(diffus, mit_spielblatt(0, kGrundfarbe));
    for (const Satz& s : kSaetze) {
        VERSUCH(basis, satzbild(ordner, s, "BaseColor"));
        // The emission is optional: without it the base colour goes in as it is.
        if (auto leuchten = png(ordner, dateiname(s, "Emission"))) {
            VERSUCH(l, auf_1024(std::move(*leuchten)));
            aufhellen(basis, l);
        }
        kopiere(diffus, basis, s.x, s.y, kViertel);
    }

    VERSUCH(normalen, mit_spielblatt(1, kFlacheNormale));
    for (const Satz& s : kSaetze) {
        VERSUCH(n, satzbild(ordner, s, "Normal"));
        gruen_wenden(n);
        kopiere(normalen, n, s.x, s.y, kViertel);
    }

    VERSUCH(spiegel, mit_spielblatt(2, kMatt));
    for (const Satz& s : kSaetze) {
        VERSUCH(metall, satzbild(ordner, s, "Metallic"));
        VERSUCH(rauheit, satzbild(ordner, s, "Roughness"));
        kopiere(spiegel, glanz(std::move(metall), rauheit), s.x, s.y, kViertel);
    }
    return std::array<bild::Bild, 3>{std::move(diffus), std::move(normalen), std::move(spiegel)};
}

}  // namespace service
