// Sam's goggles taken apart from the rest of his mesh: per section, the
// triangles that belong to the goggles, found on the geometry or carried over
// from the mesh before its rebuild, and the hole protection that leaves
// goggle triangles glued flat onto the rest where they are.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

// Seeds lie wholly above the head's top; growth never passes a triangle that
// reaches down to the face.
constexpr float kSaatUeber = 78.5f;
// Growth only enters a triangle whose lowest corner is at or above this height, so the goggles can
// spread down from the seeds only as far as 62.
constexpr float kWachsenAb = 62.0f;
// |cos| above this: the angle between the normals is below about 50.2 or
// above 129.8 degrees, the goggle triangle lies flat on its rest neighbour.
constexpr float kFlach = 0.64f;
// The most passes of hole protection; each pass can expose new hole edges next to the triangles it
// moved.
constexpr int kSchutzRunden = 8;
// The most passes of label spreading in uebertragen; it stops earlier once a pass changes no
// corner.
constexpr int kUebertragRunden = 12;

using Punkt64 = std::array<std::int32_t, 3>;

// Each coordinate is scaled by 64 and passed through zahl::gerundet, so vertices whose scaled
// coordinates land on the same integer triple count as one point, such as duplicates split for
// seams or normals.
Punkt64 geschweisst(const vektor::V3& p) {
    return {zahl::gerundet<std::int32_t>(p[0] * 64.0f), zahl::gerundet<std::int32_t>(p[1] * 64.0f),
            zahl::gerundet<std::int32_t>(p[2] * 64.0f)};
}

// One number per welded position, so that an edge is the pair of two
// numbers: vertices sorted by their welded position, ties by index.
struct Schweissung {
    std::vector<Punkt64> punkt;      // per render vertex
    std::vector<std::uint32_t> nummer;  // per render vertex

    // Sorting the indices by welded point puts equal points next to each other, so one pass can
    // give them one shared number; numbers start at 0 and rise by one per distinct point.
    explicit Schweissung(std::span<const skelett::RenderVertex> vertices) {
        const std::size_t n = vertices.size();
        punkt.resize(n);
        for (std::size_t i = 0; i < n; ++i) punkt[i] = geschweisst(vertices[i].position);
        std::vector<std::uint32_t> folge(n);
        for (std::size_t i = 0; i < n; ++i) folge[i] = static_cast<std::uint32_t>(i);
        std::ranges::sort(folge, [&](std::uint32_t a, std::uint32_t b) {
            return punkt[a] != punkt[b] ? punkt[a] < punkt[b] : a < b;
        });
        nummer.resize(n);
        std::uint32_t nr = 0;
        for (std::size_t k = 0; k < n; ++k) {
            // A new number starts only where the welded point differs from the one before in
            // sorted order. Example: welded points P, Q, P for vertices 0, 1, 2, with P below Q,
            // sort to 0, 2, 1 and get numbers 0, 0, 1.
            if (k > 0 && punkt[folge[k]] != punkt[folge[k - 1]]) ++nr;
            nummer[folge[k]] = nr;
        }
    }

    // The welded edge from corner a to corner b, the same either way round.
    std::uint64_t kante(std::uint16_t a, std::uint16_t b) const {
        const std::uint64_t x = nummer[a], y = nummer[b];
        // The smaller number goes in the high 32 bits, so (a, b) and (b, a) give one key; an edge
        // whose corners weld together gets x equal to y.
        return x < y ? (x << 32 | y) : (y << 32 | x);
    }
    std::array<std::uint64_t, 3> kanten(const Dreieck16& d) const {
        return {kante(d[0], d[1]), kante(d[1], d[2]), kante(d[2], d[0])};
    }
};

// Lowest z of the three corners; it decides both seeding and growth.
float tiefste_hoehe(const Dreieck16& d, std::span<const skelett::RenderVertex> v) {
    return std::min({v[d[0]].position[2], v[d[1]].position[2], v[d[2]].position[2]});
}

vektor::V3 einheitsnormale(const Dreieck16& d, std::span<const skelett::RenderVertex> v) {
    const auto& a = v[d[0]].position;
    // The cross product of two edge vectors from corner 0 follows the winding, so a reversed
    // triangle gets the opposite normal.
    const vektor::V3 n = vektor::kreuz(vektor::minus(v[d[1]].position, a), vektor::minus(v[d[2]].position, a));
    // NaN lengths take the floor too, so a broken triangle gives NaN, which
    // no comparison below accepts.
    const float l = vektor::laenge(n);
    return vektor::durch(n, l > 1e-9f ? l : 1e-9f);
}

// Rigid words of the decomposition: fewer than ist_starr knows, since radios,
// eyes and hair are no goggles.
bool starr(std::string_view klein) {
    // Substring matches on a name the caller has already lowercased, so any material name that
    // contains one of these words counts.
    for (std::string_view wort : {"plastic", "equipment", "gear", "glow", "binoc"}) {
        if (klein.find(wort) != std::string_view::npos) return true;
    }
    return false;
}

// Goggle triangles of one rigid section: grown from the seeds over welded
// edges of the section's own triangles.
std::vector<std::uint8_t> geometrisch(std::span<const Dreieck16> dreiecke, std::span<const skelett::RenderVertex> v,
                                      const Schweissung& schweiss) {
    // Edge adjacency as a list sorted by (edge, triangle).
    std::vector<std::pair<std::uint64_t, std::uint32_t>> karte;
    // Three entries per triangle, one for each welded edge.
    karte.reserve(3 * dreiecke.size());
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        for (std::uint64_t k : schweiss.kanten(dreiecke[t])) karte.emplace_back(k, static_cast<std::uint32_t>(t));
    }
    // Sorting the pairs groups every triangle on one edge into a run, which lower_bound below
    // finds.
    std::ranges::sort(karte);

    std::vector<std::uint8_t> brille(dreiecke.size(), 0);
    std::vector<std::uint32_t> stapel;
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        // Seeds are marked before they are pushed, as is every triangle grown into later, so no
        // triangle enters the stack twice.
        if (tiefste_hoehe(dreiecke[t], v) > kSaatUeber) {
            brille[t] = 1;
            stapel.push_back(static_cast<std::uint32_t>(t));
        }
    }
    while (!stapel.empty()) {
        const std::uint32_t t = stapel.back();
        stapel.pop_back();
        for (std::uint64_t k : schweiss.kanten(dreiecke[t])) {
            // Triangle 0 is the smallest second value, so this finds the first entry of edge k's
            // run.
            auto it = std::ranges::lower_bound(karte, std::pair{k, std::uint32_t{0}});
            for (; it != karte.end() && it->first == k; ++it) {
                const std::uint32_t n = it->second;
                // The negated comparison also turns away triangles whose height is NaN; the
                // current triangle appears in its own run too but is already marked.
                if (brille[n] || !(tiefste_hoehe(dreiecke[n], v) >= kWachsenAb)) continue;
                brille[n] = 1;
                stapel.push_back(n);
            }
        }
    }
    return brille;
}

// Goggle triangles carried over from the sets: labels spread from labelled
// corners to undecided ones over the section's triangles.
std::vector<std::uint8_t> uebertragen(std::span<const Dreieck16> dreiecke, std::size_t vertexzahl,
                                      const Vorgabe& vorgabe, bool probe) {
    // 0 undecided, 1 goggles, 2 rest; a vertex in both sets is goggles.
    std::vector<std::uint8_t> marke(vertexzahl, 0);
    for (std::size_t i = 0; i < vertexzahl; ++i) {
        const auto nr = static_cast<std::uint16_t>(i);
        // The index is cast to 16 bits to look it up in the sets; goggles is tested first, so a
        // vertex in both sets is goggles.
        marke[i] = vorgabe.brille.contains(nr) ? 1 : vorgabe.rest.contains(nr) ? 2 : 0;
    }
    for (int runde = 0; runde < kUebertragRunden; ++runde) {
        bool geaendert = false;
        // Labels set earlier in a pass are seen by later triangles of the same pass, so one pass
        // can carry a label across several triangles.
        for (const auto& d : dreiecke) {
            std::uint8_t l = 0;
            bool streit = false;
            for (std::uint16_t e : d) {
                if (marke[e] == 0) continue;
                if (l != 0 && marke[e] != l) streit = true;
                l = marke[e];
            }
            // Triangles whose labelled corners disagree pass nothing on. Example: corners labelled
            // 1, 0, 0 become 1, 1, 1; corners labelled 1, 2, 0 stay as they are.
            if (l == 0 || streit) continue;
            for (std::uint16_t e : d) {
                if (marke[e] == 0) {
                    marke[e] = l;
                    geaendert = true;
                }
            }
        }
        if (!geaendert) break;
    }
    if (probe) {
        std::array<std::size_t, 3> zahl{};
        for (std::uint8_t m : marke) ++zahl[m];
        std::fputs(text::f("      uebertragen: {} Brillenpunkte, {} Restpunkte, {} unbestimmt                      "
                           "(Vorgabe {} / {})\n",
                           zahl[1], zahl[2], zahl[0], vorgabe.brille.size(), vorgabe.rest.size())
                       .c_str(),
                   stderr);
    }
    std::vector<std::uint8_t> brille(dreiecke.size(), 0);
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        const auto& d = dreiecke[t];
        // A triangle is goggles only when all three corners are labelled goggles; a corner left
        // undecided after the last pass makes it rest.
        brille[t] = marke[d[0]] == 1 && marke[d[1]] == 1 && marke[d[2]] == 1;
    }
    return brille;
}

// Rebuilds the sorted, duplicate-free corner list and the triangle count from the current goggle
// triangles; it is needed after any change to brillendreiecke.
void punkte_neu(Zerlegt& z) {
    z.brillenpunkte.clear();
    for (const auto& d : z.brillendreiecke) z.brillenpunkte.insert(z.brillenpunkte.end(), d.begin(), d.end());
    std::ranges::sort(z.brillenpunkte);
    z.brillenpunkte.erase(std::ranges::unique(z.brillenpunkte).begin(), z.brillenpunkte.end());
    z.brillenzahl = static_cast<std::uint32_t>(z.brillendreiecke.size());
}

using Kantenzahl = std::unordered_map<std::uint64_t, std::uint32_t>;

// Counts how many triangles of all sections together use each welded edge: rest triangles always,
// goggle triangles only when mit_brille is set.
Kantenzahl kanten_zaehlen(std::span<const Zerlegt> teile, const Schweissung& schweiss, bool mit_brille) {
    Kantenzahl zahl;
    for (const auto& z : teile) {
        for (const auto& d : z.restdreiecke) {
            for (std::uint64_t k : schweiss.kanten(d)) ++zahl[k];
        }
        if (!mit_brille) continue;
        for (const auto& d : z.brillendreiecke) {
            for (std::uint64_t k : schweiss.kanten(d)) ++zahl[k];
        }
    }
    return zahl;
}

// Edges where exactly one rest triangle meets goggle triangles.
bool lochkante(std::uint64_t k, const Kantenzahl& rest, const Kantenzahl& alle) {
    const auto r = rest.find(k);
    const auto a = alle.find(k);
    // Example: an edge shared by one rest and one goggle triangle has rest 1 and all 2 and counts;
    // an edge between two rest triangles has rest 2 and does not.
    return r != rest.end() && r->second == 1 && a != alle.end() && a->second >= 2;
}

void lochschutz(std::vector<Zerlegt>& teile, std::span<const skelett::RenderVertex> v, const Schweissung& schweiss,
                bool probe) {
    // Moving a triangle from goggles to rest leaves the total per edge unchanged, so this count is
    // made once and stays valid for every pass.
    const Kantenzahl alle = kanten_zaehlen(teile, schweiss, true);
    std::uint32_t bewegt = 0;
    for (int runde = 0; runde < kSchutzRunden; ++runde) {
        // Rest counts are made again each pass because the triangles moved in the last pass now
        // count as rest.
        const Kantenzahl rest = kanten_zaehlen(teile, schweiss, false);
        std::unordered_map<std::uint64_t, vektor::V3> restnormale;
        for (const auto& z : teile) {
            for (const auto& d : z.restdreiecke) {
                for (std::uint64_t k : schweiss.kanten(d)) {
                    // A hole edge has exactly one rest triangle, so each edge key gets its normal
                    // from a single triangle.
                    if (lochkante(k, rest, alle)) restnormale[k] = einheitsnormale(d, v);
                }
            }
        }
        if (restnormale.empty()) break;
        std::uint32_t diesmal = 0;
        for (auto& z : teile) {
            std::vector<Dreieck16> bleiben;
            bleiben.reserve(z.brillendreiecke.size());
            for (const auto& d : z.brillendreiecke) {
                const vektor::V3 n = einheitsnormale(d, v);
                bool flach = false;
                for (std::uint64_t k : schweiss.kanten(d)) {
                    const auto it = restnormale.find(k);
                    // The absolute value of the dot product accepts normals pointing the same way
                    // or opposite; a NaN normal fails the comparison and stays goggles.
                    if (it != restnormale.end() && std::fabs(vektor::punkt(it->second, n)) > kFlach) {
                        flach = true;
                        break;
                    }
                }
                if (flach) {
                    // A moved triangle joins the rest of its own section, and its other edges can
                    // become hole edges in the next pass.
                    z.restdreiecke.push_back(d);
                    ++diesmal;
                } else {
                    bleiben.push_back(d);
                }
            }
            z.brillendreiecke = std::move(bleiben);
        }
        bewegt += diesmal;
        if (diesmal == 0) break;
    }
    if (bewegt > 0) {
        // Corner lists are rebuilt only when something moved, and then for every section.
        for (auto& z : teile) punkte_neu(z);
    }
    if (!probe) return;

    const Kantenzahl rest = kanten_zaehlen(teile, schweiss, false);
    std::uint32_t offen = 0, hinten = 0;
    float y_min = std::numeric_limits<float>::max(), y_max = -std::numeric_limits<float>::max();
    for (const auto& z : teile) {
        for (const auto& d : z.restdreiecke) {
            for (int k = 0; k < 3; ++k) {
                const std::uint16_t a = d[k], b = d[(k + 1) % 3];
                if (!lochkante(schweiss.kante(a, b), rest, alle)) continue;
                ++offen;
                // The sum of the two welded y values divided by 128 is the edge midpoint's y.
                // Example: welded y values -192 and -64 sum to -256, giving -2.0, which is not
                // counted as back since it is not below -2.
                const std::int64_t summe = std::int64_t{schweiss.punkt[a][1]} + schweiss.punkt[b][1];
                const float y = static_cast<float>(summe) * (1.0f / 128.0f);
                y_min = std::min(y_min, y);
                y_max = std::max(y_max, y);
                if (y < -2.0f) ++hinten;
            }
        }
    }
    std::fputs(text::f("    Lochschutz: {} Dreiecke bleiben stehen, danach {} Lochkanten              offen "
                       "(davon {} hinten, y {:.1}..{:.1})\n",
                       bewegt, offen, hinten, y_min, y_max)
                   .c_str(),
               stderr);
}

}  // namespace

std::vector<Dreieck16> abschnitt_dreiecke(const skelett::Abschnitt& a, const skelett::Renderteil& render) {
    auto dreiecke = skelett::band_dreiecke(render.indizes, a.erster_index, a.bandlaenge);
    const std::size_t n = render.vertices.size();
    // Triangles with any corner index past the vertex buffer are dropped, so later vertex lookups
    // stay inside it.
    std::erase_if(dreiecke, [&](const Dreieck16& d) { return d[0] >= n || d[1] >= n || d[2] >= n; });
    return dreiecke;
}

std::vector<Zerlegt> brille_zerlegen(std::span<const skelett::Abschnitt> abschnitte,
                                     std::span<const upkg::ImportEintrag> importe,
                                     std::span<const std::int64_t> materialien, const skelett::Renderteil& render,
                                     const Vorgabe* vorgabe) {
    // The BRILLEPROBE switch turns on the diagnostic lines written to stderr.
    const bool probe = schalter::gesetzt("BRILLEPROBE");
    const auto& v = render.vertices;
    // One welding over all render vertices serves every section, so edges shared between sections
    // match up in lochschutz.
    const Schweissung schweiss(v);
    std::vector<Zerlegt> teile;
    teile.reserve(abschnitte.size());
    for (const auto& a : abschnitte) {
        const std::string name = text::klein(material_name(importe, materialien, a.material));
        Zerlegt z;
        z.abschnitt = a;
        // Sections with glow or binoc in their material name are marked as glowing;
        // brille_da_passt counts these as lenses.
        z.leuchtend = name.find("glow") != std::string::npos || name.find("binoc") != std::string::npos;
        const auto dreiecke = abschnitt_dreiecke(a, render);
        std::vector<std::uint8_t> brille;
        // With a Vorgabe every section is carried over, whatever its material; without one only
        // rigid sections are searched, and the rest get no goggle triangles.
        if (vorgabe) {
            brille = uebertragen(dreiecke, v.size(), *vorgabe, probe);
        } else if (starr(name)) {
            brille = geometrisch(dreiecke, v, schweiss);
        } else {
            brille.assign(dreiecke.size(), 0);
        }
        for (std::size_t t = 0; t < dreiecke.size(); ++t) {
            (brille[t] ? z.brillendreiecke : z.restdreiecke).push_back(dreiecke[t]);
        }
        punkte_neu(z);
        teile.push_back(std::move(z));
    }
    // Hole protection runs once over all sections together, after every section has been split.
    lochschutz(teile, v, schweiss, probe);
    return teile;
}

// Returns empty lists if the mesh or its render part cannot be read. It passes no Vorgabe, and it
// merges goggle corners and rest triangle corners over all sections into sorted, duplicate-free
// lists; a vertex can end up in both lists.
Brillenpunkte brille_punkte(std::span<const skelett::Abschnitt> abschnitte, std::span<const std::uint8_t> daten,
                            const upkg::Paket& paket) {
    const auto mesh = skelett::lese_mit_namen(daten, paket.namen);
    if (!mesh) return {};
    const auto render = skelett::finde_render(daten, *mesh);
    if (!render) return {};
    Brillenpunkte p;
    for (const auto& z : brille_zerlegen(abschnitte, paket.importe, mesh->materialien, *render)) {
        p.brille.insert(p.brille.end(), z.brillenpunkte.begin(), z.brillenpunkte.end());
        for (const auto& d : z.restdreiecke) p.rest.insert(p.rest.end(), d.begin(), d.end());
    }
    for (auto* liste : {&p.brille, &p.rest}) {
        std::ranges::sort(*liste);
        liste->erase(std::ranges::unique(*liste).begin(), liste->end());
    }
    return p;
}

// Accepts the mesh when the largest goggle count of any non-glowing section is at least 50 and of
// any glowing section at least 10. Example: housing 120, lenses 8 gives false.
bool brille_da_passt(std::span<const std::uint8_t> daten, const upkg::Paket& paket) {
    const auto mesh = skelett::lese_mit_namen(daten, paket.namen);
    if (!mesh) return false;
    const auto render = skelett::finde_render(daten, *mesh);
    if (!render) return false;
    const auto abschnitte = skelett::finde_abschnitte(daten, *mesh);
    std::optional<std::uint32_t> gehaeuse, linsen;
    for (const auto& z : brille_zerlegen(abschnitte, paket.importe, mesh->materialien, *render)) {
        auto& groesste = z.leuchtend ? linsen : gehaeuse;
        // value_or(0) lets the first section of each kind start the maximum from zero.
        groesste = std::max(groesste.value_or(0), z.brillenzahl);
    }
    return gehaeuse.value_or(0) >= 50 && linsen.value_or(0) >= 10;
}

}  // namespace samkopf
