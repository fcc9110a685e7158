// The one seam through which the install reaches the builders of the mesh
// geometry toolkit, the weapon rebuilds, the head and goggles rebuild and the
// outfit transplant, and the package builds of the pipeline itself that run
// them. A default-made Baustellen calls the real functions; a test replaces
// single members with fakes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anzug/dasam.hpp"
#include "einbau/einbau.hpp"
#include "formate/bild.hpp"
#include "formate/dagent.hpp"
#include "formate/objio.hpp"
#include "formate/skelett.hpp"
#include "formate/staticmesh.hpp"
#include "formate/upkg.hpp"
#include "geometrie/geometrie.hpp"
#include "geometrie/rohre.hpp"
#include "kopf/samkopf.hpp"
#include "waffen/daempfer.hpp"
#include "waffen/fiveseven.hpp"
#include "waffen/service.hpp"
#include "waffen/waffen.hpp"

namespace einbau {

using Blattsatz = std::array<bild::Bild, 3>;  // albedo/diffuse, normal, specular

// What the outfit pass returns: Sam's package and texture package rebuilt.
struct Anzugbau {
    std::vector<std::uint8_t> sam;
    std::vector<std::uint8_t> sam_tex;
    Bericht bericht;
};

// The relief source the head rebuild is handed: Sam's texture package as
// the container holds it, and the strength.
struct Reliefquelle {
    std::span<const std::uint8_t> paket;
    float staerke = 0;
};

struct Baustellen {
    template <class F>
    using Fn = std::function<F>;
    using Mesh = staticmesh::StaticMesh;

    // Mesh geometry toolkit.
    Fn<staticmesh::Ergebnis<>(Mesh&, float breite, std::uint32_t segmente, float knickwinkel,
                              std::span<const geometrie::Kasten> tabu)>
        fase_mit_tabu;
    Fn<Ergebnis<rohre::Vorlage>(objio::ObjDaten)> rohrvorlage_lesen;

    // Weapon rebuilds.
    Fn<staticmesh::Ergebnis<waffen::Umbauzahlen>(Mesh&, std::uint32_t seiten)> runde_muendung_schonend;
    Fn<staticmesh::Ergebnis<waffen::Umbauzahlen>(Mesh&, std::uint32_t seiten)> runde_pistole;
    Fn<staticmesh::Ergebnis<waffen::Umbauzahlen>(Mesh&, std::uint32_t segmente)> runde_buegel;
    Fn<staticmesh::Ergebnis<std::uint32_t>(Mesh&, std::uint32_t rippen)> gewehr_frame_details;
    Fn<staticmesh::Ergebnis<std::uint32_t>(Mesh&)> gewehr_grip_details;
    Fn<staticmesh::Ergebnis<std::uint32_t>(Mesh&)> pistole_rahmen_v2;
    Fn<staticmesh::Ergebnis<std::uint32_t>(Mesh&)> pistole_schlitten_v2;
    Fn<Ergebnis<std::vector<geometrie::Kasten>>(std::string_view mesh_name)> fasen_tabu;
    Fn<Ergebnis<bool>(const Mesh&)> muendung_ist_original;
    Fn<Ergebnis<bool>(const Mesh&)> pistole_ist_original;
    Fn<Ergebnis<std::uint32_t>(const Mesh&, float x)> seiten_am_ring;
    Fn<Ergebnis<std::uint32_t>(const Mesh&, float x, float y, float z, float radius)> seiten_am_ring_um;
    Fn<Ergebnis<service::Bauteile>(const std::filesystem::path& ordner)> service_zerlegen;
    Fn<Ergebnis<void>(Mesh&, std::span<const service::Dreieck>)> service_einsetzen;
    Fn<staticmesh::Ergebnis<>(Mesh&, float hoehe)> ocp_anpassen;
    Fn<Ergebnis<Blattsatz>(const std::filesystem::path& ordner, Blattsatz spielblaetter)> service_atlas_bauen;
    Fn<Ergebnis<fiveseven::Bauteile>(const std::filesystem::path& ordner, fiveseven::Fassung)> fiveseven_zerlegen;
    Fn<Ergebnis<fiveseven::Bauteile>(const fiveseven::Dateiquelle&, fiveseven::Fassung)> fiveseven_zerlegen_aus;
    Fn<Ergebnis<void>(const fiveseven::Bauteile&, Mesh&)> rahmen_einsetzen_mit_laser;
    Fn<Ergebnis<Blattsatz>(const fiveseven::Dateiquelle&, bool grau, bool daempfer_toenen, std::uint32_t kante)>
        fiveseven_atlas_bauen_aus;
    Fn<Ergebnis<Blattsatz>(const std::filesystem::path& ordner, bool grau, bool daempfer_toenen,
                           std::uint32_t kante)>
        fiveseven_atlas_bauen;
    Fn<Ergebnis<void>(const fiveseven::Bauteile&, bild::Bild& albedo)> led_malen;
    Fn<Ergebnis<daempfer::Bericht>(dagent::Teil&)> daempfer_anbauen;

    // Head and goggles rebuild.
    Fn<Ergebnis<samkopf::DaGoogle>(dagent::Teil)> da_google_vorbereiten;
    Fn<Ergebnis<std::vector<samkopf::Brilleplan>>(std::span<const std::uint8_t> sam_paket)> brille_plan;
    Fn<Ergebnis<samkopf::Veredelt>(std::span<const std::uint8_t> sam_paket, std::uint32_t runden,
                                   std::uint8_t modus, samkopf::Relief*, float figur, const rohre::Vorlage*,
                                   const samkopf::DaGoogle*, std::span<const std::string> auslassen)>
        paket_veredeln_ausser;

    // Outfit transplant.
    Fn<Ergebnis<dasam::DaHaut>(std::span<const Eintrag> buendel, std::string_view hautname)> haut_aus_buendel;
    Fn<Ergebnis<Blattsatz>(std::span<const Eintrag> buendel, std::string_view blattname)> hautblaetter_aus_buendel;
    Fn<Ergebnis<std::optional<std::vector<std::uint8_t>>>(std::span<const std::uint8_t>, const upkg::Paket&)>
        mund_vorbild;
    Fn<Ergebnis<std::vector<std::string>>(std::span<const std::uint8_t>, const upkg::Paket&,
                                          std::span<const std::string> auslassen)>
        tabu_materialien;
    Fn<Ergebnis<dasam::Hautplan>(std::span<const std::uint8_t> objekt, const skelett::SkeletalMesh&,
                                 const upkg::Paket&, std::span<const std::string> tabu)>
        hautplan;
    Fn<Ergebnis<dasam::Verpflanzt>(std::span<const std::uint8_t> objekt, const upkg::Paket&, const dasam::DaHaut&,
                                   std::span<const std::string> nutzbar,
                                   std::span<const std::pair<std::uint16_t, std::string>> leuchten,
                                   std::optional<std::span<const std::uint8_t>> mund)>
        verpflanzen;

    // The pipeline's own package builds, each named after the einbau
    // function it stands for. Those that run builders get the seam handed on.
    Fn<Ergebnis<Neubau>(std::span<const std::uint8_t> paket, Wunsch, const Baustellen&)> baue_paket_wachsend;
    // The same-size build and the in-place install of a weapons-only wish
    // below stage 2.
    Fn<Ergebnis<Neubau>(std::span<const std::uint8_t> paket, Wunsch, const Baustellen&)> baue_paket_gleicher_groesse;
    Fn<Ergebnis<Bericht>(const Lage&, Wunsch, const Baustellen&)> einbauen_an_ort;
    // The new-design atlas sheets "FN57_SAM_D", "_N", "_S" and the weapon
    // texture package.
    Fn<Ergebnis<dagent::Blaetter>(const Wunsch&, std::span<const std::uint8_t> texturpaket, const Baustellen&)>
        service_atlas;
    Fn<Ergebnis<Neubau>(std::span<const std::uint8_t> texturpaket, std::uint8_t modus,
                        const std::optional<std::filesystem::path>& ordner, const dagent::Blaetter& blaetter,
                        const std::optional<Buendel>& gruppe)>
        texturpaket_bauen_voll;
    // Sam: outfits, head and goggles, Double Agent goggle sheets.
    Fn<Ergebnis<Anzugbau>(std::span<const std::uint8_t> sam, std::span<const std::uint8_t> sam_tex,
                          std::span<const std::pair<Tauchziel, Tauchanzug>> taucher, std::span<const Eintrag> buendel,
                          std::uint32_t kante, const Baustellen&)>
        taucher_einsetzen;
    Fn<Ergebnis<Neubau>(std::span<const std::uint8_t> sam, std::uint32_t runden, std::uint8_t modus,
                        std::optional<Reliefquelle>, float figur, const std::optional<std::string>& modell,
                        const samkopf::DaGoogle*, std::span<const std::string> auslassen, const Baustellen&)>
        brille_paket_bauen;
    Fn<Ergebnis<Neubau>(std::span<const std::uint8_t> sam_tex, const dagent::Blaetter& blaetter,
                        std::span<const samkopf::Brilleplan> plaene, std::span<const bild::UvDreieck> da_uv)>
        sam_tex_da_brille;

    // Every member calls the real function.
    Baustellen();
};

// ---------------------------------------------------------------------------
// The pipeline's own package builds that run the builders.

// The weapon package rebuilt for one wish: from its model stage and weapon
// switches, jobs on the game's meshes (stages 1 to 4) or the Double Agent
// parts put in their places (stage 5), applied by wachsend_anwenden. Stage 0
// returns the package as it is; a stage above 5 is refused.
Ergebnis<Neubau> baue_paket_wachsend(std::span<const std::uint8_t> paket, Wunsch wunsch, const Baustellen& b);

// A file source over one bundle group: a copy of the first entry with exactly
// that name, else "{name} nicht eingebettet".
fiveseven::Dateiquelle dateiquelle(Buendel gruppe);

}  // namespace einbau
