#include "kit/volles_spiel.hpp"

#include <algorithm>
#include <string>

#include "basis/text.hpp"
#include "einbau/hud.hpp"
#include "einbau/maps.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/hud.hpp"

namespace kit {

// Builds the full-game container. It starts from einbau_container and adds a DDS part for every
// entry of hud::VERBESSERT and maps::ERSETZT, unless a part with that name, compared without case,
// is already present.
UmdBau volles_spiel_container() {
    UmdBau bau = einbau_container();
    const auto dazu = [&](const std::string& name, std::uint32_t breite, std::uint32_t hoehe) {
        const bool da = std::ranges::any_of(bau.teile, [&](const UmdTeil& t) { return text::gleich_ohne_fall(t.name, name); });
        // The DDS is a quarter of each side, by integer division: 512 by 256 gives dds(128, 64).
        if (!da) bau.teile.push_back({name, dds(breite / 4, hoehe / 4)});
    };
    for (const auto& i : hud::VERBESSERT) dazu(i.eintrag(), i.breite, i.hoehe);
    for (const auto& b : maps::ERSETZT) dazu(b.eintrag(), b.breite, b.hoehe);
    return bau;
}

}  // namespace kit
