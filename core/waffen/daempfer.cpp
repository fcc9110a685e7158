#include "waffen/daempfer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/vektor.hpp"

namespace daempfer {

namespace {

using staticmesh::Vektor;
using staticmesh::Vertex;

constexpr std::uint32_t kSeiten = 24;
// The last point of a ring repeats the first, so the texture seam gets its own u.
constexpr std::uint32_t kRingpunkte = kSeiten + 1;
constexpr std::uint32_t kRinge = 8;
constexpr std::uint32_t kNeueVertices = kRinge * kRingpunkte + 2;  // and the two cap centres
constexpr std::uint32_t kNeueDreiecke = 8 * kSeiten;
constexpr std::size_t kIndexraum = 65536;  // vertices that 16-bit indices reach

constexpr float kTiefst = std::numeric_limits<float>::lowest();
constexpr float kHoechst = std::numeric_limits<float>::max();

// The suppressor's shape: a cone from radius 0.8 to the body's 1.92 over the
// first 0.4, and a taper to 1.45 over the last 0.28.
constexpr float kRadius = 1.92f;
constexpr float kRadiusHinten = 0.8f;
constexpr float kRadiusVorne = 1.45f;
constexpr float kKegel = 0.4f;
constexpr float kVerjuengung = 0.28f;
// It starts this far in front of the gun body and ends at least at kEndeMin,
// at least this far beyond the muzzle.
constexpr float kVorDemKoerper = 0.35f;
constexpr float kEndeMin = 32.08f;
constexpr float kUeberDieMuendung = 0.5f;

// Measuring: a vertex farther than this from the axis belongs to the gun
// body; tip vertices lie within 1 of the muzzle; barrel vertices lie in a
// band around the axis within 5 of it.
constexpr float kKoerperAbstand = 2.42f;
constexpr float kSpitze = 1.0f;
constexpr float kLaufInnen = 0.4f;
constexpr float kLaufAussen = 1.5f;
constexpr float kLaufLaenge = 5.0f;
// Fewer barrel vertices than this give no trustworthy texture region.
constexpr std::uint32_t kLaufMindestens = 8;

// Pulled points end this far inside the surface (never nearer the axis than
// kZielMin), so the suppressor covers them; points sticking out farther than
// kZugMax are not barrel and stay.
constexpr float kEinzug = 0.12f;
constexpr float kZielMin = 0.05f;
constexpr float kZugMax = 0.5f;

struct Achse {
    float y = 0;
    float z = 0;
    float abstand(const Vektor& p) const {
        const float dy = p[1] - y;
        const float dz = p[2] - z;
        return std::sqrt(dy * dy + dz * dz);
    }
};

struct Profil {
    float s = 0;
    float e = 0;
    bool innen(float x) const { return x >= s && x <= e; }
    // Outside s .. e the largest float, so nothing there sticks out.
    float radius(float x) const {
        if (x >= s && x < s + kKegel) return kRadiusHinten + (x - s) * (kRadius - kRadiusHinten) / kKegel;
        if (x >= s + kKegel && x <= e - kVerjuengung) return kRadius;
        if (x > e - kVerjuengung && x <= e) {
            return kRadius + (x - (e - kVerjuengung)) * (kRadiusVorne - kRadius) / kVerjuengung;
        }
        return kHoechst;
    }
};

// std::min/max keep the first argument against NaN, so a NaN u or v is
// passed over.
struct Rechteck {
    float u_min = kHoechst;
    float u_max = kTiefst;
    float v_min = kHoechst;
    float v_max = kTiefst;
    void nimm(const Vertex& v) {
        u_min = std::min(u_min, v.u);
        u_max = std::max(u_max, v.u);
        v_min = std::min(v_min, v.v);
        v_max = std::max(v_max, v.v);
    }
};

struct Messung {
    float muendung = kTiefst;
    Achse achse;
    Profil profil;
    Rechteck textur;
};

std::expected<Messung, std::string> messen(const dagent::Teil& teil) {
    Messung m;
    // NaN fails every comparison below and is passed over.
    for (const auto& v : teil.vertices) m.muendung = std::max(m.muendung, v.position[0]);

    float summe_y = 0;
    float summe_z = 0;
    std::uint32_t spitze = 0;
    for (const auto& v : teil.vertices) {
        if (!(v.position[0] > m.muendung - kSpitze)) continue;
        summe_y += v.position[1];
        summe_z += v.position[2];
        ++spitze;
    }
    const float teiler = spitze == 0 ? 1.0f : static_cast<float>(spitze);
    m.achse = {summe_y / teiler, summe_z / teiler};

    m.profil.e = std::max(m.muendung + kUeberDieMuendung, kEndeMin);
    bool koerper = false;
    float koerper_x = kTiefst;
    for (const auto& v : teil.vertices) {
        if (!(m.achse.abstand(v.position) > kKoerperAbstand)) continue;
        koerper = true;
        koerper_x = std::max(koerper_x, v.position[0]);
    }
    if (!koerper) {
        return std::unexpected(
            text::f("Schalldaempfer: kein Vertex weiter als {} von der Laufachse (y {} z {}), also kein Anfang",
                    kKoerperAbstand, m.achse.y, m.achse.z));
    }
    m.profil.s = kVorDemKoerper + koerper_x;

    std::uint32_t lauf = 0;
    for (const auto& v : teil.vertices) {
        const float d = m.achse.abstand(v.position);
        if (d > kLaufInnen && d < kLaufAussen && v.position[0] > m.muendung - kLaufLaenge) {
            m.textur.nimm(v);
            ++lauf;
        }
    }
    if (lauf < kLaufMindestens) {
        m.textur = {};
        for (const auto& v : teil.vertices) m.textur.nimm(v);
    }
    return m;
}

// One ring of the suppressor: its x, radius, texture v, and its normal as
// the x part and the radial part.
struct Ring {
    float x;
    float r;
    float v;
    float normale_x;
    float normale_r;
};

// The eight rings from back to front, then the back and the front centre.
// Neighbouring rings at one place are separate vertices so the edges between
// cap, cone, body and taper stay hard; the cone and taper normals are the
// unit normals of those surfaces (slopes 2.8 and 0.47/0.28).
std::vector<Vertex> vertices_bauen(const Messung& m, const Vertex& vorlage) {
    const auto [s, e] = m.profil;
    const auto& t = m.textur;
    const float dv = t.v_max - t.v_min;
    const std::array<Ring, kRinge> ringe{{
        {s, kRadiusHinten, t.v_min, -1, 0},
        {s, kRadiusHinten, t.v_min, -0.94174f, 0.33633643f},
        {s + kKegel, kRadius, t.v_min + 0.08f * dv, -0.94174f, 0.33633643f},
        {s + kKegel, kRadius, t.v_min + 0.08f * dv, 0, 1},
        {e - kVerjuengung, kRadius, t.v_min + 0.9f * dv, 0, 1},
        {e - kVerjuengung, kRadius, t.v_min + 0.9f * dv, 0.8591015f, 0.51180524f},
        {e, kRadiusVorne, t.v_max, 0.8591015f, 0.51180524f},
        {e, kRadiusVorne, t.v_max, 1, 0},
    }};
    const auto ecke = [&](Vektor position, float u, float v, Vektor normale) {
        Vertex neu = vorlage;
        neu.position = position;
        neu.u = u;
        neu.v = v;
        neu.setze_normale(normale);
        return neu;
    };

    std::vector<Vertex> aus;
    aus.reserve(kNeueVertices);
    for (const auto& ring : ringe) {
        for (std::uint32_t k = 0; k < kRingpunkte; ++k) {
            const float anteil = static_cast<float>(k) / static_cast<float>(kSeiten);
            const float winkel = anteil * 6.2831855f;
            const float c = vektor::kosinus(winkel);
            const float sn = vektor::sinus(winkel);
            aus.push_back(ecke({ring.x, m.achse.y + ring.r * c, m.achse.z + ring.r * sn},
                               t.u_min + anteil * (t.u_max - t.u_min), ring.v,
                               {ring.normale_x, ring.normale_r * c, ring.normale_r * sn}));
        }
    }
    const float u_mitte = (t.u_min + t.u_max) / 2.0f;
    aus.push_back(ecke({s, m.achse.y, m.achse.z}, u_mitte, t.v_min, {-1, 0, 0}));
    aus.push_back(ecke({e, m.achse.y, m.achse.z}, u_mitte, t.v_max, {1, 0, 0}));
    return aus;
}

bool endlich(const Vertex& v) {
    return std::isfinite(v.position[0]) && std::isfinite(v.position[1]) && std::isfinite(v.position[2]) &&
           std::isfinite(v.u) && std::isfinite(v.v);
}

// Ring r point k is `basis` + 25 r + k, the centres follow. Every triangle
// faces outwards by (P2 - P0) x (P1 - P0).
std::vector<std::uint16_t> dreiecke_bauen(std::size_t basis) {
    const auto punkt = [&](std::uint32_t ring, std::uint32_t k) {
        return static_cast<std::uint16_t>(basis + ring * kRingpunkte + k);
    };
    const auto hinten = static_cast<std::uint16_t>(basis + kRinge * kRingpunkte);
    const auto vorne = static_cast<std::uint16_t>(hinten + 1);
    std::vector<std::uint16_t> aus;
    aus.reserve(3 * kNeueDreiecke);
    for (std::uint32_t k = 0; k < kSeiten; ++k) {
        // Cone, body and taper: each the band between two rings.
        for (std::uint32_t a : {1u, 3u, 5u}) {
            aus.insert(aus.end(), {punkt(a, k), punkt(a + 1, k), punkt(a, k + 1)});
            aus.insert(aus.end(), {punkt(a, k + 1), punkt(a + 1, k), punkt(a + 1, k + 1)});
        }
        aus.insert(aus.end(), {punkt(7, k), vorne, punkt(7, k + 1)});
        aus.insert(aus.end(), {punkt(0, k + 1), hinten, punkt(0, k)});
    }
    return aus;
}

// The section holding most barrel triangles (all corners within the barrel
// band near the muzzle), the first on a tie. When none holds any, the last of
// the largest sections: there the gun's main material is likeliest.
std::size_t zielsection(const dagent::Teil& teil, const Messung& m) {
    const auto lauf_ecke = [&](std::uint16_t i) {
        if (i >= teil.vertices.size()) return false;
        const auto& p = teil.vertices[i].position;
        return p[0] > m.muendung - kLaufLaenge && m.achse.abstand(p) < kLaufAussen;
    };
    const std::size_t anzahl = teil.sections.size();
    std::vector<std::uint32_t> treffer(anzahl, 0);
    std::size_t section = 0;
    std::uint64_t ende = teil.sections[0].first;  // running sum of the counts, past this section's last triangle
    for (std::size_t d = 0; d < teil.indizes.size() / 3; ++d) {
        while (section < anzahl && d >= ende) {
            if (++section < anzahl) ende += teil.sections[section].first;
        }
        if (section == anzahl) break;  // triangles past the sections belong to none
        if (lauf_ecke(teil.indizes[3 * d]) && lauf_ecke(teil.indizes[3 * d + 1]) &&
            lauf_ecke(teil.indizes[3 * d + 2])) {
            ++treffer[section];
        }
    }
    std::size_t ziel = 0;
    for (std::size_t i = 1; i < anzahl; ++i) {
        if (treffer[i] > treffer[ziel]) ziel = i;
    }
    if (treffer[ziel] == 0) {
        for (std::size_t i = 1; i < anzahl; ++i) {
            if (teil.sections[i].first >= teil.sections[ziel].first) ziel = i;
        }
    }
    return ziel;
}

}  // namespace

std::string Bericht::anzeige() const {
    return text::f(
        "Schalldaempfer: x {:.2}..{:.2}, r {:.2} um y {:.2} z {:.2}, {} Seiten, +{} Vertices / +{} Dreiecke auf {}; "
        "{} Punkte eingezogen (hoechstens {:.2}), {} stehengeblieben",
        x_von, x_bis, radius, achse_y, achse_z, kSeiten, vertices_neu, dreiecke_neu, material, eingezogen,
        groesster_zug, stehengeblieben);
}

std::expected<Bericht, std::string> anbauen(dagent::Teil& teil) {
    if (teil.sections.empty()) return std::unexpected(std::string("Schalldaempfer: das Teil hat keine Section"));
    const std::size_t alt = teil.vertices.size();
    if (alt + kNeueVertices > kIndexraum) {
        return std::unexpected(
            text::f("Schalldaempfer: {} Vertices und {} neue passen nicht in 16-Bit-Indizes "
                    "(hoechstens {})",
                    alt, kNeueVertices, kIndexraum));
    }
    VERSUCH(m, messen(teil));
    // The new vertices take the last vertex's tangent-space words before
    // their own normal.
    Vertex vorlage;
    vorlage.tangente = vorlage.binormale = vorlage.normale = staticmesh::kNullvektor;
    if (alt > 0) vorlage = teil.vertices.back();
    auto neu = vertices_bauen(m, vorlage);
    // Broken positions or texture coordinates of the part carry over into the
    // measurement; refuse before anything moves.
    if (!std::all_of(neu.begin(), neu.end(), endlich)) {
        return std::unexpected(
            text::f("Schalldaempfer: Laufachse (y {} z {}), x {}..{} oder Texturbereich nicht "
                    "endlich",
                    m.achse.y, m.achse.z, m.profil.s, m.profil.e));
    }

    Bericht b;
    b.achse_y = m.achse.y;
    b.achse_z = m.achse.z;
    b.muendung_x = m.muendung;
    b.x_von = m.profil.s;
    b.x_bis = m.profil.e;
    b.radius = kRadius;
    b.u_min = m.textur.u_min;
    b.u_max = m.textur.u_max;
    b.v_min = m.textur.v_min;
    b.v_max = m.textur.v_max;

    // Points at one position (split at texture seams) compute the same move
    // from the same bits, so they move together and each counts.
    for (auto& v : teil.vertices) {
        const float x = v.position[0];
        if (!m.profil.innen(x)) continue;
        const float d = m.achse.abstand(v.position);
        const float rho = m.profil.radius(x);
        if (!(d > rho)) continue;
        const float ziel = std::max(rho - kEinzug, kZielMin);
        const float ueberstand = d - ziel;
        if (ueberstand > kZugMax) {
            ++b.stehengeblieben;
            continue;
        }
        const float faktor = ziel / d;
        v.position[1] = m.achse.y + (v.position[1] - m.achse.y) * faktor;
        v.position[2] = m.achse.z + (v.position[2] - m.achse.z) * faktor;
        ++b.eingezogen;
        b.groesster_zug = std::max(b.groesster_zug, ueberstand);
    }
    b.rest_ueberstand = kTiefst;
    for (const auto& v : teil.vertices) {
        const float x = v.position[0];
        if (m.profil.innen(x))
            b.rest_ueberstand = std::max(b.rest_ueberstand, m.achse.abstand(v.position) - m.profil.radius(x));
    }

    b.material = teil.sections[zielsection(teil, m)].second;
    teil.vertices.insert(teil.vertices.end(), neu.begin(), neu.end());
    const auto dreiecke = dreiecke_bauen(alt);
    teil.indizes.insert(teil.indizes.end(), dreiecke.begin(), dreiecke.end());
    teil.sections.emplace_back(kNeueDreiecke, b.material);
    b.vertices_neu = kNeueVertices;
    b.dreiecke_neu = kNeueDreiecke;
    return b;
}

}  // namespace daempfer
