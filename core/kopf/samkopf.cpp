/*
 * Makes a relief source that borrows the caller's package and bytes and starts with no cached
 * height maps.
 */
#include "kopf/samkopf.hpp"

namespace samkopf {

Relief Relief::neu(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, float staerke) {
    return Relief{&paket, bytes, staerke, {}};
}

}  // namespace samkopf
