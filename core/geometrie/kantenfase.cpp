#include "geometrie/kantenfase.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "basis/schalter.hpp"
#include "basis/text.hpp"

namespace kantenfase {

namespace {

using vektor::V3;

// Below this a length counts as zero: far under any mesh's detail, and a
// guard written as !(x > kWinzig) also refuses NaN.
constexpr float kWinzig = 1e-9f;
constexpr std::uint32_t kKeine = std::numeric_limits<std::uint32_t>::max();

std::uint64_t paar(std::uint32_t a, std::uint32_t b) { return (std::uint64_t{a} << 32) | b; }
std::uint64_t kante(std::uint32_t a, std::uint32_t b) { return a < b ? paar(a, b) : paar(b, a); }
std::uint32_t vorn(std::uint64_t k) { return static_cast<std::uint32_t>(k >> 32); }
std::uint32_t hinten(std::uint64_t k) { return static_cast<std::uint32_t>(k); }

// Open-addressing index of 64-bit keys. Every new key gets the next number,
// so walking the numbers visits the keys in first-appearance order and no
// hash layout ever shows in a result.
class Verzeichnis {
public:
    std::uint32_t groesse() const { return static_cast<std::uint32_t>(schluessel_.size()); }
    std::uint64_t schluessel(std::uint32_t n) const { return schluessel_[n]; }

    std::uint32_t finde(std::uint64_t k) const {
        if (faecher_.empty()) return kKeine;
        for (std::size_t i = streuung(k);; i = (i + 1) & maske_) {
            const std::uint32_t f = faecher_[i];
            if (f == 0) return kKeine;
            if (schluessel_[f - 1] == k) return f - 1;
        }
    }

    // The number of `k`; a new key gets the next one.
    std::uint32_t eintrag(std::uint64_t k) {
        if ((schluessel_.size() + 1) * 2 > faecher_.size()) wachse();
        for (std::size_t i = streuung(k);; i = (i + 1) & maske_) {
            std::uint32_t& f = faecher_[i];
            if (f == 0) {
                schluessel_.push_back(k);
                f = groesse();
                return f - 1;
            }
            if (schluessel_[f - 1] == k) return f - 1;
        }
    }

private:
    std::size_t streuung(std::uint64_t k) const {
        return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 32) & maske_;
    }
    void wachse() {
        faecher_.assign(std::max<std::size_t>(16, faecher_.size() * 2), 0);
        maske_ = faecher_.size() - 1;
        for (std::uint32_t n = 0; n < groesse(); ++n) {
            std::size_t i = streuung(schluessel_[n]);
            while (faecher_[i] != 0) i = (i + 1) & maske_;
            faecher_[i] = n + 1;
        }
    }

    std::vector<std::uint64_t> schluessel_;
    std::vector<std::uint32_t> faecher_;  // key number + 1; 0 is an empty slot
    std::size_t maske_ = 0;
};

// Lists of values under keys: keys in first-appearance order, values in the
// order recorded. All lists share one flat array.
struct Listen {
    Verzeichnis schluessel;
    std::vector<std::uint32_t> anfang{0};  // list n is werte[anfang[n] .. anfang[n + 1])
    std::vector<std::uint32_t> werte;

    std::uint32_t anzahl() const { return schluessel.groesse(); }
    std::span<const std::uint32_t> nummer(std::uint32_t n) const {
        return {werte.data() + anfang[n], anfang[n + 1] - anfang[n]};
    }
    // Empty for a key without list.
    std::span<const std::uint32_t> liste(std::uint64_t k) const {
        const std::uint32_t n = schluessel.finde(k);
        return n == kKeine ? std::span<const std::uint32_t>{} : nummer(n);
    }
};

// Runs the producer twice, counting and then filling, so each list gets its
// place in the flat array without an allocation of its own. The producer
// calls its argument with (key, value) and must make the same calls twice.
template <class Erzeuger>
Listen sammle(Erzeuger&& erzeuge) {
    Listen l;
    std::vector<std::uint32_t> zahl;
    erzeuge([&](std::uint64_t k, std::uint32_t) {
        const std::uint32_t n = l.schluessel.eintrag(k);
        if (n == zahl.size()) zahl.push_back(0);
        ++zahl[n];
    });
    l.anfang.resize(zahl.size() + 1);
    for (std::size_t n = 0; n < zahl.size(); ++n) l.anfang[n + 1] = l.anfang[n] + zahl[n];
    l.werte.resize(l.anfang.back());
    std::vector<std::uint32_t> frei(l.anfang.begin(), l.anfang.end() - 1);
    erzeuge([&](std::uint64_t k, std::uint32_t wert) { l.werte[frei[l.schluessel.finde(k)]++] = wert; });
    return l;
}

std::optional<V3> normale(const brille::Netz& netz, const std::array<std::uint32_t, 3>& ecken) {
    const std::vector<V3> p = netz.eckpunkte(ecken);
    const V3 n = vektor::kreuz(vektor::minus(p[1], p[0]), vektor::minus(p[2], p[0]));
    const float l = vektor::laenge(n);
    if (!(l > kWinzig)) return std::nullopt;
    return vektor::durch(n, l);
}

// Root with path halving.
std::uint32_t wurzel_von(std::vector<std::uint32_t>& eltern, std::uint32_t x) {
    while (eltern[x] != x) {
        eltern[x] = eltern[eltern[x]];
        x = eltern[x];
    }
    return x;
}

std::string punktliste(std::span<const std::uint32_t> punkte) {
    std::string s = "[";
    for (std::size_t i = 0; i < punkte.size(); ++i) s += (i == 0 ? "" : ", ") + std::to_string(punkte[i]);
    return s + "]";
}

void melde(const std::string& zeile) {
    std::fputs(zeile.c_str(), stderr);
    std::fputc('\n', stderr);
}

// The working tables of one call; the stages run as its members in order.
class Lauf {
public:
    Lauf(brille::Netz& netz, brille::Eckenquelle& quelle, float breite)
        : netz_(netz), quelle_(quelle), breite_(breite),
          dreiecke_vorher_(static_cast<std::uint32_t>(netz.dreiecke.size())),
          punkte_vorher_(static_cast<std::uint32_t>(netz.punkte.size())) {}

    Bericht fasen(const brille::Flaechenfilter& filter, float knickwinkel, float faltwinkel) {
        if (!erlaubte(filter)) return bericht_;
        kanten_und_gruppen(knickwinkel);
        if (scharfe_.empty()) return bericht_;
        fasenkanten_waehlen(faltwinkel);
        tafeln();
        bewegliche();
        gemeinsam_halten();
        umschreiben();
        debug_ = schalter::text("FASENDEBUG").has_value();
        baender();
        bandkanten();
        faecher();
        aufraeumen();
        pruefe_offen();
        return bericht_;
    }

private:
    // The filter's answer per triangle, asked before anything changes.
    bool erlaubte(const brille::Flaechenfilter& filter) {
        erlaubt_.resize(dreiecke_vorher_);
        bool eine = false;
        for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) {
            erlaubt_[f] = filter(f, netz_.dreiecke[f].material) ? 1 : 0;
            eine = eine || erlaubt_[f] != 0;
        }
        return eine;
    }

    std::uint32_t punkt_der_ecke(std::uint32_t ecke) const { return netz_.ecken[ecke].punkt; }
    std::uint32_t punkt_in(std::uint32_t f, int slot) const { return punkt_der_ecke(netz_.dreiecke[f].ecken[slot]); }

    // Normals, the edge table keyed by point pairs (so a texture seam is no
    // edge), sharp edges, smooth groups, held points and the open edges
    // before.
    void kanten_und_gruppen(float knickwinkel) {
        normalen_.resize(dreiecke_vorher_);
        for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) {
            if (erlaubt_[f] != 0) normalen_[f] = flaechennormale(netz_, f);
        }
        kanten_ = sammle([&](auto&& neu) {
            for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) {
                if (erlaubt_[f] == 0) continue;
                for (int s = 0; s < 3; ++s) neu(kante(punkt_in(f, s), punkt_in(f, (s + 1) % 3)), f);
            }
        });

        const float knick_cos = vektor::kosinus(knickwinkel * 0.017453292f);
        gehalten_.assign(netz_.punkte.size(), 0);
        eltern_.resize(dreiecke_vorher_);
        for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) eltern_[f] = f;
        for (std::uint32_t e = 0; e < kanten_.anzahl(); ++e) {
            const auto liste = kanten_.nummer(e);
            if (liste.size() == 2 && normalen_[liste[0]] && normalen_[liste[1]]) {
                if (vektor::punkt(*normalen_[liste[0]], *normalen_[liste[1]]) < knick_cos) {
                    scharfe_.push_back(e);
                } else {
                    const std::uint32_t r0 = wurzel_von(eltern_, liste[0]);
                    const std::uint32_t r1 = wurzel_von(eltern_, liste[1]);
                    if (r0 != r1) eltern_[r0] = r1;
                }
            } else {
                halte(e);
            }
        }
        // Which way each use runs, for the open edges before.
        gegenlauf_.assign(kanten_.anzahl(), 0);
        for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) {
            if (erlaubt_[f] == 0) continue;
            for (int s = 0; s < 3; ++s) {
                const std::uint32_t a = punkt_in(f, s), b = punkt_in(f, (s + 1) % 3);
                gegenlauf_[kanten_.schluessel.finde(kante(a, b))] += lauf(a, b);
            }
        }
        for (std::uint32_t e = 0; e < kanten_.anzahl(); ++e) bericht_.offen_vorher += offen_vorher(e) ? 1 : 0;
        wurzel_.resize(dreiecke_vorher_);
        for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) wurzel_[f] = wurzel_von(eltern_, f);
    }

    // An edge is closed where its uses pair up running opposite ways, as
    // two faces of one consistently wound surface meet: used once, or twice
    // in one direction (a piece turned against its neighbour), it is open.
    // A face with two corners on one point gives an edge without direction,
    // open when used once.
    static std::int32_t lauf(std::uint32_t a, std::uint32_t b) { return a < b ? 1 : a > b ? -1 : 0; }
    static bool offen(std::uint64_t k, std::size_t nutzungen, std::int32_t gegenlauf) {
        return vorn(k) == hinten(k) ? nutzungen == 1 : gegenlauf != 0;
    }
    bool offen_vorher(std::uint32_t kante_nr) const {
        return offen(kanten_.schluessel.schluessel(kante_nr), kanten_.nummer(kante_nr).size(), gegenlauf_[kante_nr]);
    }

    void halte(std::uint32_t kante_nr) {
        const std::uint64_t k = kanten_.schluessel.schluessel(kante_nr);
        gehalten_[vorn(k)] = 1;
        gehalten_[hinten(k)] = 1;
    }

    // The sharp edges between two groups of one material that turn less
    // than the fold angle become bevel edges; those between materials and
    // the folds hold their points.
    void fasenkanten_waehlen(float faltwinkel) {
        const float falt_cos = vektor::kosinus(faltwinkel * 0.017453292f);
        for (std::uint32_t e : scharfe_) {
            const auto liste = kanten_.nummer(e);
            const std::uint32_t f0 = liste[0];
            const std::uint32_t f1 = liste[1];
            // A crease inside one group fades out within the patch: left alone.
            if (wurzel_[f0] == wurzel_[f1]) continue;
            if (netz_.dreiecke[f0].material != netz_.dreiecke[f1].material) {
                ++bericht_.materialgrenzen;
                halte(e);
            } else if (vektor::punkt(*normalen_[f0], *normalen_[f1]) > falt_cos) {
                fasen_.push_back(e);
            } else {
                ++bericht_.falten;
                halte(e);
            }
        }
        bericht_.fasenkanten = static_cast<std::uint32_t>(fasen_.size());
        for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) {
            if (erlaubt_[f] != 0 && wurzel_[f] == f) ++bericht_.gruppen;
        }
    }

    std::uint32_t erstes(std::uint32_t kante_nr) const { return kanten_.nummer(kante_nr)[0]; }
    std::uint32_t zweites(std::uint32_t kante_nr) const { return kanten_.nummer(kante_nr)[1]; }

    // Who borders which bevel edge where.
    void tafeln() {
        nachbarn_ = sammle([&](auto&& neu) {
            for (std::uint32_t e : fasen_) {
                const std::uint64_t k = kanten_.schluessel.schluessel(e);
                for (std::uint32_t f : {erstes(e), zweites(e)}) {
                    neu(paar(wurzel_[f], vorn(k)), hinten(k));
                    neu(paar(wurzel_[f], hinten(k)), vorn(k));
                }
            }
        });
        punktgruppen_ = sammle([&](auto&& neu) {
            for (std::uint32_t n = 0; n < nachbarn_.anzahl(); ++n) {
                const std::uint64_t k = nachbarn_.schluessel.schluessel(n);
                neu(hinten(k), vorn(k));
            }
        });
        gruppenflaechen_ = sammle([&](auto&& neu) {
            for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) {
                if (erlaubt_[f] == 0) continue;
                for (int s = 0; s < 3; ++s) {
                    const std::uint64_t k = paar(wurzel_[f], punkt_in(f, s));
                    if (nachbarn_.schluessel.finde(k) != kKeine) neu(k, f);
                }
            }
        });
        paare_ = sammle([&](auto&& neu) {
            for (std::uint32_t e : fasen_) {
                const std::uint64_t k = kanten_.schluessel.schluessel(e);
                neu(vorn(k), e);
                neu(hinten(k), e);
            }
        });
    }

    // Whether the groups around p and the bevel edges at p form one closed
    // cycle, each group between exactly two of the edges. Leaves the sorted
    // groups in ring_gruppen_ for the fan.
    bool ring_geschlossen(std::uint32_t p) {
        const auto kanten_an_p = paare_.liste(p);
        if (kanten_an_p.empty()) return false;
        ring_gruppen_.clear();
        for (std::uint32_t e : kanten_an_p) {
            ring_gruppen_.push_back(wurzel_[erstes(e)]);
            ring_gruppen_.push_back(wurzel_[zweites(e)]);
        }
        std::sort(ring_gruppen_.begin(), ring_gruppen_.end());
        for (std::size_t i = 0; i < ring_gruppen_.size(); i += 2) {
            if (ring_gruppen_[i] != ring_gruppen_[i + 1]) return false;
            if (i + 2 < ring_gruppen_.size() && ring_gruppen_[i + 2] == ring_gruppen_[i]) return false;
        }
        ring_gruppen_.erase(std::unique(ring_gruppen_.begin(), ring_gruppen_.end()), ring_gruppen_.end());
        // Reachability from the first group over the pairs, as a small
        // disjoint-set forest over the local group numbers.
        ring_eltern_.resize(ring_gruppen_.size());
        for (std::uint32_t i = 0; i < ring_eltern_.size(); ++i) ring_eltern_[i] = i;
        for (std::uint32_t e : kanten_an_p) {
            const std::uint32_t a = wurzel_von(ring_eltern_, lokal(wurzel_[erstes(e)]));
            const std::uint32_t b = wurzel_von(ring_eltern_, lokal(wurzel_[zweites(e)]));
            if (a != b) ring_eltern_[a] = b;
        }
        const std::uint32_t start = wurzel_von(ring_eltern_, lokal(wurzel_[erstes(kanten_an_p[0])]));
        for (std::uint32_t i = 0; i < ring_eltern_.size(); ++i) {
            if (wurzel_von(ring_eltern_, i) != start) return false;
        }
        return true;
    }

    std::uint32_t lokal(std::uint32_t gruppe) const {
        return static_cast<std::uint32_t>(std::lower_bound(ring_gruppen_.begin(), ring_gruppen_.end(), gruppe) -
                                          ring_gruppen_.begin());
    }

    // How much of the offset o the copy of p may take so that each of the
    // group's faces at p keeps at least a quarter of its area (measured
    // along its normal, the other corners held): where the faces are
    // narrower than the bevel is wide, the full inset would run the point
    // across the opposite edge and turn the face over. The share is linear
    // in the offset, so the largest allowed fraction is exact.
    float flaechen_halten(std::uint32_t p, std::span<const std::uint32_t> flaechen, const V3& o) const {
        float anteil = 1.0f;
        for (std::uint32_t f : flaechen) {
            if (!normalen_[f]) continue;
            const auto& e = netz_.dreiecke[f].ecken;
            std::size_t k = 0;
            while (k < 3 && netz_.ecken[e[k]].punkt != p) ++k;
            if (k == 3) continue;
            const V3 P = netz_.punkte[p];
            const V3 q1 = netz_.punkte[netz_.ecken[e[(k + 1) % 3]].punkt];
            const V3 q2 = netz_.punkte[netz_.ecken[e[(k + 2) % 3]].punkt];
            const float vorher = vektor::punkt(vektor::kreuz(vektor::minus(q1, P), vektor::minus(q2, P)), *normalen_[f]);
            const float schwund = -vektor::punkt(vektor::kreuz(vektor::minus(q2, q1), o), *normalen_[f]);
            if (vorher > 0 && schwund > 0.75f * vorher) anteil = std::min(anteil, 0.75f * vorher / schwund);
        }
        return anteil;
    }

    // How far group g's copy of p moves; none when the group's faces at p
    // give no plane or no side to move to.
    std::optional<V3> versatz(std::uint32_t g, std::uint32_t p) const {
        const V3 P = netz_.punkte[p];
        const auto flaechen = gruppenflaechen_.liste(paar(g, p));
        V3 N{};
        V3 D{};
        for (std::uint32_t f : flaechen) {
            if (normalen_[f]) N = vektor::plus(N, *normalen_[f]);
            const std::vector<V3> q = netz_.eckpunkte(netz_.dreiecke[f].ecken);
            const V3 mitte = vektor::durch(vektor::plus(vektor::plus(q[0], q[1]), q[2]), 3.0f);
            D = vektor::plus(D, vektor::minus(mitte, P));
        }
        const float n_laenge = vektor::laenge(N);
        if (!(n_laenge > kWinzig)) return std::nullopt;
        const V3 n = vektor::durch(N, n_laenge);
        const float d_laenge = vektor::laenge(D);
        if (!(d_laenge > kWinzig)) return std::nullopt;
        const V3 d = vektor::durch(D, d_laenge);

        float kuerzeste = std::numeric_limits<float>::max();
        std::array<V3, 2> t{};
        std::size_t richtungen = 0;
        for (std::uint32_t q : nachbarn_.liste(paar(g, p))) {
            const V3 E = vektor::minus(netz_.punkte[q], P);
            const float l = vektor::laenge(E);
            if (l < kuerzeste) kuerzeste = l;
            if (!(l > kWinzig)) continue;
            V3 quer = vektor::kreuz(n, vektor::durch(E, l));
            const float quer_laenge = vektor::laenge(quer);
            if (!(quer_laenge > kWinzig)) continue;
            quer = vektor::durch(quer, quer_laenge);
            if (vektor::punkt(quer, d) < 0) quer = vektor::mal(quer, -1.0f);
            // Only the first two directions count.
            if (richtungen < 2) t[richtungen] = quer;
            ++richtungen;
        }
        const float kappe = 0.4f * kuerzeste;

        V3 o{};
        if (richtungen == 0) return std::nullopt;
        const float t0t1 = vektor::punkt(t[0], t[1]);
        if (richtungen == 1 || t0t1 > 0.999f) {
            o = vektor::mal(t[0], breite_);
        } else {
            // The vector of the plane of t0 and u = n x t0 whose dot products
            // with t0 and t1 both equal the width; nearly parallel
            // directions take their bisector instead.
            const V3 u = vektor::kreuz(n, t[0]);
            const float t0t0 = vektor::punkt(t[0], t[0]);
            const float t1u = vektor::punkt(t[1], u);
            const float t0u = vektor::punkt(t[0], u);
            const float det = t0t0 * t1u - t0u * t0t1;
            if (std::fabs(det) < 1e-4f) {
                const V3 s = vektor::plus(t[0], t[1]);
                const float s_laenge = vektor::laenge(s);
                if (!(s_laenge > kWinzig)) return std::nullopt;
                o = vektor::mal(vektor::durch(s, s_laenge), breite_);
            } else {
                const float alpha = breite_ * (t1u - t0u) / det;
                const float beta = breite_ * (t0t0 - t0t1) / det;
                o = vektor::plus(vektor::mal(t[0], alpha), vektor::mal(u, beta));
            }
        }
        // No copy moves further than 0.4 of its shortest crease edge, so the
        // copies of neighbouring points cannot cross.
        const float o_laenge = vektor::laenge(o);
        if (o_laenge > kappe && o_laenge > kWinzig) o = vektor::mal(vektor::durch(o, o_laenge), kappe);
        o = vektor::mal(o, flaechen_halten(p, flaechen, o));
        // An infinite or NaN width would put a point nowhere: the copy does
        // not exist, and so the point does not move.
        const V3 lage = vektor::plus(P, o);
        if (!std::isfinite(lage[0]) || !std::isfinite(lage[1]) || !std::isfinite(lage[2])) return std::nullopt;
        return o;
    }

    // A bevel point moves when it is not held, its creases close around it
    // in one cycle, and every group there has two crease neighbours and an
    // offset.
    void bewegliche() {
        versatz_.resize(nachbarn_.anzahl());
        for (std::uint32_t n = 0; n < punktgruppen_.anzahl(); ++n) {
            const std::uint32_t p = hinten(punktgruppen_.schluessel.schluessel(n));
            if (gehalten_[p] != 0 || !ring_geschlossen(p)) continue;
            bool alle = true;
            for (std::uint32_t g : punktgruppen_.nummer(n)) {
                const std::uint32_t k = nachbarn_.schluessel.finde(paar(g, p));
                if (nachbarn_.nummer(k).size() != 2) {
                    alle = false;
                    break;
                }
                versatz_[k] = versatz(g, p);
                if (!versatz_[k]) {
                    alle = false;
                    break;
                }
            }
            if (!alle) {
                for (std::uint32_t g : punktgruppen_.nummer(n)) versatz_[nachbarn_.schluessel.finde(paar(g, p))].reset();
                continue;
            }
            beweglich_.push_back(p);
            bericht_.eingerueckt += static_cast<std::uint32_t>(punktgruppen_.nummer(n).size());
        }
    }

    // The area of face f along its normal n when the copies of the corners
    // in `welche` (bit k: slot k) have moved by s times their offsets o.
    float flaeche_bei(std::uint32_t f, const V3& n, const std::array<V3, 3>& o, unsigned welche, float s) const {
        std::array<V3, 3> q;
        for (int k = 0; k < 3; ++k) {
            q[k] = netz_.punkte[punkt_in(f, k)];
            if ((welche >> k) & 1u) q[k] = vektor::plus(q[k], vektor::mal(o[k], s));
        }
        return vektor::punkt(vektor::kreuz(vektor::minus(q[1], q[0]), vektor::minus(q[2], q[0])), n);
    }

    // Shortens the offsets of faces whose corners' copies, each keeping its
    // quarter alone (flaechen_halten), would together turn the face over: a
    // sliver between two moving points. Any two or three of them moving
    // together must leave a sixteenth of the area, a margin rounding cannot
    // turn over and far below what the regular insets leave (a cube's side
    // inset from all four corners by the cap keeps 0.19 of each triangle, a
    // facet inset from all three by the cap about 0.09). The area is affine
    // in each corner's share of its offset, so over all shares up to s it is
    // smallest where each corner moves by none or all of s: a face that
    // passes for every set of its corners moved by s passes for every
    // shorter move, and each copy takes the smallest s of its faces, found
    // by halving.
    void gemeinsam_halten() {
        std::vector<float> anteil(versatz_.size(), 1.0f);
        for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) {
            if (erlaubt_[f] == 0 || !normalen_[f]) continue;
            std::array<std::uint32_t, 3> k;
            std::array<V3, 3> o{};
            unsigned bewegt = 0;
            for (int i = 0; i < 3; ++i) {
                k[i] = nachbarn_.schluessel.finde(paar(wurzel_[f], punkt_in(f, i)));
                if (k[i] == kKeine || !versatz_[k[i]]) continue;
                o[i] = *versatz_[k[i]];
                bewegt |= 1u << i;
            }
            if (std::popcount(bewegt) < 2) continue;
            const V3& n = *normalen_[f];
            const float ziel = flaeche_bei(f, n, o, 0, 0.0f) / 16.0f;
            const auto haelt = [&](float s) {
                for (unsigned welche = 3; welche < 8; ++welche) {
                    if (std::popcount(welche) >= 2 && (welche & bewegt) == welche &&
                        !(flaeche_bei(f, n, o, welche, s) >= ziel)) {
                        return false;
                    }
                }
                return true;
            };
            if (!(ziel > 0) || haelt(1.0f)) continue;
            // 24 halvings resolve s to the float's precision below 1.
            float unten = 0.0f, oben = 1.0f;
            for (int i = 0; i < 24; ++i) {
                const float mitte = 0.5f * (unten + oben);
                (haelt(mitte) ? unten : oben) = mitte;
            }
            for (int i = 0; i < 3; ++i) {
                if ((bewegt >> i) & 1u) anteil[k[i]] = std::min(anteil[k[i]], unten);
            }
        }
        for (std::size_t i = 0; i < versatz_.size(); ++i) {
            if (anteil[i] < 1.0f) versatz_[i] = vektor::mal(*versatz_[i], anteil[i]);
        }
    }

    // Every allowed triangle moves its corners on moved points to its
    // group's copies, in ascending order, so the new indices are fixed.
    void umschreiben() {
        neuer_punkt_.assign(nachbarn_.anzahl(), kKeine);
        erste_ecke_.assign(nachbarn_.anzahl(), kKeine);
        for (std::uint32_t f = 0; f < dreiecke_vorher_; ++f) {
            if (erlaubt_[f] == 0) continue;
            const std::uint32_t g = wurzel_[f];
            auto ecken = netz_.dreiecke[f].ecken;
            for (std::uint32_t& c : ecken) {
                const std::uint32_t p = punkt_der_ecke(c);
                const std::uint32_t k = nachbarn_.schluessel.finde(paar(g, p));
                if (k == kKeine || !versatz_[k]) continue;
                const std::uint32_t nr = neue_ecken_.eintrag(paar(g, c));
                if (nr == neue_ecke_.size()) {
                    const V3 lage = vektor::plus(netz_.punkte[p], *versatz_[k]);
                    if (neuer_punkt_[k] == kKeine) {
                        neuer_punkt_[k] = static_cast<std::uint32_t>(netz_.punkte.size());
                        netz_.punkte.push_back(lage);
                        herkunft_.push_back(k);
                    }
                    const brille::Ecke alt = netz_.ecken[c];
                    neue_ecke_.push_back(static_cast<std::uint32_t>(netz_.ecken.size()));
                    netz_.ecken.push_back({.punkt = neuer_punkt_[k], .u = alt.u, .v = alt.v});
                    skelett::RenderVertex satz = quelle_[c];
                    satz.position = lage;
                    quelle_.push_back(satz);
                }
                c = neue_ecke_[nr];
                const std::uint32_t fp = flaechenecken_.eintrag(paar(f, p));
                if (fp == flaechenecke_.size()) flaechenecke_.push_back(c);
                flaechenecke_[fp] = c;
                if (erste_ecke_[k] == kKeine) erste_ecke_[k] = c;
            }
            netz_.dreiecke[f].ecken = ecken;
        }
    }

    // The corner triangle f has on old point p after the rewrite.
    std::uint32_t ecke_an(std::uint32_t f, std::uint32_t p) const {
        const std::uint32_t fp = flaechenecken_.finde(paar(f, p));
        if (fp != kKeine) return flaechenecke_[fp];
        for (std::uint32_t c : netz_.dreiecke[f].ecken) {
            if (punkt_der_ecke(c) == p) return c;
        }
        return kKeine;
    }

    const V3& ort(std::uint32_t ecke) const { return netz_.punkte[punkt_der_ecke(ecke)]; }

    // Two triangles across every bevel edge with a moved end, wound against
    // f0 along their shared edge.
    void baender() {
        std::vector<std::uint8_t> bewegt(netz_.punkte.size(), 0);
        for (std::uint32_t p : beweglich_) bewegt[p] = 1;
        for (std::uint32_t e : fasen_) {
            const std::uint64_t k = kanten_.schluessel.schluessel(e);
            const std::uint32_t a = vorn(k);
            const std::uint32_t b = hinten(k);
            if (bewegt[a] == 0 && bewegt[b] == 0) continue;
            const std::uint32_t f0 = erstes(e);
            const std::uint32_t f1 = zweites(e);
            const std::uint32_t A0 = ecke_an(f0, a);
            const std::uint32_t B0 = ecke_an(f0, b);
            const std::uint32_t A1 = ecke_an(f1, a);
            const std::uint32_t B1 = ecke_an(f1, b);
            if (A0 == kKeine || B0 == kKeine || A1 == kKeine || B1 == kKeine) continue;
            const auto& e0 = netz_.dreiecke[f0].ecken;
            bool folgt = false;
            for (int s = 0; s < 3; ++s) folgt = folgt || (e0[s] == A0 && e0[(s + 1) % 3] == B0);
            const std::uint16_t material = netz_.dreiecke[f0].material;
            if (folgt) {
                neu_.push_back({.ecken = {B0, A0, A1}, .material = material});
                neu_.push_back({.ecken = {B0, A1, B1}, .material = material});
            } else {
                neu_.push_back({.ecken = {A0, B0, B1}, .material = material});
                neu_.push_back({.ecken = {A0, B1, A1}, .material = material});
            }
            ++bericht_.baender;
            if (debug_ && (vektor::laenge(vektor::minus(ort(A0), ort(A1))) < 1e-4f ||
                           vektor::laenge(vektor::minus(ort(B0), ort(B1))) < 1e-4f)) {
                const float d = vektor::punkt(*normalen_[f0], *normalen_[f1]);
                const float grad = vektor::arkuskosinus(std::min(1.0f, std::max(-1.0f, d))) * 57.29578f;
                const V3& o = ort(A0);
                melde(text::f("   entartetes Band: Knick {:.1} Grad, Ort {}, Randnachbarn {} / {}", grad,
                              text::f("[{}, {}, {}]", o[0], o[1], o[2]),
                              punktliste(nachbarn_.liste(paar(wurzel_[f0], a))),
                              punktliste(nachbarn_.liste(paar(wurzel_[f1], a)))));
            }
        }
    }

    // The directed sides of the bands, as points: a fan runs its ring the
    // other way round.
    void bandkanten() {
        for (const brille::Dreieck& d : neu_) {
            for (int s = 0; s < 3; ++s) {
                bandkanten_.eintrag(paar(punkt_der_ecke(d.ecken[s]), punkt_der_ecke(d.ecken[(s + 1) % 3])));
            }
        }
    }

    // Whether the fan runs its ring backwards, (c0, c(i+1), c(i)). The sign
    // of sigma decides where the creases close round p like the corner of a
    // solid; where the surface turns in (an inner corner, a crease folded
    // over) that sign winds the fan against its bands, and the fan's sides
    // would run the bands' sides a second time in the same direction. So
    // the bands, whose winding follows the faces, decide where they agree
    // on a majority of the ring's sides; sigma where they do not.
    bool rueckwaerts(std::span<const std::uint32_t> ring, float sigma) const {
        std::int32_t stimmen = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::uint32_t a = punkt_der_ecke(ring[i]), b = punkt_der_ecke(ring[(i + 1) % ring.size()]);
            // Forward the fan runs a -> b.
            if (bandkanten_.finde(paar(a, b)) != kKeine) --stimmen;
            if (bandkanten_.finde(paar(b, a)) != kKeine) ++stimmen;
        }
        return stimmen != 0 ? stimmen < 0 : sigma < 0;
    }

    // A fan over the copies of every moved point where three or more
    // creases meet, in the order of the groups around the point.
    void faecher() {
        std::vector<std::array<std::uint32_t, 2>> nachbar;
        std::vector<std::uint32_t> ring;
        for (std::uint32_t p : beweglich_) {
            const auto kanten_an_p = paare_.liste(p);
            const std::size_t k = kanten_an_p.size();
            if (k < 3) continue;
            ring_geschlossen(p);  // fills the sorted groups for lokal()
            nachbar.assign(ring_gruppen_.size(), {kKeine, kKeine});
            for (std::uint32_t e : kanten_an_p) {
                const std::uint32_t g0 = lokal(wurzel_[erstes(e)]);
                const std::uint32_t g1 = lokal(wurzel_[zweites(e)]);
                (nachbar[g0][0] == kKeine ? nachbar[g0][0] : nachbar[g0][1]) = g1;
                (nachbar[g1][0] == kKeine ? nachbar[g1][0] : nachbar[g1][1]) = g0;
            }
            const std::uint32_t start = lokal(wurzel_[erstes(kanten_an_p[0])]);
            ring.assign(1, start);
            std::uint32_t vorher = start;
            std::uint32_t jetzt = nachbar[start][0];
            while (jetzt != start && ring.size() <= k) {
                ring.push_back(jetzt);
                const std::uint32_t weiter = nachbar[jetzt][0] == vorher ? nachbar[jetzt][1] : nachbar[jetzt][0];
                vorher = jetzt;
                jetzt = weiter;
            }
            if (ring.size() != k) continue;

            for (std::uint32_t& r : ring) r = erste_ecke_[nachbarn_.schluessel.finde(paar(ring_gruppen_[r], p))];
            const V3& P = netz_.punkte[p];
            V3 S{};
            for (std::uint32_t c : ring) S = vektor::plus(S, vektor::minus(ort(c), P));
            const float s_laenge = vektor::laenge(S);
            if (!(s_laenge > kWinzig)) continue;
            const V3 q0 = ort(ring[0]);
            const float sigma = vektor::punkt(vektor::kreuz(vektor::minus(ort(ring[1]), q0), vektor::minus(ort(ring[2]), q0)),
                                              vektor::durch(S, s_laenge));
            const auto erste = gruppenflaechen_.liste(paar(ring_gruppen_[start], p));
            if (erste.empty()) continue;
            const std::uint16_t material = netz_.dreiecke[erste[0]].material;
            const bool zurueck = rueckwaerts(ring, sigma);
            for (std::size_t i = 1; i + 1 < k; ++i) {
                if (zurueck) {
                    neu_.push_back({.ecken = {ring[0], ring[i + 1], ring[i]}, .material = material});
                } else {
                    neu_.push_back({.ecken = {ring[0], ring[i], ring[i + 1]}, .material = material});
                }
            }
            ++bericht_.faecher;
        }
    }

    // Degenerate new triangles go; the rest are appended in order.
    void aufraeumen() {
        for (const brille::Dreieck& d : neu_) {
            const auto& c = d.ecken;
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2] || !normale(netz_, c)) {
                ++bericht_.entartet;
                continue;
            }
            netz_.dreiecke.push_back(d);
            ++bericht_.neue_dreiecke;
        }
    }

    // The open edges of the allowed and the new triangles; every band or fan
    // that is missing shows up here.
    void pruefe_offen() {
        Verzeichnis kanten;
        std::vector<std::uint32_t> nutzung;
        std::vector<std::int32_t> gegenlauf;
        for (std::uint32_t f = 0; f < netz_.dreiecke.size(); ++f) {
            if (f < dreiecke_vorher_ && erlaubt_[f] == 0) continue;
            for (int s = 0; s < 3; ++s) {
                const std::uint32_t a = punkt_in(f, s), b = punkt_in(f, (s + 1) % 3);
                const std::uint32_t n = kanten.eintrag(kante(a, b));
                if (n == nutzung.size()) {
                    nutzung.push_back(0);
                    gegenlauf.push_back(0);
                }
                ++nutzung[n];
                gegenlauf[n] += lauf(a, b);
            }
        }
        std::uint32_t gemeldet = 0;
        for (std::uint32_t n = 0; n < nutzung.size(); ++n) {
            const std::uint64_t k = kanten.schluessel(n);
            if (!offen(k, nutzung[n], gegenlauf[n])) continue;
            ++bericht_.offen_nachher;
            const std::uint32_t vorher = kanten_.schluessel.finde(k);
            if (debug_ && gemeldet < 10 && (vorher == kKeine || !offen_vorher(vorher))) {
                ++gemeldet;
                melde(text::f("   offen: {} <-> {}  gleicher Punkt: {}", beschreibe(vorn(k)), beschreibe(hinten(k)),
                              alter_punkt(vorn(k)) == alter_punkt(hinten(k))));
            }
        }
        if (bericht_.offen_nachher > bericht_.offen_vorher) {
            bericht_.aufgerissen = bericht_.offen_nachher - bericht_.offen_vorher;
        }
    }

    // The old point a point stands for: itself, or the point a copy was made
    // from. Old points all count as one, as the diagnostics compare them.
    std::uint32_t alter_punkt(std::uint32_t p) const {
        if (p < punkte_vorher_) return kKeine;
        return hinten(nachbarn_.schluessel.schluessel(herkunft_[p - punkte_vorher_]));
    }

    std::string beschreibe(std::uint32_t p) {
        if (p < punkte_vorher_) return "alter Punkt";
        const std::uint64_t k = nachbarn_.schluessel.schluessel(herkunft_[p - punkte_vorher_]);
        const std::uint32_t alt = hinten(k);
        return text::f("Gruppe {} an Punkt {} ({} Flaechen, {} Fasenkanten, Ring {})", vorn(k), alt,
                       punktgruppen_.liste(alt).size(), paare_.liste(alt).size(), ring_geschlossen(alt));
    }

    brille::Netz& netz_;
    brille::Eckenquelle& quelle_;
    const float breite_;
    const std::uint32_t dreiecke_vorher_;
    const std::uint32_t punkte_vorher_;
    Bericht bericht_;
    bool debug_ = false;

    std::vector<std::uint8_t> erlaubt_;           // per triangle: the filter's answer
    std::vector<std::optional<V3>> normalen_;     // per triangle; only allowed ones have one
    Listen kanten_;                               // (point, point) -> allowed triangles, ascending
    std::vector<std::uint8_t> gehalten_;          // per point: must not move
    std::vector<std::uint32_t> eltern_;           // smooth groups: disjoint-set forest over the triangles
    std::vector<std::uint32_t> wurzel_;           // per triangle: its group
    std::vector<std::uint32_t> scharfe_;          // edge numbers of sharp edges
    std::vector<std::uint32_t> fasen_;            // edge numbers of bevel edges
    Listen nachbarn_;                             // (group, point) -> points across its bevel edges
    Listen punktgruppen_;                         // point -> groups with a (group, point) key
    Listen gruppenflaechen_;                      // (group, point) -> the group's triangles there
    Listen paare_;                                // point -> bevel edges ending there
    std::vector<std::uint32_t> beweglich_;        // movable points in first-appearance order
    std::vector<std::optional<V3>> versatz_;      // per (group, point) key
    std::vector<std::uint32_t> neuer_punkt_;      // per (group, point) key
    std::vector<std::uint32_t> erste_ecke_;       // per (group, point) key
    std::vector<std::uint32_t> herkunft_;         // per new point: its (group, point) key
    Verzeichnis neue_ecken_;                      // (group, old corner)
    std::vector<std::uint32_t> neue_ecke_;        // ... -> the corner made for it
    Verzeichnis flaechenecken_;                   // (triangle, old point)
    std::vector<std::uint32_t> flaechenecke_;     // ... -> the new corner it now uses there
    std::vector<std::int32_t> gegenlauf_;         // per edge: uses running smaller -> larger less the others
    Verzeichnis bandkanten_;                      // directed (point, point) sides of the bands
    std::vector<brille::Dreieck> neu_;            // bands, then fans
    std::vector<std::uint32_t> ring_gruppen_;     // scratch of ring_geschlossen
    std::vector<std::uint32_t> ring_eltern_;
};

}  // namespace

std::optional<V3> flaechennormale(const brille::Netz& netz, std::uint32_t dreieck) {
    return normale(netz, netz.dreiecke[dreieck].ecken);
}

Bericht fasen(brille::Netz& netz, brille::Eckenquelle& quelle, const brille::Flaechenfilter& filter, float breite,
              float knickwinkel, float faltwinkel) {
    return Lauf(netz, quelle, breite).fasen(filter, knickwinkel, faltwinkel);
}

}  // namespace kantenfase
