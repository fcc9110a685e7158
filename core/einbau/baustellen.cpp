/*
 * Binds each member of the seam to the real function, so a default-made Baustellen runs the actual
 * builds. Where the real function's shape differs from the member's, a lambda or the conversion to
 * std::function adapts it. Results with no error path are wrapped as success. The pointer to a
 * member function of fiveseven::Bauteile is called with the parts as its first argument. The
 * overloaded einbauen_an_ort is pinned to the overload that takes the seam.
 */
#include "einbau/baustellen.hpp"

#include "basis/ergebnis.hpp"
#include "einbau/an_ort.hpp"
#include "einbau/sam.hpp"
#include "einbau/texturpaket.hpp"

namespace einbau {

Baustellen::Baustellen()
    : fase_mit_tabu([](Mesh& m, float breite, std::uint32_t segmente, float knick,
                       std::span<const geometrie::Kasten> tabu) -> staticmesh::Ergebnis<> {
          // The bevel step wants only success or the error, not the counts.
          PRUEFE(geometrie::fase_mit_tabu(m, breite, segmente, knick, tabu));
          return {};
      }),
      rohrvorlage_lesen(rohre::Vorlage::lesen),
      runde_muendung_schonend(waffen::runde_muendung_schonend),
      runde_pistole(waffen::runde_pistole),
      runde_buegel(waffen::runde_buegel),
      gewehr_frame_details(waffen::gewehr_frame_details),
      gewehr_grip_details(waffen::gewehr_grip_details),
      pistole_rahmen_v2(waffen::pistole_rahmen_v2),
      pistole_schlitten_v2(waffen::pistole_schlitten_v2),
      fasen_tabu(waffen::fasen_tabu),
      muendung_ist_original(waffen::muendung_ist_original),
      pistole_ist_original(waffen::pistole_ist_original),
      seiten_am_ring(waffen::seiten_am_ring),
      seiten_am_ring_um(waffen::seiten_am_ring_um),
      service_zerlegen(service::zerlegen),
      service_einsetzen(service::einsetzen),
      ocp_anpassen(service::ocp_anpassen),
      service_atlas_bauen(service::atlas::bauen),
      fiveseven_zerlegen(fiveseven::zerlegen),
      fiveseven_zerlegen_aus(fiveseven::zerlegen_aus),
      rahmen_einsetzen_mit_laser(&fiveseven::Bauteile::rahmen_einsetzen_mit_laser),
      fiveseven_atlas_bauen_aus(fiveseven::atlas::bauen_aus),
      fiveseven_atlas_bauen(fiveseven::atlas::bauen),
      led_malen([](const fiveseven::Bauteile& teile, bild::Bild& albedo) -> Ergebnis<void> {
          // Painting the LED has no failure path here, so this member always succeeds.
          teile.led_malen(albedo);
          return {};
      }),
      daempfer_anbauen(daempfer::anbauen),
      da_google_vorbereiten(samkopf::da_google_vorbereiten),
      brille_plan(samkopf::brille_plan),
      paket_veredeln_ausser(samkopf::paket_veredeln_ausser),
      haut_aus_buendel(dasam::haut_aus_buendel),
      hautblaetter_aus_buendel(dasam::blaetter_aus_buendel),
      mund_vorbild([](std::span<const std::uint8_t> bytes, const upkg::Paket& paket) {
          // The plain result is wrapped as success, so this member never returns an error; the
          // same holds for the two wrapped calls that follow.
          return Ergebnis<std::optional<std::vector<std::uint8_t>>>(dasam::mund_vorbild(bytes, paket));
      }),
      tabu_materialien([](std::span<const std::uint8_t> bytes, const upkg::Paket& paket,
                          std::span<const std::string> auslassen) {
          return Ergebnis<std::vector<std::string>>(dasam::tabu_materialien(bytes, paket, auslassen));
      }),
      hautplan([](std::span<const std::uint8_t> objekt, const skelett::SkeletalMesh& mesh, const upkg::Paket& paket,
                  std::span<const std::string> tabu) {
          return Ergebnis<dasam::Hautplan>(dasam::hautplan(objekt, mesh, paket, tabu));
      }),
      verpflanzen(dasam::verpflanzen),
      baue_paket_wachsend(einbau::baue_paket_wachsend),
      baue_paket_gleicher_groesse(einbau::baue_paket_gleicher_groesse),
      einbauen_an_ort([](const Lage& lage, Wunsch w, const Baustellen& b) {
          // einbauen_an_ort names two overloads, so the lambda picks the one taking the seam. It
          // passes b on so nested builds use the same members, and it leaves the Stoerung at its
          // default.
          return einbau::einbauen_an_ort(lage, std::move(w), b);
      }),
      service_atlas(einbau::service_atlas),
      texturpaket_bauen_voll(einbau::texturpaket_bauen_voll),
      taucher_einsetzen(einbau::taucher_einsetzen),
      brille_paket_bauen(einbau::brille_paket_bauen),
      sam_tex_da_brille(einbau::sam_tex_da_brille) {}

}  // namespace einbau
