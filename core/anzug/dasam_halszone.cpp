// The neck zone: the weights carried over from the suit are a poor guess
// where the outfit's collar and neck meet the head, so the zone takes the
// outfit's own binding there, its bones translated into the suit's. Each
// outfit bone that weights the zone is matched to a suit bone: the one
// suit joint its box of heavy weights holds, else the suit bone most of the
// transplanted weight under it votes for, else the same among the suit
// bones near its box, else the mirror of a matched bone across x = 0.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "anzug/dasam_schritte.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"

namespace dasam {

namespace {

// A vote carries a bone with this share of the mass; the near bones lie
// within kNah of the box; a mirror box matches within kSpiegel per bound.
constexpr double kMehrheit = 0.55;
constexpr float kNah = 10.0f;
constexpr float kSpiegel = 1.5f;
// More unmatched outfit mass than this share, and the zone keeps its
// transplanted binding.
constexpr double kFehlmasse = 0.03;
// Skin this much on the outfit's jaw is the chin.
constexpr float kKinn = 0.95f;

float glatt(float t) {
    const float c = t > 0 ? (t < 1 ? t : 1.0f) : 0.0f;  // NaN gives 0
    return c * c * (3.0f - 2.0f * c);
}

// Per axis the distance outside the box, 0 inside.
float kastenabstand(const Kasten& k, const vektor::V3& p) {
    float s = 0;
    for (int c = 0; c < 3; ++c) {
        const float d = p[c] < k.lo[c] ? k.lo[c] - p[c] : p[c] > k.hi[c] ? p[c] - k.hi[c] : 0.0f;
        s += d * d;
    }
    return std::sqrt(s);
}

bool spiegelbild(const Kasten& a, const Kasten& b) {
    return std::fabs(a.lo[0] + b.hi[0]) < kSpiegel && std::fabs(a.hi[0] + b.lo[0]) < kSpiegel &&
           std::fabs(a.lo[1] - b.lo[1]) < kSpiegel && std::fabs(a.hi[1] - b.hi[1]) < kSpiegel &&
           std::fabs(a.lo[2] - b.lo[2]) < kSpiegel && std::fabs(a.hi[2] - b.hi[2]) < kSpiegel;
}

// " L " for " R " and back, every one; none when the name has neither.
std::optional<std::string> gespiegelt(std::string_view name) {
    std::string von = " L ", nach = " R ";
    if (!name.contains(von)) {
        if (!name.contains(nach)) return std::nullopt;
        std::swap(von, nach);
    }
    std::string aus;
    std::size_t i = 0;
    for (auto p = name.find(von); p != std::string_view::npos; p = name.find(von, i)) {
        aus.append(name.substr(i, p - i)).append(nach);
        i = p + von.size();
    }
    aus.append(name.substr(i));
    return aus;
}

// The heaviest vote among the given bones, the lower bone of equal masses,
// if it carries kMehrheit of their sum.
std::optional<std::uint8_t> mehrheit(const std::map<std::uint8_t, double>& stimmen, auto&& zaehlt) {
    double summe = 0, best = 0;
    std::optional<std::uint8_t> sieger;
    for (const auto& [g, m] : stimmen) {
        if (!zaehlt(g)) continue;
        summe += m;
        if (!sieger || m > best) {
            sieger = g;
            best = m;
        }
    }
    if (!(summe > 0) || !(best >= kMehrheit * summe)) return std::nullopt;
    return sieger;
}

std::string notiz(const Verpflanzung& v, const std::map<std::uint8_t, double>& stimmen) {
    double summe = 0;
    std::vector<std::pair<std::uint8_t, double>> reihe;
    for (const auto& [g, m] : stimmen) {
        summe += m;
        reihe.emplace_back(g, m);
    }
    std::ranges::stable_sort(reihe, [](const auto& x, const auto& y) { return x.second > y.second; });
    std::string s;
    for (std::size_t i = 0; i < reihe.size() && i < 3; ++i) {
        if (!s.empty()) s += ", ";
        s += text::f("{} {:.0} %", knochenname(v.ct_knochen, reihe[i].first),
                     reihe[i].second * 100.0 / std::max(summe, 1e-9));
    }
    return s;
}

// The zone bounds of a pass: the largest float as lower bounds, its
// negative as upper ones, until a position widens them.
struct Rahmen {
    vektor::V3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max()};
    vektor::V3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max()};

    void dazu(const vektor::V3& p) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
};

bool hals_rumpf(std::string_view n) {
    return n == "B" || n == "B Neck" || n == "B Spine" || n == "B Spine1" || n == "B Spine2" || n == "B Pelvis" ||
           n == "B PouchBack" || n == "B L Clavicle" || n == "B R Clavicle";
}

// Neck and trunk weight moved to the jaw; returns the weight moved.
std::uint32_t ans_kinn(Bindung& b, const std::array<bool, 256>& rumpf, std::uint8_t kiefer) {
    std::uint32_t bewegt = 0;
    for (const auto& e : b) {
        if (rumpf[e.knochen]) bewegt += e.gewicht;
    }
    if (bewegt == 0) return 0;
    std::erase_if(b, [&](const Gewicht& e) { return rumpf[e.knochen]; });
    const auto dazu = [&](std::uint32_t w) {
        return static_cast<std::uint16_t>(std::min<std::uint32_t>(w + bewegt, 65535));
    };
    const auto it = std::ranges::find(b, kiefer, &Gewicht::knochen);
    if (it != b.end())
        it->gewicht = dazu(it->gewicht);
    else
        b.push_back({kiefer, dazu(0)});
    sortieren(b);
    return bewegt;
}

void kinn(Verpflanzung& v, const std::map<std::uint8_t, std::uint8_t>& zuordnung) {
    const auto kiefer = knochen_nr(v.ct_knochen, "BF Jaw");
    if (!kiefer) return;
    std::array<bool, 256> rumpf{};
    for (std::size_t i = 0; i < v.ct_knochen.size() && i < 256; ++i) rumpf[i] = hals_rumpf(v.ct_knochen[i].name);
    std::array<bool, 256> am_kiefer{};
    for (const auto& [d, g] : zuordnung) am_kiefer[d] = g == *kiefer;

    const auto& punkte = v.haut.haut_punkte;
    std::uint32_t zahl = 0;
    float summe = 0;
    Punktkasten kasten;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        if (v.gesperrt[j] || v.haut_bindung[j].empty()) continue;
        std::uint32_t alle = 0, am = 0;
        for (int k = 0; k < 4; ++k) {
            alle += punkte[j].gewichte[k];
            if (am_kiefer[punkte[j].knochen[k]]) am += punkte[j].gewichte[k];
        }
        if (alle == 0 || !(static_cast<float>(am) >= kKinn * static_cast<float>(alle))) continue;
        std::uint32_t bewegt = ans_kinn(v.haut_bindung[j], rumpf, *kiefer);
        if (j < v.lippen_vorgemerkt.size() && v.lippen_vorgemerkt[j])
            bewegt = std::max(bewegt, ans_kinn(*v.lippen_vorgemerkt[j], rumpf, *kiefer));
        if (bewegt == 0) continue;
        ++zahl;
        summe += static_cast<float>(bewegt) / 255.0f;
        kasten.dazu(punkte[j].position);
    }
    if (zahl > 0)
        v.bericht.zeilen.push_back(
            text::f("  Kinn folgt dem Kiefer: {} Punkte (DA starr am Mundboden) von Hals/Rumpf befreit, im Mittel "
                    "{:.0} % umgehaengt, bei {}",
                    zahl, summe * 100.0f / static_cast<float>(zahl), kasten.text()));
}

}  // namespace

float halsgewicht(const vektor::V3& p, const vektor::V3& mundmitte) {
    const float x = p[0], y = p[1], z = p[2];
    // Written so that a coordinate that is not a number lies outside.
    if (!(std::fabs(x) < 9.5f && z >= 55.0f && z <= 71.0f)) return 0;
    const float d = vektor::laenge(vektor::minus(p, mundmitte));
    return glatt((z - 55.0f) / 3.0f) * glatt((71.0f - z) / 2.0f) * glatt((d - 5.0f) / 3.0f) *
           (1.0f - glatt((-8.0f - y) / 2.0f) * (1.0f - glatt((z - 58.0f) / 3.0f)));
}

Ergebnis<void> halszone(Verpflanzung& v) {
    const auto& punkte = v.haut.haut_punkte;
    const auto welt = skelett::knochen_welt(v.ct_knochen);
    const auto hals = knochen_nr(v.ct_knochen, "B Neck");
    const auto kaesten = da_kaesten(punkte);

    // The outfit must have a neck of its own.
    bool tor = false;
    for (const auto& k : kaesten) {
        if (!k) continue;
        const auto in = im_kasten(*k, welt);
        tor = tor || (hals ? in.zahl == 1 && in.knochen == *hals : in.zahl != 1);
    }
    if (!tor) return {};

    std::vector<float> zone(punkte.size());
    std::array<bool, 256> spender{};
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& b = v.haut_bindung[j];
        if (v.gesperrt[j] || b.empty()) continue;
        zone[j] = halsgewicht(punkte[j].position, v.mundmitte);
        if (!(zone[j] > 0) || mit_brille(v, b)) continue;
        for (int k = 0; k < 4; ++k) {
            if (punkte[j].gewichte[k] != 0) spender[punkte[j].knochen[k]] = true;
        }
    }

    std::map<std::uint8_t, std::map<std::uint8_t, double>> stimmen;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& b = v.haut_bindung[j];
        const auto t = summe(b);
        if (v.gesperrt[j] || t == 0) continue;
        for (int k = 0; k < 4; ++k) {
            const auto wk = punkte[j].gewichte[k];
            if (wk == 0 || !spender[punkte[j].knochen[k]]) continue;
            auto& s = stimmen[punkte[j].knochen[k]];
            for (const auto& e : b) s[e.knochen] += double(wk) * double(e.gewicht) / double(t);
        }
    }

    std::map<std::uint8_t, std::uint8_t> zuordnung;
    std::vector<std::uint8_t> offen;
    std::map<std::uint8_t, std::string> notizen;
    for (std::size_t d = 0; d < 256; ++d) {
        if (!spender[d]) continue;
        const auto da = static_cast<std::uint8_t>(d);
        if (kaesten[d]) {
            const auto in = im_kasten(*kaesten[d], welt);
            if (in.zahl == 1 && in.knochen < 256) {
                zuordnung[da] = static_cast<std::uint8_t>(in.knochen);
                continue;
            }
        }
        const auto s = stimmen.find(da);
        if (s == stimmen.end()) {
            offen.push_back(da);
            continue;
        }
        notizen[da] = notiz(v, s->second);
        if (const auto g = mehrheit(s->second, [](std::uint8_t) { return true; }))
            zuordnung[da] = *g;
        else
            offen.push_back(da);
    }
    std::erase_if(offen, [&](std::uint8_t da) {
        const auto s = stimmen.find(da);
        if (s == stimmen.end() || !kaesten[da]) return false;
        const auto g = mehrheit(s->second, [&](std::uint8_t g) {
            return g < welt.size() && kastenabstand(*kaesten[da], welt[g].position) < kNah;
        });
        if (g) zuordnung[da] = *g;
        return g.has_value();
    });
    std::erase_if(offen, [&](std::uint8_t da) {
        if (!kaesten[da]) return false;
        for (const auto& [andere, g] : zuordnung) {
            if (!kaesten[andere] || !spiegelbild(*kaesten[da], *kaesten[andere])) continue;
            const auto name = gespiegelt(knochenname(v.ct_knochen, g));
            const auto spiegel = name ? knochen_nr(v.ct_knochen, *name) : std::nullopt;
            if (!spiegel) continue;
            zuordnung[da] = *spiegel;
            return true;
        }
        return false;
    });

    std::uint64_t alle = 0, fehlt = 0;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        if (!(zone[j] > 0)) continue;
        for (int k = 0; k < 4; ++k) {
            const auto wk = punkte[j].gewichte[k];
            alle += wk;
            if (!zuordnung.contains(punkte[j].knochen[k])) fehlt += wk;
        }
    }
    if (alle == 0) return {};
    if (double(fehlt) / double(alle) > kFehlmasse) {
        std::string nummern, stimmtext;
        for (const auto d : offen) {
            nummern += text::f("{}{}", nummern.empty() ? "" : ", ", d);
            const auto n = notizen.find(d);
            stimmtext +=
                text::f("{}Nr{}: [{}]", stimmtext.empty() ? "" : "; ", d, n != notizen.end() ? n->second : "?");
        }
        v.bericht.zeilen.push_back(
            text::f("  Halsgebiet NICHT uebernommen: {:.1} % der Spendermasse ohne eindeutigen Knochen (Nummern [{}]; "
                    "Stimmen {})",
                    double(fehlt) * 100.0 / double(alle), nummern, stimmtext));
        return {};
    }

    std::uint32_t ganz = 0, gemischt = 0;
    Rahmen rahmen;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        auto& b = v.haut_bindung[j];
        const float h = zone[j];
        if (!(h > 0) || mit_brille(v, b)) continue;
        std::map<std::uint8_t, double> c;
        bool fremd = false;
        for (int k = 0; k < 4; ++k) {
            if (punkte[j].gewichte[k] == 0) continue;
            const auto z = zuordnung.find(punkte[j].knochen[k]);
            if (z == zuordnung.end()) {
                fremd = true;
                break;
            }
            c[z->second] += punkte[j].gewichte[k];
        }
        if (fremd) continue;
        for (auto& [g, m] : c) m *= h;
        const auto t = summe(b);
        if (h < 1 && t > 0) {
            for (const auto& e : b) c[e.knochen] += double(e.gewicht) / double(t) * 255.0 * (1.0 - double(h));
        }
        Bindung neu;
        for (const auto& [g, m] : c) neu.push_back({g, zahl::gerundet<std::uint16_t>(m)});
        sortieren(neu);
        if (neu.empty()) continue;
        // In signed arithmetic: an outfit's own weights may sum above 255,
        // and the clamp then holds the first weight at 1.
        const std::int64_t erster = std::int64_t{neu[0].gewicht} + 255 - std::int64_t{summe(neu)};
        neu[0].gewicht = static_cast<std::uint16_t>(std::clamp<std::int64_t>(erster, 1, 255));
        b = std::move(neu);
        ++(h >= 1 ? ganz : gemischt);
        rahmen.dazu(punkte[j].position);
    }
    std::string paare;
    for (const auto& [d, g] : zuordnung)
        paare += text::f("{}Nr{}->{}", paare.empty() ? "" : ", ", d, knochenname(v.ct_knochen, g));
    v.bericht.zeilen.push_back(text::f(
        "  Halsgebiet aus DAs eigener Bindung uebernommen: {} Punkte ganz, {} am Rand gemischt, bei x "
        "{:.1}..{:.1}, y {:.1}..{:.1}, z {:.1}..{:.1} [{}]",
        ganz, gemischt, rahmen.lo[0], rahmen.hi[0], rahmen.lo[1], rahmen.hi[1], rahmen.lo[2], rahmen.hi[2], paare));
    kinn(v, zuordnung);
    return {};
}

}  // namespace dasam
