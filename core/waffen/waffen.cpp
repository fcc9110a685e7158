#include "waffen/waffen.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "basis/baustelle.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/vektor.hpp"
#include "basis/zahl.hpp"

namespace waffen {

using staticmesh::format_fehler;
using staticmesh::StaticMesh;
using staticmesh::Vertex;

namespace {

std::unexpected<staticmesh::MeshFehler> fehlt(std::string_view was) {
    return format_fehler(baustelle::noch_nicht(was));
}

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

staticmesh::Ergebnis<Umbauzahlen> runde_buegel(StaticMesh&, std::uint32_t) {
    return fehlt("Rundung des Visierbuegels (waffen::runde_buegel)");
}

}  // namespace waffen
