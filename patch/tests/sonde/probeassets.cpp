// Build-time tool, run under the build's emulator: writes the test kit's
// asset folder (kit::assetordner), which holds every install group whole,
// and checks it against the window's group lists. Nothing of the games: the
// probe's build embeds this folder as a user's build embeds the real one.
//
//   probeassets <folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "gruppen.hpp"
#include "kit/ganzes_spiel.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: probeassets <folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path ordner = argv[1];
    std::set<std::string> namen;
    for (const auto& e : kit::assetordner()) {
        const auto pfad = ordner / e.name;
        std::filesystem::create_directories(pfad.parent_path());
        std::ofstream aus(pfad, std::ios::binary);
        aus.write(reinterpret_cast<const char*>(e.bytes.data()), static_cast<std::streamsize>(e.bytes.size()));
        if (!aus) {
            std::fprintf(stderr, "probeassets: cannot write %s\n", pfad.string().c_str());
            return 1;
        }
        namen.insert(e.name);
    }
    for (auto g : fenster::GRUPPEN) {
        for (const auto& e : fenster::gruppeneintraege(g)) {
            if (!namen.contains(e.name)) {
                std::fprintf(stderr, "probeassets: the %s group lacks %s\n", std::string(fenster::gruppenname(g)).c_str(),
                             e.name.c_str());
                return 1;
            }
        }
    }
    return 0;
}
