// A drawing surface that records what the painter does, for the tests.
// Fonts are fixed-pitch: a character of a font made with height -n is
// (n * 55 + 50) / 100 pixels wide, so "M" in the normal font at s = 96
// (height -14) is 8 pixels.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flaeche.hpp"

namespace kit {

struct Text {
    std::int32_t x, y;
    std::string s;
    fenster::Farbe f;
    fenster::Griff schrift;
};
struct Fuellung {
    fenster::Rechteck r;
    fenster::Farbe f;
};
struct Linie {
    std::int32_t x0, y0, x1, y1;
    fenster::Farbe f;
};
struct Bildaufruf {
    fenster::Griff bitmap;
    std::int32_t bw, bh;
    fenster::Rechteck ziel;
};

class Aufzeichner : public fenster::Flaeche {
public:
    void fuellen(fenster::Rechteck r, fenster::Farbe f) override { fuellungen.push_back({r, f}); }
    void linie(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, fenster::Farbe f) override {
        linien.push_back({x0, y0, x1, y1, f});
    }
    void text(std::int32_t x, std::int32_t y, std::string_view s, fenster::Farbe f) override {
        texte.push_back({x, y, std::string(s), f, gewaehlt});
    }
    std::int32_t textbreite(std::string_view s) override;
    fenster::Griff schrift_machen(std::int32_t hoehe, std::int32_t gewicht) override;
    void schrift_loeschen(fenster::Griff schrift) override { geloescht.push_back(schrift); }
    void schrift_waehlen(fenster::Griff schrift) override { gewaehlt = schrift; }
    void bild(fenster::Griff bitmap, std::int32_t bw, std::int32_t bh, fenster::Rechteck ziel) override {
        bilder.push_back({bitmap, bw, bh, ziel});
    }
    void beschneiden(fenster::Rechteck r) override { clips.push_back(r); }
    void beschneiden_aus() override { clips_aus++; }

    // The first text drawn with exactly this content.
    const Text* finde(std::string_view s) const;
    // Every text that starts with this prefix, in drawing order.
    std::vector<Text> beginnend(std::string_view anfang) const;

    struct Schrift {
        std::int32_t hoehe, gewicht;
    };
    std::vector<Schrift> schriften;  // handle n is schriften[n - 1]
    std::vector<fenster::Griff> geloescht;
    fenster::Griff gewaehlt = 0;
    std::vector<Text> texte;
    std::vector<Fuellung> fuellungen;
    std::vector<Linie> linien;
    std::vector<Bildaufruf> bilder;
    std::vector<fenster::Rechteck> clips;
    int clips_aus = 0;
};

// Characters (scalar values) of a UTF-8 text.
std::int32_t zeichen(std::string_view s);

}  // namespace kit
