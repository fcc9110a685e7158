// The transplant's frame and weight transfer: the suit read into the working
// state, the grid over its triangles, each skin vertex bound through its
// nearest suit triangle, and the head-nearness of the outfit's own bones.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "anzug/dasam_schritte.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "geometrie/geometrie.hpp"

namespace dasam {

namespace {

// Far above any suit (a few thousand triangles in some thousand cells), far
// below what a 32-bit process can hold.
constexpr std::uint64_t kMaxZellen = std::uint64_t{1} << 21;
// kMaxEintraege caps the total of cell-to-triangle entries. kRinge bounds how many rings of cells
// the search around a skin vertex visits.
constexpr std::uint64_t kMaxEintraege = std::uint64_t{1} << 25;
constexpr int kRinge = 6;

// Entries on their sum, largest last of equals: the heaviest remaining entry
// that takes the weight of a removed bone.
Gewicht* schwerster(Bindung& b) {
    // Because of the >=, the last of equally heavy entries wins. It is null only for an empty
    // binding.
    Gewicht* g = nullptr;
    for (auto& e : b) {
        if (!g || e.gewicht >= g->gewicht) g = &e;
    }
    return g;
}

std::uint16_t gewicht_aus(double x) {
    return zahl::gerundet<std::uint16_t>(x);
}

}  // namespace

std::uint32_t summe(const Bindung& b) {
    std::uint32_t s = 0;
    for (const auto& e : b) s += e.gewicht;
    return s;
}

// This is the fraction of the total weight carried by the listed bones. A zero total gives 0.
float anteil(const Bindung& b, std::span<const std::uint8_t> knochen) {
    const std::uint32_t alle = summe(b);
    if (alle == 0) return 0;
    std::uint32_t teil = 0;
    for (const auto& e : b) {
        if (std::ranges::find(knochen, e.knochen) != knochen.end()) teil += e.gewicht;
    }
    return static_cast<float>(teil) / static_cast<float>(alle);
}

void sortieren(Bindung& b) {
    // Zero weights are dropped, then heavier entries come first, with lower bone numbers first on
    // ties. This gives equal bindings one order.
    std::erase_if(b, [](const Gewicht& e) { return e.gewicht == 0; });
    std::ranges::sort(b, [](const Gewicht& x, const Gewicht& y) {
        return x.gewicht != y.gewicht ? x.gewicht > y.gewicht : x.knochen < y.knochen;
    });
}

std::array<float, 3> eckgewichte(const vektor::V3& q, const vektor::V3& a, const vektor::V3& b, const vektor::V3& c) {
    // A triangle without area gives all to its first corner.
    std::array<float, 3> ecke = geometrie::baryzentrisch(q, a, b, c).value_or(std::array{1.0f, 0.0f, 0.0f});
    // Only the positive parts blend. On a sliver (just above the area limit)
    // they can reach thousands and would swamp the bones' proportions: above
    // a sum of 1 they are scaled to 1.
    for (auto& e : ecke) e = e > 0 ? e : 0.0f;
    // Parts are scaled only above 1.001, so float error near 1 is left alone. For example, 0.6 and
    // 0.5 sum to 1.1 and become about 0.545 and 0.455.
    const float teile = ecke[0] + ecke[1] + ecke[2];
    if (teile > 1.001f) {
        for (auto& e : ecke) e = e / teile;
    }
    return ecke;
}

Bindung mischen(const std::array<const Bindung*, 3>& ecken, const std::array<float, 3>& faktoren) {
    // This adds per bone byte across the three corners. reihe keeps each bone once in first-seen
    // order, and sortieren then drops bones whose blend rounds to 0.
    std::array<float, 256> mischung{};
    std::vector<std::uint8_t> reihe;
    for (int k = 0; k < 3; ++k) {
        for (const auto& e : *ecken[k]) {
            if (std::ranges::find(reihe, e.knochen) == reihe.end()) reihe.push_back(e.knochen);
            mischung[e.knochen] += static_cast<float>(e.gewicht) * faktoren[k];
        }
    }
    Bindung b;
    for (const auto k : reihe) b.push_back({k, zahl::gerundet<std::uint16_t>(mischung[k])});
    sortieren(b);
    return b;
}

// This removes the listed bones and returns their total weight. The heaviest remaining entry
// absorbs that weight; if no entry is left, ersatz alone receives it.
std::uint32_t abnehmen(Bindung& b, std::span<const std::uint8_t> knochen, std::uint8_t ersatz) {
    std::uint32_t w = 0;
    std::erase_if(b, [&](const Gewicht& e) {
        const bool weg = std::ranges::find(knochen, e.knochen) != knochen.end();
        if (weg) w += e.gewicht;
        return weg;
    });
    if (b.empty()) {
        b = {{ersatz, static_cast<std::uint16_t>(std::min<std::uint32_t>(w, 65535))}};
    } else {
        auto* g = schwerster(b);
        g->gewicht = static_cast<std::uint16_t>(std::min<std::uint32_t>(g->gewicht + w, 255));
    }
    return w;
}

// Each slot's bone is mapped through the section palette. Zero-weight slots and slots numbering
// past the palette are dropped.
Bindung echte_bindung(const skelett::RenderVertex& punkt, std::span<const std::uint8_t> palette) {
    Bindung b;
    for (std::size_t k = 0; k < 4; ++k) {
        if (punkt.gewichte[k] != 0 && punkt.knochen[k] < palette.size())
            b.push_back({palette[punkt.knochen[k]], punkt.gewichte[k]});
    }
    return b;
}

// This sets the bone to anteil and rescales the other bones so the total stays t. For example, g
// 50, a 150, c 55 (t 255) with anteil 155 scales the others by 100/205, giving a 73 and c 27, for
// 155 + 73 + 27 = 255.
void anteil_setzen(Bindung& b, std::uint8_t knochen, std::uint32_t anteil, const Bindung* rueckfall) {
    const std::uint32_t t = summe(b);
    std::uint32_t w = 0;
    for (const auto& e : b) {
        if (e.knochen == knochen) w += e.gewicht;
    }
    // Zero removes the bone. Its weight goes to the heaviest remaining entry; if nothing remains,
    // the fallback binding is copied whole, or without one, bone 0 takes the removed weight.
    if (anteil == 0) {
        std::erase_if(b, [&](const Gewicht& e) { return e.knochen == knochen; });
        if (b.empty()) {
            b = rueckfall ? *rueckfall : Bindung{{0, static_cast<std::uint16_t>(std::min<std::uint32_t>(w, 65535))}};
        } else {
            auto* g = schwerster(b);
            g->gewicht = static_cast<std::uint16_t>(std::min<std::uint32_t>(g->gewicht + w, 255));
        }
        return;
    }
    Bindung neu{{knochen, static_cast<std::uint16_t>(std::min<std::uint32_t>(anteil, 255))}};
    // t > w means other bones still carry weight to rescale.
    if (t > anteil && t > w) {
        for (const auto& e : b) {
            if (e.knochen == knochen) continue;
            const auto x = gewicht_aus(double(e.gewicht) * double(t - anteil) / double(t - w));
            if (x > 0) neu.push_back({e.knochen, x});
        }
    } else if (t > anteil && rueckfall && !rueckfall->empty()) {
        // The floor of 1 keeps a zero-weight fallback from dividing by zero.
        const std::uint32_t f = std::max<std::uint32_t>(summe(*rueckfall), 1);
        for (const auto& e : *rueckfall) {
            const auto x = gewicht_aus(double(e.gewicht) * double(t - anteil) / double(f));
            if (x > 0) neu.push_back({e.knochen, x});
        }
    }
    sortieren(neu);
    b = std::move(neu);
}

// Vertices are grouped by the exact bit pattern of their position, so +0 and -0 form separate
// places. Place numbers follow first appearance, and erster holds each place's first vertex.
Orte Orte::finden(std::span<const skelett::RenderVertex> punkte) {
    struct Hash {
        std::size_t operator()(const std::array<std::uint32_t, 3>& k) const {
            return (std::size_t{k[0]} * 73856093u) ^ (std::size_t{k[1]} * 19349663u) ^ (std::size_t{k[2]} * 83492791u);
        }
    };
    Orte o;
    o.ort_index.reserve(punkte.size());
    std::unordered_map<std::array<std::uint32_t, 3>, std::uint32_t, Hash> nummer;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        std::array<std::uint32_t, 3> bits;
        // Twelve bytes are the three float coordinates.
        std::memcpy(bits.data(), punkte[j].position.data(), 12);
        const auto [it, neu] = nummer.try_emplace(bits, static_cast<std::uint32_t>(o.erster.size()));
        if (neu) o.erster.push_back(static_cast<std::uint32_t>(j));
        o.ort_index.push_back(it->second);
    }
    return o;
}

// kopfkette collects head, neck and every BF bone. kopf_hals collects only head and neck. A bone
// whose name contains "Goggles" is added to the goggle list whatever its other lists.
Knochenlisten Knochenlisten::aus(std::span<const skelett::KnochenSatz> knochen) {
    Knochenlisten l;
    // Bone numbers are bytes: a bone past 255 cannot be named by a palette.
    for (std::size_t i = 0; i < knochen.size() && i < 256; ++i) {
        const auto& n = knochen[i].name;
        const auto k = static_cast<std::uint8_t>(i);
        const bool kopf = n == "B Head", hals = n == "B Neck";
        if (kopf || hals || n.starts_with("BF")) l.kopfkette.push_back(k);
        if (kopf || hals) l.kopf_hals.push_back(k);
        if (hals) l.hals_knochen.push_back(k);
        if (n.contains("Goggles")) l.brillen_knochen.push_back(k);
    }
    return l;
}

Ergebnis<void> ct_lesen(Verpflanzung& v) {
    auto ct = skelett::lese_mit_namen(v.objekt, v.paket.namen);
    if (!ct) return std::unexpected(ct.error().debug());
    v.ct = std::move(*ct);
    auto render = skelett::finde_render(v.objekt, v.ct);
    if (!render) return std::unexpected("kein Renderteil");
    v.renderteil = std::move(*render);
    // The vertices are moved out, so v.renderteil.vertices is not to be read afterwards.
    v.ct_punkte = std::move(v.renderteil.vertices);
    v.ziel_abschnitte = zielabschnitte_lesen(v.objekt, v.ct, v.paket);
    if (v.ziel_abschnitte.empty()) return std::unexpected("keine Abschnitte gefunden");
    // The rebuild writes the records and palette slots back where they are;
    // one found behind the render part's start would land in the new
    // vertices.
    for (std::size_t s = 0; s < v.ziel_abschnitte.size(); ++s) {
        const auto& z = v.ziel_abschnitte[s];
        const auto& a = z.abschnitt;
        // The end is the furthest byte of the record, its palette and its band length. For
        // example, pos 100 with four palette slots gives 111, and a band length at 120 gives 122,
        // so ende is 122.
        const std::uint64_t ende = std::max({std::uint64_t{a.pos} + 2, std::uint64_t{a.pos} + 3 + 2 * z.palette.size(),
                                             a.pos_bandlaenge == 0 ? 0 : std::uint64_t{a.pos_bandlaenge} + 2});
        if (ende > v.renderteil.start)
            return std::unexpected(text::f("Abschnitt {} ({}) reicht bis {}, hinter den Anfang des Renderteils bei {}",
                                           s, z.material, ende, v.renderteil.start));
    }
    v.ct_knochen = skelett::knochen(v.objekt, v.paket.namen);
    v.knochen = Knochenlisten::aus(v.ct_knochen);

    const std::size_t n = v.ct_punkte.size();
    v.ct_bindung.assign(n, {});
    v.abschnitt_punkte.assign(v.ziel_abschnitte.size(), {});
    for (std::size_t s = 0; s < v.ziel_abschnitte.size(); ++s) {
        const auto& z = v.ziel_abschnitte[s];
        const auto& a = z.abschnitt;
        for (const auto& d : skelett::band_dreiecke(v.renderteil.indizes, a.erster_index, a.bandlaenge)) {
            for (const auto e : d) {
                // Each band index is checked against the vertex count before any triangle uses it.
                if (e >= n)
                    return std::unexpected(
                        text::f("Abschnitt {} ({}): Band nennt Punkt {} von {}", s, z.material, e, n));
            }
            v.ziel_dreiecke.push_back({d, static_cast<std::uint32_t>(s)});
        }
        // The range is cut at the last vertex; an empty vertex list has none.
        if (n == 0) continue;
        // The upper bound is clamped to the last vertex, and a lowest vertex above it gives no
        // range. A vertex already bound by an earlier section keeps that section's palette
        // mapping.
        const std::uint32_t hoch = std::min<std::uint32_t>(a.hoechster_vertex, static_cast<std::uint32_t>(n - 1));
        for (std::uint32_t p = a.tiefster_vertex; p <= hoch; ++p) {
            if (v.ct_bindung[p].empty()) v.ct_bindung[p] = echte_bindung(v.ct_punkte[p], z.palette);
            v.abschnitt_punkte[s].push_back(static_cast<std::uint16_t>(p));
        }
    }
    if (v.ziel_dreiecke.empty()) return std::unexpected("Zielmodell hat keine Dreiecke");
    return {};
}

// The bounds use only finite coordinates. An axis with none keeps origin 0 and upper bound 0,
// which gives one cell.
Ergebnis<Gitter> Gitter::bauen(std::span<const skelett::RenderVertex> punkte, std::span<const Zieldreieck> dreiecke) {
    Gitter g;
    vektor::V3 hoch{};
    std::array<bool, 3> gesehen{};
    for (const auto& p : punkte) {
        for (int k = 0; k < 3; ++k) {
            const float c = p.position[k];
            if (!std::isfinite(c)) continue;
            if (!gesehen[k] || c < g.ursprung[k]) g.ursprung[k] = c;
            if (!gesehen[k] || c > hoch[k]) hoch[k] = c;
            gesehen[k] = true;
        }
    }
    std::array<std::uint32_t, 3> zahl{};
    for (int k = 0; k < 3; ++k) {
        // For example, a span of 20 with a cell size of 5 gives ceil(4) + 1 = 5 cells. Saturation
        // keeps an infinite quotient from overflowing.
        zahl[k] = zahl::saettigen<std::uint32_t>(std::ceil((hoch[k] - g.ursprung[k]) / g.zelle) + 1.0f);
    }
    // The cell product is formed in 64 bits, so three allowed axis counts cannot wrap before the
    // check.
    if (zahl[0] > kMaxZellen || zahl[1] > kMaxZellen || zahl[2] > kMaxZellen ||
        std::uint64_t{zahl[0]} * zahl[1] * zahl[2] > kMaxZellen)
        return std::unexpected(text::f("Gitter von {}x{}x{} Zellen ist zu gross", zahl[0], zahl[1], zahl[2]));
    g.nx = zahl[0];
    g.ny = zahl[1];
    g.nz = zahl[2];

    // Per triangle its cell box; counted, then the cells' lists laid out
    // one behind the other and filled in triangle order (so ascending).
    const auto zelle_von = [&](float c, int k) {
        // Coordinates outside the grid are clamped into the edge cells, so every triangle gets a
        // valid box.
        const auto i = zahl::saettigen<std::int64_t>(std::floor((c - g.ursprung[k]) / g.zelle));
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(i, 0, zahl[k] - 1));
    };
    std::vector<std::array<std::uint32_t, 6>> kaesten;
    kaesten.reserve(dreiecke.size());
    std::uint64_t eintraege = 0;
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        std::array<std::uint32_t, 6> kasten{};
        for (const auto e : dreiecke[t].ecken) {
            if (e >= punkte.size())
                return std::unexpected(text::f("Zieldreieck {} nennt Punkt {} von {}", t, e, punkte.size()));
        }
        for (int k = 0; k < 3; ++k) {
            float lo = punkte[dreiecke[t].ecken[0]].position[k], hi = lo;
            for (int e = 1; e < 3; ++e) {
                const float c = punkte[dreiecke[t].ecken[e]].position[k];
                if (c < lo) lo = c;
                if (c > hi) hi = c;
            }
            kasten[k] = zelle_von(lo, k);
            kasten[3 + k] = std::max(kasten[k], zelle_von(hi, k));
        }
        // The entry count grows by each box's cell count and is checked after every triangle, so
        // the loop stops before the lists are allocated.
        eintraege +=
            std::uint64_t{kasten[3] - kasten[0] + 1} * (kasten[4] - kasten[1] + 1) * (kasten[5] - kasten[2] + 1);
        if (eintraege > kMaxEintraege)
            return std::unexpected(text::f("Gitter mit ueber {} Eintraegen ist zu gross", kMaxEintraege));
        kaesten.push_back(kasten);
    }
    const std::size_t zellen = std::size_t{g.nx} * g.ny * g.nz;
    g.anfang.assign(zellen + 1, 0);
    // A cell's index is x + nx * (y + ny * z), the same layout Gitter::dreiecke uses.
    const auto jede_zelle = [&](const std::array<std::uint32_t, 6>& k, auto&& tu) {
        for (std::uint32_t z = k[2]; z <= k[5]; ++z) {
            for (std::uint32_t y = k[1]; y <= k[4]; ++y) {
                for (std::uint32_t x = k[0]; x <= k[3]; ++x) tu(x + std::size_t{g.nx} * (y + std::size_t{g.ny} * z));
            }
        }
    };
    // This counts per cell, shifted by one. The running sum then makes anfang[c] the start of cell
    // c and anfang[zellen] the total.
    for (const auto& k : kaesten) jede_zelle(k, [&](std::size_t c) { ++g.anfang[c + 1]; });
    for (std::size_t c = 0; c < zellen; ++c) g.anfang[c + 1] += g.anfang[c];
    g.eintraege.resize(g.anfang[zellen]);
    // frei is each cell's write cursor. It starts at the cell's start and advances as triangles
    // are filled in.
    std::vector<std::uint32_t> frei(g.anfang.begin(), g.anfang.end() - 1);
    for (std::size_t t = 0; t < kaesten.size(); ++t) {
        jede_zelle(kaesten[t], [&](std::size_t c) { g.eintraege[frei[c]++] = static_cast<std::uint32_t>(t); });
    }
    return g;
}

// There is no range check here. The caller keeps the indices inside the grid.
std::span<const std::uint32_t> Gitter::dreiecke(std::uint32_t ix, std::uint32_t iy, std::uint32_t iz) const {
    const std::size_t c = ix + std::size_t{nx} * (iy + std::size_t{ny} * iz);
    return std::span(eintraege).subspan(anfang[c], anfang[c + 1] - anfang[c]);
}

Ergebnis<void> gewichte_uebertragen(Verpflanzung& v) {
    VERSUCH(gitter, Gitter::bauen(v.ct_punkte, v.ziel_dreiecke));
    v.gitter = std::move(gitter);
    const auto& g = v.gitter;
    const auto& punkte = v.haut.haut_punkte;
    v.haut_bindung.assign(punkte.size(), {});
    v.haut_abstand.assign(punkte.size(), 0);
    v.haut_dreieck.assign(punkte.size(), 0);

    // A triangle seen in an inner ring is not tested again: each ring visits
    // only its new shell of cells, and the stamp skips triangles listed in
    // several cells. Candidates are tested in ascending order within the
    // shell; an older triangle can no longer win (it lost or is the best),
    // so the result is that of testing the whole cube each ring.
    std::vector<std::uint32_t> stempel(v.ziel_dreiecke.size(), 0);
    std::vector<std::uint32_t> kandidaten;
    const std::array<std::int64_t, 3> anzahl{g.nx, g.ny, g.nz};
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& p = punkte[j].position;
        // The mark is j + 1, so the zeroed initial stamps never match the first vertex.
        const auto marke = static_cast<std::uint32_t>(j + 1);
        float bester = std::numeric_limits<float>::max();
        std::uint32_t bestes = 0;
        std::array<float, 3> ecke{1, 0, 0};  // blend factors of the best triangle's corners
        std::array<std::int64_t, 3> c;
        // The vertex's cell may lie outside the grid. von and bis clip each ring to cells that
        // exist.
        for (int k = 0; k < 3; ++k) c[k] = zahl::saettigen<std::int32_t>(std::floor((p[k] - g.ursprung[k]) / g.zelle));
        for (std::int64_t r = 1; r <= kRinge; ++r) {
            kandidaten.clear();
            const auto von = [&](int k) { return std::max(-r, -c[k]); };
            const auto bis = [&](int k) { return std::min(r, anzahl[k] - 1 - c[k]); };
            const auto nimm = [&](std::int64_t dx, std::int64_t dy, std::int64_t dz) {
                for (const auto t :
                     g.dreiecke(static_cast<std::uint32_t>(c[0] + dx), static_cast<std::uint32_t>(c[1] + dy),
                                static_cast<std::uint32_t>(c[2] + dz))) {
                    if (stempel[t] == marke) continue;
                    stempel[t] = marke;
                    kandidaten.push_back(t);
                }
            };
            for (std::int64_t dz = von(2); dz <= bis(2); ++dz) {
                for (std::int64_t dy = von(1); dy <= bis(1); ++dy) {
                    // Ring 1 visits the whole 3x3x3 cube. Later rings visit whole z and y faces,
                    // and only the two x faces for the rows between them.
                    if (r == 1 || dz == -r || dz == r || dy == -r || dy == r) {
                        for (std::int64_t dx = von(0); dx <= bis(0); ++dx) nimm(dx, dy, dz);
                    } else {
                        // The two faces along x, where they lie in the grid.
                        if (von(0) <= -r && -r <= bis(0)) nimm(-r, dy, dz);
                        if (von(0) <= r && r <= bis(0)) nimm(r, dy, dz);
                    }
                }
            }
            std::ranges::sort(kandidaten);
            for (const auto t : kandidaten) {
                const auto& d = v.ziel_dreiecke[t].ecken;
                const auto& a = v.ct_punkte[d[0]].position;
                const auto& b = v.ct_punkte[d[1]].position;
                const auto& cc = v.ct_punkte[d[2]].position;
                const auto q = geometrie::punkt_auf_dreieck(p, a, b, cc);
                const auto pq = vektor::minus(q, p);
                const float d2 = vektor::punkt(pq, pq);
                // The negated test also skips NaN distances and equal distances, so the lower
                // triangle index is kept.
                if (!(d2 < bester)) continue;
                bester = d2;
                bestes = t;
                ecke = eckgewichte(q, a, b, cc);
            }
            // The search stops once the best squared distance is below (6r)², for example 144
            // after ring 2. Otherwise it runs to kRinge. If no triangle is found, triangle 0 and
            // its first corner are used.
            const float radius = 6.0f * static_cast<float>(r);
            if (radius * radius > bester) break;
        }
        const auto& d = v.ziel_dreiecke[bestes].ecken;
        v.haut_bindung[j] = mischen({&v.ct_bindung[d[0]], &v.ct_bindung[d[1]], &v.ct_bindung[d[2]]}, ecke);
        v.haut_abstand[j] = std::sqrt(std::max(bester, 0.0f));
        v.haut_dreieck[j] = bestes;
    }
    return {};
}

// For each outfit bone byte found in a skin vertex slot, this takes the median head-and-neck share
// over the weighted vertices that use it. Medians above 0.9 snap to 1 and below 0.1 snap to 0.
Ergebnis<void> kopfnaehe(Verpflanzung& v) {
    v.kopf_hals = v.knochen.kopf_hals;
    std::array<std::vector<float>, 256> anteile;
    for (std::size_t j = 0; j < v.haut_bindung.size(); ++j) {
        if (summe(v.haut_bindung[j]) == 0) continue;
        const float a = anteil(v.haut_bindung[j], v.kopf_hals);
        const auto& p = v.haut.haut_punkte[j];
        for (int k = 0; k < 4; ++k) {
            if (p.gewichte[k] != 0) anteile[p.knochen[k]].push_back(a);
        }
    }
    v.kopfnah.clear();
    for (std::size_t k = 0; k < anteile.size(); ++k) {
        auto& liste = anteile[k];
        if (liste.empty()) continue;
        // Shares are finite quotients in 0..1: a plain sort is total here.
        std::ranges::sort(liste);
        // For an even count this takes the upper median.
        float m = liste[liste.size() / 2];
        if (m > 0.9f) m = 1.0f;
        if (m < 0.1f) m = 0.0f;
        v.kopfnah[static_cast<std::uint8_t>(k)] = m;
    }
    return {};
}

// The places are found first, then the first n steps of kSchritte run in order, with n cut to the
// table's length.
Ergebnis<void> bis_schritt(Verpflanzung& v, std::size_t n) {
    v.orte = Orte::finden(v.haut.haut_punkte);
    for (std::size_t i = 0; i < n && i < std::size(kSchritte); ++i) PRUEFE(kSchritte[i](v));
    return {};
}

}  // namespace dasam
