// Jaw and mouth: lip vertices that the transfer put on the wrong side of the
// mouth slit are moved to the nearest suit triangle of their own side; an
// open mouth takes its lips from the game's open-mouth model, a closed one
// loses the suit's fine mouth bones, which the outfit's face was not built
// for.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <ranges>

#include "anzug/dasam_schritte.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "geometrie/geometrie.hpp"

namespace dasam {

namespace {

// Near the mouth: skin within 5 of the mouth centre, suit triangles with a
// corner within 6, model triangles with one within 12 (squared).
constexpr float kMundnah2 = 25.0f;
constexpr float kCtMundnah2 = 36.0f;
constexpr float kVorbildMundnah2 = 144.0f;
// An outfit jaw needs this many influences and its mean this near the
// suit's jaw centre.
constexpr std::uint32_t kKieferEinfluesse = 20;
// Compared with the plain, not squared, distance in mundseite; the first candidate is accepted at
// exactly 3, while each later one must be strictly nearer.
constexpr double kKieferNaehe = 3.0;
// An outfit bone more local than this near the mouth opens it.
constexpr double kOffenUnter = 5.0;
// Bone index taken as the jaw when the suit has no bone named "BF Jaw"; it is only passed on to
// maske_loesen.
constexpr std::uint8_t kKieferErsatz = 6;

// Squared distance without a root, so it is compared directly against the squared radii above.
float abstand2(const vektor::V3& a, const vektor::V3& b) {
    const auto d = vektor::minus(a, b);
    return vektor::punkt(d, d);
}

// Side 255 (jaw) agrees with a jaw share of at least a half, side 1 (head)
// with at most a half.
bool stimmt(std::uint8_t seite, float anteil) {
    // A share of exactly 0.5 agrees with both sides, and any side other than 255 is judged as the
    // head side. For example, a share of 0.7 agrees with 255 but not with 1.
    return seite == 255 ? anteil >= 0.5f : anteil <= 0.5f;
}

// Running sum of positions and a count; the mean is only formed from it by mittel.
struct Lage {
    std::array<double, 3> summe{};
    std::uint32_t zahl = 0;
};

// Per outfit bone the positions of the vertices with weight on it.
std::array<Lage, 256> eigene_lagen(std::span<const skelett::RenderVertex> punkte) {
    // Indexed by the bone byte, so 256 entries cover every value. A vertex adds its position once
    // per slot with nonzero weight, so a bone named in two slots of one vertex counts it twice.
    std::array<Lage, 256> l{};
    for (const auto& p : punkte) {
        for (int k = 0; k < 4; ++k) {
            if (p.gewichte[k] == 0) continue;
            auto& e = l[p.knochen[k]];
            for (int c = 0; c < 3; ++c) e.summe[c] += static_cast<double>(p.position[c]);
            ++e.zahl;
        }
    }
    return l;
}

// Divides by zahl without a check, so it is only called where zahl > 0: mundseite checks the count
// first, and streuung only asks for bones that eigene_lagen counted on the same vertices.
std::array<double, 3> mittel(const Lage& l) {
    return {l.summe[0] / l.zahl, l.summe[1] / l.zahl, l.summe[2] / l.zahl};
}

double abstand2(const std::array<double, 3>& a, const vektor::V3& p) {
    double s = 0;
    for (int c = 0; c < 3; ++c) {
        const double d = static_cast<double>(p[c]) - a[c];
        s += d * d;
    }
    return s;
}

// For each outfit bone, takes the root mean square distance of its weighted vertices from their
// mean, for example sqrt((1 + 9) / 2) ≈ 2.24 for two vertices at distances 1 and 3. For each
// vertex, it then keeps the smallest of these values among its weighted bones in v.oertlich.
void streuung(Verpflanzung& v, const std::array<Lage, 256>& lagen) {
    const auto& punkte = v.haut.haut_punkte;
    std::array<double, 256> quadrate{};
    for (const auto& p : punkte) {
        for (int k = 0; k < 4; ++k) {
            if (p.gewichte[k] != 0) quadrate[p.knochen[k]] += abstand2(mittel(lagen[p.knochen[k]]), p.position);
        }
    }
    v.da_streumass.clear();
    for (std::size_t b = 0; b < 256; ++b) {
        if (lagen[b].zahl > 0) v.da_streumass[static_cast<std::uint8_t>(b)] = std::sqrt(quadrate[b] / lagen[b].zahl);
    }
    // Starts at the largest double, so a vertex without weight never becomes the minimum that
    // kiefer_und_mund looks for.
    v.oertlich.assign(punkte.size(), std::numeric_limits<double>::max());
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        for (int k = 0; k < 4; ++k) {
            if (punkte[j].gewichte[k] == 0) continue;
            const double s = v.da_streumass[punkte[j].knochen[k]];
            if (s < v.oertlich[j]) v.oertlich[j] = s;
        }
    }
}

// Lower lips that the transfer hung on the head, upper lips on the jaw: each
// is moved to the nearest suit triangle near the mouth that agrees with the
// outfit's side of the slit.
void mundseite(Verpflanzung& v, const std::array<Lage, 256>& lagen) {
    const auto& punkte = v.haut.haut_punkte;
    v.mundseite.assign(punkte.size(), 0);
    // Without a suit jaw or suit vertices, every mundseite entry stays 0 (undecided), which later
    // disables the side test in mund_vom_vorbild.
    const auto kiefer = knochen_nr(v.ct_knochen, "BF Jaw");
    if (!kiefer || v.ct_punkte.empty()) return;
    Lage ct_kiefer;
    for (std::size_t i = 0; i < v.ct_punkte.size(); ++i) {
        // Counts a suit vertex as jaw when its binding names the jaw at all; the weight of that
        // entry is not looked at.
        if (std::ranges::find(v.ct_bindung[i], *kiefer, &Gewicht::knochen) == v.ct_bindung[i].end()) continue;
        for (int c = 0; c < 3; ++c) ct_kiefer.summe[c] += static_cast<double>(v.ct_punkte[i].position[c]);
        ++ct_kiefer.zahl;
    }
    // No suit vertex on the jaw means there is no centre to measure against, and mittel would
    // divide by zero.
    if (ct_kiefer.zahl == 0) return;
    const auto j_mitte = mittel(ct_kiefer);
    std::optional<std::uint8_t> da_kiefer;
    double naehe = kKieferNaehe;
    // Looks for the outfit bone that has at least 20 influences and whose mean lies nearest the
    // suit's jaw centre, within 3. Among equal distances, the lowest bone index wins.
    for (std::size_t b = 0; b < 256; ++b) {
        if (lagen[b].zahl < kKieferEinfluesse) continue;
        const auto m = mittel(lagen[b]);
        double d = 0;
        for (int c = 0; c < 3; ++c) d += (m[c] - j_mitte[c]) * (m[c] - j_mitte[c]);
        d = std::sqrt(d);
        if (da_kiefer ? d < naehe : d <= naehe) da_kiefer = static_cast<std::uint8_t>(b), naehe = d;
    }
    // No outfit bone qualifies as a jaw, so the sides stay undecided.
    if (!da_kiefer) return;

    // Sorts each skin vertex within 5 of the mouth by the share of its own weight on the outfit
    // jaw: 0.6 or more gives 255, 0.4 or less gives 1, and anything between gives 0. For example,
    // 150 of 200 is 0.75, which gives 255.
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& p = punkte[j];
        if (v.gesperrt[j] || !(abstand2(p.position, v.mundmitte) <= kMundnah2)) continue;
        std::uint32_t t = 0, am_kiefer = 0;
        for (int k = 0; k < 4; ++k) {
            t += p.gewichte[k];
            if (p.knochen[k] == *da_kiefer) am_kiefer += p.gewichte[k];
        }
        // A vertex without own weight stays undecided, and the share would divide by zero.
        if (t == 0) continue;
        const float s = static_cast<float>(am_kiefer) / static_cast<float>(t);
        v.mundseite[j] = s >= 0.6f ? 255 : s <= 0.4f ? 1 : 0;
    }

    // Suit triangles are gathered with a radius of 6, wider than the skin's 5, so that a lip
    // vertex near the edge still finds triangles beyond it.
    std::vector<std::uint32_t> nah;
    for (std::size_t t = 0; t < v.ziel_dreiecke.size(); ++t) {
        const auto& d = v.ziel_dreiecke[t].ecken;
        if (std::ranges::any_of(d, [&](std::uint16_t e) { return abstand2(v.ct_punkte[e].position, v.mundmitte) <= kCtMundnah2; }))
            nah.push_back(static_cast<std::uint32_t>(t));
    }
    std::uint32_t kieferseite = 0, kopfseite = 0;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto seite = v.mundseite[j];
        // Only decided vertices whose inherited binding, judged by suit bone names, disagrees with
        // their side are moved.
        if (seite == 0 || v.haut_bindung[j].empty() || stimmt(seite, kieferanteil(v.haut_bindung[j], v.ct_knochen)))
            continue;
        const auto& p = punkte[j].position;
        float bester = std::numeric_limits<float>::max();
        std::optional<Bindung> kandidat;
        // bester only drops for a triangle whose mixed binding agrees. A nearer triangle that
        // disagrees is therefore passed over without blocking farther ones that agree.
        for (const auto t : nah) {
            const auto& d = v.ziel_dreiecke[t].ecken;
            const auto& a = v.ct_punkte[d[0]].position;
            const auto& b = v.ct_punkte[d[1]].position;
            const auto& c = v.ct_punkte[d[2]].position;
            const auto q = geometrie::punkt_auf_dreieck(p, a, b, c);
            const float d2 = abstand2(q, p);
            if (!(d2 < bester)) continue;
            auto bindung =
                mischen({&v.ct_bindung[d[0]], &v.ct_bindung[d[1]], &v.ct_bindung[d[2]]}, eckgewichte(q, a, b, c));
            if (bindung.empty() || !stimmt(seite, kieferanteil(bindung, v.ct_knochen))) continue;
            kandidat = std::move(bindung);
            bester = d2;
        }
        // With no agreeing triangle near the mouth, the inherited binding is kept.
        if (!kandidat) continue;
        v.haut_bindung[j] = std::move(*kandidat);
        // The distance to the new triangle replaces the recorded transfer distance; max keeps the
        // root away from a negative value.
        v.haut_abstand[j] = std::sqrt(std::max(bester, 0.0f));
        ++(seite == 255 ? kieferseite : kopfseite);
    }
    if (kieferseite + kopfseite > 0) {
        v.bericht.zeilen.push_back(
            text::f("  Mundseite nachgezogen (DA-Kiefer Nr {}): {} Punkte auf die Kieferseite, {} auf die Kopfseite",
                    unsigned{*da_kiefer}, kieferseite, kopfseite));
    }
}

// The fine mouth bones' weight goes to the heaviest other bone, or to the
// jaw where they carried all of it.
void maske_loesen(Verpflanzung& v, std::uint8_t kiefer) {
    // The fine bones are suit bones whose name contains "Mouth" or is exactly "BF Cheeks", looked
    // for only among the first 256, which is all a byte can name.
    std::vector<std::uint8_t> fein;
    for (std::size_t i = 0; i < v.ct_knochen.size() && i < 256; ++i) {
        const auto& name = v.ct_knochen[i].name;
        if (name.contains("Mouth") || name == "BF Cheeks") fein.push_back(static_cast<std::uint8_t>(i));
    }
    if (fein.empty()) return;
    std::uint32_t punkte = 0;
    std::uint64_t gewicht = 0;
    for (std::size_t j = 0; j < v.haut_bindung.size(); ++j) {
        auto& b = v.haut_bindung[j];
        // Skips locked vertices and bindings that name no fine bone, whatever the weight of the
        // entry.
        if (v.gesperrt[j] ||
            std::ranges::none_of(b, [&](const Gewicht& e) { return std::ranges::find(fein, e.knochen) != fein.end(); }))
            continue;
        // The amounts abnehmen returns are summed only for the report line.
        gewicht += abnehmen(b, fein, kiefer);
        ++punkte;
    }
    if (punkte > 0) {
        v.bericht.zeilen.push_back(
            text::f("   Maske von den Lippen geloest: {} Punkte, {} Gewicht von {} feinen Mundknochen umgehaengt "
                    "(Kiefer bleibt)",
                    punkte, gewicht, fein.size()));
    }
}

}  // namespace

// Returns the first bone with that name; a match at index 256 or beyond gives nullopt, just like
// no match.
std::optional<std::uint8_t> knochen_nr(std::span<const skelett::KnochenSatz> knochen, std::string_view name) {
    const auto it = std::ranges::find(knochen, name, &skelett::KnochenSatz::name);
    // A bone past 255 cannot stand in a binding.
    if (it == knochen.end() || it - knochen.begin() > 255) return std::nullopt;
    return static_cast<std::uint8_t>(it - knochen.begin());
}

std::string_view knochenname(std::span<const skelett::KnochenSatz> knochen, std::uint32_t k) {
    // An index beyond the list prints as "?", so report lines never read out of range.
    return k < knochen.size() ? std::string_view(knochen[k].name) : "?";
}

// Counts "BF Jaw" and names ending in "BtmMouth" fully, and other names ending in " Mouth" at
// half. Entries whose index lies beyond the list still add to the total. For example, 100 on BF
// Jaw, 100 on a " Mouth" bone and 200 elsewhere give 150 / 400 = 0.375; an empty binding gives 0.
float kieferanteil(const Bindung& b, std::span<const skelett::KnochenSatz> knochen) {
    float teil = 0, alle = 0;
    for (const auto& e : b) {
        const auto w = static_cast<float>(e.gewicht);
        alle += w;
        if (e.knochen >= knochen.size()) continue;
        const auto& name = knochen[e.knochen].name;
        if (name == "BF Jaw" || name.ends_with("BtmMouth")) {
            teil += w;
        } else if (name.ends_with(" Mouth")) {
            teil += w * 0.5f;
        }
    }
    return alle == 0 ? 0.0f : teil / alle;
}

// The order matters. streuung fills oertlich for the openness test, and mundmitte must be set
// before mundseite reads it.
Ergebnis<void> kiefer_und_mund(Verpflanzung& v) {
    const auto& punkte = v.haut.haut_punkte;
    const auto lagen = eigene_lagen(punkte);
    streuung(v, lagen);

    const auto welt = skelett::knochen_welt(v.ct_knochen);
    // The mouth centre is the mean of the world positions of the suit bones whose name contains
    // "Mouth". If there are none, the loop adds nothing and the centre stays at the origin.
    const auto mundknochen = std::ranges::count_if(v.ct_knochen, [](const auto& k) { return k.name.contains("Mouth"); });
    v.mundmitte = {};
    for (std::size_t i = 0; i < v.ct_knochen.size(); ++i) {
        if (!v.ct_knochen[i].name.contains("Mouth")) continue;
        for (int c = 0; c < 3; ++c) v.mundmitte[c] += welt[i].position[c] / static_cast<float>(mundknochen);
    }
    mundseite(v, lagen);

    v.kiefer_rueckgabe.clear();
    v.lippen_vorgemerkt.assign(punkte.size(), std::nullopt);
    // The smallest per-vertex scatter among skin within 5 of the mouth: a bone that stays local
    // there means the outfit moves its mouth.
    double streumass = std::numeric_limits<double>::max();
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        if (vektor::laenge(vektor::minus(punkte[j].position, v.mundmitte)) <= 5.0f && v.oertlich[j] < streumass)
            streumass = v.oertlich[j];
    }
    // The negated test also catches the case where no vertex was near, since the value then stays
    // at the largest double. For example, 3.2 means open, while 7 or no vertex at all means
    // closed.
    if (!(streumass < kOffenUnter)) {
        v.mund_zu = true;
        // With a closed mouth, the fine mouth weights go to "BF Jaw", or to bone 6 when the suit
        // lacks it; this is skipped for a skin without vertices.
        if (!punkte.empty()) maske_loesen(v, knochen_nr(v.ct_knochen, "BF Jaw").value_or(kKieferErsatz));
        return {};
    }
    v.mund_zu = false;
    std::uint32_t lippen = 0;
    // Lips come from the model only when one is given and its bytes differ from v.objekt;
    // otherwise the inherited lips stay.
    if (v.mund && !std::ranges::equal(*v.mund, v.objekt)) {
        VERSUCH(n, mund_vom_vorbild(*v.mund, v.paket, punkte, v.lippen_vorgemerkt, v.gesperrt, v.mundmitte,
                                    v.mundseite, v.ct_knochen));
        lippen = n;
    }
    v.bericht.zeilen.push_back(
        lippen == 0
            ? text::f("  Mund offen (DAs oertlichster Fensterknochen: Streumass {:.1}) -- CTs Lippen bleiben vererbt",
                      streumass)
            : text::f("  Mund offen (DAs oertlichster Fensterknochen: Streumass {:.1}) -- Lippen nach dem offenen "
                      "Vorbild vorgemerkt ({} Punkte)",
                      streumass, lippen));
    return {};
}

// Reads the open-mouth model, keeps its triangles that have a corner within 12 of the mouth, and
// finds for each unlocked skin vertex within 5 the nearest one, preferring a triangle whose
// blended binding agrees with the vertex's mouth side. The blended binding, renamed to suit bones,
// is noted in lippen without touching haut_bindung. Returns how many were noted.
Ergebnis<std::uint32_t> mund_vom_vorbild(std::span<const std::uint8_t> modell, const upkg::Paket& paket,
                                         std::span<const skelett::RenderVertex> haut_punkte,
                                         std::vector<std::optional<Bindung>>& lippen,
                                         std::span<const std::uint8_t> gesperrt, const vektor::V3& mundmitte,
                                         std::span<const std::uint8_t> mundseite,
                                         std::span<const skelett::KnochenSatz> knochen) {
    auto mesh = skelett::lese_mit_namen(modell, paket.namen);
    if (!mesh) return std::unexpected(text::f("Vorbild: {}", mesh.error().debug()));
    const auto render = skelett::finde_render(modell, *mesh);
    if (!render) return std::unexpected("Vorbild: kein Renderteil");
    const auto abschnitte = zielabschnitte_lesen(modell, *mesh, paket);
    if (abschnitte.empty()) return std::unexpected("Vorbild: keine Abschnitte");
    const auto vorbild_knochen = skelett::knochen(modell, paket.namen);

    // Model bone to suit bone by name; bones past 255 on either side cannot
    // stand in a binding and stay unmapped.
    std::array<std::optional<std::uint8_t>, 256> karte;
    // Model bone to suit bone by name.
    for (std::size_t m = 0; m < vorbild_knochen.size() && m < 256; ++m) karte[m] = knochen_nr(knochen, vorbild_knochen[m].name);

    const auto& mp = render->vertices;
    struct Dreieck {
        std::array<std::uint16_t, 3> ecken;
    };
    std::vector<Dreieck> nah;
    std::vector<Bindung> bindung(mp.size());
    for (std::size_t s = 0; s < abschnitte.size(); ++s) {
        const auto& a = abschnitte[s].abschnitt;
        const auto& palette = abschnitte[s].palette;
        const auto& ind = render->indizes;
        // i + 2 < ende: a strip shorter than two indices draws nothing.
        const std::uint64_t ende = std::min<std::uint64_t>(std::uint64_t{a.erster_index} + a.bandlaenge + 2, ind.size());
        for (std::uint64_t i = a.erster_index; i + 2 < ende; ++i) {
            const std::array<std::uint16_t, 3> d{ind[i], ind[i + 1], ind[i + 2]};
            // Triangles with a repeated corner have no area and are dropped.
            if (d[0] == d[1] || d[1] == d[2] || d[0] == d[2]) continue;
            for (const auto e : d) {
                // A corner outside the vertex list aborts the whole model read with an error.
                if (e >= mp.size())
                    return std::unexpected(text::f("Vorbild: Abschnitt {} nennt im Band Punkt {} von {}", s, e, mp.size()));
            }
            if (std::ranges::none_of(d, [&](std::uint16_t e) { return abstand2(mp[e].position, mundmitte) < kVorbildMundnah2; }))
                continue;
            nah.push_back({d});
            for (const auto e : d) {
                // Each model vertex's binding is built once, with the palette of the first section
                // that reached it.
                if (bindung[e].empty()) bindung[e] = echte_bindung(mp[e], palette);
            }
        }
    }
    if (nah.empty()) return std::unexpected("Vorbild: kein Dreieck am Mund");

    std::uint32_t gezaehlt = 0;
    // Every span is bounds-checked; a vertex with no entry in gesperrt or mundseite counts as
    // unlocked or undecided.
    for (std::size_t j = 0; j < haut_punkte.size() && j < lippen.size(); ++j) {
        const auto& p = haut_punkte[j].position;
        if ((j < gesperrt.size() && gesperrt[j]) || !(abstand2(p, mundmitte) <= kMundnah2)) continue;
        const std::uint8_t seite = j < mundseite.size() ? mundseite[j] : 0;
        float naechst = std::numeric_limits<float>::max(), stimmend = naechst;
        const Dreieck* bestes = nullptr;
        const Dreieck* bestes_stimmend = nullptr;
        std::array<float, 3> faktoren{}, faktoren_stimmend{};
        for (const auto& d : nah) {
            const auto& a = mp[d.ecken[0]].position;
            const auto& b = mp[d.ecken[1]].position;
            const auto& c = mp[d.ecken[2]].position;
            const auto q = geometrie::punkt_auf_dreieck(p, a, b, c);
            const float d2 = abstand2(q, p);
            const auto f = eckgewichte(q, a, b, c);
            // One pass keeps two minima: the nearest triangle of all, and the nearest that agrees
            // with the side. With side 0, every triangle agrees.
            if (d2 < naechst) naechst = d2, bestes = &d, faktoren = f;
            if (!(d2 < stimmend)) continue;
            if (seite != 0) {
                Bindung paare;
                for (int k = 0; k < 3; ++k) {
                    for (const auto& e : bindung[d.ecken[k]])
                        paare.push_back({e.knochen, zahl::gerundet<std::uint16_t>(static_cast<float>(e.gewicht) * f[k])});
                }
                // The side is judged by the model's own bone names, before any mapping to suit
                // bones.
                if (!stimmt(seite, kieferanteil(paare, vorbild_knochen))) continue;
            }
            stimmend = d2, bestes_stimmend = &d, faktoren_stimmend = f;
        }
        // When no triangle agrees, the nearest triangle is used anyway.
        if (bestes_stimmend) bestes = bestes_stimmend, faktoren = faktoren_stimmend;
        if (!bestes) continue;

        // Weight on model bones that have no suit counterpart is gathered as lost instead of being
        // mapped.
        std::map<std::uint8_t, float> mischung;
        float alle = 0, verloren = 0;
        for (int k = 0; k < 3; ++k) {
            for (const auto& e : bindung[bestes->ecken[k]]) {
                const float x = static_cast<float>(e.gewicht) * faktoren[k];
                alle += x;
                if (karte[e.knochen]) {
                    mischung[*karte[e.knochen]] += x;
                } else {
                    verloren += x;
                }
            }
        }
        if (mischung.empty()) continue;
        // Scales the mapped weights back up to the blended total. For example, alle 200 with 50
        // lost gives 200 / 150 ≈ 1.33, so 150 mapped becomes 200 again.
        const float mass = verloren > 0 && verloren < alle ? alle / (alle - verloren) : 1.0f;
        Bindung neu;
        for (const auto& [k, x] : mischung) neu.push_back({k, zahl::gerundet<std::uint16_t>(x * mass)});
        sortieren(neu);
        // A binding that is empty after sortieren notes nothing for this vertex.
        if (neu.empty()) continue;
        lippen[j] = std::move(neu);
        ++gezaehlt;
    }
    return gezaehlt;
}

}  // namespace dasam
