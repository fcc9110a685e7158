// Build-time tool: renders one labelled placeholder card per key of the
// preview table, encodes each as PNG and writes the asset blob that the
// executable embeds (layout in patch/src/ablage.hpp). Given an asset folder,
// it adds every install group the folder holds completely, checked by name
// and, for the pictures the pipeline checks by size, by PNG size.
//
//   vorschaukarten <output blob> [asset folder]

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_easy_font.h>

#include "ablage_bau.hpp"
#include "gruppen.hpp"
#include "katalog.hpp"

namespace {

using namespace fenster;

// An RGB canvas of b by h pixels, 3 bytes per pixel, row after row. All drawing ends in punkt,
// which drops pixels outside the canvas.
struct Karte {
    int b, h;
    std::vector<std::uint8_t> rgb;

    // Starts with every channel of every pixel set to grund, an even grey.
    Karte(int breite, int hoehe, std::uint8_t grund)
        : b(breite), h(hoehe), rgb(static_cast<std::size_t>(breite) * hoehe * 3, grund) {}

    // Tints every drawn pixel green: the level g goes to green and three quarters of it to red and
    // blue, so g = 200 gives (150, 200, 150).
    void punkt(int x, int y, std::uint8_t g) {
        if (x < 0 || y < 0 || x >= b || y >= h) return;
        // The row index is widened to size_t before the multiply, so the offset (y * b + x) * 3 is
        // computed in size_t, not int.
        auto* p = &rgb[(static_cast<std::size_t>(y) * b + x) * 3];
        p[0] = static_cast<std::uint8_t>(g * 3 / 4);
        p[1] = g;
        p[2] = static_cast<std::uint8_t>(g * 3 / 4);
    }
    // Fills the half-open box [x0, x1) by [y0, y1); it draws nothing when x1 <= x0 or y1 <= y0.
    void feld(int x0, int y0, int x1, int y1, std::uint8_t g) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) punkt(x, y, g);
    }
    // Takes n + 1 evenly spaced samples, where n is the longer axis extent, so neither coordinate
    // moves more than a pixel per step. Each sample stamps a square dicke pixels wide; with dicke
    // 3 that covers x-1 to x+1. A zero-length line still stamps once, because n is at least 1.
    void linie(float x0, float y0, float x1, float y1, std::uint8_t g, int dicke = 3) {
        const float laenge = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        const int n = std::max(1, static_cast<int>(laenge));
        for (int i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
            const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
            feld(x - dicke / 2, y - dicke / 2, x - dicke / 2 + dicke, y - dicke / 2 + dicke, g);
        }
    }
    // Joins consecutive points of the list, each scaled by k and shifted by (x, y); a list of one
    // point draws nothing.
    void zug(std::initializer_list<std::pair<float, float>> punkte, float x, float y, float k, std::uint8_t g) {
        const std::pair<float, float>* vorher = nullptr;
        for (const auto& p : punkte) {
            if (vorher) linie(x + vorher->first * k, y + vorher->second * k, x + p.first * k, y + p.second * k, g);
            vorher = &p;
        }
    }
    // Approximates the circle with 64 straight chords.
    void kreis(float cx, float cy, float r, std::uint8_t g) {
        for (int i = 0; i < 64; ++i) {
            const float a0 = static_cast<float>(i) * 6.2831853f / 64, a1 = static_cast<float>(i + 1) * 6.2831853f / 64;
            linie(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), g);
        }
    }

    // ASCII text in the stb easy font, k pixels per font unit; returns its width.
    int text(std::string s, int x, int y, int k, std::uint8_t g) {
        // Characters outside printable ASCII 32 to 126 become '-', since only that range is drawn.
        for (char& c : s) {
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '-';
        }
        // Reserves 300 bytes per character plus 1000 spare for the vertex data stb_easy_font_print
        // writes.
        std::vector<char> puffer(s.size() * 300 + 1000);
        const int quads = stb_easy_font_print(0, 0, s.data(), nullptr, puffer.data(), static_cast<int>(puffer.size()));
        for (int q = 0; q < quads; ++q) {
            // Each quad is four vertices of 16 bytes (three floats plus a 4-byte colour), 64 bytes
            // in all. Floats 0-1 are the first corner and floats 8-9 the third, opposite corner,
            // so each quad becomes one filled box scaled by k.
            const auto* v = reinterpret_cast<const float*>(puffer.data() + q * 64);
            const float x0 = v[0], y0 = v[1], x1 = v[8], y1 = v[9];
            feld(x + static_cast<int>(x0 * k), y + static_cast<int>(y0 * k), x + static_cast<int>(x1 * k),
                 y + static_cast<int>(y1 * k), g);
        }
        return stb_easy_font_width(s.data()) * k;
    }
    // Width in unscaled font units.
    int breite_von(std::string s) const { return stb_easy_font_width(s.data()); }
    // The largest scale up to `max` at which the text fits the card's width.
    int passend(const std::string& s, int max) const { return std::clamp((b - 40) / std::max(1, breite_von(s)), 1, max); }
};

// Searches the tables in this order and returns the first match; a key found in none of them is
// returned as its own label.
std::string beschriftung(std::string_view schluessel) {
    for (const auto& z : ZEILEN)
        for (const auto& w : z.wahlen)
            if (w.bild == schluessel) return std::string(z.titel) + ": " + std::string(w.label);
    for (const auto& z : GEWEHRZEILEN)
        for (const auto& w : z.wahlen)
            if (w.bild == schluessel) return std::string(z.titel) + ": " + std::string(w.label);
    for (std::size_t o = 0; o < std::size(SAM_ANSICHTEN); ++o)
        for (std::size_t i = 0; i < 8; ++i)
            if (SAM_ANSICHTEN[o][i] == schluessel)
                return std::string(ZEILEN[ZEILE_SAM].wahlen[o].label) + ", " + std::string(SAM_TITEL[i]);
    for (std::size_t v = 0; v < std::size(ANZUG_BILDER); ++v)
        for (std::size_t i = 0; i < 2; ++i)
            if (ANZUG_BILDER[v][i] == schluessel) return "DA outfit " + std::string(ANZUG_TITEL[v][i]);
    for (const auto& g : GALERIE)
        if (g.bild == schluessel) return std::string(g.titel);
    for (std::size_t i = 0; i < GEWEHR_DA_BILDER.size(); ++i)
        if (GEWEHR_DA_BILDER[i] == schluessel) return "DA rifle, " + std::string(GEWEHR_DA_TITEL[i]);
    if (schluessel == "gewehr_verbessert") return "RIFLE: rounded";
    if (schluessel == "gewehr_hoch") return "RIFLE: high detail";
    return std::string(schluessel);
}

// Draws an outline in a 260 by 60 unit pattern space, scaled by s from the top-left corner (x, y).
void waffe(Karte& k, float x, float y, float s) {
    k.zug({{0, 20}, {150, 20}, {150, 5}, {260, 5}, {260, 30}, {150, 30}, {120, 60}, {95, 60}, {105, 30}, {0, 30},
           {0, 20}},
          x, y, s, 200);
    k.zug({{20, 20}, {20, 0}, {60, 0}, {60, 20}}, x, y, s, 150);
}

// Coordinates are relative to the centre line cx and the top, scaled by s; the head circle sits 30
// units down.
void figur(Karte& k, float cx, float oben, float s) {
    k.kreis(cx, oben + 30 * s, 24 * s, 220);
    k.zug({{0, 55}, {0, 170}, {-35, 280}}, cx, oben, s, 200);
    k.zug({{0, 170}, {35, 280}}, cx, oben, s, 200);
    k.zug({{-55, 140}, {-40, 70}, {40, 70}, {55, 140}}, cx, oben, s, 200);
    k.zug({{-20, 25}, {20, 25}}, cx, oben, s, 255);  // goggles
}

// Six framed icons in two rows of three, 70 units apart.
void symbole(Karte& k, float x, float y, float s) {
    for (int i = 0; i < 6; ++i) {
        const float x0 = x + static_cast<float>(i % 3) * 70 * s, y0 = y + static_cast<float>(i / 3) * 70 * s;
        k.zug({{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}, x0, y0, s, 180);
        k.zug({{10, 40}, {25, 10}, {40, 40}}, x0, y0, s, 240);
    }
}

void landschaft(Karte& k, float x, float y, float s) {
    k.zug({{0, 100}, {60, 40}, {100, 70}, {170, 0}, {260, 100}}, x, y, s, 200);
    k.zug({{0, 100}, {260, 100}}, x, y, s, 120);
    k.kreis(x + 210 * s, y + 20 * s, 12 * s, 240);
}

// Card size follows the key's prefix: gal_ gives 1000x750, sam_ gives 420x640, any other key gives
// 640x400. The card then gets a border, title, label, footer note and a drawing picked by prefix,
// and is encoded as PNG.
std::vector<std::uint8_t> karte(std::string_view schluessel) {
    const bool person = schluessel.starts_with("sam_") || schluessel.starts_with("gal_");
    const bool galerie = schluessel.starts_with("gal_");
    Karte k(galerie ? 1000 : person ? 420 : 640, galerie ? 750 : person ? 640 : 400, 34);
    // The border runs along the last column and row (b - 1, h - 1) so it stays on the canvas.
    k.zug({{0, 0}, {static_cast<float>(k.b - 1), 0}, {static_cast<float>(k.b - 1), static_cast<float>(k.h - 1)},
           {0, static_cast<float>(k.h - 1)}, {0, 0}},
          0, 0, 1, 150);

    const std::string titel(schluessel);
    const std::string label = beschriftung(schluessel);
    const int kt = k.passend(titel, 4);
    k.text(titel, 20, 20, kt, 255);
    // A label too long for the card goes on two lines, split after its comma.
    const auto komma = label.find(", ");
    // The label splits only when it would fall below scale 2 at a maximum of 3 and has a ", ". The
    // first line keeps the comma; the second starts after ", ".
    const bool zweizeilig = k.passend(label, 3) < 2 && komma != std::string::npos;
    const std::string zeile1 = zweizeilig ? label.substr(0, komma + 1) : label;
    const std::string zeile2 = zweizeilig ? label.substr(komma + 2) : "";
    // Both label lines take the smaller of their two scales, so they match.
    const int kl = std::min(k.passend(zeile1, 3), zweizeilig ? k.passend(zeile2, 3) : 3);
    k.text(zeile1, 20, 20 + 14 * kt, kl, 210);
    k.text(zeile2, 20, 20 + 14 * kt + 13 * kl, kl, 210);
    k.text("placeholder picture", 20, k.h - 40, 2, 120);

    const float mitte_y = static_cast<float>(k.h) / 2;
    if (person) {
        // Scales the figure to the card height, so a 640-high person card gives s = 640 / 560,
        // about 1.14.
        const float s = static_cast<float>(k.h) / 560;
        figur(k, static_cast<float>(k.b) / 2, mitte_y - 120 * s, s);
    } else if (schluessel.starts_with("hud")) {
        symbole(k, static_cast<float>(k.b) / 2 - 95, mitte_y - 40, 1);
    } else if (schluessel.starts_with("maps") || schluessel.starts_with("genload")) {
        landschaft(k, static_cast<float>(k.b) / 2 - 130, mitte_y - 30, 1);
    } else {
        waffe(k, static_cast<float>(k.b) / 2 - 200, mitte_y - 20, 1.5f);
    }

    std::vector<std::uint8_t> png;
    // The callback appends each chunk stb writes to png; the row stride is b * 3 bytes.
    stbi_write_png_to_func(
        [](void* ziel, void* daten, int n) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ziel);
            v->insert(v->end(), static_cast<std::uint8_t*>(daten), static_cast<std::uint8_t*>(daten) + n);
        },
        &png, k.b, k.h, 3, k.rgb.data(), k.b * 3);
    return png;
}

}  // namespace

namespace {

using Datei = std::pair<std::string, std::vector<std::uint8_t>>;

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> lies(const std::filesystem::path& p) {
    std::ifstream ein(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
}

// Width and height from a PNG's IHDR; nothing when it is no PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_groesse(const std::vector<std::uint8_t>& b) {
    static constexpr std::uint8_t KENNUNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Needs the 8-byte signature plus bytes up to offset 24, because width and height are read
    // big-endian at offsets 16 and 20.
    if (b.size() < 24 || !std::equal(std::begin(KENNUNG), std::end(KENNUNG), b.begin())) return std::nullopt;
    const auto be = [&](std::size_t i) {
        return std::uint32_t{b[i]} << 24 | std::uint32_t{b[i + 1]} << 16 | std::uint32_t{b[i + 2]} << 8 | b[i + 3];
    };
    return std::pair{be(16), be(20)};
}

// Adds the groups the folder holds completely. A group with none of its
// files is left out with a note; a partial group or a picture of the wrong
// size fails the build with the list of what is wrong.
bool gruppen_hinzufuegen(const std::filesystem::path& ordner, std::vector<Datei>& dateien) {
    bool gut = true;
    for (auto g : fenster::GRUPPEN) {
        std::vector<Datei> gruppe;
        std::vector<std::string> fehlt, falsch;
        const auto eintraege = fenster::gruppeneintraege(g);
        for (const auto& e : eintraege) {
            const auto pfad = ordner / e.name;
            if (!std::filesystem::is_regular_file(pfad)) {
                fehlt.push_back(e.name);
                continue;
            }
            auto bytes = lies(pfad);
            // Only entries with an expected size are checked. A non-PNG gives nullopt, which never
            // equals the size, so it is listed as wrong.
            if (e.groesse && png_groesse(bytes) != e.groesse) {
                falsch.push_back(e.name + " must be a " + std::to_string(e.groesse->first) + "x" +
                                 std::to_string(e.groesse->second) + " PNG");
            }
            // The file is kept even when wrong, but it reaches dateien only if the whole group
            // passes.
            gruppe.push_back({e.name, std::move(bytes)});
        }
        const std::string name(fenster::gruppenname(g));
        // A group with all entries missing, or with no entries at all, is left out with a note and
        // does not fail the build.
        if (fehlt.size() == eintraege.size()) {
            std::fprintf(stderr, "asset bundle: no %s group in %s - this build installs without it\n", name.c_str(),
                         ordner.string().c_str());
            continue;
        }
        if (fehlt.empty() && falsch.empty()) {
            std::move(gruppe.begin(), gruppe.end(), std::back_inserter(dateien));
            continue;
        }
        // Any missing or wrong file in a present group fails the whole run, but the remaining
        // groups are still checked so that every problem is printed.
        gut = false;
        for (const auto& f : fehlt) std::fprintf(stderr, "asset bundle: %s group lacks %s\n", name.c_str(), f.c_str());
        for (const auto& f : falsch) std::fprintf(stderr, "asset bundle: %s\n", f.c_str());
    }
    return gut;
}

}  // namespace

// Cards come first, in the order of VORSCHAU_SCHLUESSEL, then any groups from the folder. The exit
// code is 2 for bad usage and 1 when a group fails or the write fails.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: vorschaukarten <output blob> [asset folder]\n", stderr);
        return 2;
    }
    std::vector<Datei> dateien;
    for (auto k : VORSCHAU_SCHLUESSEL) dateien.push_back({std::string(k), karte(k)});
    // A failing group returns before the output file is opened, so nothing is written.
    if (argc == 3 && !gruppen_hinzufuegen(argv[2], dateien)) return 1;
    const auto blob = fenster::ablage_bauen(dateien);
    std::ofstream aus(argv[1], std::ios::binary);
    aus.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
    // The stream state covers both opening and writing, so either failure gives exit code 1.
    return aus ? 0 : 1;
}
