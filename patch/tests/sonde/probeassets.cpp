// Build-time tool: writes an asset folder whose HUD and picture groups are
// complete, every picture a flat-coloured PNG of the size the pipeline
// checks. Nothing of the game: the probe's build embeds this folder as a
// user's build embeds the real one.
//
//   probeassets <folder>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "gruppen.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: probeassets <folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path ordner = argv[1];
    // Flat pictures compress to almost nothing even at the fastest level.
    stbi_write_png_compression_level = 1;
    int nummer = 0;
    for (auto g : {fenster::Gruppe::Hud, fenster::Gruppe::Bilder}) {
        for (const auto& e : fenster::gruppeneintraege(g)) {
            const auto [b, h] = e.groesse.value();
            // Each picture its own colour, so a mixed-up entry shows.
            ++nummer;
            const std::uint8_t farbe[3] = {static_cast<std::uint8_t>(nummer * 37), static_cast<std::uint8_t>(nummer * 11),
                                           static_cast<std::uint8_t>(255 - nummer)};
            std::vector<std::uint8_t> rgb(std::size_t{b} * h * 3);
            for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = farbe[i % 3];
            const auto pfad = ordner / e.name;
            std::filesystem::create_directories(pfad.parent_path());
            if (!stbi_write_png(pfad.string().c_str(), static_cast<int>(b), static_cast<int>(h), 3, rgb.data(),
                                static_cast<int>(b) * 3)) {
                std::fprintf(stderr, "probeassets: cannot write %s\n", pfad.string().c_str());
                return 1;
            }
        }
    }
    return 0;
}
