#include "waffen/waffen.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/vektor.hpp"
#include "basis/zahl.hpp"

namespace waffen {

using staticmesh::format_fehler;
using staticmesh::StaticMesh;
using staticmesh::Vektor;
using staticmesh::Vertex;

namespace {

constexpr float kGrad = 57.29578f;     // degrees per radian
constexpr float kBogen = 0.017453292f;  // radians per degree
constexpr float kPi = 3.1415927f;

// The rifle axis, which the muzzle and the side count of its rings use.
constexpr float kGewehrY = 0.0f;
constexpr float kGewehrZ = 5.415f;

// A shipped six-sided tube along x: its axis and radius, the planes of its
// two rings, the texture v of the wall rings there, the wall's u over the
// angle and the caps' disc in the texture.
struct Rohr {
    float cy;
    float cz;
    float r;
    float x_a;
    float x_b;
    float wand_v_a;
    float wand_v_b;
    float u0;
    float du;
    float deckel_u;
    float deckel_v;
    float deckel_r;
};
constexpr Rohr kPistole{0.0042f, 4.5661f, 1.5909f,  14.658f,    28.796f,   0.99951f,
                        0.5f,    0.651855f, 0.347655f, 0.573893f, 0.734049f, 0.085405f};
constexpr Rohr kMuendung{kGewehrY, kGewehrZ, 1.918f,      20.039f, 31.828f,  0.99951f,
                         0.847655f, 0.166015f, 0.17627001f, 0.03467f, 0.623045f, 0.02895f};
constexpr float kSpitzeX = 32.076f;

// Tolerances of the shipped meshes' stored values: a plane within 0.01, a
// radius within 0.02, a wall v within 0.025.
constexpr float kEbene = 0.01f;
constexpr float kRadiusband = 0.02f;
constexpr float kWandV = 0.025f;

constexpr std::uint32_t kAltSeiten = 6;
constexpr std::uint32_t kPistoleDreiecke = 20;  // 12 wall, 4 + 4 cap
constexpr std::uint32_t kMuendungDreiecke = 18;  // 12 wall, 6 cap

float abstand_um(const Vertex& v, float cy, float cz) {
    const float dy = v.position[1] - cy;
    const float dz = v.position[2] - cz;
    return std::sqrt(dy * dy + dz * dz);
}

std::uint32_t zahl32(std::size_t n) { return static_cast<std::uint32_t>(n); }

// Distinct quarter-degree keys of the vertices in the plane that `nimmt`.
template <class F>
std::uint32_t seiten_zaehlen(const StaticMesh& mesh, float x, float cy, float cz, F nimmt) {
    std::vector<std::int32_t> schluessel;
    for (const auto& v : mesh.vertices) {
        if (!(std::fabs(v.position[0] - x) <= kEbene) || !nimmt(abstand_um(v, cy, cz))) continue;
        const float winkel = grad_um(v, cy, cz);
        // A broken vertex has no angle to count.
        if (!std::isfinite(winkel)) continue;
        schluessel.push_back(zahl::gerundet<std::int32_t>(winkel * 4.0f));
    }
    std::sort(schluessel.begin(), schluessel.end());
    return zahl32(std::unique(schluessel.begin(), schluessel.end()) - schluessel.begin());
}

bool seitenzahl_passt(std::uint32_t n) { return n % kAltSeiten == 0 && n >= 12 && n <= 96; }

// A shipped ring in slot order: a wall ring by rising u (the seam twin of
// slot 0, with the largest u, last), a cap ring clockwise from -y by the key
// 180 - angle in [0, 360). Both sorts are stable. A value that is not finite
// cannot be ordered: such a mesh is not the shipped one.
staticmesh::Ergebnis<> ordnen(std::string_view name, std::vector<std::uint32_t>& ring,
                              const std::vector<Vertex>& vertices, const Rohr& rohr, bool wand) {
    std::vector<std::pair<float, std::uint32_t>> nach;
    for (auto i : ring) {
        float schluessel = vertices[i].u;
        if (!wand) {
            schluessel = 180.0f - grad_um(vertices[i], rohr.cy, rohr.cz);
            if (schluessel >= 360.0f) schluessel -= 360.0f;
            if (schluessel < 0.0f) schluessel += 360.0f;
        }
        if (!std::isfinite(schluessel)) {
            return format_fehler(text::f("{}: Vertex {} hat {}", name, i, wand ? "kein endliches u" : "keinen endlichen Winkel"));
        }
        nach.emplace_back(schluessel, i);
    }
    std::stable_sort(nach.begin(), nach.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t j = 0; j < ring.size(); ++j) ring[j] = nach[j].second;
    return {};
}

// The triangle numbers whose corners all lie on the tube, ascending; a
// triangle with only some corners there joins tube and frame in a way the
// rounding cannot keep.
staticmesh::Ergebnis<std::vector<std::uint32_t>> rohrdreiecke(const StaticMesh& mesh,
                                                              const std::vector<std::uint32_t>& rohr,
                                                              std::uint32_t erwartet, std::string_view mischt,
                                                              std::string_view dreiecke) {
    std::vector<bool> drin(mesh.vertices.size(), false);
    for (auto i : rohr) drin[i] = true;
    const auto am_rohr = [&](std::uint16_t i) { return i < drin.size() && drin[i]; };
    std::vector<std::uint32_t> aus;
    for (std::size_t d = 0; d < mesh.indizes.size() / 3; ++d) {
        const int ecken =
            am_rohr(mesh.indizes[3 * d]) + am_rohr(mesh.indizes[3 * d + 1]) + am_rohr(mesh.indizes[3 * d + 2]);
        if (ecken == 3) aus.push_back(zahl32(d));
        if (ecken == 1 || ecken == 2) return format_fehler(text::f("Dreieck {} mischt {}", d, mischt));
    }
    if (aus.size() != erwartet) return format_fehler(text::f("{} {} statt {}", aus.size(), dreiecke, erwartet));
    return aus;
}

// Rebuilds rings of n slots from shipped rings of six: every k-th slot is the
// shipped vertex, the others are new vertices on the circle between their two
// shipped neighbours, appended to `vertices`.
class Ringbau {
public:
    Ringbau(std::vector<Vertex>& vertices, const Rohr& rohr, std::uint32_t n)
        : vertices_(vertices), rohr_(rohr), n_(n), k_(n / kAltSeiten) {}

    // n + 1 entries; the last is the seam twin.
    std::vector<std::uint16_t> wand(const std::vector<std::uint32_t>& ring, float x, float v) {
        std::vector<std::uint16_t> aus;
        for (std::uint32_t j = 0; j <= n_; ++j) {
            if (j % k_ == 0) {
                aus.push_back(static_cast<std::uint16_t>(ring[j / k_]));
                continue;
            }
            auto neu = zwischen(ring[j / k_], ring[j / k_ + 1], j, x);
            neu.u = (static_cast<float>(j) * rohr_.du) / static_cast<float>(n_) + rohr_.u0;
            neu.v = v;
            aus.push_back(anhaengen(neu));
        }
        return aus;
    }

    // n entries around the ring; its texture is a disc.
    std::vector<std::uint16_t> deckel(const std::vector<std::uint32_t>& ring, float x) {
        std::vector<std::uint16_t> aus;
        for (std::uint32_t j = 0; j < n_; ++j) {
            if (j % k_ == 0) {
                aus.push_back(static_cast<std::uint16_t>(ring[j / k_]));
                continue;
            }
            auto neu = zwischen(ring[j / k_], ring[(j / k_ + 1) % kAltSeiten], j, x);
            const float phi = (winkel(j) + 90.0f) * kBogen;
            neu.u = rohr_.deckel_u + rohr_.deckel_r * vektor::kosinus(phi);
            neu.v = rohr_.deckel_v + rohr_.deckel_r * vektor::sinus(phi);
            aus.push_back(anhaengen(neu));
        }
        return aus;
    }

private:
    float winkel(std::uint32_t j) const {
        return (static_cast<float>(j) * -360.0f) / static_cast<float>(n_) + 180.0f;
    }

    Vertex zwischen(std::uint32_t a, std::uint32_t b, std::uint32_t j, float x) const {
        const float theta = winkel(j) * kBogen;
        const Vertex& va = vertices_[a];
        const Vertex& vb = vertices_[b];
        const auto w = basis_misch({va.tangente, va.binormale, va.normale}, {vb.tangente, vb.binormale, vb.normale},
                                   static_cast<float>(j % k_) / static_cast<float>(k_));
        Vertex neu;
        neu.position = {x, rohr_.cy + rohr_.r * vektor::kosinus(theta), rohr_.cz + rohr_.r * vektor::sinus(theta)};
        neu.tangente = w[0];
        neu.binormale = w[1];
        neu.normale = w[2];
        return neu;
    }

    // A list past 65536 vertices wraps here, but the topology change refuses
    // it before anything is committed.
    std::uint16_t anhaengen(const Vertex& v) {
        vertices_.push_back(v);
        return static_cast<std::uint16_t>(vertices_.size() - 1);
    }

    std::vector<Vertex>& vertices_;
    const Rohr& rohr_;
    std::uint32_t n_;
    std::uint32_t k_;
};

void dreieck(std::vector<std::uint16_t>& aus, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    aus.insert(aus.end(), {a, b, c});
}

// The first new triangles take the places of the shipped tube triangles, the
// rest go behind the list; then the new vertices get their normals.
template <class Seiten>
staticmesh::Ergebnis<Umbauzahlen> festschreiben(StaticMesh& mesh, std::vector<Vertex> vertices,
                                                const std::vector<std::uint16_t>& neu,
                                                const std::vector<std::uint32_t>& plaetze, std::uint32_t seiten_vorher,
                                                Seiten seiten) {
    Umbauzahlen z;
    z.vertices_vorher = zahl32(mesh.vertices.size());
    z.dreiecke_vorher = zahl32(mesh.indizes.size() / 3);
    z.seiten_vorher = seiten_vorher;
    auto indizes = mesh.indizes;
    for (std::size_t p = 0; p < plaetze.size(); ++p) {
        std::copy_n(neu.begin() + 3 * p, 3, indizes.begin() + 3 * plaetze[p]);
    }
    indizes.insert(indizes.end(), neu.begin() + 3 * plaetze.size(), neu.end());
    const std::uint32_t alt = z.vertices_vorher;
    PRUEFE(mesh.setze_topologie_schonend(std::move(vertices), std::move(indizes)));
    std::vector<std::uint32_t> neue(mesh.vertices.size() - alt);
    for (std::uint32_t i = 0; i < neue.size(); ++i) neue[i] = alt + i;
    mesh.normalen_neu_berechnen_nur(neue);
    z.vertices_nachher = zahl32(mesh.vertices.size());
    z.dreiecke_nachher = zahl32(mesh.indizes.size() / 3);
    z.seiten_nachher = seiten(mesh);
    return z;
}

staticmesh::Ergebnis<> ringe_pruefen(const std::vector<std::pair<const char*, std::vector<std::uint32_t>>>& wand,
                                     const std::vector<std::pair<const char*, std::vector<std::uint32_t>>>& deckel,
                                     const std::vector<Vertex>& vertices, const Rohr& rohr) {
    for (const auto& [name, ring] : wand) {
        PRUEFE(ring_pruefen(name, std::span(ring).first(kAltSeiten), vertices, rohr.cy, rohr.cz));
    }
    for (const auto& [name, ring] : deckel) PRUEFE(ring_pruefen(name, ring, vertices, rohr.cy, rohr.cz));
    return {};
}

}  // namespace

float grad_um(const Vertex& v, float cy, float cz) {
    return vektor::arkustangens2(v.position[2] - cz, v.position[1] - cy) * kGrad;
}

float grad(const Vertex& v) { return grad_um(v, kGewehrY, kGewehrZ); }

std::array<std::uint32_t, 3> basis_misch(const std::array<std::uint32_t, 3>& a, const std::array<std::uint32_t, 3>& b,
                                         float t) {
    std::array<std::uint32_t, 3> aus{};
    for (std::size_t w = 0; w < 3; ++w) {
        const auto pa = staticmesh::entpacke(a[w]);
        const auto pb = staticmesh::entpacke(b[w]);
        // Polar parts across x: the angle from +z towards +y and the length.
        const float alpha_a = vektor::arkustangens2(pa[1], pa[2]);
        const float alpha_b = vektor::arkustangens2(pb[1], pb[2]);
        const float rho_a = std::sqrt(pa[2] * pa[2] + pa[1] * pa[1]);
        const float rho_b = std::sqrt(pb[2] * pb[2] + pb[1] * pb[1]);
        // The shorter way round; both angles lie in -pi .. pi, so one turn
        // brings the difference into -pi .. pi.
        float d = alpha_b - alpha_a;
        if (d > kPi) d -= 2.0f * kPi;
        if (d < -kPi) d += 2.0f * kPi;
        const float alpha = alpha_a + t * d;
        const float rho = rho_a + t * (rho_b - rho_a);
        const float x = pa[0] + t * (pb[0] - pa[0]);
        const auto gepackt = staticmesh::packe({x, rho * vektor::sinus(alpha), rho * vektor::kosinus(alpha)});
        aus[w] = (gepackt & 0x00FFFFFFu) | (a[w] & 0xFF000000u);
    }
    return aus;
}

staticmesh::Ergebnis<> ring_pruefen(std::string_view name, std::span<const std::uint32_t> ring,
                                    std::span<const Vertex> vertices, float cy, float cz) {
    const auto m = static_cast<float>(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const float erwartet = 180.0f - static_cast<float>(i) * 360.0f / m;
        const float ist = grad_um(vertices[ring[i]], cy, cz);
        const float d = std::fmod(std::fabs(ist - erwartet), 360.0f);
        // Written so that a NaN angle is off its slot too.
        if (!(std::min(d, 360.0f - d) <= 1.0f)) {
            return format_fehler(text::f("{}: Platz {} sitzt bei {:.1} statt {:.1} Grad -- der Ring ist falsch sortiert",
                                         name, i, ist, erwartet));
        }
    }
    return {};
}

std::uint32_t seiten_am_ring_um(const StaticMesh& mesh, float x, float y, float z, float radius) {
    return seiten_zaehlen(mesh, x, y, z, [radius](float d) { return std::fabs(d - radius) <= kRadiusband; });
}

std::uint32_t seiten_am_ring(const StaticMesh& mesh, float x) {
    // The tip and cap centres lie on the axis, at no side.
    return seiten_zaehlen(mesh, x, kGewehrY, kGewehrZ, [](float d) { return !(d < 0.05f); });
}

std::uint32_t pistole_seiten(const StaticMesh& mesh) {
    return seiten_am_ring_um(mesh, kPistole.x_a, kPistole.cy, kPistole.cz, kPistole.r);
}

bool pistole_ist_original(const StaticMesh& mesh) {
    return pistole_seiten(mesh) == kAltSeiten &&
           seiten_am_ring_um(mesh, kPistole.x_b, kPistole.cy, kPistole.cz, kPistole.r) == kAltSeiten;
}

bool muendung_ist_original(const StaticMesh& mesh) {
    return seiten_am_ring(mesh, kMuendung.x_a) == kAltSeiten && seiten_am_ring(mesh, kMuendung.x_b) == kAltSeiten;
}

staticmesh::Ergebnis<Umbauzahlen> runde_pistole(StaticMesh& mesh, std::uint32_t n) {
    if (!seitenzahl_passt(n)) {
        return format_fehler(text::f("{} Seiten: muss ein Vielfaches von {} zwischen 12 und 96 sein", n, kAltSeiten));
    }
    const Rohr& rohr = kPistole;
    const std::uint32_t seiten_vorher = pistole_seiten(mesh);
    std::vector<std::uint32_t> wand_a, wand_b, deckel_a, deckel_b;
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) {
        const auto& v = mesh.vertices[i];
        if (!(std::fabs(abstand_um(v, rohr.cy, rohr.cz) - rohr.r) < kRadiusband)) continue;
        if (std::fabs(v.position[0] - rohr.x_a) < kEbene) {
            (std::fabs(v.v - rohr.wand_v_a) < kWandV ? wand_a : deckel_a).push_back(i);
        } else if (std::fabs(v.position[0] - rohr.x_b) < kEbene) {
            (std::fabs(v.v - rohr.wand_v_b) < kWandV ? wand_b : deckel_b).push_back(i);
        }
    }
    if (wand_a.size() != 7 || wand_b.size() != 7 || deckel_a.size() != 6 || deckel_b.size() != 6) {
        return format_fehler(text::f(
            "Pistolendaempfer sieht nicht aus wie erwartet (Wand A {}, Wand B {}, Deckel A {}, Deckel B {})",
            wand_a.size(), wand_b.size(), deckel_a.size(), deckel_b.size()));
    }
    PRUEFE(ordnen("Wand A", wand_a, mesh.vertices, rohr, true));
    PRUEFE(ordnen("Wand B", wand_b, mesh.vertices, rohr, true));
    PRUEFE(ordnen("Deckel A", deckel_a, mesh.vertices, rohr, false));
    PRUEFE(ordnen("Deckel B", deckel_b, mesh.vertices, rohr, false));
    PRUEFE(ringe_pruefen({{"Wand A", wand_a}, {"Wand B", wand_b}}, {{"Deckel A", deckel_a}, {"Deckel B", deckel_b}},
                         mesh.vertices, rohr));
    std::vector<std::uint32_t> alle = wand_a;
    for (const auto* ring : {&wand_b, &deckel_a, &deckel_b}) alle.insert(alle.end(), ring->begin(), ring->end());
    VERSUCH(plaetze, rohrdreiecke(mesh, alle, kPistoleDreiecke, "Daempfer und Rahmen", "Daempferdreiecke"));

    auto vertices = mesh.vertices;
    Ringbau bau(vertices, rohr, n);
    const auto wa = bau.wand(wand_a, rohr.x_a, rohr.wand_v_a);
    const auto wb = bau.wand(wand_b, rohr.x_b, rohr.wand_v_b);
    const auto ca = bau.deckel(deckel_a, rohr.x_a);
    const auto cb = bau.deckel(deckel_b, rohr.x_b);
    std::vector<std::uint16_t> neu;
    for (std::uint32_t i = 1; i <= n; ++i) {
        dreieck(neu, wa[i - 1], wa[i], wb[i]);
        dreieck(neu, wb[i], wb[i - 1], wa[i - 1]);
    }
    for (std::uint32_t m = 1; m + 1 < n; ++m) dreieck(neu, cb[0], cb[m], cb[m + 1]);
    for (std::uint32_t m = 2; m < n; ++m) dreieck(neu, ca[0], ca[m], ca[m - 1]);
    return festschreiben(mesh, std::move(vertices), neu, plaetze, seiten_vorher, pistole_seiten);
}

staticmesh::Ergebnis<Umbauzahlen> runde_muendung_schonend(StaticMesh& mesh, std::uint32_t n) {
    if (!seitenzahl_passt(n)) {
        return format_fehler(text::f(
            "{} Seiten: beim schonenden Umbau muss die Seitenzahl ein Vielfaches von {} zwischen 12 und 96 sein", n,
            kAltSeiten));
    }
    const Rohr& rohr = kMuendung;
    const auto seiten = [](const StaticMesh& m) { return seiten_am_ring(m, kMuendung.x_a); };
    const std::uint32_t seiten_vorher = seiten(mesh);
    std::vector<std::uint32_t> ring_a, ring_b, deckel, alle;
    std::optional<std::uint32_t> spitze;
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) {
        const auto& v = mesh.vertices[i];
        if (std::fabs(v.position[0] - rohr.x_a) < kEbene) {
            ring_a.push_back(i);
        } else if (std::fabs(v.position[0] - rohr.x_b) < kEbene) {
            (std::fabs(v.v - rohr.wand_v_b) < kWandV ? ring_b : deckel).push_back(i);
        } else if (std::fabs(v.position[0] - kSpitzeX) < kEbene) {
            spitze = i;  // the last one found is the cap's centre
        } else {
            continue;
        }
        alle.push_back(i);
    }
    if (!spitze) return format_fehler("Spitze fehlt");
    if (ring_a.size() != 7 || ring_b.size() != 7 || deckel.size() != 6) {
        return format_fehler(text::f("Muendung sieht nicht aus wie erwartet (Ring A {}, Ring B {}, Deckel {})",
                                     ring_a.size(), ring_b.size(), deckel.size()));
    }
    PRUEFE(ordnen("Ring A", ring_a, mesh.vertices, rohr, true));
    PRUEFE(ordnen("Ring B", ring_b, mesh.vertices, rohr, true));
    PRUEFE(ordnen("Deckel", deckel, mesh.vertices, rohr, false));
    PRUEFE(ringe_pruefen({{"Ring A", ring_a}, {"Ring B", ring_b}}, {{"Deckel", deckel}}, mesh.vertices, rohr));
    VERSUCH(plaetze, rohrdreiecke(mesh, alle, kMuendungDreiecke, "Rohr und uebrigen Rahmen", "Rohrdreiecke"));

    auto vertices = mesh.vertices;
    Ringbau bau(vertices, rohr, n);
    const auto wa = bau.wand(ring_a, rohr.x_a, rohr.wand_v_a);
    const auto wb = bau.wand(ring_b, rohr.x_b, rohr.wand_v_b);
    const auto c = bau.deckel(deckel, rohr.x_b);
    const auto t = static_cast<std::uint16_t>(*spitze);
    std::vector<std::uint16_t> neu;
    for (std::uint32_t i = 1; i <= n; ++i) {
        dreieck(neu, wb[i], wb[i - 1], wa[i - 1]);
        dreieck(neu, wa[i - 1], wa[i], wb[i]);
    }
    for (std::uint32_t m = 0; m < n; ++m) dreieck(neu, c[m], c[(m + 1) % n], t);
    return festschreiben(mesh, std::move(vertices), neu, plaetze, seiten_vorher, seiten);
}

std::vector<geometrie::Kasten> fasen_tabu(std::string_view name) {
    // The slide's rail groove; the frame has it too, and the mount's seat.
    const geometrie::Kasten schiene{{-8.2f, -1.35f, 3.375f}, {15.0f, 1.35f, 3.425f}};
    const geometrie::Kasten halter{{7.5f, -1.15f, -3.0f}, {12.6f, 1.15f, 1.1f}};
    if (name == "FN57_SAM_Slide") return {schiene};
    if (name == "FN57_SAM_Frame") return {schiene, halter};
    if (name == "FN57_SAM_OCPMK2") return {halter};
    if (name == "FN2000_SAM_Scope_MK2") return {{{-13.0f, -3.3f, -2.0f}, {15.3f, 3.3f, -1.8f}}};
    return {};
}

// ---------------------------------------------------------------------------
// The sight hoop.

namespace {

// The shipped hoop: 32 triangles in the box above z 2.13 within x 4.4 .. 6.4;
// its vertices at or below z 2.18 are the feet that the body shares.
constexpr std::uint32_t kBuegelDreiecke = 32;
constexpr std::uint32_t kBuegelSegmente = 4;
constexpr float kBuegelUnten = 2.13f;
constexpr float kFussHoehe = 2.18f;
constexpr float kBuegelVon = 4.4f;
constexpr float kBuegelBis = 6.4f;
// Stored angles of one place differ by far less than half a degree, and the
// shipped faces' x by far less than 0.01.
constexpr float kGleicherWinkel = 0.5f;
constexpr float kGleichesX = 0.01f;
// A foot nearer its arc's end than this stays put; a vertex nearer a moved
// foot than this moves with it.
constexpr float kFussSitzt = 1e-5f;
constexpr float kFussMit = 1e-4f;
// The centre search halves its step from 0.25 down to 1e-5; a shipped hoop
// needs a few dozen rounds. A hoop without a curve (all points at one
// height) lets the cost fall forever as the centre walks off, so the rounds
// are capped and the best centre found is kept.
constexpr double kStartschritt = 0.25;
constexpr double kEndschritt = 1e-5;
constexpr std::uint32_t kHoechstRunden = 10000;

constexpr std::array<const char*, 4> kFlankennamen{"Aussen", "Vorn", "Innen", "Hinten"};
constexpr std::array<const char*, 4> kKantennamen{"HintenAussen", "VornAussen", "VornInnen", "HintenInnen"};

const char* name(Flanke f) {
    return kFlankennamen[static_cast<std::size_t>(f)];
}

// The measured hoop: centre, the radius that splits outer from inner
// vertices, and the mean radii of both.
struct Buegelmass {
    float cy;
    float cz;
    float r_mitte;
    float r_aussen;
    float r_innen;

    float radius(const Vektor& p) const {
        const float dy = p[1] - cy;
        const float dz = p[2] - cz;
        return std::sqrt(dy * dy + dz * dz);
    }
    // Below -90 degrees a turn is added, so the arch over the top (90) is
    // continuous.
    float winkel(const Vektor& p) const {
        const float a = vektor::arkustangens2(p[2] - cz, p[1] - cy) * kGrad;
        return a < -90.0f ? a + 360.0f : a;
    }
    bool aussen(const Vektor& p) const { return radius(p) > r_mitte; }
};

// A hoop point across x (y, z), in the precision of the centre search.
using Punkt = std::array<double, 2>;

double abstand(const Punkt& p, double cy, double cz) {
    const double dy = p[0] - cy;
    const double dz = p[1] - cz;
    return std::sqrt(dy * dy + dz * dz);
}

// The mean distance of a group's points from (cy, cz); 0 for none.
double mittlerer_radius(const std::vector<Punkt>& gruppe, double cy, double cz) {
    if (gruppe.empty()) return 0;
    double summe = 0;
    for (const auto& p : gruppe) summe += abstand(p, cy, cz);
    return summe / static_cast<double>(gruppe.size());
}

// How far the points of both groups are from lying on one circle each.
double streuung(const std::array<std::vector<Punkt>, 2>& gruppen, double cy, double cz) {
    double kosten = 0;
    for (const auto& gruppe : gruppen) {
        const double mittel = mittlerer_radius(gruppe, cy, cz);
        for (const auto& p : gruppe) {
            const double d = abstand(p, cy, cz) - mittel;
            kosten += d * d;
        }
    }
    return kosten;
}

// The centre and radii of the hoop, in double precision: y is the points'
// mean, z first the least-squares circle with that y, then refined so that
// the outer and the inner points each lie on one circle as nearly as can be.
Buegelmass vermessen(const std::vector<Punkt>& punkte) {
    const auto n = static_cast<double>(punkte.size());
    double summe_y = 0;
    for (const auto& p : punkte) summe_y += p[0];
    const double cy = summe_y / n;
    double sz = 0, szz = 0, sw = 0, szw = 0;
    for (const auto& [y, z] : punkte) {
        const double w = z * z + (y - cy) * (y - cy);
        sz += z;
        szz += z * z;
        sw += w;
        szw += z * w;
    }
    const double nenner = n * szz - sz * sz;
    double cz = std::fabs(nenner) < 1e-9 ? sz / n : 0.5 * (n * szw - sz * sw) / nenner;

    double r_min = abstand(punkte.front(), cy, cz);
    double r_max = r_min;
    for (const auto& p : punkte) {
        r_min = std::min(r_min, abstand(p, cy, cz));
        r_max = std::max(r_max, abstand(p, cy, cz));
    }
    const double r_mitte = (r_min + r_max) * 0.5;
    std::array<std::vector<Punkt>, 2> gruppen;  // outer, inner
    for (const auto& p : punkte) gruppen[abstand(p, cy, cz) > r_mitte ? 0 : 1].push_back(p);

    double schritt = kStartschritt;
    double kosten = streuung(gruppen, cy, cz);
    for (std::uint32_t runde = 0; schritt > kEndschritt && runde < kHoechstRunden; ++runde) {
        const double start = cz;
        double beste = kosten;
        bool runter = false;
        if (const double k = streuung(gruppen, cy, start - schritt); k < beste) {
            cz = start - schritt;
            beste = k;
            runter = true;
        }
        if (const double k = streuung(gruppen, cy, start + schritt); k < beste) {
            cz = start + schritt;
            beste = k;
        } else if (!runter) {
            schritt *= 0.5;
        }
        kosten = beste;
    }
    return {static_cast<float>(cy), static_cast<float>(cz), static_cast<float>(r_mitte),
            static_cast<float>(mittlerer_radius(gruppen[0], cy, cz)),
            static_cast<float>(mittlerer_radius(gruppen[1], cy, cz))};
}

Flanke flanke_von(const Vektor& p0, const Vektor& p1, const Vektor& p2, const Buegelmass& mass) {
    const auto n = vektor::kreuz(vektor::minus(p1, p0), vektor::minus(p2, p0));
    const float laenge = std::max(vektor::laenge(n), 1e-9f);
    const Vektor aussen{-n[0] / laenge, -n[1] / laenge, -n[2] / laenge};
    if (aussen[0] > 0.6f) return Flanke::Vorn;
    if (aussen[0] < -0.6f) return Flanke::Hinten;
    const float dy = p0[1] - mass.cy;
    const float dz = p0[2] - mass.cz;
    const float r = std::max(std::sqrt(dy * dy + dz * dz), 1e-9f);
    return (aussen[1] * dy + aussen[2] * dz) / r > 0.0f ? Flanke::Aussen : Flanke::Innen;
}

// Which way a new triangle of the face must look: along x for the front
// and rear faces, away from the centre (outer) or towards it (inner) at its
// first corner.
Vektor blickrichtung(Flanke f, const Vektor& p0, const Buegelmass& mass) {
    if (f == Flanke::Vorn) return {1, 0, 0};
    if (f == Flanke::Hinten) return {-1, 0, 0};
    const float dy = p0[1] - mass.cy;
    const float dz = p0[2] - mass.cz;
    const float r = std::max(std::sqrt(dy * dy + dz * dz), 1e-9f) * (f == Flanke::Aussen ? 1.0f : -1.0f);
    return {0, dy / r, dz / r};
}

bool nah(float a, float b) {
    return std::fabs(a - b) < kGleicherWinkel;
}

// The hoop's vertices in ascending index order, with their angles and sides.
struct Buegelpunkte {
    std::vector<Vektor> lagen;
    std::vector<float> winkel;
    std::vector<bool> aussen;
};

// The arcs of the four edges. Each vertex is on its edge's front or rear
// side as its x is nearer the greatest or the least x of the vertices of its
// radius at its angle (a tie is rear); each angle counts once per edge.
staticmesh::Ergebnis<std::array<Bogen, 4>> boegen_messen(const Buegelpunkte& p, const Buegelmass& mass) {
    std::array<Bogen, 4> boegen;
    for (std::size_t j = 0; j < p.lagen.size(); ++j) {
        const float x = p.lagen[j][0];
        float x_min = x;
        float x_max = x;
        for (std::size_t o = 0; o < p.lagen.size(); ++o) {
            if (p.aussen[o] != p.aussen[j] || !nah(p.winkel[o], p.winkel[j])) continue;
            x_min = std::min(x_min, p.lagen[o][0]);
            x_max = std::max(x_max, p.lagen[o][0]);
        }
        const bool vorn = std::fabs(x - x_min) > std::fabs(x - x_max);
        const Kante k = p.aussen[j] ? (vorn ? Kante::VornAussen : Kante::HintenAussen)
                                    : (vorn ? Kante::VornInnen : Kante::HintenInnen);
        auto& stuetzen = boegen[static_cast<std::size_t>(k)].stuetzen;
        if (std::none_of(stuetzen.begin(), stuetzen.end(),
                         [&](const Stuetze& s) { return nah(s.winkel, p.winkel[j]); })) {
            stuetzen.push_back({p.winkel[j], x});
        }
    }
    for (std::size_t k = 0; k < 4; ++k) {
        auto& b = boegen[k];
        std::stable_sort(b.stuetzen.begin(), b.stuetzen.end(),
                         [](const Stuetze& a, const Stuetze& c) { return a.winkel < c.winkel; });
        if (b.stuetzen.size() < 3) {
            return format_fehler(text::f("Kante {} hat nur {} Stuetzstellen", kKantennamen[k], b.stuetzen.size()));
        }
        b.radius = k == 0 || k == 1 ? mass.r_aussen : mass.r_innen;
        b.cy = mass.cy;
        b.cz = mass.cz;
    }
    return boegen;
}

// The vertex list with the feet on the arcs' ends, and every vertex at a
// foot's place with them (the first move that matches).
std::vector<Vertex> fuesse_setzen(const std::vector<Vertex>& alt, const Buegelpunkte& p,
                                  const std::array<Bogen, 4>& boegen) {
    std::vector<std::pair<Vektor, Vektor>> zuege;  // from, to
    for (const auto& b : boegen) {
        for (const auto& [t, s] : {std::pair{0.0f, b.stuetzen.front()}, std::pair{1.0f, b.stuetzen.back()}}) {
            for (std::size_t j = 0; j < p.lagen.size(); ++j) {
                const auto& von = p.lagen[j];
                if (!nah(p.winkel[j], s.winkel) || !(std::fabs(von[0] - s.x) < kGleichesX)) continue;
                const auto ziel = b.punkt(t);
                if (std::fabs(ziel[0] - von[0]) > kFussSitzt || std::fabs(ziel[1] - von[1]) > kFussSitzt ||
                    std::fabs(ziel[2] - von[2]) > kFussSitzt) {
                    zuege.emplace_back(von, ziel);
                }
                break;
            }
        }
    }
    auto vertices = alt;
    for (auto& v : vertices) {
        for (const auto& [von, ziel] : zuege) {
            if (std::fabs(v.position[0] - von[0]) < kFussMit && std::fabs(v.position[1] - von[1]) < kFussMit &&
                std::fabs(v.position[2] - von[2]) < kFussMit) {
                v.position = ziel;
                break;
            }
        }
    }
    return vertices;
}

// A face's shipped vertex on one of its edges: its angle and index.
using Probe = std::pair<float, std::uint32_t>;

// The shipped vertices of a face's triangles, each once, on the face's first
// and second edge, sorted by angle: on the front and rear faces by their
// radius, on the outer and inner faces by whether their x is that of the
// first edge's support at their angle.
staticmesh::Ergebnis<std::array<std::vector<Probe>, 2>> proben_sammeln(Flanke flanke, const StaticMesh& mesh,
                                                                       const std::vector<std::uint32_t>& dreiecke,
                                                                       const Bogen& erste_kante,
                                                                       const Buegelmass& mass) {
    std::array<std::vector<Probe>, 2> proben;
    std::vector<bool> gesehen(mesh.vertices.size(), false);
    for (auto d : dreiecke) {
        for (int k = 0; k < 3; ++k) {
            const auto i = mesh.indizes[3 * d + k];
            if (gesehen[i]) continue;
            gesehen[i] = true;
            const auto& p = mesh.vertices[i].position;
            const float a = mass.winkel(p);
            bool erste;
            if (flanke == Flanke::Vorn) {
                erste = mass.aussen(p);
            } else if (flanke == Flanke::Hinten) {
                erste = !mass.aussen(p);
            } else {
                const auto& st = erste_kante.stuetzen;
                const auto s = std::find_if(st.begin(), st.end(), [&](const Stuetze& s) { return nah(s.winkel, a); });
                erste = s != st.end() && std::fabs(p[0] - s->x) < kGleichesX;
            }
            proben[erste ? 0 : 1].emplace_back(a, i);
        }
    }
    const auto belegt = static_cast<std::size_t>(!proben[0].empty()) + static_cast<std::size_t>(!proben[1].empty());
    if (belegt != 2) return format_fehler(text::f("Flanke {} liefert {} Kanten statt 2", name(flanke), belegt));
    for (std::size_t e = 0; e < 2; ++e) {
        // Two vertices are the least to take texture and basis from.
        if (proben[e].size() < 2) {
            return format_fehler(text::f("Flanke {} hat an Kante {} nur {} Vertex", name(flanke),
                                         kKantennamen[(static_cast<std::size_t>(flanke) + e) % 4], proben[e].size()));
        }
        std::stable_sort(proben[e].begin(), proben[e].end(),
                         [](const Probe& a, const Probe& b) { return a.first < b.first; });
    }
    return proben;
}

// n + 1 new vertices along the arc, appended to `vertices`: texture
// coordinates and bases from the two samples around each one's angle.
std::vector<std::uint16_t> kantenring(const Bogen& bogen, const std::vector<Probe>& proben,
                                      const std::vector<Vertex>& alt, std::uint32_t n, std::vector<Vertex>& vertices) {
    const float a0 = bogen.stuetzen.front().winkel;
    const float a_ende = bogen.stuetzen.back().winkel;
    std::vector<std::uint16_t> ring;
    for (std::uint32_t s = 0; s <= n; ++s) {
        const float t = static_cast<float>(s) / static_cast<float>(n);
        const float winkel = a0 + t * (a_ende - a0);
        std::size_t k = 0;
        while (k + 2 < proben.size() && proben[k + 1].first < winkel) ++k;
        // Seam twins share an angle: the first of them is taken.
        float w = 0.0f;
        if (proben[k + 1].first != proben[k].first) {
            w = (winkel - proben[k].first) / (proben[k + 1].first - proben[k].first);
            if (!(w > 0.0f)) w = 0.0f;
            if (w > 1.0f) w = 1.0f;
        }
        const Vertex& va = alt[proben[k].second];
        const Vertex& vb = alt[proben[k + 1].second];
        const auto basis =
            basis_misch({va.tangente, va.binormale, va.normale}, {vb.tangente, vb.binormale, vb.normale}, w);
        Vertex v;
        v.position = bogen.punkt(t);
        v.u = va.u + w * (vb.u - va.u);
        v.v = va.v + w * (vb.v - va.v);
        v.tangente = basis[0];
        v.binormale = basis[1];
        v.normale = basis[2];
        // A list past 65536 vertices wraps here, but the topology change
        // refuses it before anything is committed.
        ring.push_back(static_cast<std::uint16_t>(vertices.size()));
        vertices.push_back(v);
    }
    return ring;
}

}  // namespace

Vektor Bogen::punkt(float t) const {
    if (stuetzen.empty()) return {0, cy + radius, cz};
    const float a0 = stuetzen.front().winkel;
    const float a = a0 + t * (stuetzen.back().winkel - a0);
    float x = stuetzen.front().x;
    if (const std::size_t m = stuetzen.size(); m > 1) {
        std::size_t s = m - 2;
        for (std::size_t i = 0; i < m; ++i) {
            if (stuetzen[i].winkel > a) {
                s = i == 0 ? 0 : i - 1;
                break;
            }
        }
        const float p1 = stuetzen[s].x;
        const float p2 = stuetzen[s + 1].x;
        const float p0 = s == 0 ? 2.0f * p1 - p2 : stuetzen[s - 1].x;
        const float p3 = s + 2 < m ? stuetzen[s + 2].x : 2.0f * p2 - p1;
        // Written so that supports sharing an angle (0 / 0) give u = 0.
        float u = (a - stuetzen[s].winkel) / (stuetzen[s + 1].winkel - stuetzen[s].winkel);
        if (!(u > 0.0f)) u = 0.0f;
        if (u > 1.0f) u = 1.0f;
        x = 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                    (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u * u);
    }
    const float b = a * kBogen;
    return {x, cy + radius * vektor::kosinus(b), cz + radius * vektor::sinus(b)};
}

staticmesh::Ergebnis<Umbauzahlen> runde_buegel(StaticMesh& mesh, std::uint32_t n) {
    if (n < 8 || n > 160) return format_fehler(text::f("{} Segmente: der Buegel braucht zwischen 8 und 160", n));
    const auto& alt = mesh.vertices;
    const std::size_t dreiecke = mesh.indizes.size() / 3;
    const auto ecke = [&](std::size_t d, int k) -> std::uint16_t { return mesh.indizes[3 * d + k]; };

    // The hoop: the triangles wholly in its box, and their corners.
    const auto im_kasten = [&](std::uint16_t i) {
        if (i >= alt.size()) return false;
        const auto& p = alt[i].position;
        return p[2] >= kBuegelUnten && p[0] >= kBuegelVon && p[0] <= kBuegelBis;
    };
    std::vector<std::uint32_t> buegel;
    std::vector<bool> ist_buegel(dreiecke, false);
    for (std::size_t d = 0; d < dreiecke; ++d) {
        if (im_kasten(ecke(d, 0)) && im_kasten(ecke(d, 1)) && im_kasten(ecke(d, 2))) {
            buegel.push_back(zahl32(d));
            ist_buegel[d] = true;
        }
    }
    if (buegel.size() != kBuegelDreiecke) {
        return format_fehler(
            text::f("Buegel hat {} statt {} Dreiecke -- Modell nicht wie erwartet", buegel.size(), kBuegelDreiecke));
    }
    std::vector<bool> am_buegel(alt.size(), false);
    for (auto d : buegel) {
        for (int k = 0; k < 3; ++k) am_buegel[ecke(d, k)] = true;
    }
    Buegelpunkte punkte;
    std::vector<Punkt> quer;
    for (std::uint32_t i = 0; i < alt.size(); ++i) {
        if (!am_buegel[i]) continue;
        const auto& p = alt[i].position;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            return format_fehler(text::f("Vertex {} des Buegels liegt nicht im Endlichen", i));
        }
        punkte.lagen.push_back(p);
        quer.push_back({p[1], p[2]});
    }
    // Only the feet may be shared with the body.
    for (std::size_t d = 0; d < dreiecke; ++d) {
        if (ist_buegel[d]) continue;
        for (int k = 0; k < 3; ++k) {
            const auto i = ecke(d, k);
            if (i < alt.size() && am_buegel[i] && alt[i].position[2] > kFussHoehe) {
                return format_fehler(text::f("Vertex {} haengt am Buegel und an Dreieck {}", i, d));
            }
        }
    }

    const Buegelmass mass = vermessen(quer);
    std::array<std::vector<std::uint32_t>, 4> flanken;
    for (auto d : buegel) {
        const auto f = flanke_von(alt[ecke(d, 0)].position, alt[ecke(d, 1)].position, alt[ecke(d, 2)].position, mass);
        flanken[static_cast<std::size_t>(f)].push_back(d);
    }
    for (std::size_t f = 0; f < 4; ++f) {
        if (flanken[f].empty()) return format_fehler(text::f("Flanke {} ist leer", kFlankennamen[f]));
    }
    for (const auto& p : punkte.lagen) {
        punkte.winkel.push_back(mass.winkel(p));
        punkte.aussen.push_back(mass.aussen(p));
    }
    VERSUCH(boegen, boegen_messen(punkte, mass));
    auto vertices = fuesse_setzen(alt, punkte, boegen);

    // Each face: a ring of new vertices along each of its edges' arcs, and a
    // strip between the two rings, every triangle turned to face out.
    std::vector<std::uint16_t> neu;
    for (std::size_t f = 0; f < 4; ++f) {
        const auto flanke = static_cast<Flanke>(f);
        VERSUCH(proben, proben_sammeln(flanke, mesh, flanken[f], boegen[f], mass));
        const auto e = kantenring(boegen[f], proben[0], alt, n, vertices);
        const auto o = kantenring(boegen[(f + 1) % 4], proben[1], alt, n, vertices);
        const auto nimm = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
            const auto& p0 = vertices[a].position;
            const auto normale =
                vektor::kreuz(vektor::minus(vertices[b].position, p0), vektor::minus(vertices[c].position, p0));
            if (vektor::punkt(normale, blickrichtung(flanke, p0, mass)) > 0.0f) std::swap(b, c);
            dreieck(neu, a, b, c);
        };
        for (std::uint32_t i = 0; i < n; ++i) {
            nimm(e[i], e[i + 1], o[i + 1]);
            nimm(e[i], o[i + 1], o[i]);
        }
    }
    // Broken texture coordinates or a hoop too large for floats would reach
    // the new vertices.
    for (std::size_t i = alt.size(); i < vertices.size(); ++i) {
        const auto& v = vertices[i];
        for (float c : {v.position[0], v.position[1], v.position[2], v.u, v.v}) {
            if (!std::isfinite(c)) return format_fehler(text::f("Buegel ergibt Vertex {} nicht im Endlichen", i));
        }
    }
    return festschreiben(mesh, std::move(vertices), neu, buegel, kBuegelSegmente, [n](const StaticMesh&) { return n; });
}

}  // namespace waffen
