/*
 * Reads four OBJ models through a Dateiquelle (a folder via ordnerquelle, or any other source) and
 * turns them into triangle lists in game axes, with texture coordinates in one shared 2×2 atlas.
 * zerlegen_aus welds the body, splits it into edge-connected pieces, sorts each piece into
 * magazine, slide or frame by its bounding box, and converts every triangle with that kind's
 * adjustment; the rounds and suppressor join the frame while the laser module keeps its own list.
 * In the Bewaehrt fitting it also squeezes the suppressor to end at game x 32, adds a filler block
 * under the sight's foot and scales the laser into the rail box. The Bauteile methods then insert
 * these lists into a StaticMesh or paint the window light into an albedo, and atlas::bauen_aus
 * builds the matching diffuse, normal and gloss atlases from each set's PNGs in the same
 * quadrants.
 */
#include "waffen/fiveseven.hpp"

#include <algorithm>
#include <cmath>

#include "basis/datei.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "formate/pngweg.hpp"

namespace fiveseven {

using service::Anpassung;
using service::Dreieck;
using vektor::V3;

namespace {

// Model axes (x across, y up, muzzle towards -z) into the game's: game x =
// 8.42 - 13.4874 z, y = 0.0042 - 13.4874 x, z = 13.4874 y - 1.9972.
constexpr service::Einpassung kSpiel{{-13.4874f, -13.4874f, 13.4874f}, {8.42f, 0.0042f, -1.9972f}};

// Where each model's texture set sits in the atlas, inset by 0.0015.
constexpr std::array<std::array<float, 2>, 4> kQuadrant{{
    {0.0015f, 0.0015f},  // FiveSeven: the body
    {0.5015f, 0.0015f},  // beamshot: the laser module
    {0.0015f, 0.5015f},  // bullets: the rounds
    {0.5015f, 0.5015f},  // suppressor
}};

// The model z that game x 32 maps to: where the squeezed suppressor ends.
constexpr float kSpitzeZ = -1.7482984f;
// Check: 8.42 - 13.4874 × (-1.7482984) ≈ 32. This number only appears in report and error text;
// the squeeze itself uses kSpitzeZ.
constexpr int kSpitzeX = 32;
// The slide's forward travel in model units, and the top of the magazine.
constexpr float kSchlittenweg = 0.3353f;
// Model y. A magazine triangle is kept only if a corner lies at or below it, and its other corners
// are capped here.
constexpr float kMagazinoberkante = 0.2f;

// The rail accessory's box (game axes), where the laser module goes.
constexpr V3 kOcpUrsprung{7.62f, -1.5f, -3.32f};
// In game axes, so the box spans x 7.62..16.82, y -1.5..1.5 and z -3.32..0.82. The laser is fitted
// only after it has been converted into game axes.
constexpr V3 kOcpGroesse{9.2f, 3.0f, 4.14f};

// The block under the sight's foot: six quads (outward normal, corners).
struct Fuellflaeche {
    V3 normale;
    std::array<V3, 4> ecken;
};
// Model-axis bounds of the block: 0.186 wide, 0.064 high, 0.135 deep. In each of the six quads
// below, the corners wind counterclockwise around the listed outward normal.
constexpr float kX0 = -0.093f, kX1 = 0.093f, kY0 = 0.5f, kY1 = 0.564f, kZ0 = 0.8147f, kZ1 = 0.9497f;
constexpr std::array<Fuellflaeche, 6> kFuellblock{{
    {{0, 1, 0}, {{{kX0, kY1, kZ0}, {kX0, kY1, kZ1}, {kX1, kY1, kZ1}, {kX1, kY1, kZ0}}}},
    {{0, -1, 0}, {{{kX0, kY0, kZ0}, {kX1, kY0, kZ0}, {kX1, kY0, kZ1}, {kX0, kY0, kZ1}}}},
    {{1, 0, 0}, {{{kX1, kY0, kZ0}, {kX1, kY1, kZ0}, {kX1, kY1, kZ1}, {kX1, kY0, kZ1}}}},
    {{-1, 0, 0}, {{{kX0, kY0, kZ0}, {kX0, kY0, kZ1}, {kX0, kY1, kZ1}, {kX0, kY1, kZ0}}}},
    {{0, 0, 1}, {{{kX0, kY0, kZ1}, {kX1, kY0, kZ1}, {kX1, kY1, kZ1}, {kX0, kY1, kZ1}}}},
    {{0, 0, -1}, {{{kX0, kY0, kZ0}, {kX0, kY1, kZ0}, {kX1, kY1, kZ0}, {kX1, kY0, kZ0}}}},
}};
// A plain spot of the body's texture, already in atlas coordinates.
constexpr float kFuellU = 0.0811194f, kFuellV = 0.4072508f;

// Every value other than Genau is named Bewaehrt, which matches the bewaehrt flag in zerlegen_aus.
const char* name(Fassung f) { return f == Fassung::Genau ? "Genau" : "Bewaehrt"; }

// Failures propagate: a missing file comes back as the source's error, bytes that are not text as
// an error naming the file, and otherwise the OBJ parser's own result.
Ergebnis<service::Roh> modell(const Dateiquelle& quelle, std::string_view name) {
    VERSUCH(bytes, quelle(name));
    const auto text = text::utf8_text(bytes);
    if (!text) return std::unexpected(text::f("{}: kein Text ({})", name, text.error()));
    return service::obj_lesen(*text);
}

// Appends every triangle of the model unchanged in count, converted to game axes and offset into
// the given atlas quadrant (an index into kQuadrant). Space is reserved once so the loop does not
// reallocate.
void anhaengen(std::vector<Dreieck>& ziel, const service::Roh& roh, std::size_t quadrant, const Anpassung& a) {
    ziel.reserve(ziel.size() + roh.dreiecke.size());
    for (std::uint32_t t = 0; t < roh.dreiecke.size(); ++t) {
        ziel.push_back(service::teildreieck(roh, t, kSpiel, kQuadrant[quadrant], a));
    }
}

// Edge-connected pieces of the body model. Positions are welded by their
// coordinates in millionths first, since the model repeats corners along its
// texture seams; a triangle that welds to fewer than three corners is in no
// piece.
std::vector<service::Insel> kanteninseln(const service::Roh& roh) {
    // vertreter[i] ends up as the number that naht hands out for i's rounded coordinates. Corners
    // at the same spot therefore share one number, even when their texture coordinates differ.
    const std::size_t n = roh.positionen.size();
    std::vector<std::uint32_t> vertreter(n);
    {
        service::Erstnummern<3> naht(n);
        // For example, 0.1234561 and 0.1234564 both round to 123456, so they weld together.
        const auto mio = [](float c) { return zahl::gerundet<std::int64_t>(double{c} * 1000000.0); };
        for (std::uint32_t i = 0; i < n; ++i) {
            const V3& p = roh.positionen[i];
            vertreter[i] = naht.nummer({mio(p[0]), mio(p[1]), mio(p[2])}, i);
        }
    }

    const std::size_t anzahl = roh.dreiecke.size();
    service::Wurzeln wurzeln(anzahl);
    std::vector<bool> dabei(anzahl, false);
    // Room for up to three edges per triangle. Each edge key gets the triangle that first used it,
    // and later triangles are compared with that one.
    service::Erstnummern<1> kanten(anzahl * 3);
    for (std::uint32_t t = 0; t < anzahl; ++t) {
        const auto& d = roh.dreiecke[t];
        const std::array<std::uint32_t, 3> w{vertreter[d[0][0]], vertreter[d[1][0]], vertreter[d[2][0]]};
        // A triangle with two welded corners that coincide has a collapsed edge, so it joins
        // nothing and stays out of every piece.
        if (w[0] == w[1] || w[1] == w[2] || w[0] == w[2]) continue;
        dabei[t] = true;
        for (std::size_t k = 0; k < 3; ++k) {
            // The smaller welded number goes in the high 32 bits, so (5, 9) and (9, 5) both give 5
            // << 32 | 9, and each edge has one key whichever way a triangle runs along it.
            const std::uint64_t a = std::min(w[k], w[(k + 1) % 3]);
            const std::uint64_t b = std::max(w[k], w[(k + 1) % 3]);
            const std::uint32_t erster = kanten.nummer({static_cast<std::int64_t>(a << 32 | b)}, t);
            // Joins this triangle with the first one that used the edge. An edge shared by three
            // or more triangles joins them all through that first one.
            if (erster != t) wurzeln.haenge(wurzeln.finde(t), wurzeln.finde(erster));
        }
    }

    // Indexed by a triangle's root. Pieces are numbered in the order their first triangle appears,
    // and kLeer marks a root that has no piece yet.
    std::vector<std::uint32_t> insel_von(anzahl, service::Erstnummern<1>::kLeer);
    std::vector<service::Insel> aus;
    for (std::uint32_t t = 0; t < anzahl; ++t) {
        if (!dabei[t]) continue;
        std::uint32_t& nr = insel_von[wurzeln.finde(t)];
        if (nr == service::Erstnummern<1>::kLeer) {
            nr = static_cast<std::uint32_t>(aus.size());
            aus.emplace_back();
        }
        service::Insel& insel = aus[nr];
        insel.dreiecke.push_back(t);
        // Grows the piece's bounding box by each corner, using the unwelded positions.
        for (const auto& e : roh.dreiecke[t]) insel.umfasse(roh.positionen[e[0]]);
    }
    return aus;
}

enum class Art { Magazin, Schlitten, Rahmen };

Art art(const service::Insel& i) {
    const bool im_schacht = i.min[0] >= -0.08f && i.max[0] <= 0.08f && i.min[2] >= 0.3f && i.max[1] <= 0.48f &&
                            i.max[2] <= 1.0f;
    if (i.min[1] <= -0.556f || im_schacht) return Art::Magazin;
    if (i.min[1] >= 0.31f && i.max[1] >= 0.373f && i.min[2] >= -0.7f) return Art::Schlitten;
    return Art::Rahmen;
}

// Adds two triangles per quad (corners 0-1-2 and 0-2-3), 12 in all, which keeps each quad's
// winding. Every corner uses the same texture spot.
void fuellblock(std::vector<Dreieck>& schlitten) {
    for (const auto& f : kFuellblock) {
        const auto ecke = [&](std::size_t k) { return kSpiel.ecke(kFuellU, kFuellV, f.ecken[k], f.normale); };
        schlitten.push_back({ecke(0), ecke(1), ecke(2)});
        schlitten.push_back({ecke(0), ecke(2), ecke(3)});
    }
}

// Scales the laser module into the rail accessory's box; returns the scale.
V3 in_den_ocp_kasten(std::vector<Dreieck>& laser) {
    // Bounds are taken over every corner of the laser triangles, which are already in game axes.
    service::Insel kasten;
    for (const auto& d : laser) {
        for (const auto& e : d) kasten.umfasse(e.position);
    }
    const V3& min = kasten.min;
    const V3& max = kasten.max;
    V3 s{};
    // A flat axis would divide by zero: it goes to the box's lower bound.
    for (std::size_t a = 0; a < 3; ++a) s[a] = kOcpGroesse[a] / std::max(max[a] - min[a], 1e-6f);
    for (auto& d : laser) {
        for (auto& e : d) {
            for (std::size_t a = 0; a < 3; ++a) e.position[a] = kOcpUrsprung[a] + (e.position[a] - min[a]) * s[a];
            // Normals are divided by the scale rather than multiplied, which keeps them
            // perpendicular to surfaces stretched unevenly on each axis. They are then
            // renormalised, with a floor on the length.
            const V3 n{e.normale[0] / s[0], e.normale[1] / s[1], e.normale[2] / s[2]};
            e.normale = vektor::durch(n, std::max(vektor::laenge(n), 1e-9f));
        }
    }
    return s;
}

Dateiquelle ordnerquelle(const std::filesystem::path& ordner) {
    return [ordner](std::string_view name) -> Ergebnis<std::vector<std::uint8_t>> {
        // The file name is taken as UTF-8 text. The folder is captured by value, so the source
        // stays valid after the caller's path goes away.
        const auto pfad = ordner / std::filesystem::path(std::u8string(name.begin(), name.end()));
        auto bytes = datei::lies(pfad);
        if (!bytes) return std::unexpected(text::f("{}: {}", datei::pfadtext(pfad), bytes.error().anzeige()));
        return std::move(*bytes);
    };
}

}  // namespace

Ergebnis<Bauteile> zerlegen_aus(const Dateiquelle& quelle, Fassung fassung) {
    VERSUCH(koerper, modell(quelle, "model_0.obj"));
    VERSUCH(patronen, modell(quelle, "model_1.obj"));
    VERSUCH(lasermodul, modell(quelle, "model_2.obj"));
    VERSUCH(daempfer, modell(quelle, "model_3.obj"));
    const bool bewaehrt = fassung != Fassung::Genau;

    Bauteile b;
    // The suppressor's extent along model z: zmax is its back and zmin its foremost point, because
    // the muzzle points towards -z.
    float zmin = daempfer.positionen[0][2];
    float zmax = zmin;
    for (const V3& p : daempfer.positionen) {
        zmin = std::min(zmin, p[2]);
        zmax = std::max(zmax, p[2]);
    }
    // The game x that the unsqueezed tip would reach, shown only in the report.
    const float spitze = 8.42f - 13.4874f * zmin;
    // The fraction of the length zmax..zmin that ends at kSpitzeZ. For example, zmax -1.0 and zmin
    // -2.0 give (-1.7483 + 1) / (-1 - 1) ≈ 0.748. A short suppressor gives f > 1.
    const float f = (kSpitzeZ - zmax) / (zmin - zmax);
    // A flat suppressor gives no factor, one already ending beyond the tip
    // would be mirrored or collapsed: neither can be squeezed.
    if (bewaehrt && !(f > 0 && std::isfinite(f))) {
        return std::unexpected(text::f("model_3: Daempfer von z {:.4} bis {:.4} laesst sich nicht bis x {} stauchen",
                                       zmin, zmax, kSpitzeX));
    }
    // Written in both fittings; under Genau f is never checked, so it may show as infinite or NaN
    // here.
    b.bericht.push_back(text::f("Daempfer nativ: Modell z {:.3}..{:.3}, Spitze bei x {:.1} (gestaucht waere {}, "
                                "Faktor {:.3})",
                                zmin, zmax, spitze, kSpitzeX, f));
    b.bericht.push_back(text::f("Schlitten faehrt {} nach vorn (Ausgangslage)", kSchlittenweg));
    b.bericht.push_back(text::f("Fassung: {}", name(fassung)));

    const auto inseln = kanteninseln(koerper);
    std::vector<Art> arten;
    arten.reserve(inseln.size());
    std::array<std::size_t, 3> zahl{};
    // Triangles per kind (the magazine's at most), so every list is
    // allocated once, with room for what is appended below.
    std::array<std::size_t, 3> dreiecke{};
    for (const auto& insel : inseln) {
        // arten runs parallel to inseln, and zahl and dreiecke are indexed by the enum's order
        // (magazine, slide, frame), which the count line below relies on.
        const Art a = arten.emplace_back(art(insel));
        ++zahl[static_cast<std::size_t>(a)];
        dreiecke[static_cast<std::size_t>(a)] += insel.dreiecke.size();
    }
    b.magazin.reserve(dreiecke[static_cast<std::size_t>(Art::Magazin)]);
    // The extra 12 leave room for the filler block, and the frame's reserve covers the rounds and
    // suppressor appended later.
    b.schlitten.reserve(dreiecke[static_cast<std::size_t>(Art::Schlitten)] + kFuellblock.size() * 2);
    b.rahmen.reserve(dreiecke[static_cast<std::size_t>(Art::Rahmen)] + patronen.dreiecke.size() +
                     daempfer.dreiecke.size());
    for (std::size_t i = 0; i < inseln.size(); ++i) {
        const auto& insel = inseln[i];
        switch (arten[i]) {
            case Art::Magazin:
                for (const std::uint32_t t : insel.dreiecke) {
                    const auto& d = koerper.dreiecke[t];
                    // Only what reaches down into the grip; the rest of the
                    // triangle is flattened onto the magazine's top.
                    const bool unten = std::ranges::any_of(
                        d, [&](const auto& e) { return koerper.positionen[e[0]][1] <= kMagazinoberkante; });
                    if (!unten) continue;
                    b.magazin.push_back(service::teildreieck(koerper, t, kSpiel, kQuadrant[0],
                                                             {Anpassung::Art::Kappen, kMagazinoberkante}));
                }
                break;
            case Art::Schlitten:
                for (const std::uint32_t t : insel.dreiecke) {
                    // Every slide triangle is moved by the same distance, so the slide keeps its
                    // shape.
                    b.schlitten.push_back(service::teildreieck(koerper, t, kSpiel, kQuadrant[0],
                                                               {Anpassung::Art::Schieben, kSchlittenweg}));
                }
                break;
            case Art::Rahmen:
                for (const std::uint32_t t : insel.dreiecke) {
                    b.rahmen.push_back(service::teildreieck(koerper, t, kSpiel, kQuadrant[0], {}));
                }
                break;
        }
    }
    if (bewaehrt) {
        fuellblock(b.schlitten);
        b.bericht.push_back("Visierfuss-Fuellblock: 12 Dreiecke");
    }
    b.bericht.push_back(text::f("{} Kanteninseln: {} Magazin, {} Schlitten, {} Rahmen", inseln.size(), zahl[0],
                                zahl[1], zahl[2]));

    // The quadrant indices 2, 1 and 3 match the rows of kQuadrant for rounds, laser module and
    // suppressor. The laser gets its own list so it can be inserted with or without the frame.
    anhaengen(b.rahmen, patronen, 2, {});
    anhaengen(b.laser, lasermodul, 1, {});
    // The squeeze takes the suppressor's back zmax and the factor f; Genau converts it with no
    // adjustment.
    anhaengen(b.rahmen, daempfer, 3,
              bewaehrt ? Anpassung{Anpassung::Art::Stauchen, zmax, f} : Anpassung{});
    if (bewaehrt) {
        // Runs after anhaengen, because the box is given in game axes.
        const V3 s = in_den_ocp_kasten(b.laser);
        b.bericht.push_back(text::f("Lasermodul in den OCP-Kasten gesetzt (Skalierung {:.2}/{:.2}/{:.2})", s[0], s[1],
                                    s[2]));
    }
    b.bericht.push_back(text::f("Dreiecke: Schlitten {}, Rahmen {}, Magazin {}, Laser {}", b.schlitten.size(),
                                b.rahmen.size(), b.magazin.size(), b.laser.size()));
    return b;
}

Ergebnis<Bauteile> zerlegen(const std::filesystem::path& ordner, Fassung fassung) {
    return zerlegen_aus(ordnerquelle(ordner), fassung);
}

Ergebnis<void> Bauteile::schlitten_einsetzen(staticmesh::StaticMesh& mesh) const {
    return service::einsetzen(mesh, schlitten);
}

Ergebnis<void> Bauteile::rahmen_einsetzen(staticmesh::StaticMesh& mesh) const {
    return service::einsetzen(mesh, rahmen);
}

Ergebnis<void> Bauteile::magazin_einsetzen(staticmesh::StaticMesh& mesh) const {
    return service::einsetzen(mesh, magazin);
}

Ergebnis<void> Bauteile::rahmen_einsetzen_mit_laser(staticmesh::StaticMesh& mesh) const {
    // The frame's triangles go first and the laser's after them, in one insertion.
    std::vector<Dreieck> alle;
    alle.reserve(rahmen.size() + laser.size());
    alle.insert(alle.end(), rahmen.begin(), rahmen.end());
    alle.insert(alle.end(), laser.begin(), laser.end());
    return service::einsetzen(mesh, alle);
}

void Bauteile::led_malen(bild::Bild& albedo) const {
    constexpr bild::Pixel lampe{96, 14, 16, 255};
    constexpr bild::Pixel rand{52, 8, 10, 255};
    // An empty image is left alone, which also keeps the pixel range below from starting at grenze
    // - 1 = -1.
    if (albedo.leer()) return;
    // Both u and v are multiplied by the width to turn them into pixels.
    const float w = static_cast<float>(albedo.breite);
    // The pixel range [floor(lo), ceil(hi)] within 0 .. grenze - 1.
    const auto spanne = [](float lo, float hi, std::uint32_t grenze) {
        const std::int64_t g = std::int64_t{grenze} - 1;
        const std::int64_t a = std::clamp<std::int64_t>(zahl::saettigen<std::int64_t>(std::floor(lo)), 0, g);
        const std::int64_t b = std::clamp<std::int64_t>(zahl::saettigen<std::int64_t>(std::ceil(hi)), 0, g);
        return std::pair{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
    };
    for (const Dreieck& d : rahmen) {
        // This box only picks candidate triangles; the window is tested again per pixel below.
        float xmin = d[0].position[0], xmax = xmin, ymax = d[0].position[1], zmin = d[0].position[2], zmax = zmin;
        for (const auto& e : d) {
            xmin = std::min(xmin, e.position[0]);
            xmax = std::max(xmax, e.position[0]);
            ymax = std::max(ymax, e.position[1]);
            zmin = std::min(zmin, e.position[2]);
            zmax = std::max(zmax, e.position[2]);
        }
        // Only triangles near the window: a fifth of a unit around it.
        if (!(ymax >= 1.45f && xmax >= 9.66f && zmax >= 2.12f && xmin <= 10.46f && zmin <= 3.12f)) continue;

        const float ax = d[0].u * w, ay = d[0].v * w;
        const float bx = d[1].u * w, by = d[1].v * w;
        const float cx = d[2].u * w, cy = d[2].v * w;
        // Twice the signed area of the triangle in pixel space. The test below skips degenerate
        // and NaN triangles, since a negated comparison is also true for NaN.
        const float flaeche = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (!(std::fabs(flaeche) >= 1e-9f)) continue;
        const auto [i0, i1] = spanne(std::min({ax, bx, cx}), std::max({ax, bx, cx}), albedo.breite);
        const auto [j0, j1] = spanne(std::min({ay, by, cy}), std::max({ay, by, cy}), albedo.hoehe);
        for (std::uint32_t j = j0; j <= j1; ++j) {
            for (std::uint32_t i = i0; i <= i1; ++i) {
                const float px = static_cast<float>(i) + 0.5f;
                const float py = static_cast<float>(j) + 0.5f;
                // Barycentric weights of the pixel centre. At corner a, wb = wc = 0 and wa = 1.
                const float wb = ((px - ax) * (cy - ay) - (py - ay) * (cx - ax)) / flaeche;
                const float wc = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / flaeche;
                const float wa = 1.0f - wb - wc;
                // A little past the edges, so neighbouring triangles leave no
                // unpainted seam between them.
                if (!(wa >= -0.02f && wb >= -0.02f && wc >= -0.02f)) continue;
                V3 p{};
                for (std::size_t a = 0; a < 3; ++a) {
                    // The game position under this pixel, interpolated from the corners.
                    p[a] = wa * d[0].position[a] + wb * d[1].position[a] + wc * d[2].position[a];
                }
                // The window itself: x 9.86..10.26, z 2.32..2.92, at or above y 1.45.
                if (!(p[0] >= 9.86f && p[0] <= 10.26f && p[1] >= 1.45f && p[2] >= 2.32f && p[2] <= 2.92f)) continue;
                const bool am_rand =
                    2.92f - p[2] < 0.08f || p[2] - 2.32f < 0.08f || 10.26f - p[0] < 0.07f || p[0] - 9.86f < 0.07f;
                albedo.setze(i, j, am_rand ? rand : lampe);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Atlases.

namespace {

// Column and row in the atlas's 2×2 grid. Multiplied by the half-edge h, they give the same
// quadrants as kQuadrant.
struct Satz {
    std::string_view name;
    std::uint32_t spalte;
    std::uint32_t zeile;
};
constexpr std::array<Satz, 4> kSaetze{{
    {"FiveSeven", 0, 0},
    {"beamshot", 1, 0},
    {"bullets", 0, 1},
    {"suppressor", 1, 1},
}};

Ergebnis<bild::Bild> satzbild(const Dateiquelle& quelle, const Satz& satz, std::string_view art, std::uint32_t h) {
    // Reads "<set>_<kind>.png", for example "bullets_albedo.png", and hands it to auf_quadrat with
    // edge h.
    VERSUCH(roh, atlas::png(quelle, text::f("{}_{}.png", satz.name, art)));
    return atlas::auf_quadrat(std::move(roh), h);
}

// The body's reddish finish as a dark grey with a faint blue cast.
void grau_machen(bild::Bild& b) {
    // Steps through RGBA pixels, with alpha left untouched.
    for (std::size_t i = 0; i + 3 < b.daten.size(); i += 4) {
        const unsigned r = b.daten[i], g = b.daten[i + 1], bl = b.daten[i + 2];
        // Only pixels where red > green > blue, red is above 59 and red exceeds blue by at least
        // 20 are changed.
        if (!(g < r && bl < g && r > 59 && r - bl > 19)) continue;
        const unsigned l = (299 * r + 587 * g + 114 * bl) / 1000;
        // For example, (200, 100, 50) gives l = 124 and k = 49, so the pixel becomes (47, 49, 52).
        // Since l ≤ 255, k ≤ 95 and blue ≤ 102, so each channel fits in a byte.
        const unsigned k = (35 * l) / 100 + 6;
        b.daten[i] = static_cast<std::uint8_t>((96 * k) / 100);
        b.daten[i + 1] = static_cast<std::uint8_t>(k);
        b.daten[i + 2] = static_cast<std::uint8_t>((108 * k) / 100);
    }
}

void toenen(bild::Bild& b) {
    for (std::size_t i = 0; i + 3 < b.daten.size(); i += 4) {
        // Red, green and blue drop to about 39.5%, 38.8% and 37.4%. At most 255 × 395 / 1000 =
        // 100, so no channel overflows.
        b.daten[i] = static_cast<std::uint8_t>(b.daten[i] * 395u / 1000u);
        b.daten[i + 1] = static_cast<std::uint8_t>(b.daten[i + 1] * 388u / 1000u);
        b.daten[i + 2] = static_cast<std::uint8_t>(b.daten[i + 2] * 374u / 1000u);
    }
}

void abdunkeln(bild::Bild& b, const bild::Bild& ao) {
    for (std::size_t i = 0; i + 3 < b.daten.size() && i < ao.daten.size(); i += 4) {
        // The occlusion's red channel scales all three colour channels; 128 halves 200 to 100. The
        // loop stops at whichever image is shorter.
        const unsigned o = ao.daten[i];
        for (std::size_t k = 0; k < 3; ++k) b.daten[i + k] = static_cast<std::uint8_t>(b.daten[i + k] * o / 255u);
    }
}

}  // namespace

Ergebnis<bild::Bild> atlas::png(const Dateiquelle& quelle, std::string_view name) {
    VERSUCH(bytes, quelle(name));
    auto bild = bild::pngweg::lese_bytes(bytes);
    // Decoding errors are prefixed with the file name; a missing file comes back as the source's
    // own error.
    if (!bild) return std::unexpected(text::f("{}: {}", name, bild.error()));
    return std::move(*bild);
}

Ergebnis<std::array<bild::Bild, 3>> atlas::bauen_aus(const Dateiquelle& quelle, bool grau, bool daempfer_toenen,
                                                     std::uint32_t kante) {
    // The edge must be a power of two of at least 512. For example, 1024 gives four 512-pixel
    // quadrants, starting at (0,0), (512,0), (0,512) and (512,512).
    if (kante < 512 || (kante & (kante - 1)) != 0) {
        return std::unexpected(text::f("Atlaskante {} ist keine brauchbare Zweierpotenz", kante));
    }
    const std::uint32_t h = kante / 2;
    using service::atlas::kopiere;

    bild::Bild diffus = service::atlas::gefuellt(kante, service::atlas::kGrundfarbe);
    for (const Satz& s : kSaetze) {
        VERSUCH(albedo, satzbild(quelle, s, "albedo", h));
        // Greying applies only to the body's set, and tinting only to the suppressor's.
        if (grau && s.name == "FiveSeven") grau_machen(albedo);
        if (daempfer_toenen && s.name == "suppressor") toenen(albedo);
        // The occlusion is optional: without it the albedo goes in as it is.
        if (auto ao = png(quelle, text::f("{}_AO.png", s.name))) {
            VERSUCH(ao_h, auf_quadrat(std::move(*ao), h));
            abdunkeln(albedo, ao_h);
        }
        kopiere(diffus, albedo, s.spalte * h, s.zeile * h, h);
    }

    bild::Bild normalen = service::atlas::gefuellt(kante, service::atlas::kFlacheNormale);
    for (const Satz& s : kSaetze) {
        VERSUCH(n, satzbild(quelle, s, "normal", h));
        service::atlas::gruen_wenden(n);
        kopiere(normalen, n, s.spalte * h, s.zeile * h, h);
    }

    bild::Bild glanz = service::atlas::gefuellt(kante, service::atlas::kMatt);
    for (const Satz& s : kSaetze) {
        VERSUCH(metall, satzbild(quelle, s, "metallic", h));
        VERSUCH(rauheit, satzbild(quelle, s, "roughness", h));
        // The metallic and roughness images of a set are combined into one gloss quadrant.
        kopiere(glanz, service::atlas::glanz(std::move(metall), rauheit), s.spalte * h, s.zeile * h, h);
    }
    // The three images come back in the order diffuse, normals, gloss.
    return std::array<bild::Bild, 3>{std::move(diffus), std::move(normalen), std::move(glanz)};
}

Ergebnis<std::array<bild::Bild, 3>> atlas::bauen(const std::filesystem::path& ordner, bool grau, bool daempfer_toenen,
                                                 std::uint32_t kante) {
    return bauen_aus(ordnerquelle(ordner), grau, daempfer_toenen, kante);
}

}  // namespace fiveseven
