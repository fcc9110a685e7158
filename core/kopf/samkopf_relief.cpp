// Relief from the normal map: the face skin is raised along its normals by
// the heights integrated from its material's normal texture, braked where it
// would fold over, open a slit between touching layers, or stand steeper
// than its edges allow; then the snout is pulled back, with or without
// relief.
#include <algorithm>
#include <cmath>

#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "formate/material.hpp"
#include "formate/textur.hpp"
#include "geometrie/relief.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

using vektor::V3;

// Smoothstep over [0, 1]; NaN counts as 0, so a broken position gets no
// weight.
float glatt(float u) {
    if (!(u > 0.0f)) return 0.0f;
    if (u > 1.0f) u = 1.0f;
    return u * u * (3.0f - 2.0f * u);
}

// A packed render vertex normal: bytes z, y, x, each (b - 128) / -127; one
// without length points up.
V3 normale_aus(std::uint32_t gepackt) {
    const auto k = [gepackt](int byte) {
        return (static_cast<float>((gepackt >> (8 * byte)) & 0xFFu) - 128.0f) / -127.0f;
    };
    const V3 n{k(2), k(1), k(0)};
    const float l = vektor::laenge(n);
    if (!(l > 1e-6f)) return {0, 0, 1};
    return vektor::durch(n, l);
}

}  // namespace

// Count, prefix sum, fill.
Nachbarn::Nachbarn(const brille::Netz& netz) : anfang(netz.punkte.size() + 1, 0) {
    const auto kanten = [&](auto&& f) {
        for (const auto& d : netz.dreiecke) {
            const std::uint32_t p[3] = {netz.ecken[d.ecken[0]].punkt, netz.ecken[d.ecken[1]].punkt,
                                        netz.ecken[d.ecken[2]].punkt};
            for (int k = 0; k < 3; ++k) f(p[k], p[(k + 1) % 3]);
        }
    };
    kanten([&](std::uint32_t a, std::uint32_t b) {
        ++anfang[a + 1];
        ++anfang[b + 1];
    });
    for (std::size_t i = 1; i < anfang.size(); ++i) anfang[i] += anfang[i - 1];
    liste.resize(anfang.back());
    std::vector<std::uint32_t> frei(anfang.begin(), anfang.end() - 1);
    kanten([&](std::uint32_t a, std::uint32_t b) {
        liste[frei[a]++] = b;
        liste[frei[b]++] = a;
    });
}

namespace {

// Every triangle edge between two different points once, as (smaller,
// larger), ascending, with its length: points do not move until the end.
std::vector<Kante> kantenliste(const brille::Netz& netz) {
    std::vector<std::uint64_t> schluessel;
    schluessel.reserve(netz.dreiecke.size() * 3);
    for (const auto& d : netz.dreiecke) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = netz.ecken[d.ecken[k]].punkt, b = netz.ecken[d.ecken[(k + 1) % 3]].punkt;
            if (a != b) schluessel.push_back(std::uint64_t{std::min(a, b)} << 32 | std::max(a, b));
        }
    }
    std::sort(schluessel.begin(), schluessel.end());
    schluessel.erase(std::unique(schluessel.begin(), schluessel.end()), schluessel.end());
    std::vector<Kante> aus;
    aus.reserve(schluessel.size());
    for (const auto s : schluessel) {
        const auto a = static_cast<std::uint32_t>(s >> 32), b = static_cast<std::uint32_t>(s);
        aus.push_back({a, b, vektor::laenge(vektor::minus(netz.punkte[a], netz.punkte[b]))});
    }
    return aus;
}

// Pulls the two ends of each pair toward each other until their raised
// positions p + n d stand at most 1 + `grenze` times further apart than the
// points: both displacements scaled by min(ziel / q, 1), for up to `runden`
// rounds. Answers the pairs scaled in the first round.
std::uint32_t bremsen(std::span<const Kante> paare, std::span<const V3> punkte, std::span<const V3> normale,
                      std::vector<float>& d, float min_laenge, float grenze, float ziel, std::uint32_t runden) {
    std::uint32_t gezaehlt = 0;
    for (std::uint32_t r = 0; r < runden; ++r) {
        float groesster = 0;
        for (const auto& k : paare) {
            if (!(k.laenge >= min_laenge)) continue;
            const V3 hoch_a = vektor::plus(punkte[k.a], vektor::mal(normale[k.a], d[k.a]));
            const V3 hoch_b = vektor::plus(punkte[k.b], vektor::mal(normale[k.b], d[k.b]));
            const float q = vektor::laenge(vektor::minus(hoch_a, hoch_b)) / k.laenge;
            const float ueber = q - 1.0f;
            groesster = std::max(groesster, ueber);
            if (!(ueber > grenze)) continue;
            const float f = std::min(ziel / q, 1.0f);
            d[k.a] = d[k.a] * f;
            d[k.b] = d[k.b] * f;
            if (r == 0) ++gezaehlt;
        }
        if (!(groesster > grenze)) break;
    }
    return gezaehlt;
}

}  // namespace

std::vector<Kante> spaltpaare(const brille::Netz& netz, const Nachbarn& nachbarn) {
    constexpr float kZelle = 1.2f;
    const auto n = static_cast<std::uint32_t>(netz.punkte.size());
    struct Eintrag {
        std::array<std::int32_t, 3> zelle;
        std::uint32_t punkt;
        bool operator<(const Eintrag& o) const { return zelle != o.zelle ? zelle < o.zelle : punkt < o.punkt; }
    };
    std::vector<Eintrag> gitter(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto& p = netz.punkte[i];
        gitter[i] = {{zahl::saettigen<std::int32_t>(std::floor(p[0] / kZelle)),
                      zahl::saettigen<std::int32_t>(std::floor(p[1] / kZelle)),
                      zahl::saettigen<std::int32_t>(std::floor(p[2] / kZelle))},
                     i};
    }
    std::vector<std::array<std::int32_t, 3>> zelle_von(n);
    for (const auto& e : gitter) zelle_von[e.punkt] = e.zelle;
    std::sort(gitter.begin(), gitter.end());

    // The ring set of a is every point stamped a + 1.
    std::vector<std::uint32_t> stempel(n, 0);
    std::vector<std::uint32_t> schlange;
    std::vector<Kante> paare;
    for (std::uint32_t a = 0; a < n; ++a) {
        schlange.assign(1, a);
        stempel[a] = a + 1;
        std::size_t von = 0;
        for (int ring = 0; ring < 5; ++ring) {
            const std::size_t bis = schlange.size();
            for (std::size_t i = von; i < bis; ++i) {
                for (const auto nb : nachbarn.von(schlange[i])) {
                    if (stempel[nb] == a + 1) continue;
                    stempel[nb] = a + 1;
                    schlange.push_back(nb);
                }
            }
            von = bis;
        }

        const V3& pa = netz.punkte[a];
        const auto& z = zelle_von[a];
        std::optional<std::uint32_t> bester;
        float bester_abstand = 1.44f;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    // In 64 bits: a saturated cell has no neighbour beyond it.
                    const std::int64_t c[3] = {std::int64_t{z[0]} + dx, std::int64_t{z[1]} + dy,
                                               std::int64_t{z[2]} + dz};
                    if (std::any_of(c, c + 3, [](std::int64_t w) { return w < INT32_MIN || w > INT32_MAX; })) continue;
                    const Eintrag unten{{static_cast<std::int32_t>(c[0]), static_cast<std::int32_t>(c[1]),
                                         static_cast<std::int32_t>(c[2])},
                                        0};
                    // Inside a cell in ascending point order; only b > a.
                    for (auto it = std::lower_bound(gitter.begin(), gitter.end(), Eintrag{unten.zelle, a + 1});
                         it != gitter.end() && it->zelle == unten.zelle; ++it) {
                        const std::uint32_t b = it->punkt;
                        if (stempel[b] == a + 1) continue;
                        const V3 v = vektor::minus(netz.punkte[b], pa);
                        const float q = vektor::punkt(v, v);
                        if (q < bester_abstand) {
                            bester_abstand = q;
                            bester = b;
                        }
                    }
                }
            }
        }
        if (bester) paare.push_back({a, *bester, vektor::laenge(vektor::minus(pa, netz.punkte[*bester]))});
    }
    return paare;
}

std::shared_ptr<const relief::Hoehenkarte> hoehenkarte(Relief& relief, const upkg::Paket& paket,
                                                       std::span<const std::int64_t> materialien,
                                                       std::uint16_t material) {
    if (material >= materialien.size() || !relief.paket) return nullptr;
    if (ist_starr(material_name(paket.importe, materialien, material))) return nullptr;
    const auto verweis = material::pfad(paket, materialien[material]);
    if (!verweis) return nullptr;
    const upkg::Paket& tex = *relief.paket;
    const auto gefunden = material::finde(tex, *verweis);
    if (!gefunden) return nullptr;
    const auto normal = material::kanaele(tex, relief.bytes, *gefunden).normal;
    if (!normal) return nullptr;
    if (const auto it = relief.karten.find(*normal); it != relief.karten.end()) return it->second;

    const auto daten = tex.objekt_daten(relief.bytes, *normal);
    if (!daten) return nullptr;
    auto karte = [&]() -> std::optional<relief::Hoehenkarte> {
        const auto textur = textur::lese(*daten, tex.namen);
        if (!textur) return std::nullopt;
        const auto bild = textur::nach_rgba(*textur, 0, textur::palette_von(tex, relief.bytes, *textur));
        // A picture without pixels would be sampled modulo 0.
        if (!bild || bild->leer()) return std::nullopt;
        return relief::Hoehenkarte::aus_normalkarte(bild->daten, bild->breite, bild->hoehe, false, 10, 3);
    }();
    if (!karte || karte->hoehen.empty()) return nullptr;
    auto geteilt = std::make_shared<const relief::Hoehenkarte>(std::move(*karte));
    relief.karten.emplace(*normal, geteilt);
    return geteilt;
}

namespace {

// Total order for heights: NaN last.
bool tiefer(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

// Raises the points of the face skin; nothing when fewer than 101 points
// take a height.
void heben(Umbau& u, const upkg::Paket& paket, Relief& relief) {
    auto& netz = u.netz;
    auto& zeilen = u.bericht.zeilen;
    const auto n = static_cast<std::uint32_t>(netz.punkte.size());
    const auto& materialien = u.mesh().materialien;

    // Each material met is resolved once: its map, and whether it is rigid.
    std::vector<std::shared_ptr<const relief::Hoehenkarte>> karten(materialien.size());
    std::vector<std::uint8_t> geklaert(materialien.size(), 0);
    std::vector<std::uint8_t> starr(materialien.size(), 0);
    const auto klaeren = [&](std::uint16_t m) {
        if (m >= materialien.size() || geklaert[m]) return;
        geklaert[m] = 1;
        starr[m] = ist_starr(material_name(paket.importe, materialien, m));
        karten[m] = hoehenkarte(relief, paket, materialien, m);
    };

    std::vector<float> summe(n, 0.0f);
    std::vector<std::uint32_t> proben(n, 0);
    for (const auto& d : netz.dreiecke) {
        klaeren(d.material);
        if (d.material >= materialien.size() || !karten[d.material]) continue;
        for (const auto e : d.ecken) {
            const auto& ecke = netz.ecken[e];
            summe[ecke.punkt] += karten[d.material]->hoehe(ecke.u, ecke.v);
            ++proben[ecke.punkt];
        }
    }
    std::vector<float> mittel(n, 0.0f);
    std::vector<float> sortiert;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (proben[i] == 0) continue;
        mittel[i] = summe[i] / static_cast<float>(proben[i]);
        sortiert.push_back(mittel[i]);
    }
    if (sortiert.size() < 101) return;
    std::sort(sortiert.begin(), sortiert.end(), tiefer);
    const auto rang = [&](float q) {
        return sortiert[zahl::saettigen<std::size_t>(static_cast<float>(sortiert.size() - 1) * q)];
    };
    const float median = rang(0.5f);
    const float spanne = rang(0.99f) - rang(0.01f);
    const float staerke = relief.staerke;
    // A flat map spreads nothing: every height sits on the median.
    const float skala = staerke / std::max(spanne, 1e-6f);

    // Point normals: the mean of the decoded normals of their corners.
    std::vector<V3> normale(n, V3{0, 0, 0});
    std::vector<std::uint8_t> hat_normale(n, 0);
    for (std::size_t c = 0; c < netz.ecken.size() && c < u.quellen.size(); ++c) {
        auto& s = normale[netz.ecken[c].punkt];
        s = vektor::plus(s, normale_aus(u.quellen[c].normale));
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const float l = vektor::laenge(normale[i]);
        if (l >= 1e-6f) {
            normale[i] = vektor::durch(normale[i], l);
            hat_normale[i] = 1;
        } else {
            normale[i] = {0, 0, 0};
        }
    }

    // Fixed: on a rigid triangle, without a height, or the anchor, whose
    // place the write-back relies on. A fixed point's d stays 0 throughout.
    std::vector<std::uint8_t> fest(n, 0);
    for (const auto& d : netz.dreiecke) {
        if (d.material < materialien.size() && starr[d.material]) {
            for (const auto e : d.ecken) fest[netz.ecken[e].punkt] = 1;
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) fest[i] |= proben[i] == 0;
    if (!netz.ecken.empty()) fest[netz.ecken[0].punkt] = 1;
    const Nachbarn nachbarn(netz);

    // Raw displacement, at most the strength times the local edge span
    // (0.1 to 1 of it over 6): fine meshes take fine detail.
    std::vector<float> d(n, 0.0f);
    std::uint32_t behandelt = 0, halbe = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (fest[i]) continue;
        const float span = i < u.mass.size() ? u.mass[i] : 0.0f;
        // NaN in the span takes the lower bound.
        const float w = std::min(1.0f, std::max(0.1f, span / 6.0f));
        d[i] = std::clamp(w * (mittel[i] - median) * skala, -w * staerke, w * staerke);
        ++behandelt;
        halbe += w < 0.5f;
    }
    zeilen.push_back(text::f("Relief: {} von {} Punkten unter halber Spanne (Merkmal)", halbe, behandelt));

    std::vector<float> alt;
    for (int pass = 0; pass < 3; ++pass) {
        alt = d;
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto nb = nachbarn.von(i);
            if (nb.empty() || fest[i]) continue;
            float s = 0;
            for (const auto j : nb) s += alt[j];
            d[i] = 0.7f * alt[i] + 0.3f * (s / static_cast<float>(nb.size()));
        }
    }

    // Folds: where the faces round a point turn against each other, their
    // summed area normals cancel; full relief only above 0.96 of agreement.
    {
        std::vector<V3> flaeche(n, V3{0, 0, 0});
        std::vector<float> laenge(n, 0.0f);
        for (const auto& t : netz.dreiecke) {
            const std::uint32_t p[3] = {netz.ecken[t.ecken[0]].punkt, netz.ecken[t.ecken[1]].punkt,
                                        netz.ecken[t.ecken[2]].punkt};
            const V3 c = vektor::kreuz(vektor::minus(netz.punkte[p[1]], netz.punkte[p[0]]),
                                       vektor::minus(netz.punkte[p[2]], netz.punkte[p[0]]));
            const float l = vektor::laenge(c);
            if (!(l >= 1e-12f)) continue;
            for (const auto q : p) {
                flaeche[q] = vektor::plus(flaeche[q], c);
                laenge[q] += l;
            }
        }
        std::uint32_t gedaempft = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!(laenge[i] >= 1e-12f)) continue;
            const float s = glatt((vektor::laenge(flaeche[i]) / laenge[i] - 0.8f) / 0.16f);
            if (s < 0.999f && std::fabs(d[i]) > 1e-6f) ++gedaempft;
            d[i] = d[i] * s;
        }
        zeilen.push_back(text::f("Relief: {} Punkte an Falten gedaempft", gedaempft));
    }

    // Slope brake: neighbours may differ by at most half their distance; the
    // excess is taken from the higher and given to the lower end, all of it
    // by the free end when the other is fixed.
    const auto kanten = kantenliste(netz);
    {
        std::uint32_t steil = 0;
        for (int runde = 0; runde < 32; ++runde) {
            float groesster = 0;
            for (const auto& k : kanten) {
                if (!(k.laenge >= 1e-4f)) continue;
                const float ueber = std::fabs(d[k.a] - d[k.b]) - 0.5f * k.laenge;
                if (!(ueber > 0.0f)) continue;
                if (runde == 0) ++steil;
                groesster = std::max(groesster, ueber / k.laenge);
                const std::uint32_t hoch = d[k.a] > d[k.b] ? k.a : k.b;
                const std::uint32_t tief = hoch == k.a ? k.b : k.a;
                if (fest[hoch] && !fest[tief]) {
                    d[tief] += ueber;
                } else if (fest[tief] && !fest[hoch]) {
                    d[hoch] -= ueber;
                } else if (!fest[hoch] && !fest[tief]) {
                    d[hoch] -= ueber / 2.0f;
                    d[tief] += ueber / 2.0f;
                }
            }
            if (groesster < 0.01f) break;
        }
        zeilen.push_back(text::f("Relief: {} Kanten steiler als die Bremse", steil));
    }

    // Slit rims: both sides of a slit whose normals do not agree, and three
    // rings round them, keep little or none of their relief, so lips and
    // eyelids neither open nor cross.
    const auto paare = spaltpaare(netz, nachbarn);
    {
        constexpr std::uint8_t kKeine = 255;
        std::vector<std::uint8_t> stufe(n, kKeine);
        std::vector<std::uint32_t> rand;
        for (const auto& p : paare) {
            const bool einig = hat_normale[p.a] && hat_normale[p.b] &&
                               vektor::punkt(normale[p.a], normale[p.b]) >= 0.1f;
            if (einig) continue;
            for (const auto q : {p.a, p.b}) {
                if (stufe[q] == kKeine) rand.push_back(q);
                stufe[q] = 0;
            }
        }
        std::vector<std::uint32_t> naechster;
        for (std::uint8_t ring = 1; ring <= 3; ++ring) {
            naechster.clear();
            for (const auto q : rand) {
                for (const auto j : nachbarn.von(q)) {
                    if (stufe[j] != kKeine) continue;
                    stufe[j] = ring;
                    naechster.push_back(j);
                }
            }
            rand.swap(naechster);
        }
        constexpr float kFaktor[4] = {0.0f, 0.15f, 0.4f, 0.75f};
        std::uint32_t beruhigt = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (stufe[i] == kKeine) continue;
            beruhigt += std::fabs(d[i]) > 1e-6f;
            d[i] = d[i] * kFaktor[stufe[i]];
        }
        zeilen.push_back(text::f("Relief: {} Punkte am Spaltrand beruhigt", beruhigt));
    }

    // The snout keeps its modelled shape (the pull-back below reshapes it).
    {
        std::uint32_t still = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const V3& p = netz.punkte[i];
            const float wx = glatt((2.4f - std::fabs(p[0])) / 1.4f);
            const float wlo = glatt((p[2] - 69.2f) / 1.1f);
            const float whi = glatt((73.4f - p[2]) / 1.4f);
            const float wy = glatt((p[1] - 9.4f) * 2.0f);
            const float w = wy * wx * whi * wlo;
            if (w > 0.001f && std::fabs(d[i]) > 1e-6f) {
                d[i] = d[i] * (1.0f - w);
                ++still;
            }
        }
        zeilen.push_back(text::f("Relief: {} Punkte an der Schnauze stillgelegt", still));
    }

    const auto zu = bremsen(paare, netz.punkte, normale, d, 1e-4f, 0.02f, 1.02f, 12);
    zeilen.push_back(text::f("Relief: {} Spaltpaare gefunden, {} zugehalten", paare.size(), zu));
    const auto gebremst = bremsen(kanten, netz.punkte, normale, d, 1e-6f, 0.25f, 1.25f, 8);
    zeilen.push_back(text::f("Relief: {} Kanten gebremst", gebremst));

    for (std::uint32_t i = 0; i < n; ++i) {
        if (std::fabs(d[i]) >= 1e-6f && hat_normale[i]) {
            netz.punkte[i] = vektor::plus(netz.punkte[i], vektor::mal(normale[i], d[i]));
        }
    }
}

}  // namespace

void relief_heben(Umbau& u, const upkg::Paket& paket, Relief* relief) {
    if (relief) heben(u, paket, *relief);

    // The snout pull-back runs on every mesh.
    std::uint32_t zurueck = 0;
    for (auto& p : u.netz.punkte) {
        const float w = glatt((p[1] - 9.8f) * 2.0f) * glatt((2.4f - std::fabs(p[0])) / 1.4f) * 0.55f *
                        glatt((73.4f - p[2]) / 1.4f) * glatt((p[2] - 69.6f) / 1.1f);
        if (w > 1e-4f) {
            p[1] -= w;
            ++zurueck;
        }
    }
    u.bericht.zeilen.push_back(text::f("Schnauze: {} Punkte zurueckgenommen", zurueck));
}

}  // namespace samkopf
