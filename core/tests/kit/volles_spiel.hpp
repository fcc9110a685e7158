// A shipped container that a complete HUD and picture group installs into:
// the container of kit/einbau_spiel.hpp with, besides, every icon of the
// redrawn HUD set and every replaceable picture, each a DDS at a quarter of
// its redrawn width and height (the pictures keep their aspect ratio).
#pragma once

#include "kit/container.hpp"

namespace kit {

UmdBau volles_spiel_container();

}  // namespace kit
