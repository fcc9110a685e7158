// Layers kept apart: the rigid parts on top of the head (housing, straps,
// gear) are pushed back out in front of the face skin that the relief and
// shaping stages moved; and corners the rebuild made where source corners
// sit take their bone binding, so the surface does not split when the head
// moves.
#include <algorithm>
#include <cmath>

#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "geometrie/geometrie.hpp"
#include "geometrie/naechstes.hpp"
#include "geometrie/naehe.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

using vektor::V3;

// Positions compared on a 1/64 grid: rounded half away from zero,
// saturated, NaN as 0.
using Lage = std::array<std::int32_t, 3>;

Lage lage_von(const V3& p) {
    return {zahl::gerundet<std::int32_t>(p[0] * 64.0f), zahl::gerundet<std::int32_t>(p[1] * 64.0f),
            zahl::gerundet<std::int32_t>(p[2] * 64.0f)};
}

// Whether the key or one of its 26 neighbours is in the sorted list; the
// neighbours are formed in 64 bits, so a saturated key has none beyond it.
bool nahe_an(std::span<const Lage> sortiert, const Lage& k) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dz = -1; dz <= 1; ++dz) {
                const std::int64_t c[3] = {std::int64_t{k[0]} + dx, std::int64_t{k[1]} + dy, std::int64_t{k[2]} + dz};
                if (std::any_of(c, c + 3, [](std::int64_t w) { return w < INT32_MIN || w > INT32_MAX; })) continue;
                const Lage n{static_cast<std::int32_t>(c[0]), static_cast<std::int32_t>(c[1]),
                             static_cast<std::int32_t>(c[2])};
                if (std::binary_search(sortiert.begin(), sortiert.end(), n)) return true;
            }
        }
    }
    return false;
}

// Per material index 1 when the material lies on top; one more entry, 0,
// for every index past the materials.
std::vector<std::uint8_t> oben_liste(const Umbau& u, const upkg::Paket& paket) {
    const auto& materialien = u.mesh().materialien;
    // A triangle names material 65535 at most.
    const std::size_t zahl = std::min<std::size_t>(materialien.size(), 0x10000);
    std::vector<std::uint8_t> oben(zahl + 1, 0);
    for (std::size_t m = 0; m < zahl; ++m) {
        oben[m] = liegt_oben(material_name(paket.importe, materialien, static_cast<std::uint16_t>(m)));
    }
    return oben;
}

// Material m by that list; an index past the materials reads the last entry.
bool ist_oben(std::span<const std::uint8_t> oben, std::uint16_t m) {
    return oben[std::min<std::size_t>(m, oben.size() - 1)] == 1;
}

// Where a point lies behind a crease of the skin, its nearest skin point is
// on the crease, and the triangles on either side are equally near: the one
// the query reached first may turn its normal by up to the crease's angle
// away from the line to the point. Answers that count as off to the side are
// asked again of every triangle at the same nearest point (within 1e-4,
// what rounding leaves of a tie); the one whose normal runs closest to that
// line, the first of equals, stands. Behind a crease that turns less than
// 90 degrees that one lies within 45 degrees.
naehe::Abstand am_knick(const naehe::Flaeche& f, const V3& p, const naehe::Abstand& a) {
    naehe::Abstand beste = a;
    f.je_dreieck(f.zelle_von(a.naechster), [&](std::uint32_t t) {
        const auto b = f.antwort(t, p);
        if (b && b->entfernung <= a.entfernung + 1e-4f && std::abs(b->abstand) > std::abs(beste.abstand)) beste = *b;
    });
    return beste;
}

// The skin's normal where its nearest point to p lies, blended from the
// normals of the nearest triangle's three points by where that point lies in
// it: behind a crease of the skin the faces' own normals jump, and two strap
// points a hair apart on either side of it were pushed apart or across each
// other by up to the crease's angle times the push. Blended, the push turns
// smoothly over the crease. A blend without length, or one more than 45
// degrees off the face's normal (the skin's points disagree on which way is
// out), leaves the face's normal.
V3 glatte_normale(const naehe::Flaeche& haut, std::span<const std::array<std::uint32_t, 3>> ecken,
                  std::span<const V3> punktnormalen, const naehe::Abstand& a) {
    const auto& e = ecken[a.dreieck];
    const auto& d = haut.dreiecke()[a.dreieck];
    const auto g = geometrie::baryzentrisch(a.naechster, d[0], d[1], d[2]);
    if (!g) return a.normale;
    // The nearest point lies in the triangle; rounding may put it a hair
    // outside.
    const float gv = std::clamp((*g)[1], 0.0f, 1.0f);
    const float gw = std::clamp((*g)[2], 0.0f, 1.0f);
    const float gu = std::max(1.0f - gv - gw, 0.0f);
    const V3 n = vektor::plus(vektor::plus(vektor::mal(punktnormalen[e[0]], gu), vektor::mal(punktnormalen[e[1]], gv)),
                              vektor::mal(punktnormalen[e[2]], gw));
    const float laenge = vektor::laenge(n);
    if (!(laenge > 1e-6f)) return a.normale;
    const V3 glatt = vektor::durch(n, laenge);
    return vektor::punkt(glatt, a.normale) >= 0.70710678f ? glatt : a.normale;
}

// At most this far a pass, in this many passes.
constexpr float kSchubJeDurchgang = 1.5f;
constexpr int kDurchgaenge = 4;
// The skin a point lies on is within the stage's reach: no further than it
// can push the point in all its passes. A nearest skin point further away
// lies elsewhere on the head (across it, where the rebuilt skin covers only
// the face), and a signed distance taken along the normal of a face that far
// off swings by the distance times every small turn the stages give that
// face: a strap at the back of the head measured against the face's rim was
// pulled forward into the head.
constexpr float kReichweite = kDurchgaenge * kSchubJeDurchgang;

// Which role a point plays when a push fades into a gap of the skin.
enum Rolle : std::uint8_t { kUnbeteiligt, kUeberHaut, kUeberLuecke };

// How far along a part its push fades out past the last point over skin.
constexpr float kAuslauf = 3.0f;

// A point over a gap takes the push of its nearest point over skin, nearest
// along the top parts' edges through points over the gap, scaled by
// 1 - distance / kAuslauf: a push that stopped at the gap's rim would leave
// a step there, which refinement and bevel fold over.
void auslaufen(std::span<V3> schub, std::span<const std::uint8_t> rolle, std::span<const std::uint32_t> anfang,
               std::span<const std::uint32_t> nachbar, std::span<const V3> punkte) {
    const auto n = static_cast<std::uint32_t>(punkte.size());
    const auto w = naechstes::naechste_saat(
        n, kAuslauf, [&](std::uint32_t i) { return rolle[i] == kUeberHaut; },
        [&](std::uint32_t i, auto&& besuche) {
            for (std::uint32_t k = anfang[i]; k < anfang[i + 1]; ++k) {
                if (rolle[nachbar[k]] == kUeberLuecke) besuche(nachbar[k]);
            }
        },
        [&](std::uint32_t i, std::uint32_t j) { return vektor::laenge(vektor::minus(punkte[j], punkte[i])); });
    for (std::uint32_t j = 0; j < n; ++j) {
        if (rolle[j] == kUeberLuecke && w.quelle[j] != naechstes::Saatwege::kKeine) {
            schub[j] = vektor::mal(schub[w.quelle[j]], 1.0f - w.weg[j] / kAuslauf);
        }
    }
}

}  // namespace

naehe::Flaeche haut_vorher(const Umbau& u, const upkg::Paket& paket) {
    const auto oben = oben_liste(u, paket);
    std::vector<naehe::Dreieck> vorher;
    const auto& rv = u.render().vertices;
    const auto& s = u.render().indizes;
    for (std::size_t k = u.schnitt.abschnitt; k < u.abschnitte().size(); ++k) {
        const auto& a = u.abschnitte()[k];
        if (ist_oben(oben, a.material)) continue;
        std::uint32_t gezaehlt = 0;
        for (std::size_t i = std::size_t{a.erster_index} + 1; i + 1 < s.size() && gezaehlt < a.flaechenzahl; ++i) {
            const std::uint16_t e[3] = {s[i - 1], s[i], s[i + 1]};
            if (e[0] == e[1] || e[1] == e[2] || e[0] == e[2]) continue;
            ++gezaehlt;
            if (e[0] >= rv.size() || e[1] >= rv.size() || e[2] >= rv.size()) continue;
            const naehe::Dreieck d{rv[e[0]].position, rv[e[1]].position, rv[e[2]].position};
            if ((d[0][2] + d[1][2] + d[2][2]) / 3.0f > 60.0f) vorher.push_back(d);
        }
    }
    return naehe::Flaeche::neu(std::move(vorher), 6.0f);
}

void schichten_trennen(Umbau& u, const upkg::Paket& paket, const naehe::Flaeche& vorher,
                       std::span<const V3> optikmitten,
                       const std::function<bool(std::uint32_t, const V3&)>& auf_optik) {
    auto& netz = u.netz;
    const auto n = static_cast<std::uint32_t>(netz.punkte.size());
    const auto liste = oben_liste(u, paket);
    const auto oben = [&](std::uint16_t m) { return ist_oben(liste, m); };

    std::vector<naehe::Dreieck> jetzt;
    std::vector<std::array<std::uint32_t, 3>> hautecken;  // the points of each skin triangle
    for (const auto& d : netz.dreiecke) {
        if (oben(d.material)) continue;
        const std::array<std::uint32_t, 3> e{netz.ecken[d.ecken[0]].punkt, netz.ecken[d.ecken[1]].punkt,
                                             netz.ecken[d.ecken[2]].punkt};
        const naehe::Dreieck t{netz.punkte[e[0]], netz.punkte[e[1]], netz.punkte[e[2]]};
        if ((t[0][2] + t[1][2] + t[2][2]) / 3.0f > 60.0f) {
            jetzt.push_back(t);
            hautecken.push_back(e);
        }
    }
    if (vorher.dreiecke().empty() || jetzt.empty()) return;
    const auto haut = naehe::Flaeche::neu(std::move(jetzt), 4.0f);
    // Per skin point the mean of its triangles' normals, each weighted by
    // its area and turned away from the skin's centroid as an answer whose
    // nearest point is that skin point is.
    std::vector<V3> hautnormalen(n, V3{0, 0, 0});
    for (std::size_t t = 0; t < hautecken.size(); ++t) {
        const auto& d = haut.dreiecke()[t];
        const V3 c = vektor::kreuz(vektor::minus(d[1], d[0]), vektor::minus(d[2], d[0]));
        for (std::size_t k = 0; k < 3; ++k) {
            const auto q = hautecken[t][k];
            hautnormalen[q] = vektor::plus(hautnormalen[q], haut.aussen(c, d[k]));
        }
    }
    for (auto& h : hautnormalen) {
        const float laenge = vektor::laenge(h);
        h = laenge > 1e-12f ? vektor::durch(h, laenge) : V3{0, 0, 0};
    }

    // Points of the top parts, and where two top materials meet: there the
    // parts are stitched, and pushing one side alone would open the seam.
    std::vector<std::uint8_t> auf_oben(n, 0), nur_oben(n, 1), fest(n, 0);
    std::vector<Lage> grenze;
    std::vector<std::array<std::uint32_t, 2>> kanten;  // both directions, in triangle order
    {
        std::vector<std::pair<Lage, std::uint32_t>> folge;  // (key, order of first use) -> material
        std::vector<std::uint16_t> material_von;
        for (const auto& d : netz.dreiecke) {
            const std::uint32_t p[3] = {netz.ecken[d.ecken[0]].punkt, netz.ecken[d.ecken[1]].punkt,
                                        netz.ecken[d.ecken[2]].punkt};
            if (!oben(d.material)) {
                for (const auto q : p) nur_oben[q] = 0;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                auf_oben[p[k]] = 1;
                kanten.push_back({p[k], p[(k + 1) % 3]});
                kanten.push_back({p[(k + 1) % 3], p[k]});
                folge.push_back({lage_von(netz.punkte[p[k]]), static_cast<std::uint32_t>(material_von.size())});
                material_von.push_back(d.material);
            }
        }
        // Stable by key: the first of each key brings its material; any later
        // one of another material marks the key a border.
        std::stable_sort(folge.begin(), folge.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < folge.size();) {
            std::size_t j = i + 1;
            bool anders = false;
            for (; j < folge.size() && folge[j].first == folge[i].first; ++j) {
                anders = anders || material_von[folge[j].second] != material_von[folge[i].second];
            }
            if (anders) grenze.push_back(folge[i].first);
            i = j;
        }
    }

    if (!netz.ecken.empty()) fest[netz.ecken[0].punkt] = 1;
    std::uint32_t optisch = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (auf_optik && auf_optik(i, netz.punkte[i])) {
            fest[i] = 1;
            ++optisch;
        }
    }
    if (optisch > 0) u.bericht.zeilen.push_back(text::f("Schichtentrennung: {} Optikpunkte festgehalten", optisch));
    if (!grenze.empty()) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (nahe_an(grenze, lage_von(netz.punkte[i]))) fest[i] = 1;
        }
    }

    // The top adjacency as count, prefix sum, fill.
    std::vector<std::uint32_t> anfang(n + 1, 0);
    for (const auto& k : kanten) ++anfang[k[0] + 1];
    for (std::uint32_t i = 0; i < n; ++i) anfang[i + 1] += anfang[i];
    std::vector<std::uint32_t> nachbar(kanten.size());
    {
        std::vector<std::uint32_t> frei(anfang.begin(), anfang.end() - 1);
        for (const auto& k : kanten) nachbar[frei[k[0]]++] = k[1];
    }

    const auto nahe_optik = [&](const V3& p) {
        return std::any_of(optikmitten.begin(), optikmitten.end(), [&](const V3& c) {
            const V3 v = vektor::minus(p, c);
            return vektor::punkt(v, v) < 4.5f * 4.5f;
        });
    };
    const auto frei = [&](std::uint32_t i) { return auf_oben[i] && nur_oben[i] && !fest[i]; };
    // Where a part runs over a gap in the skin (the back of the head, which
    // hair or a hood covers), its nearest skin point lies on the gap's rim
    // off to the side, and the distance along that rim triangle's normal
    // says nothing about how deep it lies: pushing along that normal drags
    // the part sideways, each half of it toward its own rim, into a kink.
    // An answer whose nearest point lies more than 45 degrees off the
    // normal through the point, at a crease off the best normal there,
    // counts as none, as does one beyond the stage's reach: the point lies
    // over the gap and takes its push from the part's points over skin
    // (auslaufen). A point within the 0.02 clearance lies on the skin,
    // whatever rounding says of the direction.
    const auto daneben = [](const naehe::Abstand& a) {
        return a.entfernung > 0.02f && a.entfernung * a.entfernung > 2.0f * a.abstand * a.abstand;
    };
    const auto frage = [&](const naehe::Flaeche& f, const V3& p) -> std::optional<naehe::Abstand> {
        auto a = f.abstand(p);
        if (a && !(a->entfernung <= kReichweite)) return std::nullopt;
        if (a && daneben(*a)) a = am_knick(f, p, *a);
        if (a && daneben(*a)) return std::nullopt;
        return a;
    };
    std::vector<V3> schub(n), alt_schub;
    std::vector<std::uint8_t> rolle(n);
    for (int pass = 0; pass < kDurchgaenge; ++pass) {
        std::fill(schub.begin(), schub.end(), V3{0, 0, 0});
        std::fill(rolle.begin(), rolle.end(), kUnbeteiligt);
        std::uint32_t geschoben = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const V3& p = netz.punkte[i];
            // The optic test first: it is cheap and has no side effect.
            if (!frei(i) || nahe_optik(p)) continue;
            rolle[i] = kUeberLuecke;
            const auto a = frage(haut, p);
            if (!a) continue;
            const auto b = frage(vorher, p);
            if (!b) continue;
            rolle[i] = kUeberHaut;
            // Deep behind the old skin (an inner strap) only keeps its depth.
            const float ziel = b->abstand > -1.0f ? 0.02f : b->abstand;
            if (a->abstand < ziel) {
                // Along the blended normal as far as brings the point to the
                // target in front of its nearest triangle.
                const V3 richtung = glatte_normale(haut, hautecken, hautnormalen, *a);
                const float weg = (ziel - a->abstand) / vektor::punkt(richtung, a->normale);
                schub[i] = vektor::mal(richtung, std::min(weg, kSchubJeDurchgang));
                ++geschoben;
            }
        }
        if (geschoben == 0) break;
        auslaufen(schub, rolle, anfang, nachbar, netz.punkte);
        alt_schub = schub;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t zahl = anfang[i + 1] - anfang[i];
            if (zahl == 0 || !frei(i)) continue;
            V3 summe{0, 0, 0};
            for (std::uint32_t k = anfang[i]; k < anfang[i + 1]; ++k) summe = vektor::plus(summe, alt_schub[nachbar[k]]);
            schub[i] = vektor::plus(vektor::mal(alt_schub[i], 0.7f),
                                    vektor::mal(vektor::durch(summe, static_cast<float>(zahl)), 0.3f));
        }
        for (std::uint32_t i = 0; i < n; ++i) netz.punkte[i] = vektor::plus(netz.punkte[i], schub[i]);
    }
}

namespace {

// A section's bone palette in the object data: the count byte behind the
// face count, then 16-bit entries whose low byte is the bone. None when the
// entries would run past the data; empty when the count byte lies outside.
std::optional<std::vector<std::uint8_t>> palette_von(std::span<const std::uint8_t> daten, const skelett::Abschnitt& a) {
    const std::uint64_t p = a.pos;
    if (p + 2 >= daten.size()) return std::vector<std::uint8_t>{};
    const std::uint64_t zahl = daten[p + 2];
    if (p + 3 + 2 * zahl > daten.size()) return std::nullopt;
    std::vector<std::uint8_t> aus(zahl);
    for (std::uint64_t i = 0; i < zahl; ++i) aus[i] = daten[p + 3 + 2 * i];
    return aus;
}

using Bindung = std::vector<std::array<std::uint8_t, 2>>;  // (bone, weight), ascending

}  // namespace

void trennschutz(Umbau& u, std::span<const std::uint8_t> daten) {
    const auto& netz = u.netz;
    constexpr std::uint16_t kKeins = 0xFFFF;

    std::map<std::uint16_t, std::vector<std::uint8_t>> paletten;
    for (std::size_t k = u.schnitt.abschnitt; k < u.abschnitte().size(); ++k) {
        if (auto p = palette_von(daten, u.abschnitte()[k])) paletten[u.abschnitte()[k].material] = std::move(*p);
    }
    const auto palette = [&](std::uint16_t m) -> const std::vector<std::uint8_t>* {
        const auto it = paletten.find(m);
        return it == paletten.end() ? nullptr : &it->second;
    };

    const std::size_t ecken = std::min(netz.ecken.size(), u.quellen.size());
    std::vector<std::uint16_t> material(ecken, kKeins);
    for (const auto& d : netz.dreiecke) {
        for (const auto e : d.ecken) {
            if (e < ecken) material[e] = d.material;
        }
    }
    const auto bindung = [&](std::uint32_t e) -> std::optional<Bindung> {
        const auto* pal = palette(material[e]);
        if (!pal) return std::nullopt;
        const auto& q = u.quellen[e];
        Bindung b;
        for (int k = 0; k < 4; ++k) {
            if (q.gewichte[k] == 0) continue;
            if (q.knochen[k] >= pal->size()) return std::nullopt;
            b.push_back({(*pal)[q.knochen[k]], q.gewichte[k]});
        }
        std::sort(b.begin(), b.end());
        return b;
    };

    // The corners that came from source render vertices come first.
    const std::uint64_t quellzahl = u.render().vertices.size() - std::min<std::uint64_t>(u.schnitt.vertex, u.render().vertices.size());
    std::vector<std::pair<Lage, std::uint32_t>> orte;
    for (std::uint32_t e = 0; e < ecken; ++e) {
        if (material[e] != kKeins) orte.push_back({lage_von(netz.punkte[netz.ecken[e].punkt]), e});
    }
    std::sort(orte.begin(), orte.end());
    for (std::size_t i = 0; i < orte.size();) {
        std::size_t j = i + 1;
        while (j < orte.size() && orte[j].first == orte[i].first) ++j;
        const std::span gruppe(orte.begin() + static_cast<std::ptrdiff_t>(i), orte.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
        if (gruppe.size() < 2) continue;

        // The source corners must agree; without any, the lowest corner leads.
        std::optional<Bindung> ref;
        bool einig = true;
        for (const auto& [lage, e] : gruppe) {
            if (e >= quellzahl) break;
            const auto b = bindung(e);
            if (!ref) {
                ref = b;
                if (!ref) break;
            } else if (b != ref) {
                einig = false;
            }
        }
        if (gruppe.front().second >= quellzahl) ref = bindung(gruppe.front().second);
        if (!ref || !einig) continue;

        for (const auto& [lage, e] : gruppe) {
            if (e < quellzahl || bindung(e) == ref) continue;
            const auto* pal = palette(material[e]);
            if (!pal || pal->empty() || ref->size() > 4) continue;
            std::array<std::uint8_t, 4> knochen{}, gewichte{};
            bool passt = true;
            // A palette holds at most 255 bones, so every slot fits a byte.
            for (std::size_t k = 0; k < ref->size() && passt; ++k) {
                const auto j = std::find(pal->begin(), pal->end(), (*ref)[k][0]);
                passt = j != pal->end();
                if (passt) {
                    knochen[k] = static_cast<std::uint8_t>(j - pal->begin());
                    gewichte[k] = (*ref)[k][1];
                }
            }
            if (!passt) continue;
            u.quellen[e].knochen = knochen;
            u.quellen[e].gewichte = gewichte;
        }
    }
}

}  // namespace samkopf
