// The second game's files: cutting packages out of its `.lin` streams, the
// weapon package as a source of mesh parts, the mesh parts of the bundle, and
// the texture sheets that stand in for the game's own weapon and goggle
// sheets. Every error is a German text.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basis/wunsch.hpp"
#include "formate/bild.hpp"
#include "formate/staticmesh.hpp"
#include "formate/upkg.hpp"

namespace dagent {

template <class T>
using Ergebnis = std::expected<T, std::string>;

// ---------------------------------------------------------------------------
// Streams and the package source.

// True when the bytes start with the package tag, so they are a package
// rather than a stream.
bool ist_paket(std::span<const std::uint8_t> bytes);

// True when an object's first 64 bytes (all of them when shorter) are zero:
// the stream did not carry it and the extraction left it blank.
bool leer_geblieben(std::span<const std::uint8_t> daten);

// The bytes of a file stored in a stream, exactly as long as the stream
// declares; bytes no chunk covers stay zero.
Ergebnis<std::vector<std::uint8_t>> datei_auszug(std::span<const std::uint8_t> stream, std::string_view name);

// Fills the wish's absent second-game packages from the streams in its
// folder; changes nothing when it carries the bundle group or both packages.
Ergebnis<einbau::Bericht> wunsch_fuellen(einbau::Wunsch& wunsch);

// One mesh part, exactly as the install places it.
struct Teil {
    std::vector<staticmesh::Vertex> vertices;
    std::vector<std::uint16_t> indizes;  // three per triangle
    // Triangle count and material name; in order, each section covering the
    // next 3 × count indices.
    std::vector<std::pair<std::uint32_t, std::string>> sections;
    bool operator==(const Teil&) const = default;
};

// The second game's weapon package, parsed once for all its lookups.
class Quelle {
public:
    // The package itself or the `Common.lin` stream that holds it.
    static Ergebnis<Quelle> neu(std::vector<std::uint8_t> bytes);

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    const upkg::Paket& paket() const { return paket_; }
    // The StaticMesh export of that name as a part.
    Ergebnis<Teil> teil(std::string_view export_name) const;

private:
    Quelle(std::vector<std::uint8_t> bytes, upkg::Paket paket) : bytes_(std::move(bytes)), paket_(std::move(paket)) {}
    std::vector<std::uint8_t> bytes_;
    upkg::Paket paket_;  // of bytes_
};

// ---------------------------------------------------------------------------
// Mesh parts.

// One entry per element of the mesh's "Materials" lists: the material's name,
// absent where the element names none. Never fails: an unreadable list gives
// an empty result.
std::vector<std::optional<std::string>> material_namen(const upkg::Paket& paket,
                                                        std::span<const std::uint8_t> eigenschaften);

// A part record of the bundle.
Ergebnis<Teil> teil_lesen(std::span<const std::uint8_t> bytes);
// The bundle entry "teil/" + name.
Ergebnis<Teil> teil_aus_buendel(const einbau::Buendel& buendel, std::string_view name);

// The game's material that a second-game material stands in for (whole name,
// exact case).
std::optional<std::string_view> ct_material(std::string_view da_material);

// ---------------------------------------------------------------------------
// Texture sheets.

// Pictures under the names of the game's sheets they replace, in the order
// they were made.
using Blaetter = std::vector<std::pair<std::string, bild::Bild>>;

struct TexturErsatz {
    Blaetter blaetter;
    einbau::Bericht bericht;
};

// Which weapons are built; a sheet belongs to the pistol, rifle or knife by
// the beginning of its name, and every other sheet is always taken.
struct Waffen {
    bool gewehr = false;
    bool pistole = false;
    bool messer = false;
    bool nimmt(std::string_view ct_name) const;
};

// The weapon sheets from the texture package (or a `CommonTex.lin` stream).
// `anstrich` is the rifle finish: 0 standard, 1 camo, 2 arctic, 3 white.
Ergebnis<TexturErsatz> texturen_ersatz(std::span<const std::uint8_t> bytes, Waffen waffen, std::uint8_t anstrich);

// True when the text after the name's last point is a finish word
// ("camo", "white", "arctic" or "standard").
bool ist_variante(std::string_view blattname);

// The weapon sheets from the bundle's "blatt/" PNG entries, the finish's
// variants replacing their base sheets.
Ergebnis<Blaetter> blaetter_aus_buendel(const einbau::Buendel& buendel, Waffen waffen, std::uint8_t anstrich);

// The goggle sheets, diffuse, normal and specular, from a texture package or
// a `CommonTex.lin` stream.
Ergebnis<std::array<bild::Bild, 3>> brille_blaetter(std::span<const std::uint8_t> bytes);
Ergebnis<std::array<bild::Bild, 3>> brille_blaetter_aus_buendel(const einbau::Buendel& buendel);

// A sheet of one colour for a channel missing in the second game: flat
// normals for "N", a dark grey otherwise.
bild::Bild neutrales_blatt(char kanal, std::uint32_t breite, std::uint32_t hoehe);

// Gives every transparent texel (alpha 15 or less) the colour that growing
// the opaque texels outwards step by step gives it, each step averaging the
// already coloured neighbours; alpha stays. A picture with no or only
// opaque texels stays as it is.
void transparente_fuellen(bild::Bild& bild);

}  // namespace dagent
