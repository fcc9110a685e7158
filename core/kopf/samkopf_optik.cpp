// The goggle optics of the head rebuild: the lenses found among the glow
// triangles, and for each its tube, its dome and the bevel between them,
// measured once on the coarse mesh for the stages after it.
#include <algorithm>
#include <cmath>

#include "basis/text.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

using vektor::V3;

// Less-than that sorts NaN after every number.
bool vor(float a, float b) {
    return a < b || (!std::isnan(a) && std::isnan(b));
}

// Mean of the three corner points, reached through the corner-to-point indirection; callers check
// gueltig first.
V3 schwerpunkt(const brille::Netz& netz, const brille::Dreieck& d) {
    const V3& a = netz.punkte[netz.ecken[d.ecken[0]].punkt];
    const V3& b = netz.punkte[netz.ecken[d.ecken[1]].punkt];
    const V3& c = netz.punkte[netz.ecken[d.ecken[2]].punkt];
    return vektor::durch(vektor::plus(vektor::plus(a, b), c), 3.0f);
}

// Whether the triangle's corners and their points lie within their lists.
bool gueltig(const brille::Netz& netz, const brille::Dreieck& d) {
    return std::ranges::all_of(
        d.ecken, [&](std::uint32_t e) { return e < netz.ecken.size() && netz.ecken[e].punkt < netz.punkte.size(); });
}

}  // namespace

// One key per render vertex position, sorted by k with duplicates removed, so enthaelt can binary
// search.
Gesichtsschluessel Gesichtsschluessel::von(std::span<const skelett::RenderVertex> vertices) {
    Gesichtsschluessel g;
    g.schluessel.reserve(vertices.size());
    for (const auto& v : vertices) g.schluessel.push_back(brille::Punktschluessel::von(v.position));
    std::sort(g.schluessel.begin(), g.schluessel.end(), [](const auto& a, const auto& b) { return a.k < b.k; });
    g.schluessel.erase(std::unique(g.schluessel.begin(), g.schluessel.end()), g.schluessel.end());
    return g;
}

// Binary search with the same ordering by k that von sorts with.
bool Gesichtsschluessel::enthaelt(const brille::Punktschluessel& s) const {
    return std::binary_search(schluessel.begin(), schluessel.end(), s,
                              [](const auto& a, const auto& b) { return a.k < b.k; });
}

// A material glows when its lowercased name contains "glow"; the flags are indexed by material
// number.
brille::Leuchttest leuchttest(std::span<const upkg::ImportEintrag> importe, std::span<const std::int64_t> materialien) {
    brille::Leuchttest l;
    // Material indices are 16-bit: materials beyond them are never drawn.
    const std::size_t n = std::min<std::size_t>(materialien.size(), 65536);
    l.leuchtet.resize(n, 0);
    for (std::size_t m = 0; m < n; ++m) {
        const auto name = text::klein(material_name(importe, materialien, static_cast<std::uint16_t>(m)));
        l.leuchtet[m] = name.find("glow") != std::string::npos ? 1 : 0;
    }
    return l;
}

// Glow triangles with centroid y above 4 and z above 65 are grouped by centroid proximity. Each
// group of three or more becomes an optic with a centre, a unit axis turned toward the head's
// centre line, and a size taken from the 90th percentile of corner radii. Groups with no usable
// normal or a size of 0.3 or less are dropped.
std::vector<Optik> optiken_messen(const brille::Netz& netz, const brille::Leuchttest& leuchten) {
    // Glow triangles in front of the face and high on the head: lenses,
    // not a glowing badge lower down.
    std::vector<std::uint32_t> glow;
    std::vector<V3> mitten;
    for (std::size_t t = 0; t < netz.dreiecke.size(); ++t) {
        const auto& d = netz.dreiecke[t];
        if (!leuchten(d.material) || !gueltig(netz, d)) continue;
        const V3 s = schwerpunkt(netz, d);
        // The negated test also rejects centroids with NaN components.
        if (!(s[1] > 4.0f && s[2] > 65.0f)) continue;
        glow.push_back(static_cast<std::uint32_t>(t));
        mitten.push_back(s);
    }

    // Single linkage: a cluster is every glow triangle reachable in steps of
    // less than 1.5 between centroids. Lenses hold a few dozen triangles,
    // so the quadratic search stays small.
    constexpr std::uint32_t kOhne = 0xFFFFFFFF;
    // Group number of each glow entry, kOhne until it is reached.
    std::vector<std::uint32_t> marke(glow.size(), kOhne);
    std::vector<std::vector<std::uint32_t>> haufen;  // members, ascending
    std::vector<std::uint32_t> stapel;
    // Flood fill with a stack: every unmarked entry within 1.5 of a popped centroid joins the
    // group and is pushed in turn.
    for (std::size_t i = 0; i < glow.size(); ++i) {
        if (marke[i] != kOhne) continue;
        const auto nummer = static_cast<std::uint32_t>(haufen.size());
        haufen.push_back({static_cast<std::uint32_t>(i)});
        marke[i] = nummer;
        stapel.assign(1, static_cast<std::uint32_t>(i));
        while (!stapel.empty()) {
            const std::uint32_t k = stapel.back();
            stapel.pop_back();
            for (std::size_t j = 0; j < glow.size(); ++j) {
                if (marke[j] != kOhne || !(vektor::laenge(vektor::minus(mitten[j], mitten[k])) < 1.5f)) continue;
                marke[j] = nummer;
                haufen.back().push_back(static_cast<std::uint32_t>(j));
                stapel.push_back(static_cast<std::uint32_t>(j));
            }
        }
        std::sort(haufen.back().begin(), haufen.back().end());
    }

    std::vector<Optik> optiken;
    std::vector<float> abstaende;
    for (const auto& h : haufen) {
        // Groups of fewer than three triangles are dropped.
        if (h.size() < 3) continue;
        V3 summe{0, 0, 0};
        V3 n{0, 0, 0};
        for (const auto i : h) {
            summe = vektor::plus(summe, mitten[i]);
            const auto& d = netz.dreiecke[glow[i]];
            const V3& p0 = netz.punkte[netz.ecken[d.ecken[0]].punkt];
            const V3& p1 = netz.punkte[netz.ecken[d.ecken[1]].punkt];
            const V3& p2 = netz.punkte[netz.ecken[d.ecken[2]].punkt];
            // Unnormalised cross products weight each triangle's normal by its area; opposite
            // windings cancel.
            n = vektor::plus(n, vektor::kreuz(vektor::minus(p1, p0), vektor::minus(p2, p0)));
        }
        Optik o;
        o.mitte = vektor::durch(summe, static_cast<float>(h.size()));
        const float l = vektor::laenge(n);
        // A zero or NaN summed normal drops the group.
        if (!(l >= 1e-9f)) continue;
        n = vektor::durch(n, l);
        // The axis points from the lens toward the head's centre line at
        // z 76.
        const V3& m = o.mitte;
        // Tests n against the vector from the centre to (0, 0, 76); for m (0, 5, 80) and n (0, 1,
        // 0) the value is -5, so n is flipped.
        if ((76.0f - m[2]) * n[2] - m[0] * n[0] - m[1] * n[1] < 0) n = {-n[0], -n[1], -n[2]};
        o.achse = n;

        abstaende.clear();
        for (const auto i : h) {
            const auto& d = netz.dreiecke[glow[i]];
            // Distance of each corner from the axis; corners shared by triangles are counted once
            // per triangle.
            for (const auto e : d.ecken) abstaende.push_back(brille::axial(m, n, netz.punkte[netz.ecken[e].punkt]).r);
        }
        std::sort(abstaende.begin(), abstaende.end(), vor);
        // Index 9(N-1)/10: 30 radii give index 26.
        o.groesse = abstaende[9 * (abstaende.size() - 1) / 10];
        // A size of 0.3 or less, or NaN, drops the optic.
        if (!(o.groesse > 0.3f)) continue;
        optiken.push_back(o);
    }
    return optiken;
}

// Finds the optics, then for each one measures a tube from non-glow points and a dome, then a
// bevel per tube against all domes, and finally keys the face vertices. Each shape found adds a
// line to the report, and the results are what the later refinement stages snap to.
Optikformen optiken_vermessen(Umbau& u, const upkg::Paket& paket) {
    Optikformen f;
    auto& netz = u.netz;
    auto& zeilen = u.bericht.zeilen;
    f.leuchten = leuchttest(paket.importe, u.mesh().materialien);
    f.optiken = optiken_messen(netz, f.leuchten);
    u.bericht.optiken = static_cast<std::uint32_t>(f.optiken.size());

    // Wall candidates: every point of a triangle that does not glow.
    std::vector<std::uint8_t> kandidaten(netz.punkte.size(), 0);
    // Wall candidates are the points of valid non-glow triangles.
    for (const auto& d : netz.dreiecke) {
        if (f.leuchten(d.material) || !gueltig(netz, d)) continue;
        for (const auto e : d.ecken) kandidaten[netz.ecken[e].punkt] = 1;
    }

    for (const auto& o : f.optiken) {
        const auto& m = o.mitte;
        if (auto rohr = brille::rohr_messen(netz.punkte, kandidaten, m, o.achse, o.groesse)) {
            auto wand = brille::rohr_wandpunkte(netz.punkte, *rohr);
            const auto wandpunkte = std::count(wand.begin(), wand.end(), std::uint8_t{1});
            zeilen.push_back(text::f(
                "Rohr bei [{:.1} {:.1} {:.1}]: t {:+.2}..{:+.2}, Radius {:.3}..{:.3}, {} Wandpunkte", m[0], m[1], m[2],
                rohr->t_von, rohr->t_bis, rohr->profil.front()[1], rohr->profil.back()[1], wandpunkte));
            f.rohre.push_back({std::move(*rohr), std::move(wand)});
        }
        // The count returned by linse_rund_ziehen is reported as disc points made round.
        if (auto kuppel = brille::kuppel_messen(netz, m, o.achse, f.leuchten, 1.0f)) {
            const auto rund = brille::linse_rund_ziehen(netz, *kuppel, f.leuchten);
            zeilen.push_back(text::f(
                "Kuppel bei [{:.1} {:.1} {:.1}]: Basis {:.3}, Hoehe {:.3}, Kugelradius {:.2}, {} Scheibenpunkte "
                "rundgezogen",
                m[0], m[1], m[2], kuppel->basis_r, kuppel->hoehe, kuppel->kugelradius(), rund));
            f.kuppeln.push_back(std::move(*kuppel));
        }
    }

    for (const auto& eintrag : f.rohre) {
        // Each tube is matched against all domes; a tube without a bevel adds nothing.
        const auto fase = brille::fase_messen(eintrag.rohr, f.kuppeln);
        if (!fase) continue;
        const float ring = fase->r_aussen - fase->r_innen;
        // Angle of the ring against the front plane, atan(|dt / ring width|) in degrees: a depth
        // change of 0.1 over a ring of 0.1 gives 45.
        const float grad = vektor::arkustangens(std::fabs((fase->t_innen - fase->t_aussen) / ring)) * 57.29578f;
        zeilen.push_back(
            text::f("Stirnfase: aussen R {:.3} bei t {:+.3}, innen R {:.3} bei t {:+.3} (Ringbreite {:.3}, {:.1} Grad "
                    "gegen die Stirnebene)",
                    fase->r_aussen, fase->t_aussen, fase->r_innen, fase->t_innen, ring, grad));
        f.fasen.push_back(*fase);
    }

    // Keys only the first u.schnitt.vertex render vertices, clamped to the number that exist.
    f.gesicht = Gesichtsschluessel::von(
        std::span(u.render().vertices).first(std::min<std::size_t>(u.schnitt.vertex, u.render().vertices.size())));
    return f;
}

}  // namespace samkopf
