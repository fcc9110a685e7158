// The redesigned service pistol: its parts read from OBJ models, welded into
// the game's meshes, the rail mount fitted to it, and its texture atlases.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/bild.hpp"
#include "formate/staticmesh.hpp"

namespace service {

template <class T>
using Ergebnis = std::expected<T, std::string>;

// A corner of a weapon part triangle; it becomes a staticmesh::Vertex only
// when the part is welded into a mesh.
struct Ecke {
    float u = 0;
    float v = 0;
    vektor::V3 position{};
    vektor::V3 normale{};  // unit length
    bool operator==(const Ecke&) const = default;
};

using Dreieck = std::array<Ecke, 3>;

// ---------------------------------------------------------------------------
// Part models as read from OBJ files.

// One corner of a model face: position, uv and normal index, counted from 0.
using Eckindizes = std::array<std::uint32_t, 3>;

// A model as read. Every position index names a read position; uv and normal
// indices are not checked, the part builders fall back where one lies past
// its list.
struct Roh {
    std::vector<vektor::V3> positionen;
    std::vector<std::array<float, 2>> uvs;
    std::vector<vektor::V3> normalen;
    std::vector<std::array<Eckindizes, 3>> dreiecke;
};

// A connected piece: its triangles (ascending) and the box over their
// corners, empty (min above max) until it takes in a point.
struct Insel {
    std::vector<std::uint32_t> dreiecke;
    vektor::V3 min{kGross, kGross, kGross};
    vektor::V3 max{-kGross, -kGross, -kGross};

    void umfasse(const vektor::V3& p) {
        for (std::size_t a = 0; a < 3; ++a) {
            min[a] = std::min(min[a], p[a]);
            max[a] = std::max(max[a], p[a]);
        }
    }

    static constexpr float kGross = std::numeric_limits<float>::max();
};

// Union-find over 0 .. n - 1; finding a root points every entry on the way
// at its grandparent (path halving).
class Wurzeln {
public:
    explicit Wurzeln(std::size_t n) : eltern_(n) {
        for (std::size_t i = 0; i < n; ++i) eltern_[i] = static_cast<std::uint32_t>(i);
    }
    std::uint32_t finde(std::uint32_t i) {
        while (eltern_[i] != i) {
            eltern_[i] = eltern_[eltern_[i]];
            i = eltern_[i];
        }
        return i;
    }
    // Hangs the root `wurzel` under `unter`.
    void haenge(std::uint32_t wurzel, std::uint32_t unter) { eltern_[wurzel] = unter; }

private:
    std::vector<std::uint32_t> eltern_;
};

// The OBJ subset the part models use: v, vt, vn and f (p, p/t, p//n, p/t/n;
// polygons as fans around their first corner); other lines are passed over.
// Triangles with two corners at equal coordinates are dropped. A face may
// name positions written after it; a corner naming no position of the whole
// file is refused after the last line, the first such in file order, its
// word quoted by text::druckbar_oder_hex. Errors name the line ("Zeile {}:
// ..."); the first one ends reading. Relative (negative) indices are not
// supported.
Ergebnis<Roh> obj_lesen(std::string_view text);

// The pieces joined by shared position indices (equal coordinates under
// different indices do not join), in the order of their first triangles.
// A triangle naming a position past the list is left out.
std::vector<Insel> inseln(const Roh& roh);

// Packs a unit vector as the mesh vertex does.
using staticmesh::packe;

// First-seen numbers of keys of N integers, in an open-addressing table sized
// for `hoechstens` distinct keys (it grows past that): the welds and edge tables of
// the part builders. Only lookups are made, so the table's order never shows.
template <std::size_t N>
class Erstnummern {
public:
    using Schluessel = std::array<std::int64_t, N>;
    static constexpr std::uint32_t kLeer = 0xFFFFFFFF;

    explicit Erstnummern(std::size_t hoechstens) {
        std::size_t groesse = 16;
        while (groesse < hoechstens * 2) groesse *= 2;
        plaetze_.assign(groesse, kLeer);
        schluessel_.reserve(hoechstens);
        nummern_.reserve(hoechstens);
    }

    // The number the key got when first offered; an unseen key gets `neu`.
    std::uint32_t nummer(const Schluessel& k, std::uint32_t neu) {
        // Never more than half full, so every probe run ends at a free place.
        if (schluessel_.size() * 2 >= plaetze_.size()) wachsen();
        const std::size_t maske = plaetze_.size() - 1;
        for (std::size_t i = streuung(k) & maske;; i = (i + 1) & maske) {
            const std::uint32_t platz = plaetze_[i];
            if (platz == kLeer) {
                plaetze_[i] = static_cast<std::uint32_t>(schluessel_.size());
                schluessel_.push_back(k);
                nummern_.push_back(neu);
                return neu;
            }
            if (schluessel_[platz] == k) return nummern_[platz];
        }
    }

private:
    void wachsen() {
        plaetze_.assign(plaetze_.size() * 2, kLeer);
        const std::size_t maske = plaetze_.size() - 1;
        for (std::uint32_t n = 0; n < schluessel_.size(); ++n) {
            std::size_t i = streuung(schluessel_[n]) & maske;
            while (plaetze_[i] != kLeer) i = (i + 1) & maske;
            plaetze_[i] = n;
        }
    }

    static std::uint64_t streuung(const Schluessel& k) {
        std::uint64_t h = 0x9E3779B97F4A7C15u;
        for (const std::int64_t w : k) {
            h ^= static_cast<std::uint64_t>(w);
            h *= 0xFF51AFD7ED558CCDu;
            h ^= h >> 32;
        }
        return h;
    }

    std::vector<std::uint32_t> plaetze_;
    std::vector<Schluessel> schluessel_;
    std::vector<std::uint32_t> nummern_;
};

// ---------------------------------------------------------------------------
// Part triangles, shared by the builders of both pistols.

// Model to game axes: game (x, y, z) = faktor * model (z, x, y) + versatz,
// per axis; a normal takes the same axis order and the signs of the factors.
struct Einpassung {
    vektor::V3 faktor{};
    vektor::V3 versatz{};

    // A corner with atlas uv and model position and normal.
    Ecke ecke(float u, float v, const vektor::V3& position, const vektor::V3& normale) const;
};

// A model corner changed in model space before it goes into game space.
struct Anpassung {
    enum class Art : std::uint8_t {
        Keine,
        Schieben,  // z - wert
        Kappen,    // y limited to at most wert
        Stauchen,  // z' = (z - wert) * faktor + wert; the normal's z divided by faktor, renormalised
    };
    Art art = Art::Keine;
    float wert = 0;
    float faktor = 1;
};

// The triangle `dreieck` of the model as a part triangle: positions as read,
// uv (0, 0) and normal (0, 1, 0) where an index lies past its list, the
// adjustment, the uv placed into the atlas quarter at (ou, ov) (0.497 of the
// atlas, v turned over), position and normal into game axes. The caller
// passes a triangle of the model (obj_lesen checked its positions).
Dreieck teildreieck(const Roh& roh, std::uint32_t dreieck, const Einpassung& einpassung,
                    std::array<float, 2> quadrant, const Anpassung& anpassung);

// ---------------------------------------------------------------------------
// The service pistol.

// Its parts in game axes, uv in the atlas of atlas::bauen; the pipeline
// shares them read-only between its jobs.
struct Bauteile {
    std::vector<Dreieck> schlitten;
    std::vector<Dreieck> rahmen;
    std::vector<Dreieck> magazin;
    std::vector<std::string> bericht;

    // einsetzen of one list into its game mesh.
    Ergebnis<void> schlitten_einsetzen(staticmesh::StaticMesh& mesh) const;
    Ergebnis<void> rahmen_einsetzen(staticmesh::StaticMesh& mesh) const;
    Ergebnis<void> magazin_einsetzen(staticmesh::StaticMesh& mesh) const;
    // The lowest frame corner under the rail (x 8..12.5, |y| <= 1.2, z below
    // 2.6); 1.5, where the game's rail lies, when there is none.
    float schiene_unterkante() const;
};

// Reads "model_1.obj" (the body) and "model_0.obj" (magazine, rounds,
// suppressor and more frame) of the folder as UTF-8 text; a file that cannot
// be read, or is not UTF-8, gives "{path}: {error}".
Ergebnis<Bauteile> zerlegen(const std::filesystem::path& ordner);
// Sorts the body's pieces into slide and frame at the seam (y -0.0117 ..
// -0.0093; a piece across it by its centre), the magazine model's into
// magazine (the rounds hidden in it dropped), suppressor, slide and frame,
// squeezes the suppressor (the pieces starting at model z 0.122 or later)
// so that it ends at game x 28.796 with its rear in place, and puts the body
// into the atlas's top-right, the magazine model into its bottom-left
// quarter. A model without a suppressor, or one already ending beyond that
// point, is refused; the reader's errors come unchanged.
Ergebnis<Bauteile> zerlegen_aus_text(std::string_view koerper, std::string_view magazin);

// Welds the triangles into a new model of the mesh, replacing its vertices
// and indices. The whole list is wound so that its signed volume is not
// positive; corners equal to 1/10000 in position, 1/16384 in uv and 1/1000 in
// normal become one vertex; tangent frames come from the uv gradients. More
// than 65,535 vertices, a corner that is not finite, or a model the mesh
// refuses (its error in debug form) leave the mesh unchanged.
Ergebnis<void> einsetzen(staticmesh::StaticMesh& mesh, std::span<const Dreieck> dreiecke);

// Moves "FN57_SAM_OCPMK2" up by `hoehe` (limited to -1..1; NaN moves
// nothing) onto the service pistol's rail and points its uv into the atlas's
// top-left quarter; triangles and packed words stay. The mesh's refusal is
// returned.
staticmesh::Ergebnis<> ocp_anpassen(staticmesh::StaticMesh& mesh, float hoehe);

// A uv of the game's own pistol sheet in the atlas's top-left quarter: each
// coordinate limited to 0..1 (NaN to 0), times 0.497, plus 0.0015.
std::array<float, 2> uv_original(std::array<float, 2> uv);

namespace atlas {

// The steps both pistols' atlases share. A picture taken over is consumed.

// Where no picture reaches: dark grey, a flat normal, a dull specular.
inline constexpr bild::Pixel kGrundfarbe{58, 58, 58, 255};
inline constexpr bild::Pixel kFlacheNormale{128, 128, 255, 255};
inline constexpr bild::Pixel kMatt{20, 20, 20, 255};

// Square pictures only ("{}x{}: nicht quadratisch"): halved while larger
// than kante, then resampled up to kante when smaller.
Ergebnis<bild::Bild> auf_kante(bild::Bild bild, std::uint32_t kante);
// A kante × kante picture of one colour.
bild::Bild gefuellt(std::uint32_t kante, bild::Pixel farbe);
// Copies the picture's top-left at most `hoechstens` × `hoechstens` pixels
// to (x, y) of the atlas, clipped at its edges.
void kopiere(bild::Bild& atlas, const bild::Bild& bild, std::uint32_t x, std::uint32_t y, std::uint32_t hoechstens);
// Turns the green channel over (255 - green): the game's normal maps point
// y the other way.
void gruen_wenden(bild::Bild& normalen);
// Specular grey from metallic m and roughness r (red channels / 255; the
// roughness resampled to the metallic picture's size if it differs):
// (0.75 m + 0.25) * 231 * (1 - r)^2 + 24 cut to 0..255, alpha 255. The
// metallic picture becomes the result.
bild::Bild glanz(bild::Bild metall, const bild::Bild& rauheit);

// The service pistol's atlases.

// "{folder}/{name}" decoded; a failure gives "{path}: {reader's text}".
Ergebnis<bild::Bild> png(const std::filesystem::path& ordner, std::string_view name);
// auf_kante at the quarter's edge, 1024.
Ergebnis<bild::Bild> auf_1024(bild::Bild bild);
// Copies the picture's top-left, at most 1024 × 1024, into the atlas's
// top-left corner.
void setze(bild::Bild& atlas, const bild::Bild& bild);

// Diffuse, normal and specular atlas of 2048 × 2048: the game's sheets
// "FN57_SAM_D", "_N", "_S" (taken over, in this order) brought to 1024 in the
// top-left quarter, the folder's "ServicePistol_Body_*.png" in the top-right
// and "ServicePistol_Magazine_*.png" in the bottom-left; the bottom-right
// keeps the fill. An emission picture is optional (it brightens the base
// colour), every other picture must be there and square. Each picture is
// dropped as soon as it is copied in.
Ergebnis<std::array<bild::Bild, 3>> bauen(const std::filesystem::path& ordner, std::array<bild::Bild, 3> spielblaetter);

}  // namespace atlas

}  // namespace service
