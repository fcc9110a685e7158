// The outfit transplant's fixtures: "DAHT" skin records, a small suit mesh in
// a package beside the mouth model "SamA", and a skin over that suit.
//
// The suit stands in the plane y = 0 (x across, z up), three sections of
// quads on bones "B Pelvis", "B Spine", "B Spine1", "B Spine2", "B Neck",
// "B Head" (numbers 0 to 5):
//
//   z 30  18 ------------- 19      head: Head 170 + Neck 85
//         |  head section   |
//   z 20  16/12 - 13 - 14 - 17/15  Neck 128 + Spine2 127 (16, 17); Spine 200 + Spine1 55
//         |   arms section  |
//   z 10  8..11 (Spine 255) and 4..7 (Pelvis 255) at the same places
//         |   body section  |
//   z  0  0 --- 1 --- 2 --- 3      Pelvis 255
//         x 0   10    20    30
//
// The body and arms sections meet at z = 10 with a step from Pelvis to Spine;
// vertex 7 lies in the vertex ranges of both; the head strip ends in a
// window with a repeated index.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anzug/dasam.hpp"
#include "anzug/dasam_schritte.hpp"
#include "kit/bytes.hpp"
#include "kit/skelett.hpp"

namespace kit {

// A "DAHT" record with the given counts, which may differ from the lists.
Bytes daht_roh(std::uint32_t n, const std::vector<skelett::RenderVertex>& punkte, std::uint32_t m,
               const std::vector<std::array<std::uint16_t, 4>>& dreiecke);
Bytes daht(const dasam::DaHaut& haut);

// A render vertex at `p` on up to four (bone byte, weight) pairs.
skelett::RenderVertex anzugpunkt(const vektor::V3& p, std::array<std::uint8_t, 4> knochen,
                                 std::array<std::uint8_t, 4> gewichte);

// The suit mesh drawn above; its three material references are left to the
// caller.
SkelettBau anzug_ct();

// A package with the suit "SamCT" (its sections' materials named by
// `materialien`, "Shader" imports; an empty name gives reference 0) and the
// mouth model "SamA" on "SamA_Body" and "SamHead".
Bytes anzug_paket(const std::vector<std::string>& materialien = {"Anzug_Body", "Anzug_Arme", "SamHead"});

// A suit package read, with the object bytes of "SamCT".
struct Anzug {
    Bytes bytes;
    upkg::Paket paket;
    std::span<const std::uint8_t> objekt;

    explicit Anzug(Bytes b) : bytes(std::move(b)), paket(upkg::Paket::lese(bytes).value()) {
        objekt = export_daten("SamCT");
    }
    std::span<const std::uint8_t> export_daten(std::string_view name) const {
        return *paket.objekt_daten(bytes, *paket.finde_export(name));
    }
};

// A skin over the suit: a grid 2 in front of it (finer around the step at
// z = 10) with a UV seam at (14, 2, 26), three vertices 15 and 25 in front,
// and one 45 in front, out of the grid's reach. Outfit bones: 10 on the
// top row (z 29), 11 on the body rows (z 18 and below and the ones in
// front), 12 on the row z 26.
dasam::DaHaut haut_beispiel();

// A face above the suit (head coordinates: x across, y to the front, z up).
// Bones 6 "BF L Eye" and 7 "BF R Eye" (parent 5, "B Head") at (12, 2, 52)
// and (18, 2, 52); 8 "BF Jaw" at (15, 0, 39); 9 "BF BtmMouth", 10
// "BF L Mouth", 11 "BF UpMouth" at (15, 3, z) for z 40.5, 42, 43.5 (the
// mouth centre (15, 3, 42)); 12 "BF Cheeks" at (15, 3, 46).
//
// Section 3 (eyes, palette L Eye, R Eye, Head), per eye around its bone: a
// cap of radius 0.6 looking to +y, wholly on the eye bone (the pole and four
// points 53.13 degrees off it), and four lid points at distance 1 (x and z
// axes) on eye 128 + Head 127.
// Section 4 (face, palette Head, Jaw, BtmMouth, L Mouth, UpMouth, Cheeks),
// the plane y = 3, x 11, 15, 19, rows:
//   z 46  Head 200 + Cheeks 55
//   z 43  UpMouth 200 + Head 55
//   z 41  BtmMouth 200 + Jaw 55
//   z 38  Jaw 255
SkelettBau gesicht_ct();
// The open-mouth model: the face suit with a bone "BF Tongue" (13), which the
// suit lacks, carrying 50 of the row z 43.
SkelettBau mund_modell();
// "SamCT" (the face suit, or a changed one; materials "Anzug_Body",
// "Anzug_Arme", "SamHead", "SamEye", "SamFace", "Geraet", "Brille", "Hals",
// "Kinn", "Glow", as many as the faces name), then the given further SkeletalMesh exports (those without
// materials get the same).
Bytes gesicht_paket(SkelettBau ct = gesicht_ct(),
                    const std::vector<std::pair<std::string, SkelettBau>>& weitere = {{"SamA", mund_modell()}});
// A skin over the face, numbered in this order:
// - two eyeballs (0..13 left, 14..27 right): closed spheres of 14 vertices,
//   radius 0.6, 0.2 in front of the eye bones, wholly on own bones 20 and 21;
// - 28..35: four lid vertices per eye 1.3 off the eye bone, on own bones 22
//   150 + 23 105;
// - 36..71: the lower face, y = 4, x 5 to 25 in steps of 2.5, rows z 36, 38,
//   40 and the lower lip at 42.5, on own jaw bone 30 (mean 1.07 from the
//   suit's jaw centre (15, 3, 39.5));
// - 72..107: the upper face, rows z 41.5 (the upper lip, below the lower
//   one), 44, 46, 48, on own bone 31.
// Open: the lower lip's middle three vertices (63..65) carry 55 of a lip
// bone 32 (spread 2.04) beside 200 of the jaw; closed: all of it on wide
// bones.
dasam::DaHaut gesicht_haut(bool offen);

// The face suit with devices: bone 13 "B Gadget" on a quad of radius 2 at the
// hip, (13..17, 1.5, 3..7), in front of the body (section 5); bone 14
// "BF NVGoggles" on a 5 by 5 grid on the forehead, x 11..19, z 56..60, y 3,
// the top row 200 on it and 55 on "B Head" (section 6).
SkelettBau geraet_ct();
// The face skin (vertex numbers as there) followed by
// - the hip: y 2.5, x 5..25 by 2.5, z 1, 3, 5 on own bone 70, the middle
//   columns under the gadget; a twin of its first vertex in a glow triangle
//   (class 1) with two more vertices;
// - the goggle cover: y 4 over the suit's grid on own bone 80, the middle
//   vertex on own bone 81 alone;
// - a hood flap at x 2..8 by 2 over the head's top edge (z 30, Head and
//   Neck only): a row 0.5 in front of the head (z 28), one 2 in front
//   (z 29), three 4 in front (z 30, 31, 32), on bone 70; and an island of
//   four vertices 4 in front at x 40, 42, z 31, 33.
dasam::DaHaut geraet_haut(bool offen);

// The device suit with a neck: "B Neck" moved to (0, 1, 62); bones 15 "B",
// 16 "B PouchBack", 17 "B L Clavicle" and 18 "B R Clavicle", the clavicles
// mirrored across x = 0 at (+-6, 0, 56); section 7, a neck in the plane
// y = 0, x -8..8 by 4, rows z 50 and 56 on Spine2 200 + Neck 55, 62 and 68
// on Neck 200 + Head 55; section 8, a chin at y 4, rows z 51 and 57 on Jaw
// 200 + Neck 55.
SkelettBau hals_ct();
// The device skin followed by
// - the neck: y 1, x -4..4 by 2, z 58..66 by 2 on own bone 90 (its box holds
//   "B Neck" alone);
// - the chin: y 5, x -4..4 by 2, rows z 52, 54 and 56 (in the neck zone's
//   soft edge) on own bone 91 (its box holds no joint);
// - the holster: y 2, x -21.5..-17.5 by 1, z 2, 4, 6 on own bone 93, and one
//   more vertex at (-19.5, 2, 6.5).
dasam::DaHaut hals_haut(bool offen);
// The device suit with a glow section (the tenth material, "Glow", on
// "B Pelvis"): a quad at y 1, x 4..6, z 0..2 beside the device skin's glow
// triangle, and one at x 24..26, z 40..42, far from it.
SkelettBau leucht_ct();

// A skin vertex of a hand-made working state: its position, own bone bytes
// and weights, and the binding it inherited.
struct Hautprobe {
    vektor::V3 lage;
    std::array<std::uint8_t, 4> da_knochen{};
    std::array<std::uint8_t, 4> da_gewichte{};
    dasam::Bindung bindung;
};
// The skin of the samples' positions and own bytes.
dasam::DaHaut probenhaut(const std::vector<Hautprobe>& proben);
// A working state over `haut` (made by probenhaut from `proben`): their
// bindings (also as the bindings before the face restore), nothing locked, every inheritance distance 1.5, the places
// found, and the suit bones by name at the given positions (unrotated,
// children of the first) with their lists.
dasam::Verpflanzung probenzustand(const upkg::Paket& paket, const dasam::DaHaut& haut,
                                  const std::vector<Hautprobe>& proben,
                                  const std::vector<std::pair<std::string, vektor::V3>>& knochen);

// A section of a hand-made working state: its material, palette and the
// suit vertices it owns.
struct Probenabschnitt {
    std::string material;
    std::vector<std::uint8_t> palette;
    std::vector<vektor::V3> punkte = {};
};
// Appends the sections to `v`: their vertices to the suit's (on no bone),
// listed as the section's; section i's record at position 100 (i + 1)
// over that vertex range.
void probenabschnitte(dasam::Verpflanzung& v, const std::vector<Probenabschnitt>& abschnitte);

// Checks the skin bindings after a step: the first locked vertex whose
// binding is not its binding in `vorher`, empty binding or bone that is no
// suit bone, as a complaint. Every binding's size and (bone << 16 | weight)
// words go into the FNV-1a sum `pruefsumme` for the test to pin.
std::optional<std::string> bindungen_pruefen(const dasam::Verpflanzung& v, const std::vector<dasam::Bindung>& vorher,
                                             std::uint32_t& pruefsumme);

// A hand-made skin of the samples and triangles, and working states over it
// on the given suit bones.
struct Probenstand {
    upkg::Paket paket;
    std::vector<Hautprobe> proben;
    dasam::DaHaut haut;
    std::vector<std::pair<std::string, vektor::V3>> knochen;

    Probenstand(std::vector<Hautprobe> proben, std::vector<std::array<std::uint16_t, 4>> dreiecke,
                std::vector<std::pair<std::string, vektor::V3>> knochen);
    // probenzustand with the sections appended, each triangle on its section
    // in `wahl` as the section choice left it, and no lips noted.
    dasam::Verpflanzung zustand(const std::vector<Probenabschnitt>& abschnitte, std::vector<std::uint32_t> wahl) const;
};

}  // namespace kit
