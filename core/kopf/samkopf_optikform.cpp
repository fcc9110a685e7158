// The optics kept on their measured shapes while the head is refined: the
// points a refinement puts on chords pushed out onto the tubes, domes and
// bevels, and the cross-sections of the optics without a tube made round.
#include <algorithm>
#include <limits>

#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

float abstand(const vektor::V3& a, const vektor::V3& b) { return vektor::laenge(vektor::minus(a, b)); }

}  // namespace

void optiken_formen(Umbau& u, Optikformen& o, std::span<const std::array<std::uint32_t, 2>> eltern) {
    auto& netz = u.netz;
    for (auto& e : o.rohre) {
        brille::wand_vererben(e.wand, netz, eltern);
        brille::auf_rohr_schnappen(netz.punkte, e.rohr, e.wand);
    }
    for (const auto& k : o.kuppeln) brille::auf_kuppel_schnappen(netz, k, o.leuchten);
    for (const auto& f : o.fasen) {
        // The tube wall next to the ring stays on the tube: its front ring
        // lies within the ring's band too.
        const auto rohr = std::ranges::find_if(
            o.rohre, [&](const Rohreintrag& e) { return abstand(e.rohr.ursprung, f.ursprung) < 0.5f; });
        brille::auf_fase_schnappen(netz.punkte, f,
                                   rohr == o.rohre.end() ? std::span<const std::uint8_t>{} : std::span(rohr->wand));
    }
}

void querschnitte_runden(Umbau& u, const Optikformen& o) {
    auto& netz = u.netz;
    // The lens itself (every point of a glow triangle) keeps its outline;
    // only what rings it is made round.
    std::vector<std::uint8_t> maske(netz.punkte.size(), 1);
    for (const auto& d : netz.dreiecke) {
        if (!o.leuchten(d.material)) continue;
        for (const auto e : d.ecken) {
            if (e < netz.ecken.size() && netz.ecken[e].punkt < maske.size()) maske[netz.ecken[e].punkt] = 0;
        }
    }
    for (std::size_t i = 0; i < o.optiken.size(); ++i) {
        const auto& optik = o.optiken[i];
        if (std::ranges::any_of(o.rohre, [&](const Rohreintrag& e) { return abstand(e.rohr.ursprung, optik.mitte) < 0.5f; })) {
            continue;
        }
        // Not as far as halfway to the next optic, so two lenses side by
        // side are not drawn into one ring.
        float naechste = std::numeric_limits<float>::max();
        for (std::size_t j = 0; j < o.optiken.size(); ++j) {
            if (j != i) naechste = std::min(naechste, abstand(optik.mitte, o.optiken[j].mitte));
        }
        brille::runde_querschnitte(netz.punkte, optik.mitte, optik.achse,
                                   std::min(0.45f * naechste, 1.6f * optik.groesse), -1.0f, 2.8f * optik.groesse, 0.2f,
                                   0.12f, maske);
    }
}

}  // namespace samkopf
