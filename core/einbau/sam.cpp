// Sam's package: the outfits transplanted onto his suits, and the head and
// goggles rebuild of his other meshes.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/sam.hpp"
#include "formate/material.hpp"
#include "formate/objio.hpp"

namespace einbau {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Package name used in the error prefixes and report lines of this file.
constexpr std::string_view kSam = "ESam.ukx";

// Every parse in this file goes through sam_paket_lesen, so parse errors carry this package name
// as a prefix.
Ergebnis<upkg::Paket> sam_lesen(std::span<const std::uint8_t> bytes) { return sam_paket_lesen(kSam, bytes); }

// The materials one outfit's sheets go onto, each once, in order of first
// appearance.
struct Anzugmaterial {
    Tauchanzug anzug;
    std::vector<std::string> namen;
};

// Linear search per name, so names already listed or repeated within namen are added only once, in
// first-appearance order.
void dazu(std::vector<std::string>& liste, std::span<const std::string> namen) {
    for (const auto& n : namen) {
        if (std::ranges::find(liste, n) == liste.end()) liste.push_back(n);
    }
}

// Returns the suit's entry, appending an empty one if there is none. The reference lasts only
// until the vector grows again; einkleiden uses it without adding entries.
Anzugmaterial& eintrag(std::vector<Anzugmaterial>& liste, Tauchanzug anzug) {
    const auto it = std::ranges::find(liste, anzug, &Anzugmaterial::anzug);
    if (it != liste.end()) return *it;
    return liste.emplace_back(Anzugmaterial{anzug, {}});
}

// What the transplant keeps fixed for a whole run: it comes from the package
// as the pass received it, so a transplanted "SamA" does not become the
// mouth model of a later target.
struct Vorgaben {
    std::vector<std::string> tabu;
    std::optional<Bytes> mund;
};

// One target mesh of a suit dressed in its outfit and written back into the
// working package.
Ergebnis<void> einkleiden(Bytes& arbeit, std::string_view ziel, Tauchanzug anzug, const dasam::DaHaut& haut,
                          const Vorgaben& vorgaben, const Baustellen& b, Anzugmaterial& materialien,
                          Bericht& bericht) {
    // The working bytes are parsed again on each call, because the previous target's
    // ersetze_objekt changed them and moved the offsets.
    VERSUCH(paket, sam_lesen(arbeit));
    const auto index = paket.finde_export(ziel, "SkeletalMesh");
    if (!index) return std::unexpected(text::f("{} fehlt in {}", ziel, kSam));
    const auto daten = paket.objekt_daten(arbeit, *index);
    if (!daten) return std::unexpected("Modell ausserhalb");
    auto mesh = skelett::lese_mit_namen(*daten, paket.namen);
    if (!mesh) return std::unexpected(text::f("{}: {}", ziel, mesh.error().debug()));
    // The plan's nutzbar and leuchten lists go straight to verpflanzen. nutzbar also starts the
    // outfit's material list.
    VERSUCH(plan, b.hautplan(*daten, *mesh, paket, vorgaben.tabu));
    // An outfit without body material would be dropped without a trace.
    if (plan.nutzbar.empty()) return std::unexpected(text::f("{}: kein Koerpermaterial gefunden", ziel));
    // Views the owned mouth bytes as a span, or passes no mouth model at all.
    const auto mund = vorgaben.mund ? std::optional<std::span<const std::uint8_t>>(*vorgaben.mund) : std::nullopt;
    auto neu = b.verpflanzen(*daten, paket, haut, plan.nutzbar, plan.leuchten, mund);
    if (!neu) return std::unexpected(text::f("{}: {}", ziel, neu.error()));
    bericht.push_back(text::f("{}: Taucheranzug {} eingesetzt -- {} Dreiecke, {} Punkte, Band {} von 65535, Bindung "
                              "{:.1} % gedeckt, {} mager, {} Rueckfall, {} Abschnitte stillgelegt",
                              ziel, bezeichnung(anzug), neu->dreiecke, neu->punkte, neu->band,
                              neu->deckung * 100.0f, neu->mager, neu->rueckfall, neu->stillgelegt));
    // Names are recorded only after a successful transplant, the plan's first, then those the
    // transplant reports. The first name sets the shape that sam_tex_taucher copies for the
    // group's textures.
    dazu(materialien.namen, plan.nutzbar);
    dazu(materialien.namen, neu->bericht.materialien);
    // ersetze_objekt returns new package bytes; arbeit changes only when it succeeds.
    auto ersetzt = paket.ersetze_objekt(arbeit, *index, neu->daten);
    if (!ersetzt) return std::unexpected(text::f("{}: {}", ziel, ersetzt.error().debug()));
    arbeit = std::move(*ersetzt);
    return {};
}

// One material carries one sheet: two outfits may not share it.
Ergebnis<void> getrennt(std::span<const Anzugmaterial> liste) {
    // Each pair of outfits is compared once (j > i), and the first shared name ends the check.
    // Example: A with [M1, M2] and B with [M2] fails on M2.
    for (std::size_t i = 0; i < liste.size(); ++i) {
        for (std::size_t j = i + 1; j < liste.size(); ++j) {
            for (const auto& name : liste[i].namen) {
                if (std::ranges::find(liste[j].namen, name) == liste[j].namen.end()) continue;
                return std::unexpected(text::f("{} soll {} und {} tragen -- ein Material fuehrt nur ein Blatt", name,
                                               bezeichnung(liste[i].anzug), bezeichnung(liste[j].anzug)));
            }
        }
    }
    return {};
}

// Skeletal meshes without serial data are ignored by both closing checks.
bool ist_skelett(const upkg::ExportEintrag& e) { return e.klassen_name == "SkeletalMesh" && e.serial_groesse > 0; }

// The outfit sheets re-point their materials, so no mesh that keeps its own
// look may use one of them. Meshes that do not read are left to the closing
// check.
Ergebnis<void> nicht_mitbenutzt(std::span<const std::uint8_t> arbeit, std::span<const Anzugmaterial> liste,
                                std::span<const std::string> auslassen) {
    std::vector<std::string> alle;
    for (const auto& a : liste) dazu(alle, a.namen);
    VERSUCH(paket, sam_lesen(arbeit));
    for (std::size_t i = 0; i < paket.exporte.size(); ++i) {
        const auto& e = paket.exporte[i];
        // The suits' own target meshes are skipped, since they are meant to carry these materials.
        if (!ist_skelett(e) || std::ranges::find(auslassen, e.objekt_name) != auslassen.end()) continue;
        const auto daten = paket.objekt_daten(arbeit, i);
        if (!daten) continue;
        const auto mesh = skelett::lese_mit_namen(*daten, paket.namen);
        if (!mesh) continue;
        for (const auto ref : mesh->materialien) {
            // References that give no name are passed over.
            const auto name = material::verweisname(paket, ref);
            if (name && std::ranges::find(alle, *name) != alle.end())
                return std::unexpected(
                    text::f("{} benutzt {} mit -- das Blatt darf nicht umgebogen werden", e.objekt_name, *name));
        }
    }
    return {};
}

// Every skeletal mesh, the transplanted ones included, still reads and keeps
// its render part.
Ergebnis<void> noch_lesbar(std::span<const std::uint8_t> arbeit, Bericht& bericht) {
    // Unlike nicht_mitbenutzt, any skeletal mesh that lies outside the data, fails to read or has
    // lost its render part ends the run with an error.
    VERSUCH(paket, sam_lesen(arbeit));
    std::size_t lesbar = 0;
    for (std::size_t i = 0; i < paket.exporte.size(); ++i) {
        const auto& e = paket.exporte[i];
        if (!ist_skelett(e)) continue;
        const auto daten = paket.objekt_daten(arbeit, i);
        if (!daten) return std::unexpected(text::f("{} ausserhalb", e.objekt_name));
        const auto mesh = skelett::lese_mit_namen(*daten, paket.namen);
        if (!mesh) return std::unexpected(text::f("{}: nicht mehr lesbar: {}", e.objekt_name, mesh.error().debug()));
        if (!skelett::finde_render(*daten, *mesh)) return std::unexpected(text::f("{}: Renderteil weg", e.objekt_name));
        ++lesbar;
    }
    bericht.push_back(text::f("{}: {} Modelle weiterhin lesbar", kSam, lesbar));
    return {};
}

// The goggle-tube template from the goggle model; a model that makes none is
// no error, the rebuild goes on without.
std::optional<rohre::Vorlage> rohrvorlage(const std::string& modell, const Baustellen& b) {
    // Both kinds of failure end in one message. A template comes back only when the model parses
    // and rohrvorlage_lesen accepts it.
    std::string fehler;
    if (auto obj = objio::lese_obj(modell); !obj) {
        fehler = obj.error().anzeige();
    } else if (auto vorlage = b.rohrvorlage_lesen(std::move(*obj)); !vorlage) {
        fehler = vorlage.error();
    } else {
        return std::move(*vorlage);
    }
    // Written to standard error, not to the report, so the caller's result is unaffected.
    std::fputs(text::f("Brillenmodell nicht verwendbar: {}\n", fehler).c_str(), stderr);
    return std::nullopt;
}

// Counts the report lines that begin with the prefix; used to tally the optics parts of each
// rebuilt mesh.
std::size_t beginnen_mit(std::span<const std::string> zeilen, std::string_view anfang) {
    return static_cast<std::size_t>(
        std::ranges::count_if(zeilen, [&](const std::string& z) { return z.starts_with(anfang); }));
}

}  // namespace

// The parse error is prefixed with the package name, and the parsed package is moved out.
Ergebnis<upkg::Paket> sam_paket_lesen(std::string_view name, std::span<const std::uint8_t> bytes) {
    auto p = upkg::Paket::lese(bytes);
    if (!p) return std::unexpected(text::f("{}: {}", name, p.error().anzeige()));
    return std::move(*p);
}

Ergebnis<Anzugbau> taucher_einsetzen(std::span<const std::uint8_t> sam, std::span<const std::uint8_t> sam_tex,
                                     std::span<const std::pair<Tauchziel, Tauchanzug>> taucher,
                                     std::span<const Eintrag> buendel, std::uint32_t kante, const Baustellen& b) {
    if (taucher.empty()) return std::unexpected("kein Zielmodell genannt");
    // Each suit may be named only once; each entry is compared with all earlier ones.
    for (std::size_t i = 0; i < taucher.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (taucher[j].first == taucher[i].first)
                return std::unexpected(text::f("Sam{} ist zweimal genannt", bezeichnung(taucher[i].first)));
        }
    }
    // The target models of all named suits. They are kept out of the forbidden-material search and
    // the sharing check.
    const auto auslassen = tauchmodelle(taucher);
    Bericht bericht;
    std::vector<Anzugmaterial> materialien;
    // Transplants write into this copy, while sam stays as received for the presets.
    Bytes arbeit(sam.begin(), sam.end());

    VERSUCH(paket, sam_lesen(sam));
    Vorgaben vorgaben;
    VERSUCH(tabu, b.tabu_materialien(sam, paket, auslassen));
    vorgaben.tabu = std::move(tabu);
    VERSUCH(mund, b.mund_vorbild(sam, paket));
    vorgaben.mund = std::move(mund);

    for (const auto& [ziel, anzug] : taucher) {
        // The outfit's skin is read once per suit and shared by all of that suit's target models.
        VERSUCH(haut, b.haut_aus_buendel(buendel, hautname(anzug)));
        for (const auto name : zielmodelle(ziel)) {
            // eintrag gives one material list per suit across all its targets. The first failing
            // target ends the whole run, and the partly changed bytes are dropped.
            PRUEFE(einkleiden(arbeit, name, anzug, haut, vorgaben, b, eintrag(materialien, anzug), bericht));
        }
    }
    // Runs only after all targets, since it needs every outfit's complete list.
    PRUEFE(getrennt(materialien));
    PRUEFE(nicht_mitbenutzt(arbeit, materialien, auslassen));

    // One sheet group per outfit, in order of first use, holding its bundle sheets and its
    // collected materials.
    std::vector<Blattgruppe> gruppen;
    for (const auto& a : materialien) {
        VERSUCH(blaetter, b.hautblaetter_aus_buendel(buendel, blattname(a.anzug)));
        gruppen.push_back({std::string(eigenname(a.anzug)), std::move(blaetter), a.namen});
    }
    // tex.first is the new texture package; its report lines follow the mesh lines.
    VERSUCH(tex, sam_tex_taucher(sam_tex, gruppen, kante));
    std::ranges::move(tex.second, std::back_inserter(bericht));

    // The closing check runs on the final working bytes.
    PRUEFE(noch_lesbar(arbeit, bericht));
    return Anzugbau{std::move(arbeit), std::move(tex.first), std::move(bericht)};
}

Ergebnis<Neubau> brille_paket_bauen(std::span<const std::uint8_t> sam, std::uint32_t runden, std::uint8_t modus,
                                    std::optional<Reliefquelle> relief, float figur,
                                    const std::optional<std::string>& modell, const samkopf::DaGoogle* google,
                                    std::span<const std::string> auslassen, const Baustellen& b) {
    // The relief reads its height maps through the parsed package, which
    // must outlive it.
    std::optional<upkg::Paket> relief_paket;
    // Declared after relief_paket, so it is destroyed first.
    std::optional<samkopf::Relief> quelle;
    if (relief) {
        // A relief package that does not parse ends the rebuild.
        VERSUCH(p, sam_paket_lesen("ESam_TEX.utx", relief->paket));
        relief_paket = std::move(p);
        quelle = samkopf::Relief::neu(*relief_paket, relief->paket, relief->staerke);
    }
    // Without a goggle model no template is attempted.
    const auto vorlage = modell ? rohrvorlage(*modell, b) : std::nullopt;

    // Absent optional parts are passed as null pointers.
    VERSUCH(veredelt, b.paket_veredeln_ausser(sam, runden, modus, quelle ? &*quelle : nullptr, figur,
                                              vorlage ? &*vorlage : nullptr, google, auslassen));
    Bericht bericht;
    for (const auto& r : veredelt.berichte) {
        const auto rohre = beginnen_mit(r.zeilen, "Rohr");
        const auto kuppeln = beginnen_mit(r.zeilen, "Kuppel");
        const auto fasen = beginnen_mit(r.zeilen, "Stirnfase");
        // The optics note appears only if at least one tube, dome or bevel line exists. Counts 2,
        // 0 and 1 give ", Optik: 2 Rohre / 0 Kuppeln / 1 Fasen".
        const std::string optik = rohre + kuppeln + fasen == 0
                                      ? std::string()
                                      : text::f(", Optik: {} Rohre / {} Kuppeln / {} Fasen", rohre, kuppeln, fasen);
        bericht.push_back(text::f("{}: {} -> {} Dreiecke, {} -> {} Vertices{}", r.export_name, r.dreiecke_vorher,
                                  r.dreiecke_nachher, r.rendervertices_vorher, r.rendervertices_nachher, optik));
    }
    // Signed sizes let the difference go negative; 1000 to 1200 bytes prints "+200 B" through
    // {:+}.
    const auto vorher = static_cast<std::int64_t>(sam.size());
    const auto nachher = static_cast<std::int64_t>(veredelt.paket.size());
    // One berichte entry per rebuilt mesh, so its size is the count of refined meshes.
    bericht.push_back(text::f("{}: {} -> {} B ({:+} B), {} Meshes verfeinert", kSam, vorher, nachher, nachher - vorher,
                              veredelt.berichte.size()));
    return Neubau{std::move(veredelt.paket), std::move(bericht)};
}

}  // namespace einbau
