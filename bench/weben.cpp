// The strip weaver on 30,000 triangles behind 30,000 earlier indices: the
// library's trial runs over an overlay of the index list against the plain
// form that copies the list and the exclusion list for every trial (kept
// here as the baseline; both must weave the same strip), and, when it is
// installed, meshoptimizer's stripifier for reference.
//
//   bench_weben [quads round = 150] [rings = 100]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#ifdef KV_MESHOPT
#include <meshoptimizer.h>
#endif

#include "kopf/samkopf.hpp"

namespace {

using samkopf::Dreieck16;
using samkopf::weben::Kantenkarte;

// A torus of w x h quads, each split along a diagonal that changes with a
// fixed pseudo-random sequence: closed, with seams in both directions.
std::vector<Dreieck16> torus(int w, int h) {
    // Two triangles per quad, 2*w*h in all; the default 150 x 100 gives 30,000.
    std::vector<Dreieck16> d;
    // Wrapping modulo w and h closes the torus; the 16-bit cast keeps vertex numbers distinct only
    // while w*h is at most 65,536.
    const auto p = [&](int x, int y) { return static_cast<std::uint16_t>((y % h) * w + (x % w)); };
    std::uint32_t z = 7;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A linear congruential step from the fixed seed 7 gives every run and both forms the
            // same mesh; its top bit picks the a-c or the b-e diagonal.
            z = z * 1664525u + 1013904223u;
            const auto a = p(x, y), b = p(x + 1, y), c = p(x + 1, y + 1), e = p(x, y + 1);
            if (z >> 31) {
                d.insert(d.end(), {Dreieck16{a, b, c}, Dreieck16{a, c, e}});
            } else {
                d.insert(d.end(), {Dreieck16{a, b, e}, Dreieck16{b, c, e}});
            }
        }
    }
    return d;
}

// ---- The copying form: every trial copies the list and the exclusions ----

struct Kopierer {
    // Held by reference, so the triangle vector must outlive the Kopierer.
    const std::vector<Dreieck16>& d;
    Kantenkarte karte;
    // Neighbour count capped at 3; weg lowers it as neighbours get used, so restarts prefer
    // triangles with few free neighbours.
    std::vector<std::uint16_t> grad;
    std::vector<std::uint8_t> benutzt;
    std::vector<std::vector<std::uint32_t>> nachbarn;
    // Buckets by current degree 0..3. Entries that go stale when grad drops are not removed but
    // skipped when popped.
    std::vector<std::uint32_t> eimer[4];
    // Index in the list where this strip begins; parity and the three-index minimum are counted
    // from here.
    std::uint32_t start;

    struct Schritt {
        std::vector<std::uint16_t> idx;
        std::uint32_t t;
        Dreieck16 gelegt;
    };

    Kopierer(const std::vector<Dreieck16>& dreiecke, std::uint32_t s)
        : d(dreiecke), karte(dreiecke), grad(d.size()), benutzt(d.size()), nachbarn(d.size()), start(s) {
        for (std::uint32_t t = 0; t < d.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                // Each edge is looked up with its corners reversed; every triangle returned other
                // than t is added once.
                for (auto u : karte.dreiecke(d[t][(k + 1) % 3], d[t][k])) {
                    bool da = u == t;
                    for (auto v : nachbarn[t]) da = da || v == u;
                    if (!da) nachbarn[t].push_back(u);
                }
            }
            grad[t] = static_cast<std::uint16_t>(std::min<std::size_t>(3, nachbarn[t].size()));
            eimer[grad[t]].push_back(t);
        }
    }

    bool frei(std::uint32_t t, const std::vector<std::uint32_t>& aus) const {
        if (benutzt[t]) return false;
        for (auto a : aus) {
            if (a == t) return false;
        }
        return true;
    }

    // The free triangle of smallest degree on (a, b); on equal degree the first found stays.
    std::optional<std::uint32_t> waehle(std::uint16_t a, std::uint16_t b, const std::vector<std::uint32_t>& aus) const {
        std::optional<std::uint32_t> beste;
        for (auto t : karte.dreiecke(a, b)) {
            if (frei(t, aus) && (!beste || grad[t] < grad[*beste])) beste = t;
        }
        return beste;
    }

    static std::uint16_t andere(const Dreieck16& t, std::uint16_t x, std::uint16_t y) {
        for (auto e : t) {
            if (e != x && e != y) return e;
        }
        return t[0];
    }

    // A turn costs three indices: appending c repeats the last index as a degenerate, so the next
    // triangle joins across (b, c) instead of the newest edge.
    std::optional<Schritt> abbiegen(const std::vector<std::uint32_t>& aus, const std::vector<std::uint16_t>& l) const {
        if (l.size() < start + 3u) return std::nullopt;
        const auto b = l[l.size() - 3], c = l.back();
        if (b == c) return std::nullopt;
        // Parity since start decides the edge order handed to waehle, so the winding alternates as
        // a strip needs.
        const bool g = (l.size() - start) % 2 == 0;
        const auto t = g ? waehle(c, b, aus) : waehle(b, c, aus);
        if (!t) return std::nullopt;
        const auto n = andere(d[*t], b, c);
        return Schritt{{c, b, n}, *t, g ? Dreieck16{c, b, n} : Dreieck16{c, n, b}};
    }

    // aus and l are taken by value, so every trial copies both. Takes up to n greedy steps and
    // returns the triangles placed and the indices spent.
    std::pair<std::uint32_t, std::uint32_t> probe(std::vector<std::uint32_t> aus, std::vector<std::uint16_t> l,
                                                  std::uint32_t n) const {
        std::uint32_t tri = 0, idx = 0;
        for (std::uint32_t k = 0; k < n; ++k) {
            const auto s = schritt(aus, l, 0);
            if (!s) break;
            l.insert(l.end(), s->idx.begin(), s->idx.end());
            aus.push_back(s->t);
            ++tri;
            idx += static_cast<std::uint32_t>(s->idx.size());
        }
        return {tri, idx};
    }

    float wert(const Schritt& s, const std::vector<std::uint32_t>& aus, const std::vector<std::uint16_t>& l,
               std::uint32_t tiefe) const {
        auto l2 = l;
        l2.insert(l2.end(), s.idx.begin(), s.idx.end());
        auto a2 = aus;
        a2.push_back(s.t);
        const auto [tri, idx] = probe(std::move(a2), std::move(l2), tiefe);
        // Indices per triangle, lower is better. Example: a plain step of 1 index then 24
        // one-index steps gives 25/25 = 1.0; a turn of 3 then the same gives 27/25 = 1.08.
        return static_cast<float>(s.idx.size() + idx) / static_cast<float>(tri + 1);
    }

    std::optional<Schritt> schritt(const std::vector<std::uint32_t>& aus, const std::vector<std::uint16_t>& l,
                                   std::uint32_t tiefe) const {
        // With fewer than three indices since start, abbiegen returns nothing too, so webe must
        // start a new strip.
        if (l.size() < start + 3u) return abbiegen(aus, l);
        const auto u = l[l.size() - 2], w = l.back();
        const bool g = (l.size() - start) % 2 == 0;
        const auto t = g ? waehle(u, w, aus) : waehle(w, u, aus);
        if (!t) return abbiegen(aus, l);
        const auto x = andere(d[*t], u, w);
        Schritt e{{x}, *t, g ? Dreieck16{u, w, x} : Dreieck16{u, x, w}};
        if (tiefe == 0) return e;
        const auto k = abbiegen(aus, l);
        if (!k) return e;
        // The turn wins only when strictly cheaper; on equal cost the plain step is kept.
        return wert(*k, aus, l, tiefe) < wert(e, aus, l, tiefe) ? *k : e;
    }

    void weg(std::uint32_t t) {
        benutzt[t] = 1;
        for (auto n : nachbarn[t]) {
            // Each free neighbour drops one degree and is pushed into its new bucket, leaving its
            // old entry stale.
            if (!benutzt[n] && grad[n] > 0) eimer[--grad[n]].push_back(n);
        }
    }

    // Starts a strip segment with t. Behind existing indices it adds the last index and t[0] as
    // degenerate bridges, then t's corners, five indices in all; parity orders t[1] and t[2] to
    // keep the winding.
    static void lege(std::vector<std::uint16_t>& l, std::uint32_t start, const Dreieck16& t) {
        if (l.size() == start) {
            l.insert(l.end(), t.begin(), t.end());
            return;
        }
        const bool ungerade = (l.size() + 3 - start) % 2 == 1;
        l.insert(l.end(), {l.back(), t[0], t[0], ungerade ? t[1] : t[2], ungerade ? t[2] : t[1]});
    }

    void webe(std::vector<std::uint16_t>& l) {
        constexpr std::uint32_t saat = 128, tiefe = 24;
        std::size_t cursor = 0;
        // Each pass places exactly one triangle, by a step or a restart, so d.size() passes use
        // every triangle.
        for (std::size_t rest = d.size(); rest > 0; --rest) {
            if (const auto s = schritt({}, l, tiefe)) {
                l.insert(l.end(), s->idx.begin(), s->idx.end());
                weg(s->t);
                continue;
            }
            while (cursor < d.size() && benutzt[cursor]) ++cursor;
            std::vector<std::uint32_t> kand;
            // Up to 128 candidates, lowest degree first; stale entries are dropped and the kept
            // ones are pushed back next line, so the buckets still hold them.
            for (std::uint16_t g = 0; g < 4; ++g) {
                while (!eimer[g].empty() && kand.size() < saat) {
                    const auto t = eimer[g].back();
                    eimer[g].pop_back();
                    if (!benutzt[t] && grad[t] == g) kand.push_back(t);
                }
            }
            for (auto t : kand) eimer[grad[t]].push_back(t);
            // Only when the buckets yield nothing does the first free triangle from cursor on
            // become the single candidate.
            for (std::size_t t = cursor; kand.empty() && t < d.size(); ++t) {
                if (!benutzt[t]) kand.push_back(static_cast<std::uint32_t>(t));
            }
            std::uint32_t sieger = static_cast<std::uint32_t>(cursor), dreh = 0;
            std::optional<float> bester;
            for (auto k : kand) {
                // Marked used during its trials so the look-ahead cannot place it twice; cleared
                // after its three rotations.
                benutzt[k] = 1;
                for (std::uint32_t r = 0; r < 3; ++r) {
                    // The strip from start is copied per rotation and laid from 0, so start is set
                    // to 0 for the probe, then restored.
                    std::vector<std::uint16_t> kopie(l.begin() + start, l.end());
                    const auto vorher = kopie.size();
                    lege(kopie, 0, {d[k][r], d[k][(r + 1) % 3], d[k][(r + 2) % 3]});
                    const auto gelegt = kopie.size() - vorher;
                    const auto [tri, idx] = [&] {
                        const auto alt = start;
                        start = 0;
                        const auto p = probe({}, std::move(kopie), 40);
                        start = alt;
                        return p;
                    }();
                    // Negated cost per triangle over placement and a 40-step look-ahead; highest
                    // wins, first on ties. Example: 5 bridge indices plus 40 one-index steps give
                    // -45/41.
                    const float w = -static_cast<float>(gelegt + idx) / static_cast<float>(tri + 1);
                    if (!bester || w > *bester) {
                        bester = w;
                        sieger = k;
                        dreh = r;
                    }
                }
                benutzt[k] = 0;
            }
            lege(l, start, {d[sieger][dreh], d[sieger][(dreh + 1) % 3], d[sieger][(dreh + 2) % 3]});
            weg(sieger);
        }
    }
};

double sekunden(const std::chrono::steady_clock::time_point& seit) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - seit).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int w = argc > 1 ? std::atoi(argv[1]) : 150;
    const int h = argc > 2 ? std::atoi(argv[2]) : 100;
    const auto dreiecke = torus(w, h);
    // Weaving starts behind 30,000 indices, so both forms must count parity and lengths from
    // start, not from the list's beginning.
    const std::vector<std::uint16_t> davor(30000, 0);
    std::printf("%zu Dreiecke hinter %zu Indizes\n", dreiecke.size(), davor.size());

    // The best of three runs each, so a busy machine hurts neither form.
    std::vector<std::uint16_t> ueberlagert, kopiert;
    double t_ueber = 1e30, t_kopie = 1e30;
    for (int lauf = 0; lauf < 3; ++lauf) {
        auto t0 = std::chrono::steady_clock::now();
        ueberlagert = davor;
        samkopf::webe_band(ueberlagert, static_cast<std::uint32_t>(davor.size()), dreiecke);
        t_ueber = std::min(t_ueber, sekunden(t0));

        t0 = std::chrono::steady_clock::now();
        kopiert = davor;
        // A fresh Kopierer per run, since weaving marks every triangle used.
        Kopierer(dreiecke, static_cast<std::uint32_t>(davor.size())).webe(kopiert);
        t_kopie = std::min(t_kopie, sekunden(t0));
    }

    // Both lists include the prefix; any difference in the woven strip ends the run with exit code
    // 1.
    if (kopiert != ueberlagert) {
        std::printf("FEHLER: die Formen weben verschiedene Baender\n");
        return 1;
    }
    const double n = static_cast<double>(dreiecke.size());
    std::printf("kopierend %.3f s, ueberlagert %.3f s: %.1fx schneller (Ziel: 10x), %.3f Indizes/Dreieck\n", t_kopie,
                t_ueber, t_kopie / t_ueber, static_cast<double>(ueberlagert.size() - davor.size()) / n);

#ifdef KV_MESHOPT
    std::vector<unsigned int> liste;
    for (const auto& d : dreiecke) liste.insert(liste.end(), d.begin(), d.end());
    std::vector<unsigned int> band(meshopt_stripifyBound(liste.size()));
    const auto t0 = std::chrono::steady_clock::now();
    // Restart index 0 makes meshoptimizer join strips with degenerate triangles, as both forms do;
    // w*h is the vertex count.
    const std::size_t m = meshopt_stripify(band.data(), liste.data(), liste.size(),
                                           static_cast<std::size_t>(w * h), 0);
    // Timed once, not best of three like the two forms.
    const double t_mo = sekunden(t0);
    std::printf("meshoptimizer stripify %.4f s (ueberlagert braucht %.0fx so lange), %.3f Indizes/Dreieck\n", t_mo,
                t_ueber / t_mo, static_cast<double>(m) / n);
#endif
    return 0;
}
