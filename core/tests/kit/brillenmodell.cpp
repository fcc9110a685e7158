#include "kit/brillenmodell.hpp"

#include <array>

#include "basis/text.hpp"
#include "basis/vektor.hpp"

namespace kit {

namespace {

class Modelltext {
public:
    // The OBJ number (1-based) of the new point.
    std::uint32_t punkt(float x, float y, float z) {
        text_ += text::f("v {} {} {}\n", x, y, z);
        return ++punkte_;
    }
    void dreieck(std::uint32_t a, std::uint32_t b, std::uint32_t c) { text_ += text::f("f {} {} {}\n", a, b, c); }
    void viereck(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        dreieck(a, b, c);
        dreieck(a, c, d);
    }
    std::string text() && { return std::move(text_); }

private:
    std::string text_;
    std::uint32_t punkte_ = 0;
};

std::vector<std::uint32_t> kreis(Modelltext& obj, const Brillenrohr& r, float radius, std::uint32_t n, float y) {
    std::vector<std::uint32_t> ring;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Half a segment on, so no point lies on a multiple of a sixteenth turn.
        const float winkel = 6.2831855f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        ring.push_back(obj.punkt(r.x + radius * vektor::kosinus(winkel), y, r.z + radius * vektor::sinus(winkel)));
    }
    return ring;
}

void rohr(Modelltext& obj, const Brillenrohr& r) {
    std::vector<std::vector<std::uint32_t>> ringe;
    for (std::uint32_t k = 0; k < r.ringe; ++k) {
        const float y = r.ringe == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(r.ringe - 1);
        ringe.push_back(kreis(obj, r, r.radius, r.segmente, y));
    }
    const std::uint32_t n = r.segmente;
    for (std::uint32_t k = 0; k + 1 < r.ringe; ++k) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = (i + 1) % n;
            obj.viereck(ringe[k][i], ringe[k][j], ringe[k + 1][j], ringe[k + 1][i]);
        }
    }
    // The annulus between the outer ring and an inner ring of another
    // count, stitched in order of angle: segmente + innen triangles, wound
    // with the wall, which runs the outer ring the other way.
    const auto innen = kreis(obj, r, 0.6f * r.radius, r.innen, 0.0f);
    const auto& aussen = ringe[0];
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    while (i < n || j < r.innen) {
        // Compared as fractions of a turn: (i + 1) / n <= (j + 1) / innen.
        if (j == r.innen || (i < n && (i + 1) * r.innen <= (j + 1) * n)) {
            obj.dreieck(aussen[(i + 1) % n], aussen[i % n], innen[j % r.innen]);
            ++i;
        } else {
            obj.dreieck(aussen[i % n], innen[j % r.innen], innen[(j + 1) % r.innen]);
            ++j;
        }
    }
}

// A face of the housing as a grid of quads: `ecke` + s·a + t·b.
void gitter(Modelltext& obj, std::array<float, 3> ecke, std::array<float, 3> a, std::array<float, 3> b, std::uint32_t na,
            std::uint32_t nb) {
    std::vector<std::uint32_t> p;
    for (std::uint32_t t = 0; t <= nb; ++t) {
        for (std::uint32_t s = 0; s <= na; ++s) {
            const float fs = static_cast<float>(s) / static_cast<float>(na);
            const float ft = static_cast<float>(t) / static_cast<float>(nb);
            p.push_back(obj.punkt(ecke[0] + fs * a[0] + ft * b[0], ecke[1] + fs * a[1] + ft * b[1],
                                  ecke[2] + fs * a[2] + ft * b[2]));
        }
    }
    for (std::uint32_t t = 0; t < nb; ++t) {
        for (std::uint32_t s = 0; s < na; ++s) {
            const std::uint32_t q = t * (na + 1) + s;
            obj.viereck(p[q], p[q + 1], p[q + na + 2], p[q + na + 1]);
        }
    }
}

void gehaeuse(Modelltext& obj) {
    // Front and back plain quads (no ring of their own), sides in a grid.
    gitter(obj, {-1.3f, 1.0f, -0.5f}, {2.6f, 0, 0}, {0, 0, 1.0f}, 1, 1);
    gitter(obj, {-1.3f, 1.6f, -0.5f}, {0, 0, 1.0f}, {2.6f, 0, 0}, 1, 1);
    gitter(obj, {-1.3f, 1.0f, -0.5f}, {0, 0.6f, 0}, {2.6f, 0, 0}, 3, 12);
    gitter(obj, {-1.3f, 1.0f, 0.5f}, {2.6f, 0, 0}, {0, 0.6f, 0}, 12, 3);
    gitter(obj, {-1.3f, 1.0f, -0.5f}, {0, 0, 1.0f}, {0, 0.6f, 0}, 4, 3);
    gitter(obj, {1.3f, 1.0f, -0.5f}, {0, 0.6f, 0}, {0, 0, 1.0f}, 3, 4);
}

// Loose triangles in a row along x, away from everything else.
void lose(Modelltext& obj, std::uint32_t anzahl, float y, bool flach) {
    for (std::uint32_t i = 0; i < anzahl; ++i) {
        const float x = 3.0f + 0.05f * static_cast<float>(i);
        const auto a = obj.punkt(x, y, 0);
        const auto b = obj.punkt(x + 0.01f, y, 0);
        // A flat one has its third corner on the line of the other two.
        const auto c = flach ? obj.punkt(x + 0.02f, y, 0) : obj.punkt(x, y, 0.01f);
        obj.dreieck(a, b, c);
    }
}

}  // namespace

Brillenmodell brillenmodell() {
    Brillenmodell m;
    m.rohre = {Brillenrohr{}, Brillenrohr{.x = 0.8f}, Brillenrohr{.x = -0.8f}};
    return m;
}

std::string brillen_obj(const Brillenmodell& modell) {
    Modelltext obj;
    for (const auto& r : modell.rohre) rohr(obj, r);
    if (modell.gehaeuse) gehaeuse(obj);
    lose(obj, modell.vorne, 0.0f, false);
    lose(obj, modell.flach, 0.0f, true);
    lose(obj, modell.mitte, 0.5f, false);
    lose(obj, modell.hinten, 1.0f, false);
    return std::move(obj).text();
}

}  // namespace kit
