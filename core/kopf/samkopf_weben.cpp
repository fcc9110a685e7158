// The strip weaver: greedy extension, a turn when a short trial run scores it
// better, and seeds chosen by trial runs over the triangles with the fewest
// free neighbours.
#include <algorithm>
#include <cstdio>
#include <string>

#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace weben {

namespace {

// Directed key: a in the high 16 bits, b in the low, so (1, 2) gives 0x00010002 and differs from
// (2, 1).
std::uint32_t kante(std::uint16_t a, std::uint16_t b) { return static_cast<std::uint32_t>(a) << 16 | b; }

// Slot of an edge key in a table of `groesse` slots (a power of two):
// multiplicative hashing, the high bits of the product.
std::size_t streue(std::uint32_t k, std::size_t groesse) {
    // The 32-bit product wraps; multiplying that by groesse and keeping the top 32 bits maps it
    // into [0, groesse) without a modulo.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(k * 0x9E3779B1u) * groesse) >> 32);
}

// Shared by the real list and a trial's band: both answer size and the k-th
// index from the end.
std::uint16_t letzter(const std::vector<std::uint16_t>& v, std::size_t k) { return v[v.size() - k]; }
std::uint16_t letzter(const Band& b, std::size_t k) { return b.vom_ende(k); }
std::size_t laenge(const std::vector<std::uint16_t>& v) { return v.size(); }
std::size_t laenge(const Band& b) { return b.groesse(); }
void haenge_an(std::vector<std::uint16_t>& v, std::uint16_t i) { v.push_back(i); }
void haenge_an(Band& b, std::uint16_t i) { b.anhang.push_back(i); }

// Appends t after the indices laid since `start`. With nothing laid yet it writes t as is;
// otherwise it repeats the last index and t[0] twice to join. t is returned unchanged.
template <class Liste>
Dreieck16 lege(Liste& liste, std::uint32_t start, const Dreieck16& t) {
    const std::size_t vorher = laenge(liste);
    if (vorher == start) {
        for (auto i : t) haenge_an(liste, i);
        return t;
    }
    haenge_an(liste, letzter(liste, 1));
    haenge_an(liste, t[0]);
    haenge_an(liste, t[0]);
    // Three degenerate windows, then the triangle at an even offset from the
    // start (decoded as written) or an odd one (decoded with its last two
    // swapped).
    if ((vorher + 3 - start) % 2 == 1) {
        haenge_an(liste, t[1]);
        haenge_an(liste, t[2]);
    } else {
        haenge_an(liste, t[2]);
        haenge_an(liste, t[1]);
    }
    return t;
}

// Allowed means neither woven for real nor excluded by the trial in progress.
bool erlaubt(const Lage& lage, const Ausschluss& aus, std::uint32_t t) {
    return lage.benutzt[t] == 0 && aus.flagge[t] == 0;
}

// The allowed triangle of the edge with the smallest degree; the earlier one
// on equal degrees.
std::optional<std::uint32_t> waehle(const Lage& lage, const Ausschluss& aus, std::uint16_t a, std::uint16_t b) {
    // Triangles of an edge come in input order and only a strictly smaller degree replaces the
    // leader, so the earliest wins ties.
    std::optional<std::uint32_t> beste;
    for (std::uint32_t t : lage.karte.dreiecke(a, b)) {
        if (!erlaubt(lage, aus, t)) continue;
        if (!beste || lage.grad[t] < lage.grad[*beste]) beste = t;
    }
    return beste;
}

// First corner that is neither x nor y; the first corner of a triangle that
// has no other.
std::uint16_t andere_ecke(const Dreieck16& t, std::uint16_t x, std::uint16_t y) {
    for (auto e : t) {
        if (e != x && e != y) return e;
    }
    return t[0];
}

// Lower is better: indices paid per triangle woven, over the step and a
// trial run of `tiefe` steps behind it.
float bewerte(const Lage& lage, Ausschluss& aus, Band& band, std::uint32_t start, std::uint32_t tiefe,
              const Schritt& s) {
    // Sizes are saved so that both the band tail and the exclusions are rolled back; band and aus
    // leave this call as they came in.
    const std::size_t anhang = band.anhang.size();
    const std::size_t ausgeschlossen = aus.gesetzt.size();
    for (std::uint8_t k = 0; k < s.zahl; ++k) band.anhang.push_back(s.indizes[k]);
    aus.dazu(s.dreieck);
    const Probe p = probelauf(lage, aus, band, start, tiefe);
    band.zurueck(anhang);
    aus.zurueck(ausgeschlossen);
    // The +1 counts the step's own triangle. Example: a 1-index step and a trial of 10 triangles
    // with 10 indices score 11/11 = 1.0; a 3-index turn with the same trial scores 13/11, about
    // 1.18.
    return static_cast<float>(s.zahl + p.indizes) / static_cast<float>(p.dreiecke + 1);
}

}  // namespace

Kantenkarte::Kantenkarte(std::span<const Dreieck16> dreiecke) {
    // (edge, triangle) pairs in one sort: the triangles of an edge come out
    // in input order.
    std::vector<std::uint64_t> paare;
    paare.reserve(dreiecke.size() * 3);
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        const auto& d = dreiecke[t];
        for (int k = 0; k < 3; ++k) {
            // Edge key in the high 32 bits, triangle index in the low 32, so sorting groups each
            // directed edge and orders its triangles by index.
            paare.push_back(static_cast<std::uint64_t>(kante(d[k], d[(k + 1) % 3])) << 32 | t);
        }
    }
    std::sort(paare.begin(), paare.end());
    // Power of two, at least 16 and at least twice the pair count, so fewer than half the slots
    // are taken and probing always reaches an empty one.
    std::size_t groesse = 16;
    while (groesse < 2 * paare.size()) groesse *= 2;
    plaetze_.resize(groesse);
    eintraege_.reserve(paare.size());
    Platz* platz = nullptr;
    for (std::size_t i = 0; i < paare.size(); ++i) {
        const auto k = static_cast<std::uint32_t>(paare[i] >> 32);
        // Sorted pairs make each key's entries contiguous, so a new slot opens only where the key
        // changes.
        if (i == 0 || static_cast<std::uint32_t>(paare[i - 1] >> 32) != k) {
            std::size_t p = streue(k, groesse);
            while (plaetze_[p].zahl != 0) p = (p + 1) & (groesse - 1);
            platz = &plaetze_[p];
            *platz = {k, static_cast<std::uint32_t>(eintraege_.size()), 0};
        }
        eintraege_.push_back(static_cast<std::uint32_t>(paare[i]));
        ++platz->zahl;
    }
}

// Probes linearly until it meets the key or an empty slot; an absent edge gives an empty span.
// Only the given direction (a, b) is found.
std::span<const std::uint32_t> Kantenkarte::dreiecke(std::uint16_t a, std::uint16_t b) const {
    const std::uint32_t k = kante(a, b);
    const std::size_t maske = plaetze_.size() - 1;
    for (std::size_t p = streue(k, plaetze_.size());; p = (p + 1) & maske) {
        const Platz& platz = plaetze_[p];
        if (platz.zahl == 0) return {};
        if (platz.schluessel == k) return std::span(eintraege_).subspan(platz.anfang, platz.zahl);
    }
}

std::uint16_t Band::vom_ende(std::size_t k) const {
    // k = 1 is the last index; the trial tail is searched first, then the real list. Example: tail
    // of 2, k = 3 reads the list's last index.
    return k <= anhang.size() ? anhang[anhang.size() - k] : liste[liste.size() - (k - anhang.size())];
}

void Ausschluss::dazu(std::uint32_t t) {
    // Already excluded triangles are not recorded again, so a rollback clears only flags set after
    // its mark.
    if (flagge[t] != 0) return;
    flagge[t] = 1;
    gesetzt.push_back(t);
}

void Ausschluss::zurueck(std::size_t zahl) {
    for (std::size_t i = zahl; i < gesetzt.size(); ++i) flagge[gesetzt[i]] = 0;
    gesetzt.resize(zahl);
}

// A turn emits three indices: a repeat of the last index c, then b (third from the end) and the
// far corner of a triangle across edge b-c. It needs at least three indices since start and a
// non-degenerate b-c.
std::optional<Schritt> abbiegen(const Lage& lage, const Ausschluss& aus, const Band& band, std::uint32_t start) {
    const std::size_t n = band.groesse();
    if (n < static_cast<std::size_t>(start) + 3) return std::nullopt;
    const std::uint16_t b = band.vom_ende(3), c = band.vom_ende(1);
    if (b == c) return std::nullopt;
    const bool gerade = (n - start) % 2 == 0;
    // The parity of the count since start sets which direction of the edge is looked up, and so
    // which orientation is recorded in gelegt.
    const auto t = gerade ? waehle(lage, aus, c, b) : waehle(lage, aus, b, c);
    if (!t) return std::nullopt;
    const std::uint16_t neu = andere_ecke(lage.dreiecke[*t], b, c);
    Schritt s;
    s.indizes = {c, b, neu};
    s.zahl = 3;
    s.dreieck = *t;
    s.gelegt = gerade ? Dreieck16{c, b, neu} : Dreieck16{c, neu, b};
    return s;
}

std::optional<Schritt> schritt(const Lage& lage, Ausschluss& aus, Band& band, std::uint32_t start,
                               std::uint32_t tiefe) {
    const std::size_t n = band.groesse();
    // abbiegen makes the same length test, so this yields nullopt.
    if (n < static_cast<std::size_t>(start) + 3) return abbiegen(lage, aus, band, start);
    const std::uint16_t u = band.vom_ende(2), w = band.vom_ende(1);
    const bool gerade = (n - start) % 2 == 0;
    // Extends across the last two indices u, w with one new index; parity picks the edge
    // direction.
    const auto t = gerade ? waehle(lage, aus, u, w) : waehle(lage, aus, w, u);
    if (!t) return abbiegen(lage, aus, band, start);
    const std::uint16_t x = andere_ecke(lage.dreiecke[*t], u, w);
    Schritt weiter;
    weiter.indizes = {x, 0, 0};
    weiter.zahl = 1;
    weiter.dreieck = *t;
    weiter.gelegt = gerade ? Dreieck16{u, w, x} : Dreieck16{u, x, w};
    // Depth 0 is what trial runs use: plain greedy steps with no scoring, so a trial never starts
    // trials of its own.
    if (tiefe == 0) return weiter;
    const auto kurve = abbiegen(lage, aus, band, start);
    if (!kurve) return weiter;
    const float fuer_weiter = bewerte(lage, aus, band, start, tiefe, weiter);
    const float fuer_kurve = bewerte(lage, aus, band, start, tiefe, *kurve);
    // The turn is taken only on a strictly lower score; ties keep the straight step.
    return fuer_kurve < fuer_weiter ? *kurve : weiter;
}

// Leaves its indices in band.anhang and its exclusions in aus; the caller must roll both back.
Probe probelauf(const Lage& lage, Ausschluss& aus, Band& band, std::uint32_t start, std::uint32_t schritte) {
    Probe p;
    for (std::uint32_t k = 0; k < schritte; ++k) {
        const auto s = schritt(lage, aus, band, start, 0);
        if (!s) break;
        for (std::uint8_t i = 0; i < s->zahl; ++i) band.anhang.push_back(s->indizes[i]);
        aus.dazu(s->dreieck);
        ++p.dreiecke;
        p.indizes += s->zahl;
    }
    return p;
}

}  // namespace weben

Dreieck16 lege_in(std::vector<std::uint16_t>& indizes, std::uint32_t start, const Dreieck16& dreieck) {
    return weben::lege(indizes, start, dreieck);
}

namespace {

using namespace weben;

// Length of the trial run that scores each seed candidate.
constexpr std::uint32_t kSaatSchritte = 40;

struct Weber {
    std::span<const Dreieck16> dreiecke;
    Kantenkarte karte;
    // Neighbours of triangle t are nachbarn[nachbar_anfang[t] .. nachbar_anfang[t + 1]).
    std::vector<std::uint32_t> nachbar_anfang;  // per triangle, one more at the end
    std::vector<std::uint32_t> nachbarn;
    std::vector<std::uint16_t> grad;
    std::vector<std::uint8_t> benutzt;
    // Buckets by degree 0 to 3. Entries are never removed when a degree drops, so a bucket can
    // hold stale triangles.
    std::array<std::vector<std::uint32_t>, 4> eimer;
    Ausschluss aus;
    Band band;  // its tail is reused by every trial
    std::size_t cursor = 0;
    std::uint32_t saat;
    std::uint32_t tiefe;
    std::uint32_t ansaetze = 0;
    std::uint32_t abbieger = 0;
    std::array<std::uint32_t, 3> drehungen{};

    explicit Weber(std::span<const Dreieck16> d)
        : dreiecke(d), karte(d), grad(d.size(), 0), benutzt(d.size(), 0), aus(d.size()),
          saat(schalter::zahl("WEBESAAT", 128)), tiefe(schalter::zahl("WEBETIEFE", 24)) {
        nachbar_anfang.reserve(d.size() + 1);
        for (std::uint32_t t = 0; t < d.size(); ++t) {
            const auto anfang = nachbarn.size();
            nachbar_anfang.push_back(static_cast<std::uint32_t>(anfang));
            for (int k = 0; k < 3; ++k) {
                // A neighbour holds the same edge in the reverse direction; duplicates within this
                // triangle's range are skipped.
                for (std::uint32_t u : karte.dreiecke(d[t][(k + 1) % 3], d[t][k])) {
                    if (u == t || std::find(nachbarn.begin() + static_cast<std::ptrdiff_t>(anfang), nachbarn.end(), u) !=
                                      nachbarn.end()) {
                        continue;
                    }
                    nachbarn.push_back(u);
                }
            }
            // Capped at 3 so the degree always indexes one of the four buckets.
            grad[t] = static_cast<std::uint16_t>(std::min<std::size_t>(3, nachbarn.size() - anfang));
            eimer[grad[t]].push_back(t);
        }
        nachbar_anfang.push_back(static_cast<std::uint32_t>(nachbarn.size()));
    }

    Lage lage() const { return Lage{dreiecke, karte, grad, benutzt}; }

    // Marks t woven and lowers each unwoven neighbour's degree, filing it again under the new
    // degree; its old entry goes stale. The zero check keeps the degree from wrapping.
    void gewebt(std::uint32_t t) {
        benutzt[t] = 1;
        for (std::uint32_t i = nachbar_anfang[t]; i < nachbar_anfang[t + 1]; ++i) {
            const std::uint32_t n = nachbarn[i];
            if (benutzt[n] != 0 || grad[n] == 0) continue;
            --grad[n];
            eimer[grad[n]].push_back(n);
        }
    }

    // Takes up to `saat` live triangles, lowest degree first, dropping stale entries, then files
    // the live ones back so they stay available. Only when no live entry is left does it fall back
    // to unwoven triangles in index order from the cursor.
    std::vector<std::uint32_t> kandidaten() {
        std::vector<std::uint32_t> aus_eimern;
        for (std::uint16_t d = 0; d < 4 && aus_eimern.size() < saat; ++d) {
            auto& e = eimer[d];
            while (!e.empty() && aus_eimern.size() < saat) {
                const std::uint32_t t = e.back();
                e.pop_back();
                // Stale entries go for good.
                if (benutzt[t] == 0 && grad[t] == d) aus_eimern.push_back(t);
            }
        }
        for (std::uint32_t t : aus_eimern) eimer[grad[t]].push_back(t);
        if (!aus_eimern.empty()) return aus_eimern;
        std::vector<std::uint32_t> der_reihe_nach;
        for (std::size_t t = cursor; t < dreiecke.size() && der_reihe_nach.size() < saat; ++t) {
            if (benutzt[t] == 0) der_reihe_nach.push_back(static_cast<std::uint32_t>(t));
        }
        return der_reihe_nach;
    }

    // False when every triangle is woven.
    bool ansetzen(std::vector<std::uint16_t>& indizes, std::uint32_t start, std::vector<Dreieck16>& gewoben) {
        while (cursor < dreiecke.size() && benutzt[cursor] != 0) ++cursor;
        if (cursor == dreiecke.size()) return false;
        std::uint32_t sieger = static_cast<std::uint32_t>(cursor);
        std::uint32_t sieger_drehung = 0;
        std::optional<float> bester;
        for (std::uint32_t k : kandidaten()) {
            // The candidate is marked woven during its trials so that no trial can pick it again.
            benutzt[k] = 1;
            for (std::uint32_t r = 0; r < 3; ++r) {
                const auto& d = dreiecke[k];
                const Dreieck16 gedreht{d[r], d[(r + 1) % 3], d[(r + 2) % 3]};
                // Each rotation starts from the real list with an empty tail.
                band.liste = indizes;
                band.zurueck(0);
                lege(band, start, gedreht);
                const auto gelegt = static_cast<std::uint32_t>(band.anhang.size());
                const Probe p = probelauf(lage(), aus, band, start, kSaatSchritte);
                // Clears every exclusion the trial set; the band is rebuilt for the next rotation.
                aus.zurueck(0);
                // Negated indices per triangle, so higher is better and the first candidate and
                // rotation win ties. Example: 3 seed indices and a trial of 40 triangles with 40
                // indices give -(43/41), about -1.05.
                const float wert = -static_cast<float>(gelegt + p.indizes) / static_cast<float>(p.dreiecke + 1);
                if (!bester || wert > *bester) {
                    bester = wert;
                    sieger = k;
                    sieger_drehung = r;
                }
            }
            benutzt[k] = 0;
        }
        const auto& d = dreiecke[sieger];
        const std::uint32_t r = sieger_drehung;
        // Only the winner is laid into the real index list, in its winning rotation.
        gewoben.push_back(lege(indizes, start, Dreieck16{d[r], d[(r + 1) % 3], d[(r + 2) % 3]}));
        ++ansaetze;
        ++drehungen[r];
        gewebt(sieger);
        return true;
    }
};

}  // namespace

// Appends the strip to `indizes` and returns each triangle in the orientation it was laid.
std::vector<Dreieck16> webe_band(std::vector<std::uint16_t>& indizes, std::uint32_t start,
                                 std::span<const Dreieck16> dreiecke) {
    std::vector<Dreieck16> gewoben;
    if (dreiecke.empty()) return gewoben;
    gewoben.reserve(dreiecke.size());
    const std::size_t laenge_vorher = indizes.size();
    Weber w(dreiecke);
    // Every pass weaves one triangle, by a step or a seed.
    for (std::size_t uebrig = dreiecke.size(); uebrig > 0; --uebrig) {
        // The step sees the real list through band.liste with an empty tail.
        w.band.liste = indizes;
        w.band.zurueck(0);
        const auto s = schritt(w.lage(), w.aus, w.band, start, w.tiefe);
        if (!s) {
            // No step is possible, so a new seed is laid; false means every triangle is woven.
            if (!w.ansetzen(indizes, start, gewoben)) break;
            continue;
        }
        for (std::uint8_t k = 0; k < s->zahl; ++k) indizes.push_back(s->indizes[k]);
        gewoben.push_back(s->gelegt);
        // More than one index marks a turn.
        if (s->zahl > 1) ++w.abbieger;
        w.gewebt(s->dreieck);
    }
    if (dreiecke.size() > 1000 && schalter::gesetzt("WEBEPROBE")) {
        const auto n = static_cast<std::uint32_t>(dreiecke.size());
        const auto dazu = static_cast<std::uint32_t>(indizes.size() - laenge_vorher);
        // At least 1, so the average strip length never divides by zero.
        const std::uint32_t stuecke = std::max<std::uint32_t>(1, w.ansaetze + w.abbieger);
        const std::string zeile = text::f(
            "  weben: {} Dreiecke -> {} Indizes ({:.3}/Dreieck), {} Ansaetze (je 4 Aufschlag), {} Abbieger (je 2), "
            "Streifen im Mittel {:.1} Dreiecke, Drehung [{}, {}, {}]\n",
            n, dazu, static_cast<float>(dazu) / static_cast<float>(n), w.ansaetze, w.abbieger,
            static_cast<float>(n) / static_cast<float>(stuecke), w.drehungen[0], w.drehungen[1], w.drehungen[2]);
        std::fputs(zeile.c_str(), stderr);
    }
    return gewoben;
}

}  // namespace samkopf
