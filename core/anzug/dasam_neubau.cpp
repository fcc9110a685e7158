// The rebuilt render part: per target section a block of new render
// vertices copied from the skin, each binding written in the section's
// palette, one strip per section, the section records and palette slots
// written back where the suit had them, and the figures of the result.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "anzug/dasam_schritte.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "kopf/samkopf.hpp"

namespace dasam {

namespace {

constexpr std::uint64_t kU16Grenze = 65536;

// Where the bone sits first in the palette; none when it is not there.
std::optional<std::uint8_t> platz(std::span<const std::uint8_t> palette, std::uint8_t knochen) {
    const auto it = std::ranges::find(palette, knochen);
    if (it == palette.end()) return std::nullopt;
    return static_cast<std::uint8_t>(it - palette.begin());
}

// Palette index and weight of one influence of a new vertex.
struct Slot {
    std::uint8_t index;
    std::uint32_t gewicht;
};

// A raw texture coordinate mapped from the skin's glow rectangle [a0, a1]
// into the suit's [b0, b1]; a rectangle without width maps to its middle.
std::uint16_t umbilden(std::uint16_t wert, float a0, float a1, float b0, float b1) {
    const float t = std::fabs(a1 - a0) < 1e-6f ? 0.5f : (static_cast<float>(wert) - a0) / (a1 - a0);
    return zahl::gerundet<std::uint16_t>(b0 + t * (b1 - b0));
}

// The nearest suit vertex's influences in the current palette: bone bytes
// that spoke of the palette as the suit had it are looked up again; a slot
// whose bone the palette no longer has, or whose byte lies past the
// palette, is passed over.
std::vector<Slot> rueckfall_slots(const Verpflanzung& v, std::size_t s, const vektor::V3& lage) {
    const auto& palette = v.ziel_abschnitte[s].palette;
    const auto& alt = s < v.alte_paletten.size() ? v.alte_paletten[s] : palette;
    const skelett::RenderVertex* naechster = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto p : v.abschnitt_punkte[s]) {
        if (p >= v.ct_punkte.size()) continue;
        const auto d = vektor::minus(v.ct_punkte[p].position, lage);
        // A distance that is not a number never wins.
        if (const float q = vektor::punkt(d, d); q < best || (!naechster && q == best)) {
            best = q;
            naechster = &v.ct_punkte[p];
        }
    }
    std::vector<Slot> r;
    if (!naechster) return r;
    const bool gleich = alt == palette;
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t w = naechster->gewichte[k], i = naechster->knochen[k];
        if (w == 0) continue;
        if (gleich) {
            if (i < palette.size()) r.push_back({i, w});
        } else if (i < alt.size() && !palette.empty()) {
            if (const auto neu = platz(palette, alt[i])) r.push_back({*neu, w});
        }
    }
    return r;
}

// Weight bytes summing to 255: each share truncated, the remainder to the
// first slot.
std::array<std::uint8_t, 4> gewichtsbytes(std::span<const Slot> r) {
    std::uint32_t summe_r = 0;
    for (const auto& e : r) summe_r += e.gewicht;
    if (summe_r == 0) summe_r = 1;
    std::array<std::uint32_t, 4> c{};
    c[0] = r[0].gewicht * 255 / summe_r;
    std::uint32_t rest = 0;
    if (c[0] >= 255) {
        c[0] = 255;
    } else {
        rest = 255 - c[0];
    }
    for (std::size_t i = 1; i < r.size(); ++i) {
        c[i] = std::min(rest, r[i].gewicht * 255 / summe_r);
        rest -= c[i];
    }
    c[0] = std::min<std::uint32_t>(c[0] + rest, 255);
    return {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2]),
            static_cast<std::uint8_t>(c[3])};
}

struct Neubau {
    std::vector<skelett::RenderVertex> punkte;
    std::vector<std::uint16_t> indizes;
    std::vector<skelett::Abschnitt> abschnitte;
    double deckung = 0;
    std::uint32_t gedeckt = 0;  // vertices whose coverage entered the sum
    std::uint32_t mager = 0, rueckfall = 0, stillgelegt = 0;
    bool zu_viele = false;  // a vertex number past 16 bits: nothing more is woven
};

}  // namespace

Ergebnis<void> renderteil_bauen(Verpflanzung& v) {
    const auto& haut = v.haut;
    if (haut.haut_punkte.empty()) return std::unexpected("Haut ohne Punkte");
    const bool mager_zeigen = schalter::gesetzt("MAGER");
    Neubau b;
    // Per skin vertex its new vertex in the current section; `benutzt`
    // lists the entries to clear after it.
    std::vector<std::uint32_t> neu_von(haut.haut_punkte.size(), std::numeric_limits<std::uint32_t>::max());
    std::vector<std::uint32_t> benutzt;
    std::vector<samkopf::Dreieck16> dreiecke;
    std::uint32_t erste_flaeche = 0;

    for (std::size_t s = 0; s < v.ziel_abschnitte.size(); ++s) {
        const auto& ziel = v.ziel_abschnitte[s];
        const auto& palette = ziel.palette;
        const auto f0 = static_cast<std::uint32_t>(b.indizes.size());
        const auto g0 = static_cast<std::uint32_t>(b.punkte.size());
        skelett::Abschnitt satz = ziel.abschnitt;
        satz.erster_index = f0;
        satz.tiefster_vertex = g0;
        satz.erste_flaeche = erste_flaeche;

        std::uint32_t eigene = 0;
        dreiecke.clear();
        const auto fleck = v.leuchtfleck.find(static_cast<std::uint32_t>(s));
        for (std::size_t t = 0; t < haut.haut_dreiecke.size(); ++t) {
            if (t >= v.dreieck_abschnitt.size() || v.dreieck_abschnitt[t] != s) continue;
            ++eigene;
            std::array<std::uint32_t, 3> ecken{};
            for (int k = 0; k < 3; ++k) {
                const std::uint16_t j = haut.haut_dreiecke[t][k];
                if (neu_von[j] == std::numeric_limits<std::uint32_t>::max()) {
                    neu_von[j] = static_cast<std::uint32_t>(b.punkte.size());
                    benutzt.push_back(j);
                    b.punkte.push_back(haut.haut_punkte[j]);
                    auto& p = b.punkte.back();
                    if (j < v.holster_versatz.size()) p.position[0] += v.holster_versatz[j];
                    if (fleck != v.leuchtfleck.end()) {
                        const auto& [da, ct] = fleck->second;
                        p.u = umbilden(p.u, da.u_lo, da.u_hi, ct.u_lo, ct.u_hi);
                        p.v = umbilden(p.v, da.v_lo, da.v_hi, ct.v_lo, ct.v_hi);
                    }

                    const Bindung& bindung = v.haut_bindung[j];
                    std::vector<Slot> r;
                    std::uint32_t auf_palette = 0;
                    std::vector<std::uint8_t> fehlend;
                    for (const auto& e : bindung) {
                        if (const auto i = platz(palette, e.knochen)) {
                            r.push_back({*i, e.gewicht});
                            auf_palette += e.gewicht;
                        } else {
                            fehlend.push_back(e.knochen);
                        }
                    }
                    const std::uint32_t gesamt = summe(bindung);
                    const float deckung =
                        gesamt == 0 ? 0.0f : static_cast<float>(auf_palette) / static_cast<float>(gesamt);
                    b.deckung += deckung;
                    ++b.gedeckt;
                    if (deckung < 0.5f) {
                        ++b.mager;
                        if (mager_zeigen) {
                            std::fputs(text::f("    mager {:.2} bei {:.1},{:.1},{:.1} in {} (si {}, Vertex {}) -- "
                                               "fehlende Knochen {}\n",
                                               deckung, p.position[0], p.position[1], p.position[2], ziel.material, s,
                                               j, zahlenliste(fehlend))
                                           .c_str(),
                                       stderr);
                        }
                    }
                    std::ranges::sort(r, [](const Slot& x, const Slot& y) {
                        return x.gewicht != y.gewicht ? x.gewicht > y.gewicht : x.index < y.index;
                    });
                    if (r.size() > 4) r.resize(4);
                    if (r.empty()) {
                        ++b.rueckfall;
                        r = rueckfall_slots(v, s, p.position);
                        if (r.empty()) r.push_back({0, 255});
                    }
                    p.knochen = {};
                    for (std::size_t i = 0; i < r.size(); ++i) p.knochen[i] = r[i].index;
                    p.gewichte = gewichtsbytes(r);
                    if (b.punkte.size() > kU16Grenze) b.zu_viele = true;
                }
                ecken[k] = neu_von[j];
            }
            if (!b.zu_viele) {
                dreiecke.push_back({static_cast<std::uint16_t>(ecken[0]), static_cast<std::uint16_t>(ecken[1]),
                                    static_cast<std::uint16_t>(ecken[2])});
            }
        }
        for (const auto j : benutzt) neu_von[j] = std::numeric_limits<std::uint32_t>::max();
        benutzt.clear();

        if (eigene == 0) {
            // Stilled: one placeholder vertex on its first palette slot and
            // one strip triangle that draws nothing.
            const auto n = static_cast<std::uint32_t>(b.punkte.size());
            auto p = haut.haut_punkte[0];
            p.knochen = {0, 0, 0, 0};
            p.gewichte = {255, 0, 0, 0};
            b.punkte.push_back(p);
            if (b.punkte.size() > kU16Grenze) b.zu_viele = true;
            const auto i = static_cast<std::uint16_t>(n);
            b.indizes.insert(b.indizes.end(), {i, i, i});
            satz.hoechster_vertex = n;
            satz.vertexzahl = 1;
            satz.flaechenzahl = 0;
            satz.bandlaenge = 1;
            b.abschnitte.push_back(satz);
            ++b.stillgelegt;
            continue;
        }
        if (!b.zu_viele) samkopf::webe_band(b.indizes, f0, dreiecke);
        const auto n = static_cast<std::uint32_t>(b.punkte.size());
        satz.hoechster_vertex = n - 1;
        satz.vertexzahl = n - g0;
        satz.flaechenzahl = eigene;
        satz.bandlaenge = static_cast<std::uint32_t>(b.indizes.size() - f0 - 2);
        b.abschnitte.push_back(satz);
        v.bericht.zeilen.push_back(text::f("  {:<22} {:>5} Dreiecke, {:>5} Punkte, Palette {:>2}", ziel.material,
                                           eigene, n - g0, palette.size()));
        erste_flaeche += eigene;
    }

    // Past 16-bit vertex numbers the strip cannot be woven; it would hold
    // at least as many indices as there are vertices.
    if (b.zu_viele) return std::unexpected(text::f("{} Punkte sprengen den u16-Index", b.punkte.size()));
    if (b.indizes.size() >= kU16Grenze)
        return std::unexpected(text::f("Band mit {} Indizes sprengt den u16-Index", b.indizes.size()));
    for (std::size_t i = 0; i < b.punkte.size(); ++i) {
        const auto& q = b.punkte[i].position;
        if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2]))
            return std::unexpected(text::f("Punkt {} hat keine endliche Lage", i));
    }

    auto geschrieben = skelett::schreibe_render(v.objekt, v.renderteil, b.punkte, b.indizes);
    if (!geschrieben)
        return std::unexpected(std::string("Renderteil liegt nicht in den Objektdaten und ist nicht zu ersetzen"));
    auto& daten = *geschrieben;
    for (const auto& a : b.abschnitte) a.setze(daten);
    for (const auto& w : v.palettenwechsel) {
        const std::uint64_t stelle = std::uint64_t{w.pos} + 3 + std::uint64_t{2} * w.slot;
        if (stelle < daten.size()) daten[stelle] = w.knochen;
    }
    if (!v.ct.wedges.empty() && !b.punkte.empty())
        skelett::setze_rohpunkt(daten, v.ct, v.ct.wedges[0].punkt, b.punkte[0].position);

    auto& e = v.ergebnis;
    e.daten = std::move(daten);
    e.dreiecke = static_cast<std::uint32_t>(haut.haut_dreiecke.size());
    e.punkte = static_cast<std::uint32_t>(b.punkte.size());
    e.band = static_cast<std::uint32_t>(b.indizes.size());
    e.deckung = b.gedeckt == 0 ? 0.0f : static_cast<float>(b.deckung / b.gedeckt);
    e.mager = b.mager;
    e.rueckfall = b.rueckfall;
    e.stillgelegt = b.stillgelegt;
    return {};
}

}  // namespace dasam
