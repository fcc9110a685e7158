// HUD icons, layouts and pictures: the HUDB backup file that keeps the
// shipped bytes of the entries they replace.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "einbau.hpp"

namespace hud {

// "HUDB", the entry count, then per entry its name and its bytes, each after
// a u32 length.
std::vector<std::uint8_t> sicherung_schreiben(std::span<const einbau::Eintrag> eintraege);
std::expected<std::vector<einbau::Eintrag>, std::string> sicherung_lesen(std::span<const std::uint8_t> bytes);

}  // namespace hud
