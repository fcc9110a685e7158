// Room for the Double Agent goggle sheets: per goggle-carrying mesh of Sam's
// package, the largest rectangle of the housing material's texture that no
// triangle of that material covers, and where the old goggles lie on it.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

constexpr int kZellen = 64;
// An island must be at least an eighth of the texture each way.
constexpr std::uint32_t kMindestZellen = 8;

struct Rechteck {
    int links = 0, rechts = 0, oben = 0, unten = 0;  // rechts and unten exclusive
    int flaeche() const { return (rechts - links) * (unten - oben); }
};

using Gitter = std::array<std::array<std::uint8_t, kZellen>, kZellen>;  // [v row][u column], 1 = taken

// The cells a UV interval covers, grown by one cell on either side, so that
// a triangle touching a cell edge still takes the neighbour.
std::pair<int, int> spanne(float lo, float hi) {
    const auto zelle = [](float x) {
        return std::clamp(zahl::saettigen<int>(std::floor(x * static_cast<float>(kZellen))), 0, kZellen - 1);
    };
    return {std::max(zelle(lo) - 1, 0), std::min(zelle(hi) + 1, kZellen - 1)};
}

void belegen(Gitter& g, const Dreieck16& d, std::span<const skelett::RenderVertex> v) {
    float u0 = v[d[0]].u, u1 = u0, w0 = v[d[0]].v, w1 = w0;
    for (int k = 1; k < 3; ++k) {
        u0 = std::min(u0, static_cast<float>(v[d[k]].u));
        u1 = std::max(u1, static_cast<float>(v[d[k]].u));
        w0 = std::min(w0, static_cast<float>(v[d[k]].v));
        w1 = std::max(w1, static_cast<float>(v[d[k]].v));
    }
    const auto [s0, s1] = spanne(u0 / 2048.0f, u1 / 2048.0f);
    const auto [r0, r1] = spanne(w0 / 2048.0f, w1 / 2048.0f);
    for (int r = r0; r <= r1; ++r) {
        for (int s = s0; s <= s1; ++s) g[r][s] = 1;
    }
}

// The largest free rectangle, row by row over the heights of free runs with
// a stack of rising heights. Of equal areas the first found stays: the one
// whose last row comes first, then the one closed at the lowest column.
Rechteck groesste_freie(const Gitter& g) {
    std::array<int, kZellen> hoehe{};
    Rechteck best;
    struct Eintrag {
        int start, hoehe;
    };
    std::vector<Eintrag> stapel;
    stapel.reserve(kZellen);
    for (int r = 0; r < kZellen; ++r) {
        for (int c = 0; c < kZellen; ++c) hoehe[c] = g[r][c] ? 0 : hoehe[c] + 1;
        stapel.clear();
        for (int c = 0; c <= kZellen; ++c) {
            const int h = c < kZellen ? hoehe[c] : 0;
            int start = c;
            while (!stapel.empty() && stapel.back().hoehe > h) {
                const Eintrag e = stapel.back();
                stapel.pop_back();
                const Rechteck kandidat{e.start, c, r + 1 - e.hoehe, r + 1};
                if (kandidat.flaeche() > best.flaeche()) best = kandidat;
                start = e.start;
            }
            if ((stapel.empty() && h != 0) || (!stapel.empty() && stapel.back().hoehe < h)) stapel.push_back({start, h});
        }
    }
    return best;
}

std::int64_t material_verweis(std::span<const std::int64_t> materialien, std::uint16_t material) {
    return material < materialien.size() ? materialien[material] : 0;
}

struct DreieckHash {
    std::size_t operator()(const Dreieck16& d) const {
        return std::hash<std::uint64_t>{}(std::uint64_t{d[0]} << 32 | std::uint64_t{d[1]} << 16 | d[2]);
    }
};

}  // namespace

Ergebnis<std::vector<Brilleplan>> brille_plan(std::span<const std::uint8_t> bytes) {
    const auto paket = upkg::Paket::lese(bytes);
    if (!paket) return std::unexpected(text::f("Paket: {}", paket.error().anzeige()));
    std::vector<Brilleplan> plaene;
    for (const auto& e : paket->exporte) {
        if (e.klassen_name != "SkeletalMesh" || e.serial_groesse <= 0 || e.serial_offset < 0) continue;
        // Both are below 2^63 here, and a package is far smaller than that.
        if (static_cast<std::uint64_t>(e.serial_offset) + static_cast<std::uint64_t>(e.serial_groesse) > bytes.size())
            continue;
        const auto daten = bytes.subspan(static_cast<std::size_t>(e.serial_offset),
                                         static_cast<std::size_t>(e.serial_groesse));
        if (!brille_da_passt(daten, *paket)) continue;

        const auto mesh = skelett::lese_mit_namen(daten, paket->namen);
        if (!mesh) return std::unexpected(text::f("{}: {}", e.objekt_name, mesh.error().anzeige()));
        const auto render = skelett::finde_render(daten, *mesh);
        if (!render) return std::unexpected(text::f("{}: kein Renderteil", e.objekt_name));
        const auto abschnitte = skelett::finde_abschnitte(daten, *mesh);
        const auto teile = brille_zerlegen(abschnitte, paket->importe, mesh->materialien, *render);

        const Zerlegt* gehaeuse = nullptr;
        for (const auto& z : teile) {
            if (!z.leuchtend && z.brillenzahl > 0 && (!gehaeuse || z.brillenzahl >= gehaeuse->brillenzahl))
                gehaeuse = &z;
        }
        if (!gehaeuse) continue;

        Brilleplan plan;
        plan.export_name = e.objekt_name;
        plan.material = material_name(paket->importe, mesh->materialien, gehaeuse->abschnitt.material);
        const std::int64_t verweis = material_verweis(mesh->materialien, gehaeuse->abschnitt.material);
        std::vector<const Zerlegt*> gruppe;
        for (const auto& z : teile) {
            if (material_verweis(mesh->materialien, z.abschnitt.material) != verweis) continue;
            gruppe.push_back(&z);
            plan.restzahl += static_cast<std::uint32_t>(z.restdreiecke.size());
        }

        const auto& v = render->vertices;
        if (plan.restzahl > 0) {
            Gitter gitter{};
            for (const Zerlegt* z : gruppe) {
                for (const auto& d : z->restdreiecke) belegen(gitter, d, v);
                for (const auto& d : z->brillendreiecke) belegen(gitter, d, v);
            }
            const Rechteck r = groesste_freie(gitter);
            if (r.flaeche() == 0) {
                return std::unexpected(text::f("{}: keine freie Insel auf {}", plan.export_name, plan.material));
            }
            const auto breite = static_cast<std::uint32_t>(r.rechts - r.links);
            const auto hoehe = static_cast<std::uint32_t>(r.unten - r.oben);
            if (breite < kMindestZellen || hoehe < kMindestZellen) {
                return std::unexpected(text::f("{}: freie Insel auf {} zu klein ({}x{} Kaestchen)", plan.export_name,
                                               plan.material, breite, hoehe));
            }
            const auto teil = [](int zelle) { return static_cast<float>(zelle) / static_cast<float>(kZellen); };
            plan.insel = std::array{teil(r.links), teil(r.rechts), teil(r.oben), teil(r.unten)};
        }

        // The goggle triangles as they stand after the hole protection: the
        // strip's triangles that are not rest.
        for (const Zerlegt* z : gruppe) {
            const std::unordered_set<Dreieck16, DreieckHash> rest(z->restdreiecke.begin(), z->restdreiecke.end());
            for (const auto& d : abschnitt_dreiecke(z->abschnitt, *render)) {
                if (rest.contains(d)) continue;
                bild::UvDreieck uv{};
                for (int k = 0; k < 3; ++k) {
                    uv[k] = {static_cast<float>(v[d[k]].u) / 2048.0f, static_cast<float>(v[d[k]].v) / 2048.0f};
                }
                plan.brillen_uv.push_back(uv);
            }
        }
        plaene.push_back(std::move(plan));
    }
    if (plaene.empty()) return std::unexpected(std::string("kein Modell mit tauschbarer Brille"));
    return plaene;
}

}  // namespace samkopf
