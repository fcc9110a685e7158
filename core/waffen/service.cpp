/*
 * Turns OBJ part models into mesh data and prepares texture atlases. obj_lesen parses text into a
 * Roh of positions, uvs, normals and index triangles. inseln groups its triangles into connected
 * pieces through a union-find over position indices. teildreieck turns one model triangle into a
 * game-space part triangle with atlas uv. einsetzen welds a list of such triangles into a mesh's
 * vertices and u16 indices with tangent frames. The atlas helpers at the end scale, fill, copy and
 * recolour RGBA pictures, four bytes per pixel.
 */
#include "waffen/service.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "formate/objio.hpp"

namespace service {

using vektor::V3;

namespace {

// One piece of a face corner: a decimal integer kept in its low 32 bits.
std::optional<std::uint32_t> eckstueck(std::string_view s) {
    // Only the low 32 bits survive the casts, so a value of 4294967297 becomes 1.
    const auto n = objio::ganzzahl(s);
    if (!n) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*n));
}

// "p", "p/t", "p//n" or "p/t/n", counted from 0. A missing or unreadable
// position counts as 1 (and so names position 0 only if it was written);
// a missing uv or normal index repeats the position's.
Eckindizes eckindizes(std::string_view wort) {
    std::array<std::string_view, 3> stuecke{};
    std::size_t anzahl = 0;
    // At most three pieces are taken, and anything after a third slash is ignored. "5//7" splits
    // into "5", "" and "7", and the empty uv piece then falls back to the position number.
    while (anzahl < 3) {
        const auto strich = wort.find('/');
        stuecke[anzahl++] = wort.substr(0, strich);
        if (strich == std::string_view::npos) break;
        wort.remove_prefix(strich + 1);
    }
    const std::uint32_t p = eckstueck(stuecke[0]).value_or(0);
    // The fallbacks use the written number before the shared subtraction, so "4" alone gives {3,
    // 3, 3}.
    const std::uint32_t t = anzahl > 1 ? eckstueck(stuecke[1]).value_or(p) : p;
    const std::uint32_t n = anzahl > 2 ? eckstueck(stuecke[2]).value_or(p) : p;
    // The file counts from 1; 0 wraps to a number no list reaches.
    return {p - 1, t - 1, n - 1};
}

bool gleich(const V3& a, const V3& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool endlich(const Ecke& e) {
    return std::isfinite(e.u) && std::isfinite(e.v) && std::isfinite(e.position[0]) &&
           std::isfinite(e.position[1]) && std::isfinite(e.position[2]) && std::isfinite(e.normale[0]) &&
           std::isfinite(e.normale[1]) && std::isfinite(e.normale[2]);
}

// Rounds to the nearest grid step, so values within half a step share a key; at raster 10000,
// 1.00004 gives 10000, the same key as 1.0.
std::int64_t schluessel(float wert, double raster) { return zahl::gerundet<std::int64_t>(double{wert} * raster); }

// Unit vector, or `sonst` when shorter than 1e-9.
V3 einheit(const V3& v, const V3& sonst) {
    const float l = vektor::laenge(v);
    return l > 1e-9f ? vektor::durch(v, l) : sonst;
}

}  // namespace

Ergebnis<Roh> obj_lesen(std::string_view text) {
    Roh roh;
    std::vector<Eckindizes> ecken;
    // Faces may come before the positions they name: a corner past the
    // positions read so far is noted with its line and word (views into
    // `text`) and checked once every position is known.
    struct Vorgriff {
        std::size_t zeile;
        std::string_view wort;
        std::uint32_t position;
    };
    std::vector<Vorgriff> vorgriffe;
    std::size_t zeile = 0;
    while (!text.empty()) {
        objio::Woerter w(objio::naechste_zeile(text));
        ++zeile;
        const auto art = w.naechstes();
        if (!art) continue;
        if (*art == "v" || *art == "vn" || *art == "vt") {
            // A "vt" line needs two numbers and a "v" or "vn" line three. Further words are
            // ignored, and a missing or non-numeric one ends reading with an error.
            const std::size_t stellen = *art == "vt" ? 2 : 3;
            std::array<float, 3> werte{};
            for (std::size_t k = 0; k < stellen; ++k) {
                const auto wort = w.naechstes();
                const auto z = wort ? objio::zahl(*wort) : std::nullopt;
                if (!z) return std::unexpected(text::f("Zeile {}: {} unvollstaendig", zeile, *art));
                werte[k] = *z;
            }
            if (*art == "v") {
                roh.positionen.push_back(werte);
            } else if (*art == "vn") {
                roh.normalen.push_back(werte);
            } else {
                roh.uvs.push_back({werte[0], werte[1]});
            }
        } else if (*art == "f") {
            ecken.clear();
            while (const auto wort = w.naechstes()) {
                const Eckindizes e = eckindizes(*wort);
                // Only the position index can be checked here; uv and normal indices are kept as
                // written.
                if (e[0] >= roh.positionen.size()) vorgriffe.push_back({zeile, *wort, e[0]});
                ecken.push_back(e);
            }
            if (ecken.size() < 3) return std::unexpected(text::f("Zeile {}: f mit {} Ecken", zeile, ecken.size()));
            // Fan around the first corner: a quad a b c d gives (a, b, c) and (a, c, d).
            for (std::size_t i = 1; i + 1 < ecken.size(); ++i) roh.dreiecke.push_back({ecken[0], ecken[i], ecken[i + 1]});
        }
    }
    // The first in file order that no position of the whole file answers.
    for (const Vorgriff& v : vorgriffe) {
        // Views into `text` are still valid here because `text` is only advanced, never rewritten.
        if (v.position >= roh.positionen.size()) {
            return std::unexpected(text::f("Zeile {}: Ecke {} nennt keine gelesene Position", v.zeile,
                                           text::druckbar_oder_hex(text::als_bytes(v.wort))));
        }
    }
    // Runs only after the check above has passed, which is what lets it index positions directly;
    // equality is exact on the coordinates, not on the indices.
    std::erase_if(roh.dreiecke, [&](const std::array<Eckindizes, 3>& d) {
        const V3& a = roh.positionen[d[0][0]];
        const V3& b = roh.positionen[d[1][0]];
        const V3& c = roh.positionen[d[2][0]];
        return gleich(a, b) || gleich(b, c) || gleich(a, c);
    });
    // This is also the result when every face was dropped as degenerate.
    if (roh.positionen.empty() || roh.dreiecke.empty()) return std::unexpected(std::string("OBJ ohne Geometrie"));
    return roh;
}

std::vector<Insel> inseln(const Roh& roh) {
    const std::size_t n = roh.positionen.size();
    // Triangles failing this are skipped in both passes, so their corners join nothing and belong
    // to no piece.
    const auto gueltig = [n](const std::array<Eckindizes, 3>& d) {
        return d[0][0] < n && d[1][0] < n && d[2][0] < n;
    };
    Wurzeln wurzeln(n);
    for (const auto& d : roh.dreiecke) {
        if (!gueltig(d)) continue;
        const std::uint32_t r0 = wurzeln.finde(d[0][0]);
        const std::uint32_t r1 = wurzeln.finde(d[1][0]);
        const std::uint32_t r2 = wurzeln.finde(d[2][0]);
        // Both roots go under r2. When two roots coincide, a hang either repeats or points a root
        // at itself, so no cycle forms.
        wurzeln.haenge(r0, r2);
        wurzeln.haenge(r1, r2);
    }

    constexpr std::uint32_t kKeine = 0xFFFFFFFF;
    std::vector<std::uint32_t> insel_von(n, kKeine);
    std::vector<Insel> aus;
    for (std::uint32_t t = 0; t < roh.dreiecke.size(); ++t) {
        const auto& d = roh.dreiecke[t];
        if (!gueltig(d)) continue;
        // A piece is keyed by the root of its first corner; numbers are handed out in order of
        // first triangle, and kKeine marks roots not yet numbered.
        std::uint32_t& nr = insel_von[wurzeln.finde(d[0][0])];
        if (nr == kKeine) {
            nr = static_cast<std::uint32_t>(aus.size());
            aus.emplace_back();
        }
        Insel& insel = aus[nr];
        insel.dreiecke.push_back(t);
        for (const auto& e : d) insel.umfasse(roh.positionen[e[0]]);
    }
    return aus;
}

Ecke Einpassung::ecke(float u, float v, const V3& p, const V3& n) const {
    // Only the sign of each factor reaches the normal, so a unit normal stays unit. With faktor
    // {-2, 1, 1} and n = (0, 0, 1), the game normal is (-1, 0, 0) while game x = -2 * p.z +
    // versatz.
    const auto vorzeichen = [](float faktor, float c) { return faktor < 0 ? -c : c; };
    return {u,
            v,
            {faktor[0] * p[2] + versatz[0], faktor[1] * p[0] + versatz[1], faktor[2] * p[1] + versatz[2]},
            {vorzeichen(faktor[0], n[2]), vorzeichen(faktor[1], n[0]), vorzeichen(faktor[2], n[1])}};
}

Dreieck teildreieck(const Roh& roh, std::uint32_t dreieck, const Einpassung& einpassung,
                    std::array<float, 2> quadrant, const Anpassung& anpassung) {
    Dreieck aus;
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& [pi, ti, ni] = roh.dreiecke[dreieck][k];
        V3 p = roh.positionen[pi];
        const std::array<float, 2> uv = ti < roh.uvs.size() ? roh.uvs[ti] : std::array<float, 2>{0, 0};
        V3 n = ni < roh.normalen.size() ? roh.normalen[ni] : V3{0, 1, 0};
        switch (anpassung.art) {
            case Anpassung::Art::Keine:
                break;
            case Anpassung::Art::Schieben:
                p[2] = p[2] - anpassung.wert;
                break;
            case Anpassung::Art::Kappen:
                p[1] = std::min(p[1], anpassung.wert);
                break;
            case Anpassung::Art::Stauchen: {
                p[2] = (p[2] - anpassung.wert) * anpassung.faktor + anpassung.wert;
                // Dividing by faktor keeps the normal perpendicular to the squeezed surface. The
                // max guards the renormalisation against a zero length.
                n[2] = n[2] / anpassung.faktor;
                n = vektor::durch(n, std::max(vektor::laenge(n), 1e-9f));
                break;
            }
        }
        // With quadrant (0.5, 0) and uv (1, 0.25), this gives u 0.997 and v 0.5 * ... no: v = 0 +
        // 0.497 * 0.75 = 0.37275. The 0.497 leaves a 0.003 gap before the next quarter.
        const float u = quadrant[0] + 0.497f * std::clamp(uv[0], 0.0f, 1.0f);
        const float v = quadrant[1] + 0.497f * (1.0f - std::clamp(uv[1], 0.0f, 1.0f));
        aus[k] = einpassung.ecke(u, v, p, n);
    }
    return aus;
}

Ergebnis<void> einsetzen(staticmesh::StaticMesh& mesh, std::span<const Dreieck> dreiecke) {
    // Everything is checked before any work is done, so an infinite or NaN corner leaves the mesh
    // untouched.
    for (std::size_t i = 0; i < dreiecke.size(); ++i) {
        for (const Ecke& e : dreiecke[i]) {
            if (!endlich(e)) return std::unexpected(text::f("Dreieck {}: Ecke mit unendlichem Wert", i));
        }
    }

    // One winding for the whole list: a positive volume (counter-clockwise
    // seen from outside) is turned over.
    double volumen = 0;
    for (const Dreieck& d : dreiecke) {
        // The triple product over 6 is the signed volume of the tetrahedron from the origin.
        // Summed over a closed surface it gives the enclosed volume, and its sign gives the
        // winding.
        const float spat = vektor::punkt(d[0].position, vektor::kreuz(d[1].position, d[2].position));
        volumen += static_cast<double>(spat) / 6.0;
    }
    const std::array<std::size_t, 3> folge = volumen > 0 ? std::array<std::size_t, 3>{0, 2, 1}
                                                         : std::array<std::size_t, 3>{0, 1, 2};

    // Sized for the worst case of every corner distinct. Offering quelle.size() as the new number
    // makes a fresh key return exactly that, so the test below detects it.
    Erstnummern<8> naht(dreiecke.size() * 3);
    std::vector<const Ecke*> quelle;
    std::vector<std::uint32_t> indizes;
    indizes.reserve(dreiecke.size() * 3);
    for (const Dreieck& d : dreiecke) {
        for (const std::size_t k : folge) {
            const Ecke& e = d[k];
            const std::array<std::int64_t, 8> s{
                schluessel(e.position[0], 10000), schluessel(e.position[1], 10000), schluessel(e.position[2], 10000),
                schluessel(e.u, 16384),           schluessel(e.v, 16384),           schluessel(e.normale[0], 1000),
                schluessel(e.normale[1], 1000),   schluessel(e.normale[2], 1000)};
            const std::uint32_t nr = naht.nummer(s, static_cast<std::uint32_t>(quelle.size()));
            // Pointers into `dreiecke` are only read within this call.
            if (nr == quelle.size()) quelle.push_back(&e);
            indizes.push_back(nr);
        }
    }
    // Checked before the narrowing at the u16 copy below, which would otherwise wrap indices;
    // returning here also leaves the mesh unchanged.
    if (quelle.size() > 65535) return std::unexpected(text::f("{} Vertices — mehr als u16 traegt", quelle.size()));

    // Tangent and binormal sums from the uv gradient of every triangle.
    std::vector<V3> t_summe(quelle.size(), V3{0, 0, 0});
    std::vector<V3> b_summe(quelle.size(), V3{0, 0, 0});
    for (std::size_t i = 0; i + 2 < indizes.size(); i += 3) {
        const Ecke& a = *quelle[indizes[i]];
        const Ecke& b = *quelle[indizes[i + 1]];
        const Ecke& c = *quelle[indizes[i + 2]];
        const V3 e1 = vektor::minus(b.position, a.position);
        const V3 e2 = vektor::minus(c.position, a.position);
        const float ds1 = b.u - a.u;
        const float dt1 = b.v - a.v;
        const float ds2 = c.u - a.u;
        const float dt2 = c.v - a.v;
        const float det = ds1 * dt2 - dt1 * ds2;
        // Below this the uv triangle has no direction to give.
        if (!(std::fabs(det) >= 1e-12f)) continue;
        const float r = 1.0f / det;
        const V3 t = vektor::mal(vektor::minus(vektor::mal(e1, dt2), vektor::mal(e2, dt1)), r);
        const V3 bi = vektor::mal(vektor::minus(vektor::mal(e2, ds1), vektor::mal(e1, ds2)), r);
        for (std::size_t k = 0; k < 3; ++k) {
            t_summe[indizes[i + k]] = vektor::plus(t_summe[indizes[i + k]], t);
            b_summe[indizes[i + k]] = vektor::plus(b_summe[indizes[i + k]], bi);
        }
    }

    std::vector<staticmesh::Vertex> vertices(quelle.size());
    for (std::size_t i = 0; i < quelle.size(); ++i) {
        const Ecke& e = *quelle[i];
        const V3 n = einheit(e.normale, V3{0, 0, 1});
        V3 t_roh;
        if (vektor::laenge(t_summe[i]) > 1e-9f) {
            const V3 t = einheit(t_summe[i], V3{});
            // Removes the part of the tangent along the normal, so the result is perpendicular to
            // n.
            t_roh = vektor::minus(t, vektor::mal(n, vektor::punkt(n, t)));
        } else {
            // Picks an axis that is not nearly parallel to n: x, unless |n.x| is at least 0.9. The
            // cross product is then perpendicular to n.
            const V3 achse = std::fabs(n[0]) < 0.9f ? V3{1, 0, 0} : V3{0, 1, 0};
            t_roh = vektor::kreuz(achse, n);
        }
        const V3 t = einheit(t_roh, V3{1, 0, 0});
        // The binormal is the sum's direction reversed, not made orthogonal:
        // the game's shaders were made for these frames.
        const V3 b = vektor::laenge(b_summe[i]) > 1e-9f ? vektor::mal(einheit(b_summe[i], V3{}), -1.0f)
                                                          : vektor::kreuz(n, t);
        vertices[i] = {e.position, e.u, e.v, packe(t), packe(b), packe(n)};
    }

    std::vector<std::uint16_t> kurz(indizes.begin(), indizes.end());
    const auto r = mesh.setze_modell(std::move(vertices), std::move(kurz));
    // The mesh's error object is reduced to its debug text to fit Ergebnis.
    if (!r) return std::unexpected(r.error().debug());
    return {};
}

Ergebnis<bild::Bild> atlas::auf_kante(bild::Bild bild, std::uint32_t kante) {
    if (bild.breite != bild.hoehe) return std::unexpected(text::f("{}x{}: nicht quadratisch", bild.breite, bild.hoehe));
    while (bild.breite > kante) bild = bild.halbiert();
    if (bild.breite < kante) bild = bild.skaliert(kante, kante);
    return bild;
}

bild::Bild atlas::gefuellt(std::uint32_t kante, bild::Pixel farbe) {
    bild::Bild aus = bild::Bild::neu(kante, kante);
    auto& d = aus.daten;
    // A zero edge gives no bytes to seed, so the picture is returned empty.
    if (d.empty()) return aus;
    // One pixel, then ever longer copies of what is already filled.
    std::copy(farbe.begin(), farbe.end(), d.begin());
    // The filled prefix doubles each round (4, 8, 16 bytes …), with the last copy cut to what is
    // left; a 2 × 2 picture takes two copies.
    for (std::size_t fertig = 4; fertig < d.size();) {
        const std::size_t stueck = std::min(fertig, d.size() - fertig);
        std::copy_n(d.begin(), stueck, d.begin() + static_cast<std::ptrdiff_t>(fertig));
        fertig += stueck;
    }
    return aus;
}

void atlas::kopiere(bild::Bild& atlas, const bild::Bild& bild, std::uint32_t x, std::uint32_t y,
                    std::uint32_t hoechstens) {
    // An origin outside the atlas copies nothing; otherwise the width and height are cut to the
    // source, to `hoechstens` and to the atlas's remaining room.
    if (x >= atlas.breite || y >= atlas.hoehe) return;
    const std::size_t breite = std::min({bild.breite, hoechstens, atlas.breite - x});
    const std::size_t hoehe = std::min({bild.hoehe, hoechstens, atlas.hoehe - y});
    for (std::size_t r = 0; r < hoehe; ++r) {
        // Source rows advance by the source's own width, so only its top-left block is taken.
        const auto von = bild.daten.begin() + static_cast<std::ptrdiff_t>(r * bild.breite * 4);
        const auto nach = atlas.daten.begin() + static_cast<std::ptrdiff_t>(((y + r) * atlas.breite + x) * 4);
        std::copy_n(von, breite * 4, nach);
    }
}

void atlas::gruen_wenden(bild::Bild& normalen) {
    // Starting at byte 1 and stepping by 4 visits only the green byte of each RGBA pixel.
    for (std::size_t i = 1; i < normalen.daten.size(); i += 4) {
        normalen.daten[i] = static_cast<std::uint8_t>(255 - normalen.daten[i]);
    }
}

bild::Bild atlas::glanz(bild::Bild metall, const bild::Bild& rauheit) {
    bild::Bild angepasst;
    const bool gleich_gross = rauheit.breite == metall.breite && rauheit.hoehe == metall.hoehe;
    // Resampling is done only when the sizes differ, so both pictures are walked with the same
    // byte index.
    if (!gleich_gross) angepasst = rauheit.skaliert(metall.breite, metall.hoehe);
    const auto& r_daten = gleich_gross ? rauheit.daten : angepasst.daten;
    auto& d = metall.daten;
    for (std::size_t i = 0; i + 3 < d.size(); i += 4) {
        const float m = static_cast<float>(d[i]) / 255.0f;
        const float r = static_cast<float>(r_daten[i]) / 255.0f;
        const float q = 1.0f - r;
        // Only the red channels are read. m = 1 with r = 0 gives 255, and r = 1 gives 24 whatever
        // m is.
        const float s = (0.75f * m + 0.25f) * 231.0f * (q * q) + 24.0f;
        const std::uint8_t grau = zahl::saettigen<std::uint8_t>(std::clamp(s, 0.0f, 255.0f));
        d[i] = grau;
        d[i + 1] = grau;
        d[i + 2] = grau;
        d[i + 3] = 255;
    }
    return metall;
}

}  // namespace service
