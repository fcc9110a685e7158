// The drawing surface over a GDI device context.
#pragma once

#include <windows.h>

#include "flaeche.hpp"

namespace fenster {

// Draws through a device context that it neither creates nor releases, so the DC must outlive the
// object.
class GdiFlaeche : public Flaeche {
public:
    explicit GdiFlaeche(HDC dc);

    void fuellen(Rechteck r, Farbe f) override;
    void linie(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Farbe f) override;
    void text(std::int32_t x, std::int32_t y, std::string_view s, Farbe f) override;
    std::int32_t textbreite(std::string_view s) override;
    Griff schrift_machen(std::int32_t hoehe, std::int32_t gewicht) override;
    void schrift_loeschen(Griff schrift) override;
    void schrift_waehlen(Griff schrift) override;
    void bild(Griff bitmap, std::int32_t bw, std::int32_t bh, Rechteck ziel) override;
    void beschneiden(Rechteck r) override;
    void beschneiden_aus() override;

private:
    // A borrowed DC. Every call draws to it, and a font chosen with schrift_waehlen stays selected
    // in it.
    HDC dc_;
};

}  // namespace fenster
