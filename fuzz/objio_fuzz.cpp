// OBJ text: every corner a triangle names must exist.
#include <string_view>

#include "eingabe.hpp"
#include "objio.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto obj = objio::lese_obj(std::string_view(reinterpret_cast<const char*>(daten), groesse));
    if (!obj) return 0;
    for (const auto& d : obj->dreiecke) {
        for (const auto& e : d) {
            fuzz::zusage(e.position < obj->positionen.size(), "Ecke nennt einen Punkt");
            fuzz::zusage(e.uv == objio::KEINE_UV || e.uv < obj->uvs.size(), "Ecke nennt eine UV");
        }
    }
    return 0;
}
