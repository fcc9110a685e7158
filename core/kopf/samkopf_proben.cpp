// The diagnostic probes between the stages of a mesh rebuild: how the tube
// ends and the front bevels of the optics sit after a stage, written only
// when their switches are set.
#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

using vektor::V3;

}  // namespace

// Appends one line per tube or bevel to the rebuild report, labelled with `marke` and the index,
// each time it is called. It changes no geometry.
void proben(Umbau& u, const Optikformen& formen, std::string_view marke) {
    auto& zeilen = u.bericht.zeilen;
    const auto& punkte = u.netz.punkte;
    if (schalter::gesetzt("HORNPROBE")) {
        for (std::size_t i = 0; i < formen.rohre.size(); ++i) {
            const auto& rohr = formen.rohre[i].rohr;
            const V3 a = brille::einheit(rohr.achse);
            const float wand = rohr.radius_bei(rohr.t_bis);
            float groesster = 0;
            V3 wo{0, 0, 0};
            for (const auto& p : punkte) {
                const V3 d = vektor::minus(p, rohr.ursprung);
                const float t = vektor::punkt(d, a);
                // Only points in an axial window around the tube end, from 0.7 before `t_bis` to
                // 0.6 past it, are measured.
                if (t < rohr.t_bis - 0.7f || t > rohr.t_bis + 0.6f) continue;
                const V3 w = vektor::minus(d, vektor::mal(a, t));
                const float l = vektor::laenge(w);
                // Points whose radial offset has negative z, or that lie more than twice the wall
                // radius off the axis, are ignored. With no point left, the line reports 0 at the
                // origin.
                if (w[2] < 0.0f || l > 2.0f * wand) continue;
                if (l > groesster) {
                    groesster = l;
                    wo = p;
                }
            }
            zeilen.push_back(text::f("Hornprobe {} {}: groesster Radius oben hinten {:.3} (Wand {:.3}) bei [{:.2} {:.2} {:.2}]",
                                     marke, i, groesster, wand, wo[0], wo[1], wo[2]));
        }
    }
    if (schalter::gesetzt("FASENPROBE")) {
        for (std::size_t i = 0; i < formen.fasen.size(); ++i) {
            const auto& f = formen.fasen[i];
            std::uint32_t gezaehlt = 0, daneben = 0;
            float groesste = 0;
            for (const auto& p : punkte) {
                const auto x = brille::axial(f.ursprung, f.achse, p);
                // Only points inside the bevel's band are counted. A point counts as off the bevel
                // when its axial position misses the profile `t_bei(r)` by more than 0.02.
                if (!f.im_band(x)) continue;
                const float ab = std::fabs(x.t - f.t_bei(x.r));
                ++gezaehlt;
                daneben += ab > 0.02f;
                groesste = std::max(groesste, ab);
            }
            zeilen.push_back(
                text::f("Fasenprobe {} {}: {} Punkte, {} daneben, max {:.4}", marke, i, gezaehlt, daneben, groesste));
        }
    }
}

}  // namespace samkopf
