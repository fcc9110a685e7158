// The goggle optics as analytic shapes: tube radius profiles fitted ring by
// ring, the lens dome as a spherical cap, the front bevel as a cone, and the
// shaping that puts the working mesh's points onto them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "geometrie/brille.hpp"

namespace brille {

namespace {

using vektor::V3;

constexpr float kVoll = 6.2831855f;  // 2 pi in single precision

// Total order for floats: NaN last, so no sort runs off its range.
bool vor(float a, float b) {
    return a < b || (!std::isnan(a) && std::isnan(b));
}

// The three points of a triangle, or none when a corner or point index lies
// outside its list.
std::optional<std::array<std::uint32_t, 3>> punkte_von(const Netz& netz, const Dreieck& d) {
    std::array<std::uint32_t, 3> p{};
    for (int k = 0; k < 3; ++k) {
        if (d.ecken[k] >= netz.ecken.size()) return std::nullopt;
        p[k] = netz.ecken[d.ecken[k]].punkt;
        if (p[k] >= netz.punkte.size()) return std::nullopt;
    }
    return p;
}

// o + t·a + radial·s: the point at axial t whose radial vector is scaled by s.
V3 auf_achse(const V3& o, const V3& a, float t, const V3& radial, float s) {
    return vektor::plus(vektor::plus(o, vektor::mal(a, t)), vektor::mal(radial, s));
}

float mittel(float summe, std::size_t zahl) {
    return summe / static_cast<float>(zahl);
}

// The points of the glow triangles whose three points all pass `nah` (seen
// from the axis through o along the unit a), ascending, each once.
template <class F>
std::vector<std::uint32_t> glowpunkte(const Netz& netz, const Leuchttest& leuchten, const V3& o, const V3& a, F&& nah) {
    std::vector<std::uint32_t> linse;
    for (const auto& d : netz.dreiecke) {
        if (!leuchten(d.material)) continue;
        const auto p = punkte_von(netz, d);
        if (!p) continue;
        if (std::ranges::all_of(*p, [&](std::uint32_t i) { return nah(axial(o, a, netz.punkte[i])); })) {
            linse.insert(linse.end(), p->begin(), p->end());
        }
    }
    std::sort(linse.begin(), linse.end());
    linse.erase(std::unique(linse.begin(), linse.end()), linse.end());
    return linse;
}

}  // namespace

V3 einheit(const V3& a) {
    const float l = vektor::laenge(a);
    return l >= 1e-12f ? vektor::durch(a, l) : a;
}

Axial axial(const V3& ursprung, const V3& achse, const V3& p) {
    Axial x;
    const V3 d = vektor::minus(p, ursprung);
    x.t = vektor::punkt(d, achse);
    x.radial = vektor::minus(d, vektor::mal(achse, x.t));
    x.r = vektor::laenge(x.radial);
    return x;
}

Achsenrahmen Achsenrahmen::von(const V3& achse) {
    const V3 h = std::fabs(achse[2]) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
    Achsenrahmen f;
    f.u = einheit(vektor::kreuz(achse, h));
    f.v = vektor::kreuz(achse, f.u);
    return f;
}

float Achsenrahmen::winkel(const V3& radial) const {
    return vektor::arkustangens2(vektor::punkt(radial, v), vektor::punkt(radial, u));
}

float Rohr::radius_bei(float t) const {
    if (profil.empty()) return 0;
    if (t <= profil.front()[0]) return profil.front()[1];
    if (t >= profil.back()[0]) return profil.back()[1];
    for (std::size_t k = 0; k + 1 < profil.size(); ++k) {
        const auto [t0, r0] = profil[k];
        const auto [t1, r1] = profil[k + 1];
        if (t0 <= t && t <= t1) {
            const float f = std::fabs(t1 - t0) < 1e-9f ? 0.0f : (t - t0) / (t1 - t0);
            return r0 + (r1 - r0) * f;
        }
    }
    // NaN, or a profile out of order.
    return profil.back()[1];
}

float Kuppel::kugelradius() const {
    if (hoehe < 1e-5f) return std::numeric_limits<float>::max();
    return (hoehe * hoehe + basis_r * basis_r) / (2.0f * hoehe);
}

float Kuppel::kappe_t(float r) const {
    const float gross = kugelradius();
    return basis_t + gross - hoehe - std::sqrt(std::max(gross * gross - r * r, 0.0f));
}

V3 Kuppel::normale(const V3& p) const {
    const V3 c = vektor::plus(ursprung, vektor::mal(achse, basis_t + kugelradius() - hoehe));
    const V3 d = vektor::minus(p, c);
    const float l = vektor::laenge(d);
    const V3 n = l < 1e-12f ? d : vektor::durch(d, l);
    return {-n[0], -n[1], -n[2]};
}

float Fase::t_bei(float x) const {
    if (std::fabs(r_innen - r_aussen) < 1e-6f) return t_aussen;
    float f = (x - r_aussen) / (r_innen - r_aussen);
    if (f < 0) f = 0;
    if (f > 1) f = 1;
    return t_aussen + f * (t_innen - t_aussen);
}

bool Fase::im_band(const Axial& x) const {
    const float c = 0.3f * std::fabs(t_aussen - t_innen) + 0.03f;
    return std::min(r_aussen, r_innen) * 0.985f <= x.r && x.r <= std::max(r_aussen, r_innen) * 1.015f &&
           std::min(t_aussen, t_innen) - c <= x.t && x.t <= std::max(t_aussen, t_innen) + c;
}

std::optional<Kreis> kasa(std::span<const std::array<float, 2>> punkte) {
    if (punkte.size() < 3) return std::nullopt;
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sz = 0, sxz = 0, syz = 0;
    for (const auto& p : punkte) {
        const double x = p[0];
        const double y = p[1];
        const double z = x * x + y * y;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
        sz += z;
        sxz += x * z;
        syz += y * z;
    }
    // det [[a, b, c], [d, e, f], [g, h, i]] along its first row.
    const auto det = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double nenner = det(sxx, sxy, sx, sxy, syy, sy, sx, sy, n);
    if (!(std::fabs(nenner) >= 1e-12)) return std::nullopt;
    const double a = det(sxz, sxy, sx, syz, syy, sy, sz, sy, n) / nenner;
    const double b = det(sxx, sxz, sx, sxy, syz, sy, sx, sz, n) / nenner;
    const double c = det(sxx, sxy, sxz, sxy, syy, syz, sx, sy, sz) / nenner;
    const double mx = a / 2;
    const double my = b / 2;
    const double r2 = c + mx * mx + my * my;
    if (!(r2 > 0) || !std::isfinite(r2)) return std::nullopt;
    return Kreis{{static_cast<float>(mx), static_cast<float>(my)}, static_cast<float>(std::sqrt(r2))};
}

std::vector<Rohrband> rohr_baender(std::span<const V3> punkte, std::span<const std::uint8_t> kandidaten,
                                   const V3& ursprung, V3& achse, float groesse) {
    achse = einheit(achse);
    const auto rahmen = Achsenrahmen::von(achse);
    // Slice -> (x, y, t) in the frame, slices ascending.
    std::map<std::int64_t, std::vector<std::array<float, 3>>> scheiben;
    const std::size_t n = std::min(punkte.size(), kandidaten.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (kandidaten[i] == 0) continue;
        const auto x = axial(ursprung, achse, punkte[i]);
        // Written so that NaN fails.
        if (!(x.t >= -2.0f * groesse && x.t <= 8.0f * groesse)) continue;
        if (!(x.r <= 2.2f * groesse && x.r >= 0.35f * groesse)) continue;
        const auto schluessel = zahl::saettigen<std::int64_t>(std::floor(x.t / 0.08f));
        scheiben[schluessel].push_back({vektor::punkt(x.radial, rahmen.u), vektor::punkt(x.radial, rahmen.v), x.t});
    }

    std::vector<Rohrband> baender;
    std::vector<float> radien;
    std::vector<std::array<float, 2>> behalten;
    for (const auto& [schluessel, scheibe] : scheiben) {
        if (scheibe.size() < 5) continue;
        const auto radius = [](const std::array<float, 3>& q) { return std::sqrt(q[0] * q[0] + q[1] * q[1]); };
        radien.clear();
        for (const auto& q : scheibe) radien.push_back(radius(q));
        std::sort(radien.begin(), radien.end(), vor);
        const float m = radien[radien.size() / 2];
        // Stray points (a strap crossing the slice) off the median radius.
        behalten.clear();
        float t_summe = 0;
        for (const auto& q : scheibe) {
            if (!(std::fabs(radius(q) - m) <= 0.35f * m)) continue;
            behalten.push_back({q[0], q[1]});
            t_summe += q[2];
        }
        if (behalten.size() < 5) continue;
        const auto kreis = kasa(behalten);
        if (!kreis) continue;
        Rohrband b;
        b.t = mittel(t_summe, behalten.size());
        b.radius = kreis->radius;
        b.punkte = static_cast<std::uint32_t>(behalten.size());
        const auto [cx, cy] = kreis->mitte;
        b.versatz = std::sqrt(cx * cx + cy * cy);
        float quadrate = 0;
        for (const auto& q : behalten) {
            const float dx = q[0] - cx;
            const float dy = q[1] - cy;
            const float e = std::sqrt(dx * dx + dy * dy) - b.radius;
            quadrate += e * e;
        }
        b.streuung = std::sqrt(mittel(quadrate, behalten.size()));
        b.gut = b.versatz <= 0.12f * b.radius && 0.4f * groesse <= b.radius && b.radius <= 2.2f * groesse &&
                b.streuung <= 0.06f * b.radius;
        baender.push_back(b);
    }
    return baender;
}

std::optional<Rohr> rohr_messen(std::span<const V3> punkte, std::span<const std::uint8_t> kandidaten,
                                const V3& ursprung, const V3& achse, float groesse) {
    V3 a = achse;
    auto baender = rohr_baender(punkte, kandidaten, ursprung, a, groesse);
    std::erase_if(baender, [](const Rohrband& b) { return !b.gut; });
    if (baender.empty()) return std::nullopt;
    std::stable_sort(baender.begin(), baender.end(),
                     [](const Rohrband& x, const Rohrband& y) { return vor(x.t, y.t); });

    // The widest band near the optic centre is the tube's front; equal
    // radii take the later band.
    const Rohrband* referenz = nullptr;
    for (const auto& b : baender) {
        if (!(std::fabs(b.t) < 1.5f * groesse)) continue;
        if (referenz == nullptr || b.radius >= referenz->radius) referenz = &b;
    }
    if (referenz == nullptr) return std::nullopt;
    Rohr rohr;
    for (const auto& b : baender) {
        if (std::fabs(b.radius - referenz->radius) <= 0.1f * referenz->radius &&
            std::fabs(b.t - referenz->t) <= 5.0f * groesse) {
            rohr.profil.push_back({b.t, b.radius});
        }
    }
    if (rohr.profil.empty()) return std::nullopt;
    rohr.ursprung = ursprung;
    rohr.achse = achse;
    rohr.t_von = rohr.profil.front()[0] - 0.04f;
    rohr.t_bis = rohr.profil.back()[0] + 0.04f;
    return rohr;
}

namespace {

// Where p stands against the tube's wall: its axial position, and the
// profile radius there; none outside the tube's t range or for an empty
// profile or a radius that vanishes.
struct Wandlage {
    Axial x;
    float soll = 0;
};
std::optional<Wandlage> wandlage(const Rohr& rohr, const V3& p) {
    if (rohr.profil.empty()) return std::nullopt;
    Wandlage w;
    w.x = axial(rohr.ursprung, einheit(rohr.achse), p);
    if (!(w.x.t >= rohr.t_von && w.x.t <= rohr.t_bis)) return std::nullopt;
    w.soll = rohr.radius_bei(w.x.t);
    if (!(w.soll > 1e-4f)) return std::nullopt;
    return w;
}

bool nah_am_radius(const Rohr& rohr, const Wandlage& w) {
    return std::fabs(w.x.r - w.soll) <= rohr.toleranz * w.soll;
}

}  // namespace

std::vector<std::uint8_t> rohr_wandpunkte(std::span<const V3> punkte, const Rohr& rohr) {
    std::vector<std::uint8_t> wand(punkte.size(), 0);
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        const auto w = wandlage(rohr, punkte[i]);
        if (w && nah_am_radius(rohr, *w)) wand[i] = 1;
    }
    return wand;
}

std::optional<V3> rohr_normale(const Rohr& rohr, const V3& p) {
    const auto w = wandlage(rohr, p);
    if (!w || !(w->x.r >= 1e-4f) || !nah_am_radius(rohr, *w)) return std::nullopt;
    const V3 n = vektor::durch(w->x.radial, w->x.r);
    return V3{-n[0], -n[1], -n[2]};
}

std::optional<Kuppel> kuppel_messen(const Netz& netz, const V3& ursprung, const V3& achse, const Leuchttest& leuchten,
                                    float faktor) {
    const V3 a = einheit(achse);
    const auto linse =
        glowpunkte(netz, leuchten, ursprung, a, [](const Axial& x) { return std::fabs(x.t) < 1.2f && x.r < 3.0f; });
    if (linse.size() <= 3) return std::nullopt;

    struct Satz {
        float r;
        float t;
        std::uint32_t punkt;
    };
    std::vector<Satz> saetze;
    saetze.reserve(linse.size());
    for (const auto i : linse) {
        const auto x = axial(ursprung, a, netz.punkte[i]);
        saetze.push_back({x.r, x.t, i});
    }
    // Equal radii keep ascending point order.
    std::stable_sort(saetze.begin(), saetze.end(), [](const Satz& x, const Satz& y) { return vor(x.r, y.r); });

    // Rings outward from the innermost point: a record joins the ring while
    // it lies within 12 % of the ring's last radius. A ring is part of the
    // lens while it does not stand out in front of the ring inside it by more
    // than 5 % of its radius: the first that does is the bevel or the tube.
    float referenz = saetze.front().t;
    std::size_t angenommen = 1;  // saetze[1, angenommen) are accepted
    for (std::size_t anfang = 1; anfang < saetze.size();) {
        std::size_t ende = anfang + 1;
        while (ende < saetze.size() && saetze[ende].r <= 1.12f * saetze[ende - 1].r) ++ende;
        float t_summe = 0, r_summe = 0;
        for (std::size_t k = anfang; k < ende; ++k) {
            t_summe += saetze[k].t;
            r_summe += saetze[k].r;
        }
        const float t_mittel = mittel(t_summe, ende - anfang);
        const float r_mittel = mittel(r_summe, ende - anfang);
        if (!(t_mittel >= referenz - 0.05f * r_mittel)) break;
        referenz = t_mittel;
        angenommen = ende;
        anfang = ende;
    }
    const std::span<const Satz> rand(saetze.begin() + 1, saetze.begin() + static_cast<std::ptrdiff_t>(angenommen));
    if (rand.size() < 5) return std::nullopt;

    const auto rahmen = Achsenrahmen::von(a);
    Kuppel k;
    std::vector<std::array<float, 2>> eben;
    float t_summe = 0, r_summe = 0;
    for (const auto& s : rand) {
        const auto x = axial(ursprung, a, netz.punkte[s.punkt]);
        k.winkelprofil.push_back({rahmen.winkel(x.radial), s.r});
        eben.push_back({vektor::punkt(x.radial, rahmen.u), vektor::punkt(x.radial, rahmen.v)});
        t_summe += s.t;
        r_summe += s.r;
    }
    std::stable_sort(k.winkelprofil.begin(), k.winkelprofil.end(),
                     [](const auto& x, const auto& y) { return vor(x[0], y[0]); });
    const auto kreis = kasa(eben);
    const float basis = kreis ? kreis->radius : mittel(r_summe, rand.size());
    if (!(basis >= 0.2f)) return std::nullopt;

    const float t_mittel = mittel(t_summe, rand.size());
    const float h0 = t_mittel - saetze.front().t;
    float hh = std::max(h0, 0.0f);
    // A rim standing in front of the lens (the bevel, the tube's lip) lets
    // the dome bulge as far as 90 % of it.
    bool gefunden = false;
    float kleinstes_t = 0;
    for (const auto& d : netz.dreiecke) {
        const auto p = punkte_von(netz, d);
        if (!p) continue;
        for (const auto i : *p) {
            const auto x = axial(ursprung, a, netz.punkte[i]);
            if (!(x.r > 1.15f * basis && x.r < 1.75f * basis && std::fabs(x.t - t_mittel) < 1.0f)) continue;
            if (!gefunden || x.t < kleinstes_t) kleinstes_t = x.t;
            gefunden = true;
        }
    }
    if (gefunden) hh = std::max(hh, t_mittel - kleinstes_t);
    const float lo = std::max(h0, 1e-4f);
    const float hi = std::max(0.9f * hh, lo);
    const float h = std::min(std::max(0.18f * faktor * basis, lo), hi);
    if (!(h >= 1e-4f)) return std::nullopt;

    k.ursprung = ursprung;
    k.achse = a;
    k.basis_t = t_mittel;
    k.basis_r = basis;
    k.hoehe = h;
    return k;
}

std::optional<Fase> fase_messen(const Rohr& rohr, std::span<const Kuppel> kuppeln) {
    if (rohr.profil.empty()) return std::nullopt;
    const auto kuppel = std::ranges::find_if(
        kuppeln, [&](const Kuppel& k) { return vektor::laenge(vektor::minus(k.ursprung, rohr.ursprung)) < 0.5f; });
    if (kuppel == kuppeln.end()) return std::nullopt;
    const auto [t0, r0] = rohr.profil.front();
    const float breite = std::fabs(r0 - kuppel->basis_r);
    if (!(breite >= 0.05f && breite <= 0.45f * r0 && std::fabs(t0 - kuppel->basis_t) <= 1.4f * breite)) {
        return std::nullopt;
    }
    return Fase{rohr.ursprung, einheit(rohr.achse), r0, t0, kuppel->basis_r, kuppel->basis_t};
}

namespace {

// The points of the glow triangles lying wholly within 1.6 base radii of the
// dome's axis and 1.2 of its base plane, ascending, each once.
std::vector<std::uint32_t> linsenpunkte(const Netz& netz, const Kuppel& kuppel, const Leuchttest& leuchten) {
    return glowpunkte(netz, leuchten, kuppel.ursprung, einheit(kuppel.achse), [&](const Axial& x) {
        return x.r < 1.6f * kuppel.basis_r && std::fabs(x.t - kuppel.basis_t) < 1.2f;
    });
}

// The rim radius at angle theta, the rim profile read as periodic; none
// when no segment holds theta (theta not finite).
std::optional<float> randradius(const Kuppel& kuppel, float theta) {
    const auto& w = kuppel.winkelprofil;
    if (w.empty()) return kuppel.basis_r;
    if (w.size() == 1) return w.front()[1];
    for (std::size_t k = 0; k < w.size(); ++k) {
        const bool letztes = k + 1 == w.size();
        const float von = w[k][0];
        const float bis = letztes ? w.front()[0] + kVoll : w[k + 1][0];
        const float r_bis = letztes ? w.front()[1] : w[k + 1][1];
        // Angles lie in -pi .. pi, so one turn reaches any segment start.
        const float th = theta < von ? theta + kVoll : theta;
        if (!(bis >= th)) continue;
        const float f = bis - von < 1e-9f ? 0.0f : (th - von) / (bis - von);
        return w[k][1] + (r_bis - w[k][1]) * f;
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t linse_rund_ziehen(Netz& netz, const Kuppel& kuppel, const Leuchttest& leuchten) {
    const V3 a = einheit(kuppel.achse);
    const auto rahmen = Achsenrahmen::von(a);
    std::uint32_t bewegt = 0;
    for (const auto i : linsenpunkte(netz, kuppel, leuchten)) {
        auto& p = netz.punkte[i];
        const auto x = axial(kuppel.ursprung, a, p);
        if (!(x.r >= 1e-4f)) continue;
        const float theta = rahmen.winkel(x.radial);
        if (!std::isfinite(theta)) continue;
        const auto rho = randradius(kuppel, theta);
        if (!rho || !(*rho >= 1e-4f)) continue;
        const float s = kuppel.basis_r / *rho;
        if (!(std::fabs(s - 1.0f) >= 1e-5f)) continue;
        p = auf_achse(kuppel.ursprung, a, x.t, x.radial, s);
        ++bewegt;
    }
    return bewegt;
}

void wand_vererben(std::vector<std::uint8_t>& wand, const Netz& netz,
                   std::span<const std::array<std::uint32_t, 2>> eltern) {
    std::vector<std::uint8_t> neu(netz.punkte.size(), 0);
    std::copy_n(wand.begin(), std::min(wand.size(), neu.size()), neu.begin());
    const auto an_wand = [&](std::uint32_t p) { return p < wand.size() && wand[p] == 1; };
    const std::size_t n = std::min(eltern.size(), netz.ecken.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto [a, b] = eltern[i];
        const std::uint32_t p = netz.ecken[i].punkt;
        if (a >= netz.ecken.size() || b >= netz.ecken.size() || p >= neu.size()) continue;
        const std::uint32_t pa = netz.ecken[a].punkt, pb = netz.ecken[b].punkt;
        // A kept corner is its own parent: same point, nothing to carry.
        if (pa != pb && an_wand(pa) && an_wand(pb)) neu[p] = 1;
    }
    wand = std::move(neu);
}

std::uint32_t auf_rohr_schnappen(std::span<V3> punkte, const Rohr& rohr, std::span<const std::uint8_t> wand) {
    const V3 a = einheit(rohr.achse);
    std::uint32_t bewegt = 0;
    const std::size_t n = std::min(punkte.size(), wand.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (wand[i] != 1) continue;
        const auto w = wandlage(rohr, punkte[i]);
        if (!w || !(w->x.r >= 1e-4f)) continue;
        // Closer than 1e-5 is round already; beyond the tolerance the point
        // is no wall (a strap crossing, the bevel's rim).
        const float e = std::fabs(w->x.r - w->soll);
        if (!(e >= 1e-5f && e <= rohr.toleranz * w->soll)) continue;
        punkte[i] = auf_achse(rohr.ursprung, a, w->x.t, w->x.radial, w->soll / w->x.r);
        ++bewegt;
    }
    return bewegt;
}

namespace {

// Writes `neu` over p when it lies 1e-6 or more away (NaN never does).
bool setzen(V3& p, const V3& neu) {
    if (!(vektor::laenge(vektor::minus(neu, p)) >= 1e-6f)) return false;
    p = neu;
    return true;
}

}  // namespace

std::uint32_t auf_kuppel_schnappen(Netz& netz, const Kuppel& kuppel, const Leuchttest& leuchten) {
    const V3 a = einheit(kuppel.achse);
    const float k = kuppel.basis_r;
    std::uint32_t bewegt = 0;
    for (const auto i : linsenpunkte(netz, kuppel, leuchten)) {
        auto& p = netz.punkte[i];
        const auto x = axial(kuppel.ursprung, a, p);
        if (!(x.r <= 1.02f * k)) continue;
        // The outer ring of the lens lands on the rim circle itself, so the
        // lens meets the bevel without a gap.
        V3 radial = x.radial;
        float g = x.r;
        if (0.86f * k < g && g < 1.02f * k) {
            radial = vektor::mal(radial, k / g);
            g = k;
        }
        bewegt += setzen(p, auf_achse(kuppel.ursprung, a, kuppel.kappe_t(std::min(k, g)), radial, 1.0f)) ? 1 : 0;
    }
    return bewegt;
}

std::uint32_t auf_fase_schnappen(std::span<V3> punkte, const Fase& fase, std::span<const std::uint8_t> ausnahme) {
    const V3 a = einheit(fase.achse);
    std::uint32_t bewegt = 0;
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        if (i < ausnahme.size() && ausnahme[i] != 0) continue;
        const auto x = axial(fase.ursprung, a, punkte[i]);
        if (!fase.im_band(x) || !(x.r >= 1e-4f)) continue;
        // Near either circle the point goes onto it: the ring's edges stay
        // sharp circles where the tube and the lens meet it.
        float m = x.r, l = fase.t_bei(x.r);
        if (std::fabs(x.r - fase.r_aussen) <= 0.02f * fase.r_aussen) {
            m = fase.r_aussen;
            l = fase.t_aussen;
        } else if (std::fabs(x.r - fase.r_innen) <= 0.02f * fase.r_innen) {
            m = fase.r_innen;
            l = fase.t_innen;
        }
        bewegt += setzen(punkte[i], auf_achse(fase.ursprung, a, l, x.radial, m / x.r)) ? 1 : 0;
    }
    return bewegt;
}

std::uint32_t runde_querschnitte(std::span<V3> punkte, const V3& ursprung, const V3& achse, float r_max, float t_von,
                                 float t_bis, float scheibe, float luecke, std::span<const std::uint8_t> maske) {
    const V3 a = einheit(achse);
    struct Kandidat {
        std::int64_t scheibe;
        float r;
        float t;
        std::uint32_t punkt;
        V3 richtung;  // unit radial
    };
    std::vector<Kandidat> kandidaten;
    const std::size_t n = std::min(punkte.size(), maske.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (maske[i] != 1) continue;
        const auto x = axial(ursprung, a, punkte[i]);
        // Written so that NaN fails: r and t are finite from here on.
        if (!(x.t >= t_von && x.t <= t_bis && x.r >= 0.001f && x.r <= r_max)) continue;
        kandidaten.push_back({zahl::saettigen<std::int64_t>(std::floor((x.t - t_von) / scheibe)), x.r, x.t,
                              static_cast<std::uint32_t>(i), vektor::durch(x.radial, x.r)});
    }
    if (kandidaten.size() <= 5) return 0;
    std::stable_sort(kandidaten.begin(), kandidaten.end(), [](const Kandidat& x, const Kandidat& y) {
        return x.scheibe != y.scheibe ? x.scheibe < y.scheibe : x.r < y.r;
    });

    // A group runs on within its slice while the radii follow each other
    // closely: a slice cutting a tube and a ring round it gives two groups,
    // each made round on its own.
    std::uint32_t bewegt = 0;
    for (std::size_t anfang = 0; anfang < kandidaten.size();) {
        std::size_t ende = anfang + 1;
        while (ende < kandidaten.size() && kandidaten[ende].scheibe == kandidaten[anfang].scheibe &&
               kandidaten[ende].r - kandidaten[ende - 1].r <= luecke) {
            ++ende;
        }
        if (ende - anfang >= 5) {
            // The group is sorted by radius already.
            const float m = kandidaten[anfang + (ende - anfang) / 2].r;
            for (std::size_t k = anfang; k < ende; ++k) {
                const auto& c = kandidaten[k];
                if (!(std::fabs(c.r - m) >= 1e-4f)) continue;
                punkte[c.punkt] = auf_achse(ursprung, a, c.t, c.richtung, m);
                ++bewegt;
            }
        }
        anfang = ende;
    }
    return bewegt;
}

}  // namespace brille
