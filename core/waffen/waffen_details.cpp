// The detail geometry of the game's weapon meshes: boxes, wedges and collar
// rings at fixed places in each mesh's own coordinates, lofted on one by one.
#include <algorithm>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "waffen/waffen.hpp"

namespace waffen {

using staticmesh::StaticMesh;

namespace {

constexpr std::size_t kY = 1;
constexpr std::size_t kZ = 2;

// Lofts onto the mesh and counts the triangles. Each loft commits at once, so
// after an error the lofts before it stay in the mesh.
class Anbau {
public:
    explicit Anbau(StaticMesh& mesh) : mesh_(mesh) {}

    staticmesh::Ergebnis<> operator()(const geometrie::Ringe& ringe) {
        VERSUCH(n, geometrie::anbau(mesh_, ringe));
        dreiecke_ += n;
        return {};
    }
    // A wedge and its mirror image across y = 0; the shrunk face stays on
    // the + side of the axis for both.
    staticmesh::Ergebnis<> paar(const staticmesh::Vektor& mitte, const staticmesh::Vektor& halb, std::size_t achse,
                                float verjuengung) {
        PRUEFE((*this)(geometrie::keil({mitte[0], -mitte[1], mitte[2]}, halb, achse, verjuengung)));
        return (*this)(geometrie::keil(mitte, halb, achse, verjuengung));
    }
    std::uint32_t dreiecke() const { return dreiecke_; }

private:
    StaticMesh& mesh_;
    std::uint32_t dreiecke_ = 0;
};

}  // namespace

staticmesh::Ergebnis<std::uint32_t> pistole_rahmen_details(StaticMesh& mesh) {
    Anbau a(mesh);
    PRUEFE(a.paar({2.15f, 1.2385f, 1.7f}, {1.25f, 0.057f, 0.25f}, kY, 0.75f));
    // A collar on the suppressor's axis, just outside its radius 1.5909.
    PRUEFE(a(geometrie::rohrring(14.358f, 15.378f, 0.0042f, 4.5661f, 1.7308999f, 16)));
    return a.dreiecke();
}

staticmesh::Ergebnis<std::uint32_t> pistole_rahmen_v2(StaticMesh& mesh) {
    VERSUCH(details, pistole_rahmen_details(mesh));
    Anbau a(mesh);
    PRUEFE(a.paar({-0.55f, 1.25f, -0.35f}, {0.28f, 0.09f, 0.28f}, kY, 0.7f));
    PRUEFE(a(geometrie::keil({1.95f, 0.0f, -0.75f}, {0.16f, 0.09f, 0.55f}, kZ, 0.85f)));
    PRUEFE(a.paar({0.9f, 1.243f, 1.05f}, {0.35f, 0.068f, 0.16f}, kY, 0.8f));
    return details + a.dreiecke();
}

staticmesh::Ergebnis<std::uint32_t> pistole_schlitten_details_mit(StaticMesh& mesh, std::uint32_t rillen,
                                                                  bool frontblock) {
    if (rillen > 24) return staticmesh::format_fehler(text::f("{} Rillen sind unsinnig", rillen));
    Anbau a(mesh);
    if (rillen > 0) {
        // The grooves share x -7.25 .. -3.75 on both sides.
        const float teilung = 3.5f / static_cast<float>(rillen);
        const float breite = std::min(0.42f * teilung, 0.13f);
        for (std::uint32_t i = 0; i < rillen; ++i) {
            const float x = (static_cast<float>(i) + 0.5f) * teilung - 7.25f;
            PRUEFE(a.paar({x, 1.2315f, 4.23f}, {breite, 0.05f, 0.65f}, kY, 0.55f));
        }
    }
    for (float y : {-0.245f, 0.245f}) {
        PRUEFE(a(geometrie::quader({-5.25f, y, 6.0200005f}, {0.6999998f, 0.115f, 0.31999993f}, kZ)));
    }
    if (frontblock) PRUEFE(a(geometrie::keil({13.25f, 0.0f, 5.9f}, {0.3000002f, 0.1f, 0.44000006f}, kZ, 0.7f)));
    return a.dreiecke();
}

staticmesh::Ergebnis<std::uint32_t> pistole_schlitten_v2(StaticMesh& mesh) {
    VERSUCH(details, pistole_schlitten_details_mit(mesh, 9, true));
    Anbau a(mesh);
    for (std::uint32_t i = 0; i < 6; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) * 0.33333334f + 9.0f;
        PRUEFE(a.paar({x, 1.072f, 4.35f}, {0.11f, 0.046f, 0.55f}, kY, 0.55f));
    }
    for (float x : {2.64f, 6.61f}) {
        PRUEFE(a(geometrie::keil({x, 0.575f, 5.51f}, {0.06f, 0.075f, 0.2099998f}, kZ, 0.8f)));
    }
    return details + a.dreiecke();
}

staticmesh::Ergebnis<std::uint32_t> gewehr_frame_details(StaticMesh& mesh, std::uint32_t rippen) {
    if (rippen > 40) return staticmesh::format_fehler(text::f("{} Rippen sind unsinnig", rippen));
    Anbau a(mesh);
    if (rippen > 0) {
        const float teilung = 20.31f / static_cast<float>(rippen);
        const float breite = std::min(0.42f * teilung, 0.3f);
        for (std::uint32_t i = 0; i < rippen; ++i) {
            const float x = (static_cast<float>(i) + 0.5f) * teilung - 6.11f;
            PRUEFE(a(geometrie::keil({x, 0.0f, 9.365f}, {breite, 0.67f, 0.125f}, kZ, 0.8f)));
        }
    }
    // A collar on the muzzle axis.
    PRUEFE(a(geometrie::rohrring(19.739f, 20.889f, 0.0f, 5.415f, 2.068f, 16)));
    return a.dreiecke();
}

staticmesh::Ergebnis<std::uint32_t> gewehr_grip_details(StaticMesh& mesh) {
    Anbau a(mesh);
    // A fin narrowing downwards and backwards.
    const geometrie::Ringe finne{
        {{-1.15f, -0.11f, -0.65f}, {-0.75f, -0.11f, -0.65f}, {-0.75f, 0.11f, -0.65f}, {-1.15f, 0.11f, -0.65f}},
        {{-1.35f, -0.1f, -1.45f}, {-1.0f, -0.1f, -1.45f}, {-1.0f, 0.1f, -1.45f}, {-1.35f, 0.1f, -1.45f}},
        {{-1.6f, -0.08f, -2.05f}, {-1.38f, -0.08f, -2.05f}, {-1.38f, 0.08f, -2.05f}, {-1.6f, 0.08f, -2.05f}},
    };
    PRUEFE(a(finne));
    PRUEFE(a.paar({-2.15f, 1.366f, -0.85f}, {0.3f, 0.054f, 0.3f}, kY, 0.7f));
    return a.dreiecke();
}

}  // namespace waffen
