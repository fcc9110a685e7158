/*
 * Turns a skeletal mesh's strips into triangle corner positions and counts winding faults among
 * them: directed edges run twice, triangles facing a point, and neighbours folded flat onto each
 * other. gleichlaeufig and gefaltet weld corners through brille::Punktschluessel before comparing
 * edges. baender_pruefen chains the reader, band_lagen and gleichlaeufig, and returns the first
 * complaint.
 */
#include "kit/umlauf.hpp"

#include <algorithm>

#include "basis/text.hpp"
#include "geometrie/brille.hpp"

namespace kit {

std::vector<Lagedreieck> band_lagen(const skelett::Abschnitt& abschnitt, const skelett::Renderteil& render) {
    std::vector<Lagedreieck> aus;
    for (const auto& d : skelett::band_dreiecke(render.indizes, abschnitt.erster_index, abschnitt.bandlaenge)) {
        // A triangle with any index past the vertex list is dropped. Such a section then yields
        // fewer triangles than its face count, and baender_pruefen reports it.
        if (std::ranges::any_of(d, [&](std::uint16_t i) { return i >= render.vertices.size(); })) continue;
        aus.push_back({render.vertices[d[0]].position, render.vertices[d[1]].position, render.vertices[d[2]].position});
    }
    return aus;
}

std::uint32_t gleichlaeufig(std::span<const Lagedreieck> dreiecke) {
    using Schluessel = std::array<std::int32_t, 3>;
    std::vector<std::pair<Schluessel, Schluessel>> kanten;
    for (const auto& d : dreiecke) {
        std::array<Schluessel, 3> k;
        for (int i = 0; i < 3; ++i) k[i] = brille::Punktschluessel::von(d[i]).k;
        // Two corners welded to one point leave no edge direction, so the triangle adds no edges.
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) continue;
        for (int i = 0; i < 3; ++i) kanten.push_back({k[i], k[(i + 1) % 3]});
    }
    // Sorting places equal directed edges side by side. Each run of two or more counts once, so
    // three triangles sharing one directed edge add 1, not 2.
    std::ranges::sort(kanten);
    std::uint32_t zahl = 0;
    for (std::size_t i = 0; i < kanten.size();) {
        std::size_t j = i + 1;
        while (j < kanten.size() && kanten[j] == kanten[i]) ++j;
        zahl += j - i > 1 ? 1 : 0;
        i = j;
    }
    return zahl;
}

std::uint32_t zugewandt(std::span<const Lagedreieck> dreiecke, const vektor::V3& mitte) {
    std::uint32_t zahl = 0;
    for (const auto& d : dreiecke) {
        // The normal is left unnormalised because only the sign of the dot product is used.
        const vektor::V3 n = vektor::kreuz(vektor::minus(d[1], d[0]), vektor::minus(d[2], d[0]));
        const vektor::V3 schwerpunkt = vektor::durch(vektor::plus(vektor::plus(d[0], d[1]), d[2]), 3.0f);
        // Counts the triangle when its normal points from mitte through its centroid, i.e. away
        // from mitte.
        zahl += vektor::punkt(n, vektor::minus(schwerpunkt, mitte)) > 0 ? 1 : 0;
    }
    return zahl;
}

std::uint32_t gefaltet(std::span<const Lagedreieck> dreiecke) {
    using Schluessel = std::array<std::int32_t, 3>;
    std::vector<vektor::V3> normalen;
    // (lower key, higher key) of every edge -> triangle
    std::vector<std::pair<std::pair<Schluessel, Schluessel>, std::uint32_t>> kanten;
    for (const auto& d : dreiecke) {
        std::array<Schluessel, 3> k;
        for (int i = 0; i < 3; ++i) k[i] = brille::Punktschluessel::von(d[i]).k;
        const vektor::V3 n = vektor::kreuz(vektor::minus(d[1], d[0]), vektor::minus(d[2], d[0]));
        const float laenge = vektor::laenge(n);
        // Writing the test as !(laenge > 0) also rejects a NaN length, so no normal is divided by
        // zero or NaN.
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2] || !(laenge > 0)) continue;
        const auto t = static_cast<std::uint32_t>(normalen.size());
        normalen.push_back(vektor::durch(n, laenge));
        // minmax stores each edge in one order regardless of its direction, so edges that two
        // neighbours run in opposite directions still match.
        for (int i = 0; i < 3; ++i) kanten.push_back({std::minmax(k[i], k[(i + 1) % 3]), t});
    }
    std::ranges::sort(kanten);
    std::uint32_t zahl = 0;
    for (std::size_t i = 0; i < kanten.size();) {
        std::size_t j = i + 1;
        while (j < kanten.size() && kanten[j].first == kanten[i].first) ++j;
        // Every pair of triangles on one welded edge is compared, not just neighbours in sort
        // order. The normals are unit length, so the dot product is the cosine: two triangles
        // folded fully back onto each other give -1.
        for (std::size_t a = i; a < j; ++a) {
            for (std::size_t b = a + 1; b < j; ++b) {
                zahl += vektor::punkt(normalen[kanten[a].second], normalen[kanten[b].second]) < -0.99f ? 1 : 0;
            }
        }
        i = j;
    }
    return zahl;
}

std::optional<std::string> baender_pruefen(std::span<const std::uint8_t> daten, std::span<const std::string> namen) {
    const auto mesh = skelett::lese_mit_namen(daten, namen);
    if (!mesh) return "liest nicht: " + mesh.error().anzeige();
    const auto render = skelett::finde_render(daten, *mesh);
    if (!render) return std::string("kein Renderteil");
    std::vector<Lagedreieck> alle;
    for (const auto& a : skelett::finde_abschnitte(daten, *mesh)) {
        const auto lagen = band_lagen(a, *render);
        // A count mismatch means the strip draws a different number of triangles than the section
        // claims. The check stops there, before the winding test.
        if (lagen.size() != a.flaechenzahl) {
            return text::f("Abschnitt mit Material {}: {} Flaechen, das Band zeichnet {}", a.material, a.flaechenzahl,
                           lagen.size());
        }
        alle.insert(alle.end(), lagen.begin(), lagen.end());
    }
    // Edges are compared across all sections together, so a duplicate edge between two sections
    // also counts.
    if (const auto n = gleichlaeufig(alle); n > 0) return text::f("{} Kanten zweimal in einer Richtung", n);
    return std::nullopt;
}

}  // namespace kit
