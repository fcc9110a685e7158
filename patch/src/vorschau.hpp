// Which pictures the preview panel lists for the item it shows.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "stand.hpp"

namespace fenster {

struct Vorschaueintrag {
    std::string_view bild;  // key of the preview table
    std::string_view titel;
    bool operator==(const Vorschaueintrag&) const = default;
};

// One to eight entries for the last hovered option, else the preview item.
std::vector<Vorschaueintrag> vorschau_liste(const Stand& st);

struct Groesse {
    std::int32_t breite, hoehe;
    bool operator==(const Groesse&) const = default;
};

// Drawn size of a bw x bh bitmap in an area of aw x ah: scaled by the
// tighter ratio, limited to 5 % .. 300 %.
Groesse einpassen(std::int32_t bw, std::int32_t bh, std::int32_t aw, std::int32_t ah);

}  // namespace fenster
