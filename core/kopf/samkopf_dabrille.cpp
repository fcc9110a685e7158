// The Double Agent goggles on Sam's head: the part moved into head space
// once per install, then fitted into each rebuilt head mesh in place of the
// old goggles, its strap and housing seated just outside the head.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "geometrie/geometrie.hpp"
#include "geometrie/naechstes.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

// Head space from the part's own: p' = kSkala (R p) + kVersatz. R is a half
// turn about z followed by a tilt of about 13.8 degrees about x.
constexpr float kSkala = 0.986f;
// Rows of R: drehen takes the dot product of each row with the point, so row k gives head
// coordinate k before scaling and offset.
constexpr std::array<vektor::V3, 3> kDrehung{{{-0.99993f, -0.00968f, 0.00736f},
                                              {0.00764f, -0.97107f, -0.23867f},
                                              {0.00946f, -0.23859f, 0.97107f}}};
constexpr vektor::V3 kVersatz{-0.1319f, -1.0772f, 77.536f};

// Strap seat: vertices this close to the lens centre are the lens front and
// stay; head triangles reach above kKopfAb; pushes are bounded so a badly
// seated part is eased, not thrown, and nothing ends deeper than kTiefstens.
constexpr float kLinsenzone = 6.0f;
// A rest triangle counts as head when its highest corner's z exceeds this value (see the head
// collection below).
constexpr float kKopfAb = 55.0f;
// Before smoothing, each push s = sitz - d is clamped to [kHinein, kHinaus]; with sitz 0.1, d =
// -0.5 gives 0.6, d = 3 gives -2.9 clamped to -1.
constexpr float kHinein = -1.0f;
constexpr float kHinaus = 1.5f;
// After smoothing, a push is raised to at least kTiefstens - d, so the final signed distance is
// about -0.6 or more; with d = -1.2 and a smoothed push of 0.3, the push becomes 0.6.
constexpr float kTiefstens = -0.6f;
// Number of rounds in which each push is replaced by the mean of itself and its mesh neighbours.
constexpr int kGlaettungen = 14;

// Applies R alone, with no scale or offset, so it serves for directions (tangent frame) as well as
// positions.
vektor::V3 drehen(const vektor::V3& p) {
    return {vektor::punkt(kDrehung[0], p), vektor::punkt(kDrehung[1], p), vektor::punkt(kDrehung[2], p)};
}

// A vector shorter than 1e-9 is divided by 1e-9 instead of its length, so a zero vector stays zero
// instead of turning into NaN.
vektor::V3 einheit(const vektor::V3& v) {
    const float l = vektor::laenge(v);
    return vektor::durch(v, l >= 1e-9f ? l : 1e-9f);
}

// Bytes z, y, x as 128 - 127 c, the fourth byte kept.
std::uint32_t packen(const vektor::V3& r, std::uint32_t alt) {
    // Maps c = 1 to 1, c = 0 to 128 and c = -1 to 255, so the stored byte runs opposite to the
    // component.
    const auto b = [](float c) { return std::uint32_t{zahl::byte_gerundet(128.0f - 127.0f * c)}; };
    // z goes to bits 0-7, y to 8-15 and x to 16-23; only the top byte of the old word survives.
    return b(r[2]) | b(r[1]) << 8 | b(r[0]) << 16 | (alt & 0xFF000000u);
}

// 2D UV bounding box; the inverted infinite start makes the first dazu set all four bounds.
struct Kasten2 {
    float u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
    void dazu(float u, float v) {
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
};

// s of the value in [lo, hi], 0.5 when the range is flat; then onto [zlo, zhi].
std::uint16_t abbilden(float wert, float lo, float hi, float zlo, float zhi) {
    // Example: wert 1024 in [512, 1536] gives s 0.5, and onto [0, 100] that gives 50; a range
    // narrower than 1e-6 sends every value to the middle of the target.
    const float s = hi - lo < 1e-6f ? 0.5f : (wert - lo) / (hi - lo);
    return zahl::gerundet<std::uint16_t>(s * (zhi - zlo) + zlo);
}

// Nearest head triangle, its outward normal and the signed distance of p.
struct Kopf {
    // Copies of the corner positions of the head triangles, not indices, so later vertex changes
    // do not alter them.
    std::vector<std::array<vektor::V3, 3>> dreiecke;
    // Replaced by the mean of all triangle corners whenever triangles exist; messen returns before
    // using it when there are none.
    vektor::V3 mitte{0, 0, 75};
    // Built only when dreiecke is non-empty; messen dereferences it only after that check, so
    // triangles must never be added without emplacing the grid.
    std::optional<naechstes::Raster> raster;

    struct Abstand {
        float d = 0;
        vektor::V3 normale{};
    };

    // Returns d 0 with a zero normal when there are no head triangles or the grid search finds
    // nothing, so such points are treated as lying on the surface.
    Abstand messen(const vektor::V3& p) const {
        if (dreiecke.empty()) return {};
        // The grid picks the triangle whose closest point to p has the smallest squared distance.
        const auto wahl = raster->suche(p, [&](std::uint32_t i) {
            const auto& t = dreiecke[i];
            const vektor::V3 q = geometrie::punkt_auf_dreieck(p, t[0], t[1], t[2]);
            const vektor::V3 d = vektor::minus(p, q);
            return vektor::punkt(d, d);
        });
        if (!wahl) return {};
        const auto& t = dreiecke[wahl->index];
        const vektor::V3 q = geometrie::punkt_auf_dreieck(p, t[0], t[1], t[2]);
        // Face normal from the corner order; it is then flipped to point away from mitte, so the
        // sign of d does not depend on the triangle's winding.
        vektor::V3 n = einheit(vektor::kreuz(vektor::minus(t[1], t[0]), vektor::minus(t[2], t[0])));
        if (vektor::punkt(n, vektor::minus(q, mitte)) < 0) n = vektor::mal(n, -1.0f);
        // d is p - q projected on that outward normal: positive outside the head, negative inside.
        return {vektor::punkt(vektor::minus(p, q), n), n};
    }
};

// Takes the distances by value and sorts its own copy; front() and the median index need a
// non-empty list.
void sitz_probe(const char* wann, std::vector<float> abstaende) {
    // NaNs are sorted after every number, so the lowest and median values are real numbers
    // whenever any exist.
    std::ranges::sort(abstaende, [](float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    // Negative distances are the points inside the head.
    const auto im_kopf = std::ranges::count_if(abstaende, [](float d) { return d < 0; });
    std::fputs(text::f("    Riemensitz {}: tiefster {:.2}, Median {:.2}, hoechster {:.2}, {} von {} im Kopf\n", wann,
                       abstaende.front(), abstaende[abstaende.size() / 2], abstaende.back(), im_kopf,
                       abstaende.size())
                   .c_str(),
               stderr);
}

}  // namespace

// Each vertex is moved into head space with its UV in 1/2048 units and its frame rotated;
// triangles are split by section name into glow and main lists, and any non-finite position, short
// index list, vertex out of range or empty list fails the whole part.
Ergebnis<DaGoogle> da_google_vorbereiten(dagent::Teil teil) {
    DaGoogle g;
    const std::size_t n = teil.vertices.size();
    g.punkte.reserve(n);
    g.uv.reserve(n);
    g.basis.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& v = teil.vertices[i];
        const vektor::V3 q = drehen(v.position);
        // p = kSkala * R v + kVersatz; a vertex at the part's origin lands exactly on kVersatz.
        const vektor::V3 p{kSkala * q[0] + kVersatz[0], kSkala * q[1] + kVersatz[1], kSkala * q[2] + kVersatz[2]};
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return std::unexpected(text::f("google_SC4: Vertex {} liegt nicht im Endlichen", i));
        g.punkte.push_back(p);
        // UVs become 16-bit fixed point with 2048 per unit: u 0.25 gives 512.
        g.uv.push_back({zahl::gerundet<std::uint16_t>(v.u * 2048.0f), zahl::gerundet<std::uint16_t>(v.v * 2048.0f)});
        const vektor::V3 e1 = einheit(drehen(staticmesh::entpacke(v.tangente)));
        const vektor::V3 e2 = einheit(drehen(staticmesh::entpacke(v.binormale)));
        // The basis stores tangent, binormal and the negated normal as three consecutive triples;
        // the placement below depends on this order.
        const vektor::V3 e3 = vektor::mal(einheit(drehen(staticmesh::entpacke(v.normale))), -1.0f);
        g.basis.push_back({e1[0], e1[1], e1[2], e2[0], e2[1], e2[2], e3[0], e3[1], e3[2]});
    }

    std::uint64_t gesamt = 0;
    // Summed in 64 bits so large section counts cannot wrap before the comparison.
    for (const auto& [zahl, name] : teil.sections) gesamt += zahl;
    const std::size_t vorhanden = teil.indizes.size() / 3;
    // Sections may cover fewer triangles than the index list holds (the extra tail is ignored),
    // never more.
    if (gesamt > vorhanden) {
        return std::unexpected(
            text::f("google_SC4: die Abschnitte nennen {} Dreiecke, die Indexliste haelt {}", gesamt, vorhanden));
    }
    // Running triangle number: the sections take consecutive triangles from the index list in
    // their stored order.
    std::size_t t = 0;
    for (const auto& [zahl, name] : teil.sections) {
        // A section whose name contains "light" in any case feeds the glow list; every other
        // section feeds the main list.
        auto& ziel = text::klein(name).find("light") != std::string::npos ? g.leuchte : g.haupt;
        for (std::uint32_t k = 0; k < zahl; ++k, ++t) {
            const Dreieck16 d{teil.indizes[3 * t], teil.indizes[3 * t + 1], teil.indizes[3 * t + 2]};
            for (std::uint16_t e : d) {
                if (e >= n) return std::unexpected(text::f("google_SC4: Dreieck {} nennt Vertex {} von {}", t, e, n));
            }
            ziel.push_back(d);
        }
    }
    // Both lists must be non-empty; the lens centre computed later divides by the number of glow
    // vertices.
    if (g.haupt.empty() || g.leuchte.empty()) return std::unexpected(std::string("google_SC4: Haupt- oder Gluehteil fehlt"));
    return g;
}

// Reads the skeletal mesh, splits its sections into goggle and rest triangles, keeps the rest, and
// appends the prepared part as new vertices skinned from the nearest old goggle vertices. The
// strap vertices are then eased onto the head surface, every section is rewoven into one strip,
// and the result is written and read back for checking. It returns the new object bytes and a
// one-line summary.
Ergebnis<std::pair<std::vector<std::uint8_t>, std::string>> brille_da_einsetzen(
    std::span<const std::uint8_t> daten, const upkg::Paket& paket, const DaGoogle& google,
    std::span<const skelett::Abschnitt> abschnitte, const std::optional<std::array<float, 4>>& insel,
    const std::unordered_set<std::uint16_t>& brillenset, const std::unordered_set<std::uint16_t>& restset,
    std::string_view plan_material) {
    // When set, triangle counts per section and strap distances before and after seating go to
    // stderr.
    const bool probe = schalter::gesetzt("BRILLEPROBE");
    const auto mesh = skelett::lese_mit_namen(daten, paket.namen);
    if (!mesh) return std::unexpected(text::f("Skelett: {}", mesh.error().anzeige()));
    const auto render = skelett::finde_render(daten, *mesh);
    if (!render) return std::unexpected(std::string("kein Renderteil"));
    const Vorgabe vorgabe{brillenset, restset};
    const auto teile = brille_zerlegen(abschnitte, paket.importe, mesh->materialien, *render, &vorgabe);
    if (teile.empty()) return std::unexpected(std::string("keine Abschnitte gefunden"));
    const auto name = [&](const Zerlegt& z) { return material_name(paket.importe, mesh->materialien, z.abschnitt.material); };

    if (probe) {
        for (std::size_t i = 0; i < teile.size(); ++i) {
            const auto& z = teile[i];
            // Sections with neither goggle nor rest triangles are not listed.
            if (z.brillenzahl == 0 && z.restdreiecke.empty()) continue;
            std::fputs(text::f("    [{:2}] {:<24} Brille {:>5} D, bleibt {:>5} D{}\n", i, name(z), z.brillenzahl,
                               z.restdreiecke.size(), z.brillenzahl > 0 ? "  <== angefasst" : "")
                           .c_str(),
                       stderr);
        }
    }

    // The housing is the material the texture plan chose before the rebuild
    // (a refinement may give another section more goggle triangles); the
    // record with the most goggle triangles where no record has it.
    const std::string geplant_klein = text::klein(plan_material);
    std::optional<std::size_t> gehaeuse, linse, geplant;
    for (std::size_t i = 0; i < teile.size(); ++i) {
        if (teile[i].brillenzahl == 0) continue;
        // Glow records compete for the lens and the others for the housing; with >=, a later
        // record with an equal count wins, so counts 40 and 40 pick the second.
        auto& wahl = teile[i].leuchtend ? linse : gehaeuse;
        if (!wahl || teile[i].brillenzahl >= teile[*wahl].brillenzahl) wahl = i;
        // The planned material is matched case-insensitively and only among non-glow records.
        if (!teile[i].leuchtend && !plan_material.empty() && text::klein(name(teile[i])) == geplant_klein &&
            (!geplant || teile[i].brillenzahl >= teile[*geplant].brillenzahl)) {
            geplant = i;
        }
    }
    // A planned match overrides the housing with the most goggle triangles.
    if (geplant) gehaeuse = geplant;
    if (!gehaeuse) return std::unexpected(std::string("kein Gehaeuseabschnitt mit Brillendreiecken"));
    if (!linse) return std::unexpected(std::string("kein Leuchtabschnitt mit Brillendreiecken"));
    const auto& alt_gehaeuse = teile[*gehaeuse].brillenpunkte;
    const auto& alt_linse = teile[*linse].brillenpunkte;
    // Both lists must hold vertices: every nearest-vertex lookup below, and its fallback to the
    // first entry, draw from them.
    if (alt_gehaeuse.empty() || alt_linse.empty()) return std::unexpected(std::string("Brillenabschnitte ohne Vertices"));

    const auto& alt = render->vertices;
    const std::size_t n = google.punkte.size();
    // The three arrays are parallel and indexed by the part's vertex number.
    if (google.uv.size() != n || google.basis.size() != n)
        return std::unexpected(text::f("{} Punkte, {} UVs, {} Basen", n, google.uv.size(), google.basis.size()));
    const std::uint64_t gesamt = alt.size() + n;
    // Old and new vertices share one 16-bit index space: 65000 old plus 600 new makes 65600 and
    // fails.
    if (gesamt >= 65536) return std::unexpected(text::f("{} Rendervertices sprengen den u16-Index", gesamt));
    // Checked here as well, so every index below can address neu and glueht directly.
    for (const auto* liste : {&google.haupt, &google.leuchte}) {
        for (const auto& d : *liste) {
            for (std::uint16_t e : d) {
                if (e >= n) return std::unexpected(text::f("Dreieck nennt Vertex {} von {}", e, n));
            }
        }
    }

    // UV boxes and where each new vertex takes its skin from.
    std::vector<std::uint8_t> glueht(n, 0);
    for (const auto& d : google.leuchte) {
        for (std::uint16_t e : d) glueht[e] = 1;
    }
    // No box is kept for the old housing: main UVs go either into the island rectangle or stay as
    // they are.
    Kasten2 alte_linse, neue_linse, neues_haupt;
    for (std::uint16_t i : alt_linse) alte_linse.dazu(alt[i].u, alt[i].v);
    for (std::size_t i = 0; i < n; ++i) (glueht[i] ? neue_linse : neues_haupt).dazu(google.uv[i][0], google.uv[i][1]);

    // One point-sized box per listed old vertex; the grid reports positions in the list, so
    // results go through liste[j].
    const auto raster_ueber = [&](const std::vector<std::uint16_t>& liste) {
        std::vector<naechstes::Kasten> k(liste.size());
        for (std::size_t j = 0; j < liste.size(); ++j) k[j] = {alt[liste[j]].position, alt[liste[j]].position};
        return naechstes::Raster(k);
    };
    const naechstes::Raster raster_gehaeuse = raster_ueber(alt_gehaeuse);
    const naechstes::Raster raster_linse = raster_ueber(alt_linse);

    std::vector<skelett::RenderVertex> neu(n);
    for (std::size_t i = 0; i < n; ++i) {
        const vektor::V3& p = google.punkte[i];
        const auto& liste = glueht[i] ? alt_linse : alt_gehaeuse;
        // Lens vertices search only old lens vertices and all others only old housing vertices, so
        // the new skin follows the matching old goggle part.
        const auto wahl = (glueht[i] ? raster_linse : raster_gehaeuse).suche(p, [&](std::uint32_t j) {
            const vektor::V3 d = vektor::minus(p, alt[liste[j]].position);
            return vektor::punkt(d, d);
        });
        // Old positions that are no numbers at all: the first old vertex.
        const skelett::RenderVertex& quelle = alt[liste[wahl ? wahl->index : 0]];
        skelett::RenderVertex& v = neu[i];
        v.position = p;
        // Bones and weights are copied from the nearest old vertex, so the new vertex moves with
        // the same bones.
        v.knochen = quelle.knochen;
        v.gewichte = quelle.gewichte;
        const float u = google.uv[i][0], w = google.uv[i][1];
        if (glueht[i]) {
            // The new lens UV box is stretched onto the old lens box: new u range [100, 300] onto
            // old [1000, 1100] sends u 200 to 1050.
            v.u = abbilden(u, neue_linse.u0, neue_linse.u1, alte_linse.u0, alte_linse.u1);
            v.v = abbilden(w, neue_linse.v0, neue_linse.v1, alte_linse.v0, alte_linse.v1);
        } else if (insel) {
            const auto& r = *insel;
            // insel holds u0, u1, v0, v1 as fractions of the texture; times 2048 they match the
            // fixed-point UVs.
            v.u = abbilden(u, neues_haupt.u0, neues_haupt.u1, r[0] * 2048.0f, r[1] * 2048.0f);
            v.v = abbilden(w, neues_haupt.v0, neues_haupt.v1, r[2] * 2048.0f, r[3] * 2048.0f);
        } else {
            // Without an island rectangle the main part keeps its own UVs unchanged.
            v.u = google.uv[i][0];
            v.v = google.uv[i][1];
        }
        const auto& b = google.basis[i];
        // The third direction goes to the first further word, not the normal.
        v.tangente = packen({b[6], b[7], b[8]}, quelle.tangente);
        v.bitangente = packen({b[0], b[1], b[2]}, quelle.bitangente);
        v.normale = packen({b[3], b[4], b[5]}, quelle.normale);
    }

    // Strap seat.
    const float sitz = schalter::kommazahl("BRILLE_SITZ", 0.1f);
    vektor::V3 linsenmitte{};
    std::size_t leuchtend = 0;
    // Mean position of the glow vertices; there is at least one, since the glow list is non-empty
    // and its indices were checked.
    for (std::size_t i = 0; i < n; ++i) {
        if (!glueht[i]) continue;
        linsenmitte = vektor::plus(linsenmitte, neu[i].position);
        ++leuchtend;
    }
    linsenmitte = vektor::durch(linsenmitte, static_cast<float>(leuchtend));
    std::vector<std::uint8_t> zone(n, 0);
    // Vertices within kLinsenzone of that centre are never measured, pushed or moved, and hold a
    // push of 0 during smoothing.
    for (std::size_t i = 0; i < n; ++i) zone[i] = vektor::laenge(vektor::minus(neu[i].position, linsenmitte)) < kLinsenzone;

    Kopf kopf;
    // The head is every rest triangle of every record whose highest corner lies above kKopfAb.
    for (const auto& z : teile) {
        for (const auto& d : z.restdreiecke) {
            const std::array<vektor::V3, 3> t{alt[d[0]].position, alt[d[1]].position, alt[d[2]].position};
            if (std::max({t[0][2], t[1][2], t[2][2]}) > kKopfAb) kopf.dreiecke.push_back(t);
        }
    }
    // With no head triangles the grid stays empty and every distance is 0 with a zero normal, so
    // pushes are computed and counted but move nothing.
    if (!kopf.dreiecke.empty()) {
        vektor::V3 summe{};
        std::vector<naechstes::Kasten> kaesten;
        kaesten.reserve(kopf.dreiecke.size());
        for (const auto& t : kopf.dreiecke) {
            naechstes::Kasten k{t[0], t[0]};
            for (const auto& e : t) {
                summe = vektor::plus(summe, e);
                for (int a = 0; a < 3; ++a) {
                    k.min[a] = std::min(k.min[a], e[a]);
                    k.max[a] = std::max(k.max[a], e[a]);
                }
            }
            kaesten.push_back(k);
        }
        // Mean over 3 corners per triangle; a corner shared by several triangles is counted once
        // for each.
        kopf.mitte = vektor::durch(summe, static_cast<float>(3 * kopf.dreiecke.size()));
        kopf.raster.emplace(kaesten);
    }

    std::vector<Kopf::Abstand> abstand(n);
    std::vector<float> schub(n, 0.0f);
    std::vector<float> vorher;
    for (std::size_t i = 0; i < n; ++i) {
        if (zone[i]) continue;
        // Zone vertices keep the default distance 0 and zero normal.
        abstand[i] = kopf.messen(neu[i].position);
        vorher.push_back(abstand[i].d);
        // NaN-safe: a distance that is no number pushes nothing.
        const float s = sitz - abstand[i].d;
        // The comparisons fail on NaN, so it lands in the final branch and pushes nothing; with
        // sitz 0.1, d 2.0 gives -1.9 clamped to -1 and d -0.5 gives 0.6.
        schub[i] = s > kHinein ? (s < kHinaus ? s : kHinaus) : (s <= kHinein ? kHinein : 0.0f);
    }

    // Neighbours over the main part's triangles, each once, in order of
    // first appearance: count, prefix sum, fill, then drop repeats.
    std::vector<std::uint32_t> anfang(n + 1, 0);
    for (const auto& d : google.haupt) {
        for (std::uint16_t e : d) anfang[e + 1] += 2;
    }
    // Prefix sum: vertex i's slot starts at anfang[i] and ends before anfang[i + 1].
    for (std::size_t i = 0; i < n; ++i) anfang[i + 1] += anfang[i];
    std::vector<std::uint16_t> nachbar(anfang[n]);
    // ende[i] is the fill cursor of vertex i; when filling ends, [anfang[i], ende[i]) holds its
    // distinct neighbours and the rest of the slot stays unused.
    std::vector<std::uint32_t> ende(anfang.begin(), anfang.end() - 1);
    const auto eintragen = [&](std::uint16_t a, std::uint16_t b) {
        const auto von = nachbar.begin() + anfang[a], bis = nachbar.begin() + ende[a];
        // A linear search of the vertex's own slot drops repeats and degenerate self-edges;
        // triangles (0,1,2) and (0,2,3) give vertex 0 four slots filled with 1, 2, 3.
        if (a != b && std::find(von, bis, b) == bis) nachbar[ende[a]++] = b;
    };
    for (const auto& d : google.haupt) {
        for (int k = 0; k < 3; ++k) {
            eintragen(d[k], d[(k + 1) % 3]);
            eintragen(d[k], d[(k + 2) % 3]);
        }
    }
    std::vector<float> alt_schub(n);
    // Each round reads only the previous round's pushes from alt_schub, so the update does not
    // depend on vertex order.
    for (int runde = 0; runde < kGlaettungen; ++runde) {
        alt_schub = schub;
        for (std::size_t i = 0; i < n; ++i) {
            // Zone vertices are forced to 0 each round, which pulls the pushes of their neighbours
            // toward zero.
            if (zone[i]) {
                schub[i] = 0;
                continue;
            }
            // Vertices used by no main triangle, such as lens-only vertices, keep their own push.
            if (ende[i] == anfang[i]) continue;
            float summe = alt_schub[i];
            for (std::uint32_t k = anfang[i]; k < ende[i]; ++k) summe += alt_schub[nachbar[k]];
            // Mean of the vertex and its neighbours: a push of 1 with two neighbours at 0 becomes
            // 1/3 after one round.
            schub[i] = summe / static_cast<float>(ende[i] - anfang[i] + 1);
        }
    }
    std::uint32_t bewegt = 0;
    std::vector<float> nachher;
    for (std::size_t i = 0; i < n; ++i) {
        if (zone[i]) continue;
        // Moves are along the normal of the nearest triangle measured before smoothing, and the
        // floor uses that same distance.
        const float s = std::max(schub[i], kTiefstens - abstand[i].d);
        // Written as a negated test so a NaN push is skipped as well.
        if (!(std::fabs(s) >= 0.0001f)) continue;
        const vektor::V3 p = vektor::plus(neu[i].position, vektor::mal(abstand[i].normale, s));
        // A non-finite result leaves the position unchanged but is still counted as moved.
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) neu[i].position = p;
        ++bewegt;
    }
    if (probe && !vorher.empty()) {
        for (std::size_t i = 0; i < n; ++i) {
            // Measured again after the moves, so the report shows the seated result.
            if (!zone[i]) nachher.push_back(kopf.messen(neu[i].position).d);
        }
        sitz_probe("vorher ", std::move(vorher));
        sitz_probe("nachher", std::move(nachher));
    }

    // Sections: the rest, the housing and lens records with the new part.
    const auto zahl_alt = static_cast<std::uint16_t>(alt.size());
    // New vertices follow the old ones unchanged, so part index k becomes k + zahl_alt.
    std::vector<skelett::RenderVertex> vertices(alt.begin(), alt.end());
    vertices.insert(vertices.end(), neu.begin(), neu.end());
    std::vector<std::uint16_t> indizes;
    std::vector<skelett::Abschnitt> neue_abschnitte;
    std::vector<Dreieck16> gewoben, dreiecke;
    std::uint32_t erste_flaeche = 0;
    // Every record is rebuilt in its original order from its rest triangles; the housing record
    // also gets the main part and the lens record the glow part.
    for (std::size_t r = 0; r < teile.size(); ++r) {
        const auto& z = teile[r];
        dreiecke = z.restdreiecke;
        const auto anhaengen = [&](const std::vector<Dreieck16>& teil) {
            for (const auto& d : teil) {
                dreiecke.push_back({static_cast<std::uint16_t>(d[0] + zahl_alt), static_cast<std::uint16_t>(d[1] + zahl_alt),
                                    static_cast<std::uint16_t>(d[2] + zahl_alt)});
            }
        };
        if (r == *gehaeuse) anhaengen(google.haupt);
        if (r == *linse) anhaengen(google.leuchte);
        // Every record stays in the mesh, so one left without any triangles fails.
        if (dreiecke.empty()) return std::unexpected(text::f("Abschnitt {} ({}) bliebe leer", r, name(z)));
        const auto start = static_cast<std::uint32_t>(indizes.size());
        // The strip is appended to indizes from start; the triangles it returns are gathered to
        // compare with what is read back below.
        const auto band = webe_band(indizes, start, dreiecke);
        gewoben.insert(gewoben.end(), band.begin(), band.end());
        skelett::Abschnitt a = z.abschnitt;
        // The record's vertex range spans its lowest to highest index: 10 to 40 gives a vertex
        // count of 31.
        std::uint16_t tief = 0xFFFF, hoch = 0;
        for (const auto& d : dreiecke) {
            tief = std::min({tief, d[0], d[1], d[2]});
            hoch = std::max({hoch, d[0], d[1], d[2]});
        }
        a.erster_index = start;
        // Strip length minus 2: a strip of 10 indices gives a band length of 8.
        a.bandlaenge = static_cast<std::uint32_t>(indizes.size() - start - 2);
        a.tiefster_vertex = tief;
        a.hoechster_vertex = hoch;
        a.vertexzahl = static_cast<std::uint32_t>(hoch - tief + 1);
        // Face numbers run on across records in the order they are written.
        a.erste_flaeche = erste_flaeche;
        a.flaechenzahl = static_cast<std::uint32_t>(dreiecke.size());
        erste_flaeche += a.flaechenzahl;
        neue_abschnitte.push_back(a);
    }
    if (indizes.size() >= 65536)
        return std::unexpected(text::f("Band mit {} Indizes sprengt den u16-Index", indizes.size()));

    std::vector<Dreieck16> gelesen;
    gelesen.reserve(gewoben.size());
    for (const auto& a : neue_abschnitte) {
        // Summed in 64 bits so the bound check cannot wrap.
        if (std::uint64_t{a.erster_index} + a.bandlaenge + 2 > indizes.size())
            return std::unexpected(std::string("Abschnitt zeigt hinter das Band"));
        const auto band = skelett::band_dreiecke(indizes, a.erster_index, a.bandlaenge);
        gelesen.insert(gelesen.end(), band.begin(), band.end());
    }
    // Reading every record's strip back must reproduce the woven triangles exactly, in the same
    // order.
    if (gelesen != gewoben) return std::unexpected(std::string("Bandprobe: Dreiecke kommen nicht unversehrt zurueck"));

    // The render part is replaced with the new vertices and indices; no value means it could not
    // be replaced inside the object bytes.
    auto geschrieben = skelett::schreibe_render(daten, *render, vertices, indizes);
    if (!geschrieben)
        return std::unexpected(std::string("Renderteil liegt nicht in den Objektdaten und ist nicht zu ersetzen"));
    std::vector<std::uint8_t> aus = std::move(*geschrieben);
    // The section records are written into the new bytes after the render part has been replaced.
    for (const auto& a : neue_abschnitte) a.setze(aus);

    // The whole output is parsed again, and its vertex and index counts must match what was
    // written.
    const auto wieder = skelett::lese_mit_namen(aus, paket.namen);
    if (!wieder) return std::unexpected(text::f("nach dem Schreiben nicht mehr lesbar: {}", wieder.error().anzeige()));
    const auto wieder_render = skelett::finde_render(aus, *wieder);
    if (!wieder_render)
        return std::unexpected(std::string("nach dem Schreiben ist der Renderteil nicht mehr auffindbar"));
    if (wieder_render->vertices.size() != vertices.size() || wieder_render->indizes.size() != indizes.size())
        return std::unexpected(std::string("zurueckgelesen stimmen die Zaehler nicht"));

    std::string zeile = text::f(
        "DA-Brille in {} + {} ({} + {} alte Dreiecke ersetzt), Vertices {} -> {}, Band {} -> {}, {} Riemenpunkte aus "
        "der Haut",
        name(teile[*gehaeuse]), name(teile[*linse]), teile[*gehaeuse].brillenzahl, teile[*linse].brillenzahl,
        alt.size(), vertices.size(), render->indizes.size(), indizes.size(), bewegt);
    return std::pair{std::move(aus), std::move(zeile)};
}

}  // namespace samkopf
