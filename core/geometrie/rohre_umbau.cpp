// The goggle tube rebuild on the head mesh: placement measurement, then
// placement and choice of the template faces, their insertion with caps, and
// the tangent frames of the new corners.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "geometrie/rohre.hpp"

namespace rohre {

namespace {

using vektor::V3;

// x · (1/|x|); shorter than 1e-9 gives (0, 0, 1).
V3 normiert(const V3& x) {
    const float l = vektor::laenge(x);
    // The negated test also sends a NaN length to the fallback, since every comparison with NaN is
    // false.
    if (!(l >= 1e-9f)) return {0, 0, 1};
    return vektor::mal(x, 1.0f / l);
}

// The two cross axes of a unit axis; the auxiliary vector switches from z to
// x where the axis comes near z.
std::pair<V3, V3> querachsen(const V3& x) {
    // An auxiliary vector far from parallel keeps the cross product away from zero; for a unit x
    // the pair (erste, zweite) with x forms a right-handed frame, since erste × (x × erste) = x.
    const V3 hilf = std::fabs(x[2]) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
    const V3 erste = normiert(vektor::kreuz(hilf, x));
    return {erste, vektor::kreuz(x, erste)};
}

float mittel3(float a, float b, float c) { return (a + b + c) / 3.0f; }

// The head frame around the old tube.
struct Kopfrahmen {
    // o is the tube origin, a the unit axis, e1 and e2 its cross axes from querachsen; hoehe is
    // the signed offset along a, abstand the distance from the axis line, azimut the angle from e1
    // towards e2.
    V3 o;
    V3 a;
    V3 e1;
    V3 e2;

    float hoehe(const V3& p) const { return vektor::punkt(vektor::minus(p, o), a); }
    float abstand(const V3& p) const {
        const V3 d = vektor::minus(p, o);
        return vektor::laenge(vektor::minus(d, vektor::mal(a, vektor::punkt(d, a))));
    }
    float azimut(const V3& p) const {
        const V3 d = vektor::minus(p, o);
        return vektor::arkustangens2(vektor::punkt(d, e2), vektor::punkt(d, e1));
    }
};

// One optic corner sampled in the head frame: its axis distance rho, azimuth phi and its texture
// coordinates.
struct Probe {
    float rho;
    float phi;
    float u;
    float v;
};

// Fits an Abbildung to the optic corners within 1.5 r along the axis of the origin. The corner
// nearest the axis gives the texture centre, the mean ratio of texture distance to axis distance
// gives the scale, and the azimuth offset gives sense and rotation. None with fewer than 4
// samples, or fewer than 3 beyond 0.2 r.
std::optional<Abbildung> abbildung_messen(const brille::Netz& netz, std::span<const std::uint32_t> optik,
                                          const Kopfrahmen& k, float r) {
    std::vector<Probe> proben;
    std::size_t innen = 0;
    for (const auto e : optik) {
        const auto& ecke = netz.ecken[e];
        const V3& p = netz.punkte[ecke.punkt];
        // Negated so a NaN height is skipped too.
        if (!(std::fabs(k.hoehe(p)) <= 1.5f * r)) continue;
        proben.push_back({k.abstand(p), k.azimut(p), ecke.u, ecke.v});
        // innen starts at 0, which names the first sample once it is pushed, so the index always
        // points into proben.
        if (proben.back().rho < proben[innen].rho) innen = proben.size() - 1;
    }
    if (proben.size() < 4) return std::nullopt;
    Abbildung m;
    m.u_innen = proben[innen].u;
    m.v_innen = proben[innen].v;
    float summe = 0;
    std::size_t anzahl = 0;
    std::array<float, 2> a{};  // sin, cos of theta - phi summed
    std::array<float, 2> b{};  // sin, cos of theta + phi summed
    for (const auto& p : proben) {
        // Samples near the centre are left out: their azimuth is unsteady and a tiny rho would
        // inflate the scale.
        if (!(p.rho > 0.2f * r)) continue;
        ++anzahl;
        const float du = p.u - m.u_innen;
        const float dv = p.v - m.v_innen;
        summe += std::sqrt(du * du + dv * dv) / std::max(p.rho, 1e-6f);
        const float theta = vektor::arkustangens2(dv, du);
        // With an unmirrored texture theta - phi is the same for every sample, with a mirrored one
        // theta + phi is; summing unit vectors of each angle lets the consistent one add up.
        // Example: theta = phi + 0.5 for all n samples makes a = n·(sin 0.5, cos 0.5), of length
        // n, while b spreads and stays shorter.
        a = {a[0] + vektor::sinus(theta - p.phi), a[1] + vektor::kosinus(theta - p.phi)};
        b = {b[0] + vektor::sinus(theta + p.phi), b[1] + vektor::kosinus(theta + p.phi)};
    }
    if (anzahl < 3) return std::nullopt;
    m.skala = summe / static_cast<float>(anzahl);
    // Strictly greater, so equal lengths keep the unmirrored sense; drehung is the circular mean
    // of the winning angle, 0.5 in the example above.
    const bool gespiegelt = std::sqrt(b[0] * b[0] + b[1] * b[1]) > std::sqrt(a[0] * a[0] + a[1] * a[1]);
    const auto& gewinner = gespiegelt ? b : a;
    m.drehung = vektor::arkustangens2(gewinner[0], gewinner[1]);
    m.sinn = gespiegelt ? -1.0f : 1.0f;
    return m;
}

// Applies the Abbildung formula with the frame's axis distance and azimuth.
std::array<float, 2> abbilden(const Abbildung& m, const Kopfrahmen& k, const V3& p) {
    const float rho = k.abstand(p) * m.skala;
    const float alpha = m.sinn * k.azimut(p) + m.drehung;
    return {vektor::kosinus(alpha) * rho + m.u_innen, vektor::sinus(alpha) * rho + m.v_innen};
}

// The top byte of a packed 32-bit word, handed back unchanged when a frame vector is packed anew.
std::uint8_t viertes(std::uint32_t wort) { return static_cast<std::uint8_t>(wort >> 24); }

// The new corners' frames: normals from the faces around them, tangent and
// bitangent from those faces' texture coordinates.
void rahmen_setzen(const brille::Netz& netz, brille::Eckenquelle& daten, std::span<const std::uint32_t> neue,
                   const V3& achse) {
    // Every index in neue must be below the corner count, since it flags a slot in these arrays.
    const std::size_t n = netz.ecken.size();
    std::vector<std::uint8_t> neu(n, 0);
    for (const auto e : neue) neu[e] = 1;
    std::vector<V3> summe_n(n, V3{});
    std::vector<V3> summe_t(n, V3{});
    std::vector<V3> summe_b(n, V3{});
    std::vector<std::uint8_t> hat_n(n, 0);
    std::vector<std::uint8_t> hat_t(n, 0);
    for (const auto& d : netz.dreiecke) {
        const auto& t = d.ecken;
        // Only faces touching a new corner are summed; their old corners collect sums too, but
        // only new ones are written.
        if (!neu[t[0]] && !neu[t[1]] && !neu[t[2]]) continue;
        const auto p = netz.eckpunkte(t);
        const V3 k1 = vektor::minus(p[1], p[0]);
        const V3 k2 = vektor::minus(p[2], p[0]);
        // The unnormalised cross product weights each face's normal by its area.
        const V3 flaeche = vektor::kreuz(k1, k2);
        if (vektor::laenge(flaeche) < 1e-9f) continue;
        const auto& a = netz.ecken[t[0]];
        const auto& b = netz.ecken[t[1]];
        const auto& c = netz.ecken[t[2]];
        const float du1 = b.u - a.u;
        const float dv1 = b.v - a.v;
        const float du2 = c.u - a.u;
        const float dv2 = c.v - a.v;
        const float det = du1 * dv2 - du2 * dv1;
        // Tangent and bitangent solve k1 = du1·T + dv1·B and k2 = du2·T + dv2·B; with a near-zero
        // UV determinant the face adds to the normal only.
        const bool mit_uv = !(std::fabs(det) < 1e-9f);
        V3 tangente{};
        V3 bitangente{};
        for (std::size_t i = 0; i < 3 && mit_uv; ++i) {
            tangente[i] = (k1[i] * dv2 - k2[i] * dv1) / det;
            bitangente[i] = (k2[i] * du1 - k1[i] * du2) / det;
        }
        for (const auto e : t) {
            summe_n[e] = vektor::plus(summe_n[e], flaeche);
            hat_n[e] = 1;
            if (!mit_uv) continue;
            summe_t[e] = vektor::plus(summe_t[e], tangente);
            summe_b[e] = vektor::plus(summe_b[e], bitangente);
            hat_t[e] = 1;
        }
    }
    for (const auto e : neue) {
        // A new corner with no non-degenerate face keeps the frame copied from its donor record.
        if (!hat_n[e]) continue;
        const V3 nd = normiert(summe_n[e]);
        const auto senkrecht = [&](const V3& x) { return vektor::minus(x, vektor::mal(nd, vektor::punkt(nd, x))); };
        const V3 kand_t =
            hat_t[e] && vektor::laenge(summe_t[e]) >= 1e-9f ? summe_t[e] : normiert(vektor::kreuz(achse, nd));
        // The tangent is made perpendicular to the normal, then the bitangent to both, so the
        // three are orthonormal where no step collapses to a fallback.
        const V3 td = normiert(senkrecht(kand_t));
        const V3 kand_b = hat_t[e] && vektor::laenge(summe_b[e]) >= 1e-9f ? summe_b[e] : vektor::kreuz(nd, td);
        const V3 b_rest = vektor::minus(senkrecht(kand_b), vektor::mal(td, vektor::punkt(td, kand_b)));
        const float b_laenge = vektor::laenge(b_rest);
        // A bitangent with nothing left after projection becomes (0, 0, 1).
        const V3 bd = b_laenge < 1e-9f ? V3{0, 0, 1} : vektor::durch(b_rest, b_laenge);
        auto& satz = daten[e];
        satz.tangente = skelett::RenderVertex::aus_richtung(td, viertes(satz.tangente));
        satz.bitangente = skelett::RenderVertex::aus_richtung(bd, viertes(satz.bitangente));
        // Packed from the unit normal as it is; setze_normale_welt would
        // normalise it once more.
        satz.normale = skelett::RenderVertex::normale_aus_richtung(nd, viertes(satz.normale));
    }
}

// Writes one diagnostic line to standard error.
void melden(const std::string& zeile) { std::fputs((zeile + "\n").c_str(), stderr); }

}  // namespace

std::optional<Platz> platz_messen(const V3& ursprung, const V3& richtung, float radius, std::span<const V3> punkte) {
    const float l = vektor::laenge(richtung);
    const V3 n = l < 1e-9f ? V3{0, 0, 1} : vektor::durch(richtung, l);
    std::vector<float> abstaende;
    for (const auto& p : punkte) {
        const V3 d = vektor::minus(p, ursprung);
        const float s = vektor::punkt(n, d);
        // Both tests are negated so NaN offsets and distances fail them; the lower bound 0.05
        // drops points on or very near the axis.
        if (!(-0.3f * radius < s && s < 2.0f * radius)) continue;
        const float delta = vektor::laenge(vektor::minus(d, vektor::mal(n, s)));
        if (!(0.05f < delta && delta < 1.6f * radius)) continue;
        abstaende.push_back(delta);
    }
    if (abstaende.size() < 6) return std::nullopt;
    std::ranges::sort(abstaende);
    // Index 9(n − 1)/10 in integer division: 6 distances give index 4, the fifth smallest; 11 give
    // index 9.
    const float gemessen = abstaende[9 * (abstaende.size() - 1) / 10];
    // Negated so a NaN radius is refused as well.
    if (!(gemessen >= 0.3f)) return std::nullopt;
    return Platz{ursprung, n, gemessen, -0.5f * gemessen};
}

std::optional<Umbauzahlen> umbauen(brille::Netz& netz, brille::Eckenquelle& daten, const Platz& platz,
                                   const Quelle& quelle, bool spiegeln, std::uint16_t material_rohr,
                                   std::uint16_t material_linse, std::span<const std::uint32_t> umgebung,
                                   std::span<const std::uint32_t> optik) {
    const float r_kopf = platz.radius;
    const auto [e1, e2] = querachsen(platz.achse);
    const Kopfrahmen k{platz.ursprung, platz.achse, e1, e2};
    // Diagnostics depend only on whether schalter::text gives a value for ROHR_DEBUG.
    const bool debug = schalter::text("ROHR_DEBUG").has_value();

    // ---- Placement and choice of the template faces; the mesh is only read.
    const auto abbildung = abbildung_messen(netz, optik, k, r_kopf);

    // oben tops the search band for the old front: the highest optic corner within 1.25 r of the
    // axis plus 0.35 r, or r when there is none. Example: r = 1 and a highest optic corner at
    // height 0.4 give oben = 0.75.
    float oben = -INFINITY;
    bool optik_vorn = false;
    for (const auto e : optik) {
        const V3& p = netz.punkte[netz.ecken[e].punkt];
        if (!(k.abstand(p) < 1.25f * r_kopf)) continue;
        oben = std::max(oben, k.hoehe(p));
        optik_vorn = true;
    }
    oben += 0.35f * r_kopf;
    if (!optik_vorn || !std::isfinite(oben)) oben = r_kopf;

    // schnitt, the front height, is the highest corner of any face lying wholly within 1.25 r of
    // the axis whose mean height is strictly between versatz and oben. In the example, a face with
    // corner heights 0.1, 0.2 and 0.9 has mean 0.4 and counts, so schnitt is at least 0.9.
    float schnitt = -INFINITY;
    bool gezaehlt = false;
    for (const auto& d : netz.dreiecke) {
        const auto p = netz.eckpunkte(d.ecken);
        if (!std::ranges::all_of(p, [&](const V3& x) { return k.abstand(x) < 1.25f * r_kopf; })) continue;
        const float mitte = mittel3(k.hoehe(p[0]), k.hoehe(p[1]), k.hoehe(p[2]));
        if (!(platz.versatz < mitte && mitte < oben)) continue;
        gezaehlt = true;
        for (const auto& x : p) schnitt = std::max(schnitt, k.hoehe(x));
    }
    if (!gezaehlt || !std::isfinite(schnitt)) return std::nullopt;

    // A template of radius 0 (points on its axis) would scale to infinity.
    const float s = (r_kopf * 1.06f) / quelle.radius;
    // Negated so a negative or NaN radius is refused too; every refusal up to the insertion leaves
    // the mesh untouched. Example: r = 1 and a template radius of 0.53 give s = 2.
    if (!(quelle.radius > 0) || !std::isfinite(s)) return std::nullopt;
    // Every corner is checked here because eta and setzen below index quelle.punkte without
    // checks.
    for (const auto& d : quelle.dreiecke) {
        if (d[0] >= quelle.punkte.size() || d[1] >= quelle.punkte.size() || d[2] >= quelle.punkte.size())
            return std::nullopt;
    }
    // The new front sits on the head axis at the measured front height.
    const V3 front = vektor::plus(k.o, vektor::mal(k.a, schnitt));
    // A template point's offset from vorne splits into parts along f1, f2 and its own axis; setzen
    // carries them onto e1, e2 and a scaled by s, with sigma flipping the e1 part for the mirrored
    // side.
    const auto [f1, f2] = querachsen(quelle.achse);
    const float sigma = spiegeln ? -1.0f : 1.0f;
    // eta is the axial offset from the template's front; points behind it have negative eta.
    const auto eta = [&](std::uint32_t q) { return vektor::punkt(vektor::minus(quelle.punkte[q], quelle.vorne), quelle.achse); };
    const auto setzen = [&](std::uint32_t q) {
        const V3 d = vektor::minus(quelle.punkte[q], quelle.vorne);
        V3 p = vektor::plus(front, vektor::mal(k.e1, sigma * s * vektor::punkt(d, f1)));
        p = vektor::plus(p, vektor::mal(k.e2, s * vektor::punkt(d, f2)));
        return vektor::plus(p, vektor::mal(k.a, s * eta(q)));
    };

    // The 2.2-radius depth in template units. Example: r = 1 and s = 2 give grenze = -1.1, so
    // faces whose corner mean lies less than 2.2 behind the placed front are kept.
    const float grenze = (r_kopf * -2.2f) / s;
    std::vector<Dreieck> behalten;
    for (const auto& d : quelle.dreiecke) {
        if (mittel3(eta(d[0]), eta(d[1]), eta(d[2])) > grenze) behalten.push_back(d);
    }
    if (behalten.size() < 20) return std::nullopt;

    std::vector<std::uint32_t> vorlagenpunkt;  // placed point -> template point
    // Compacts the kept faces' points: the sorted distinct template indices become the placed
    // points, and each corner is renumbered to its position by binary search. Example: points 7,
    // 3, 9 give [3, 7, 9], and the face (7, 3, 9) becomes (1, 0, 2).
    for (const auto& d : behalten) vorlagenpunkt.insert(vorlagenpunkt.end(), d.begin(), d.end());
    std::ranges::sort(vorlagenpunkt);
    vorlagenpunkt.erase(std::ranges::unique(vorlagenpunkt).begin(), vorlagenpunkt.end());
    for (auto& d : behalten) {
        for (auto& e : d) {
            e = static_cast<std::uint32_t>(std::ranges::lower_bound(vorlagenpunkt, e) - vorlagenpunkt.begin());
        }
    }
    // Reports the head axis origin, radius, front height, scale and kept face count.
    if (debug) {
        melden(text::f("  Optik [{:6.2}{:6.2}{:6.2}] Fass {:.2} front {:.2} | Skala {:.3}, {} von {} Dreiecken, Sams "
                       "Scheibe {} Dreiecke weg",
                       k.o[0], k.o[1], k.o[2], r_kopf, schnitt, s, behalten.size(), quelle.dreiecke.size(), 0));
    }
    std::vector<V3> gesetzt;
    gesetzt.reserve(vorlagenpunkt.size());
    // gesetzt[i] is the placed position of template point vorlagenpunkt[i].
    for (const auto q : vorlagenpunkt) gesetzt.push_back(setzen(q));

    // A kept face is lens when it faces along the head axis (|cos| at least 0.85) and its corners'
    // mean axis distance is below 0.75 of the largest such distance among flat faces. Example:
    // flat faces reaching out to 1.2 set the lens radius to 0.9.
    std::vector<std::uint8_t> linse(behalten.size(), 0);
    {
        std::vector<float> flach(behalten.size(), -1.0f);  // mean distance of facing faces
        float ring = 0;
        std::size_t flache = 0;
        for (std::size_t i = 0; i < behalten.size(); ++i) {
            const auto& d = behalten[i];
            const V3 n = vektor::kreuz(vektor::minus(gesetzt[d[1]], gesetzt[d[0]]),
                                       vektor::minus(gesetzt[d[2]], gesetzt[d[0]]));
            if (vektor::laenge(n) < 1e-12f || std::fabs(vektor::punkt(normiert(n), k.a)) < 0.85f) continue;
            flach[i] = mittel3(k.abstand(gesetzt[d[0]]), k.abstand(gesetzt[d[1]]), k.abstand(gesetzt[d[2]]));
            ring = std::max(ring, flach[i]);
            ++flache;
        }
        const float r_linse = 0.75f * ring;
        std::size_t linsen = 0;
        for (std::size_t i = 0; i < behalten.size(); ++i) {
            // flach stays -1 for faces that are not flat, and the >= 0 test keeps them out of the
            // lens.
            linse[i] = flach[i] >= 0 && flach[i] < r_linse;
            linsen += linse[i];
        }
        if (debug) {
            melden(text::f("      Linse: {} von {} flachen Dreiecken (Radius unter {:.2})", linsen, flache, r_linse));
        }
    }

    // ---- Insertion. Everything is appended; a failure cuts back to here.
    const std::size_t punkte_vorher = netz.punkte.size();
    const std::size_t ecken_vorher = netz.ecken.size();
    const std::size_t dreiecke_vorher = netz.dreiecke.size();
    // Rolls the mesh and records back to their sizes before insertion; resizing daten with ecken
    // keeps one record per corner.
    const auto zurueck = [&] {
        netz.punkte.resize(punkte_vorher);
        netz.ecken.resize(ecken_vorher);
        netz.dreiecke.resize(dreiecke_vorher);
        daten.resize(ecken_vorher);
        return std::nullopt;
    };
    // Placed point kp becomes mesh point basis + kp.
    const auto basis = static_cast<std::uint32_t>(punkte_vorher);
    netz.punkte.insert(netz.punkte.end(), gesetzt.begin(), gesetzt.end());

    // Whether the template's faces wind outward as placed (mirroring turns them).
    int stimmen = 0;
    // Only faces whose centroid lies at least 0.5 r from the axis and whose normal is within |cos|
    // 0.7 of the radial direction vote, +1 outward and -1 inward. A negative total flips every
    // tube face below; a tie keeps them.
    for (const auto& d : behalten) {
        const V3& p0 = gesetzt[d[0]];
        const V3& p1 = gesetzt[d[1]];
        const V3& p2 = gesetzt[d[2]];
        const V3 g = vektor::mal(vektor::plus(vektor::plus(p0, p1), p2), 0.33333334f);
        const V3 gd = vektor::minus(g, k.o);
        const V3 radial = vektor::minus(gd, vektor::mal(k.a, vektor::punkt(gd, k.a)));
        if (vektor::laenge(radial) < 0.5f * r_kopf) continue;
        const V3 n = vektor::kreuz(vektor::minus(p1, p0), vektor::minus(p2, p0));
        if (vektor::laenge(n) < 1e-12f) continue;
        const float richtung = vektor::punkt(normiert(n), normiert(radial));
        if (std::fabs(richtung) < 0.7f) continue;
        stimmen += richtung >= 0 ? 1 : -1;
    }

    constexpr std::uint32_t kKeine = 0xFFFFFFFF;
    // Two corner caches per placed point, one for tube and one for lens faces, so a point shared
    // by both gets separate corners with their own texture coordinates; kKeine marks an empty
    // slot.
    std::array<std::vector<std::uint32_t>, 2> cache{std::vector<std::uint32_t>(gesetzt.size(), kKeine),
                                                    std::vector<std::uint32_t>(gesetzt.size(), kKeine)};
    std::vector<std::uint32_t> neue;
    const auto neue_ecke = [&](std::uint32_t punkt, float u, float v, const skelett::RenderVertex& vorbild) {
        // satz is copied from the donor before daten is appended to, and takes its position from
        // the point the corner names, which must already be in netz.punkte.
        auto satz = vorbild;
        satz.position = netz.punkte[punkt];
        netz.ecken.push_back({punkt, u, v});
        daten.push_back(satz);
        // Every new corner is listed in neue, which later receives fresh tangent frames.
        neue.push_back(static_cast<std::uint32_t>(netz.ecken.size() - 1));
        return neue.back();
    };
    // Returns the cached corner of a placed point or makes one from the nearest donor corner: lens
    // corners draw from optik when it is not empty, others from umgebung; with no donors it gives
    // none and the caller rolls back.
    const auto ecke_fuer = [&](bool als_linse, std::uint32_t kp) -> std::optional<std::uint32_t> {
        auto& eintrag = cache[als_linse][kp];
        if (eintrag != kKeine) return eintrag;
        const auto spender = als_linse && !optik.empty() ? optik : umgebung;
        if (spender.empty()) return std::nullopt;
        const V3& p = gesetzt[kp];
        std::uint32_t bester = spender[0];
        float naechst = INFINITY;
        for (const auto e : spender) {
            const V3 d = vektor::minus(netz.punkte[netz.ecken[e].punkt], p);
            const float q = vektor::punkt(d, d);
            // Strict comparison keeps the first of equally near donors.
            if (q < naechst) naechst = q, bester = e;
        }
        auto uv = std::array{netz.ecken[bester].u, netz.ecken[bester].v};
        // Lens corners get mapped texture coordinates when the optic mapping could be measured;
        // otherwise the donor's stay.
        if (als_linse && abbildung) uv = abbilden(*abbildung, k, p);
        eintrag = neue_ecke(basis + kp, uv[0], uv[1], daten[bester]);
        return eintrag;
    };

    for (std::size_t i = 0; i < behalten.size(); ++i) {
        std::array<std::uint32_t, 3> c{};
        for (std::size_t j = 0; j < 3; ++j) {
            const auto e = ecke_fuer(linse[i], behalten[i][j]);
            if (!e) return zurueck();
            c[j] = *e;
        }
        // Tube faces follow the vote; lens faces are wound so their normal points along +a.
        bool wenden = stimmen < 0;
        std::uint16_t material = material_rohr;
        if (linse[i]) {
            const auto q = netz.eckpunkte(c);
            wenden = vektor::punkt(vektor::kreuz(vektor::minus(q[1], q[0]), vektor::minus(q[2], q[0])), k.a) < 0;
            material = material_linse;
        }
        netz.dreiecke.push_back({wenden ? std::array{c[0], c[2], c[1]} : c, material});
    }

    // Caps on the flat open rims, wound against the tube faces beside them.
    const auto kante = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::uint64_t>(a) << 32 | b; };
    // Directed edges, a in the high word and b in the low one, of every mesh face including those
    // just added.
    std::unordered_set<std::uint64_t> kanten;
    for (const auto& d : netz.dreiecke) {
        for (std::size_t j = 0; j < 3; ++j) kanten.insert(kante(d.ecken[j], d.ecken[(j + 1) % 3]));
    }
    // Undirected edges of the kept faces in placed-point numbers; an edge met exactly once lies on
    // an open rim, and its ends become neighbours.
    std::vector<std::uint64_t> seiten;
    for (const auto& d : behalten) {
        for (std::size_t j = 0; j < 3; ++j) {
            const auto a = d[j];
            const auto b = d[(j + 1) % 3];
            seiten.push_back(kante(std::min(a, b), std::max(a, b)));
        }
    }
    std::ranges::sort(seiten);
    std::vector<std::vector<std::uint32_t>> nachbarn(gesetzt.size());
    for (std::size_t i = 0; i < seiten.size();) {
        std::size_t j = i;
        while (j < seiten.size() && seiten[j] == seiten[i]) ++j;
        if (j - i == 1) {
            const auto x = static_cast<std::uint32_t>(seiten[i] >> 32);
            const auto y = static_cast<std::uint32_t>(seiten[i]);
            nachbarn[x].push_back(y);
            nachbarn[y].push_back(x);
        }
        i = j;
    }
    std::vector<std::vector<std::uint32_t>> schleifen;
    std::vector<std::uint8_t> besucht(gesetzt.size(), 0);
    // Walks rim chains from each unvisited rim point, always to the first unvisited neighbour;
    // each chain of at least 3 points is taken as a loop to cap.
    for (std::uint32_t p = 0; p < gesetzt.size(); ++p) {
        if (nachbarn[p].empty() || besucht[p]) continue;
        std::vector<std::uint32_t> kette{p};
        besucht[p] = 1;
        for (;;) {
            const auto& nb = nachbarn[kette.back()];
            const auto weiter = std::ranges::find_if(nb, [&](std::uint32_t x) { return !besucht[x]; });
            if (weiter == nb.end()) break;
            besucht[*weiter] = 1;
            kette.push_back(*weiter);
        }
        if (kette.size() >= 3) schleifen.push_back(std::move(kette));
    }

    std::uint32_t kappen = 0;
    for (const auto& schleife : schleifen) {
        float tief = INFINITY;
        float hoch = -INFINITY;
        for (const auto kp : schleife) tief = std::min(tief, eta(vorlagenpunkt[kp])), hoch = std::max(hoch, eta(vorlagenpunkt[kp]));
        // Only flat rims are capped: the loop's axial spread, scaled to the head, must not exceed
        // 0.25 r. Example: s = 2 and r = 1 turn a spread of 0.1 template units into 0.2, which is
        // capped.
        if ((hoch - tief) * s > 0.25f * r_kopf) continue;
        std::vector<std::uint32_t> rand;
        V3 summe{};
        for (const auto kp : schleife) {
            // Rim corners are the cached tube corners, so their directed edges match the faces
            // recorded in kanten.
            const auto e = ecke_fuer(false, kp);
            if (!e) return zurueck();
            rand.push_back(*e);
            summe = vektor::plus(summe, netz.punkte[netz.ecken[*e].punkt]);
        }
        const std::size_t n = rand.size();
        // The centre point is the mean of the rim points and borrows the texture coordinates and
        // record of the rim corner nearest it.
        const V3 mitte = vektor::mal(summe, 1.0f / static_cast<float>(n));
        std::uint32_t naechste = rand[0];
        float naechst = INFINITY;
        for (const auto e : rand) {
            const float d = vektor::laenge(vektor::minus(netz.punkte[netz.ecken[e].punkt], mitte));
            if (d < naechst) naechst = d, naechste = e;
        }
        netz.punkte.push_back(mitte);
        const auto zentrum = neue_ecke(static_cast<std::uint32_t>(netz.punkte.size() - 1), netz.ecken[naechste].u,
                                       netz.ecken[naechste].v, daten[naechste]);
        for (std::size_t j = 0; j < n; ++j) {
            const auto x = rand[j];
            const auto y = rand[(j + 1) % n];
            // A fan face runs against an existing edge x to y if there is one, so the cap winds
            // opposite to its neighbour; its own edges are added so later caps see them.
            const auto flaeche = kanten.contains(kante(x, y)) ? std::array{y, x, zentrum} : std::array{x, y, zentrum};
            for (std::size_t m = 0; m < 3; ++m) kanten.insert(kante(flaeche[m], flaeche[(m + 1) % 3]));
            netz.dreiecke.push_back({flaeche, material_rohr});
        }
        // kappen counts fan faces, one per rim corner.
        kappen += static_cast<std::uint32_t>(n);
    }

    // Frames are set after all faces exist, so cap faces also shape the normals of the rim corners
    // they share.
    rahmen_setzen(netz, daten, neue, k.a);
    return Umbauzahlen{static_cast<std::uint32_t>(behalten.size()), kappen};
}

}  // namespace rohre
