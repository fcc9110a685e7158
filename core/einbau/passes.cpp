// The install passes: everything one install does, in a fixed order, from
// the shipped entries to the marker file.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"
#include "einbau/hud.hpp"
#include "einbau/maps.hpp"
#include "formate/dagent.hpp"
#include "formate/umd.hpp"

namespace einbau {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Moves the lines onto the end of the report, keeping their order.
void anhaengen(Bericht& bericht, Bericht zeilen) {
    bericht.insert(bericht.end(), std::make_move_iterator(zeilen.begin()), std::make_move_iterator(zeilen.end()));
}

// Writes a backup unless the file exists (whatever it holds), so that a
// backup keeps the shipped bytes. `zeile` is reported when it was written,
// a failure is "{fehlername}: {system text}".
Ergebnis<void> sichern(const std::filesystem::path& pfad, std::span<const std::uint8_t> bytes, std::string zeile,
                       std::string_view fehlername, Bericht& bericht) {
    // Any existing file counts as the backup, even one that is empty or stale. Nothing is reported
    // for it.
    if (datei::existiert(pfad)) return {};
    if (auto r = schreibe_sicher(pfad, bytes); !r) return std::unexpected(text::f("{}: {}", fehlername, r.error()));
    bericht.push_back(std::move(zeile));
    return {};
}

std::string dateiname(const std::filesystem::path& pfad) { return datei::pfadtext(pfad.filename()); }

// A package backup: "{label} gesichert: {file} ({bytes} B)".
Ergebnis<void> paket_sichern(const std::filesystem::path& pfad, std::span<const std::uint8_t> bytes,
                             std::string_view label, std::string_view fehlername, Bericht& bericht) {
    return sichern(pfad, bytes, text::f("{} gesichert: {} ({} B)", label, dateiname(pfad), bytes.size()), fehlername,
                   bericht);
}

// A HUDB backup of the entries a HUD or picture step replaces.
Ergebnis<void> blaetter_sichern(const std::filesystem::path& pfad, std::span<const Eintrag> sicherungen,
                                std::string_view label, std::string_view fehlername, Bericht& bericht) {
    // The entries are stored in the HUDB layout that hud::sicherung_lesen reads back.
    return sichern(pfad, hud::sicherung_schreiben(sicherungen),
                   text::f("{} gesichert: {} ({} Blaetter)", label, dateiname(pfad), sicherungen.size()), fehlername,
                   bericht);
}

Ergebnis<umd::UmdContainer> oeffnen(const Lage& lage) { return mit_anzeige(umd::UmdContainer::oeffnen(lage.umd_datei)); }

// A wish builds a weapon only when it asks for at least one of rifle, pistol or knife.
bool baut_waffe(const Wunsch& w) { return w.gewehr || w.pistole || w.messer; }

// Pass 2: the second game's packages, for stage-5 weapons and the Double
// Agent goggles; the stage-5 weapon wishes share the main wish's packages.
Ergebnis<void> da_pakete(std::vector<Wunsch>& wuensche, Wunsch& haupt, Bericht& bericht) {
    const auto stufe5 = [](const Wunsch& w) { return w.modellstufe == 5; };
    // Nothing happens unless some wish or the main wish is stage 5, or the main wish asks for the
    // goggles.
    if (!std::ranges::any_of(wuensche, stufe5) && !stufe5(haupt) && !haupt.da_brille) return {};
    VERSUCH(zeilen, dagent::wunsch_fuellen(haupt));
    anhaengen(bericht, std::move(zeilen));
    for (auto& w : wuensche) {
        if (!stufe5(w)) continue;
        // After wunsch_fuellen, each stage-5 wish receives a copy of the main wish's packages.
        w.da_daten = haupt.da_daten;
        w.da_texturen = haupt.da_texturen;
    }
    return {};
}

// Pass 6: one growing build per weapon wish, each on the previous result.
Ergebnis<std::optional<Bytes>> waffenpaket(std::span<const std::uint8_t> altes_paket,
                                           const std::vector<Wunsch>& wuensche, const Baustellen& b,
                                           Bericht& bericht) {
    // Stays empty when no wish builds a weapon. The caller then neither replaces the package nor
    // backs it up.
    std::optional<Bytes> neu;
    for (const auto& w : wuensche) {
        if (w.modellstufe == 0 || !baut_waffe(w)) continue;
        // The first build starts from the shipped bytes and each later one from the previous
        // result. With a rifle wish and then a pistol wish, the pistol build sees the rifle's
        // package.
        VERSUCH(bau, b.baue_paket_wachsend(neu ? std::span<const std::uint8_t>(*neu) : altes_paket, w, b));
        anhaengen(bericht, std::move(bau.second));
        neu = std::move(bau.first);
    }
    return neu;
}

// Passes 7 and 8: the weapon texture package, with the new-design atlas and
// the Double Agent sheets handed in as finished pictures.
Ergebnis<std::optional<Bytes>> waffentexturen(const Lage& lage, const std::vector<Wunsch>& wuensche,
                                              const Wunsch& haupt, const Baustellen& b, Bericht& bericht) {
    // Only the first stage-3 or stage-4 pistol wish supplies the atlas.
    const auto neuentwurf = std::ranges::find_if(
        wuensche, [](const Wunsch& w) { return (w.modellstufe == 3 || w.modellstufe == 4) && w.pistole; });
    dagent::Waffen da;
    // The Double Agent weapon flags are combined across all stage-5 wishes, but only when the
    // second game's textures or a bundle are at hand.
    if (haupt.da_texturen || haupt.da_buendel) {
        for (const auto& w : wuensche) {
            if (w.modellstufe != 5) continue;
            da.gewehr = da.gewehr || w.gewehr;
            da.pistole = da.pistole || w.pistole;
            da.messer = da.messer || w.messer;
        }
    }
    const bool da_an = da.gewehr || da.pistole || da.messer;
    // No atlas, texture mode 0 and no Double Agent sheets mean no texture package is built.
    if (neuentwurf == wuensche.end() && haupt.textur_modus == 0 && !da_an) return std::nullopt;

    VERSUCH(alt, eintrag_aus_container(lage, "Ingredients_Tex.utx"));
    dagent::Blaetter blaetter;
    if (neuentwurf != wuensche.end()) {
        VERSUCH(atlas, b.service_atlas(*neuentwurf, alt, b));
        // The edge length in the report is the first sheet's width, or 0 for an empty atlas.
        const std::uint32_t kante = atlas.empty() ? 0 : atlas.front().second.breite;
        bericht.push_back(text::f("Neuentwurfs-Atlas gebaut: FN57_SAM_D/N/S je {}x{}", kante, kante));
        blaetter = std::move(atlas);
    }
    if (da_an) {
        // The bundle takes precedence over the second game's texture folder.
        if (haupt.da_buendel) {
            VERSUCH(da_blaetter, dagent::blaetter_aus_buendel(*haupt.da_buendel, da, haupt.gewehr_anstrich));
            bericht.push_back(text::f("Double Agent: {} Blaetter aus dem Buendel", da_blaetter.size()));
            std::ranges::move(da_blaetter, std::back_inserter(blaetter));
        } else {
            VERSUCH(ersatz, dagent::texturen_ersatz(*haupt.da_texturen, da, haupt.gewehr_anstrich));
            anhaengen(bericht, std::move(ersatz.bericht));
            std::ranges::move(ersatz.blaetter, std::back_inserter(blaetter));
        }
    }
    // The window's sheet group is not handed on: with it, mode 2 would
    // rebuild every sheet from the group's pictures.
    VERSUCH(neu, b.texturpaket_bauen_voll(alt, haupt.textur_modus, haupt.textur_ordner, blaetter, std::nullopt));
    anhaengen(bericht, std::move(neu.second));
    // The shipped texture package is backed up only after the build has succeeded.
    PRUEFE(paket_sichern(lage.original_tex(), alt, "Texturpaket", "Textursicherung", bericht));
    return std::move(neu.first);
}

struct SamBau {
    // An empty member means that package stays as shipped.
    std::optional<Bytes> sam;
    std::optional<Bytes> sam_tex;
};

// The goggle part "google_SC4", from the bundle or the second game's package.
Ergebnis<dagent::Teil> google_teil(const Wunsch& haupt) {
    if (haupt.da_buendel) return dagent::teil_aus_buendel(*haupt.da_buendel, "google_SC4");
    if (!haupt.da_daten) return std::unexpected("Die DA-Brille braucht das eingebettete Buendel oder den SCDA-Ordner");
    VERSUCH(quelle, dagent::Quelle::neu(*haupt.da_daten));
    return quelle.teil("google_SC4");
}

// The goggle model's text: the group's first ".obj" entry, when it is UTF-8.
std::optional<std::string> brillenmodell(const Wunsch& haupt) {
    if (!haupt.brillenmodell) return std::nullopt;
    const Eintrag* obj = haupt.brillenmodell->erstes_obj();
    if (!obj) return std::nullopt;
    // utf8_verlustig replaces invalid bytes, so any difference from the raw bytes means the model
    // is not UTF-8 and is not used.
    std::string text = text::utf8_verlustig(obj->bytes);
    if (!std::ranges::equal(text, obj->bytes, [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }))
        return std::nullopt;
    return text;
}

// The goggles' housing triangles in UV units.
Ergebnis<std::vector<bild::UvDreieck>> google_uv(const samkopf::DaGoogle& google) {
    std::vector<bild::UvDreieck> dreiecke;
    dreiecke.reserve(google.haupt.size());
    for (const auto& d : google.haupt) {
        bild::UvDreieck uv{};
        for (std::size_t i = 0; i < 3; ++i) {
            // A triangle that names a UV index past the end of the list fails the step and gives
            // both numbers.
            if (d[i] >= google.uv.size())
                return std::unexpected(text::f("DA-Brille: Dreieck nennt UV {} von {}", d[i], google.uv.size()));
            const auto& p = google.uv[d[i]];
            // Stored UVs are divided by 2048, so 1024 becomes 0.5.
            uv[i] = {static_cast<float>(p[0]) / 2048.0f, static_cast<float>(p[1]) / 2048.0f};
        }
        dreiecke.push_back(uv);
    }
    return dreiecke;
}

// Pass 9.8: the Double Agent goggle sheets into Sam's texture package.
Ergebnis<Bytes> google_blaetter(const Lage& lage, const Wunsch& haupt, std::span<const std::uint8_t> altes_sam,
                                std::span<const std::uint8_t> eingabe, std::span<const std::string> auslassen,
                                const std::optional<samkopf::DaGoogle>& google, const Baustellen& b,
                                Bericht& bericht) {
    // The three sheets are kept in the order d, n, s, which matches the names given below.
    std::array<bild::Bild, 3> bilder;
    if (haupt.da_buendel) {
        VERSUCH(bl, dagent::brille_blaetter_aus_buendel(*haupt.da_buendel));
        bilder = std::move(bl);
    } else if (haupt.da_texturen) {
        VERSUCH(bl, dagent::brille_blaetter(*haupt.da_texturen));
        bilder = std::move(bl);
    } else {
        return std::unexpected("Die DA-Brillenblaetter brauchen Buendel oder CommonTex");
    }
    VERSUCH(plaene, b.brille_plan(altes_sam));
    // Plans for exports named in auslassen, which are the diving-suit models, are dropped.
    std::erase_if(plaene, [&](const samkopf::Brilleplan& p) { return std::ranges::find(auslassen, p.export_name) != auslassen.end(); });
    if (!google) return std::unexpected("die DA-Brille fehlt");
    VERSUCH(uv, google_uv(*google));
    const dagent::Blaetter blaetter{
        {"gogo_d", std::move(bilder[0])}, {"gogo_n", std::move(bilder[1])}, {"gogo_s", std::move(bilder[2])}};
    VERSUCH(neu, b.sam_tex_da_brille(eingabe, blaetter, plaene, uv));
    anhaengen(bericht, std::move(neu.second));
    PRUEFE(paket_sichern(lage.original_sam_tex(), eingabe, "Sam-Texturpaket", "Sam-Textursicherung", bericht));
    return std::move(neu.first);
}

// Pass 9: Sam's package (outfits, then head and goggles) and his texture
// package (outfit sheets, then the Double Agent goggle sheets).
Ergebnis<SamBau> sam(const Lage& lage, const Wunsch& haupt, const Baustellen& b, Bericht& bericht) {
    // With nothing asked of Sam, no package is read and both members stay empty.
    if (!haupt.sam_umbau && !haupt.da_brille && haupt.taucher.empty()) return SamBau{};
    VERSUCH(altes_sam, eintrag_aus_container(lage, "ESam.ukx"));
    // Without Sam's texture package only the steps that need it fail.
    auto gelesen = eintrag_aus_container(lage, "ESam_TEX.utx");
    const std::optional<Bytes> alte_sam_tex = gelesen ? std::optional(std::move(*gelesen)) : std::nullopt;
    const auto tex_fehlt = [] { return std::unexpected(text::f("{} fehlt im Container", "ESam_TEX.utx")); };

    std::optional<samkopf::DaGoogle> google;
    if (haupt.da_brille) {
        VERSUCH(teil, google_teil(haupt));
        VERSUCH(vorbereitet, b.da_google_vorbereiten(std::move(teil)));
        google = std::move(vorbereitet);
    }

    SamBau neu;
    // The working copy passes through the diving suit first, then through the head and goggles.
    Bytes arbeit = altes_sam;
    std::vector<std::string> auslassen;
    if (!haupt.taucher.empty()) {
        if (!haupt.da_buendel) return std::unexpected("Der Taucheranzug braucht das eingebettete Buendel");
        if (!alte_sam_tex) return tex_fehlt();
        VERSUCH(anzug,
                b.taucher_einsetzen(arbeit, *alte_sam_tex, haupt.taucher, haupt.da_buendel->eintraege(), 1024, b));
        anhaengen(bericht, std::move(anzug.bericht));
        arbeit = std::move(anzug.sam);
        neu.sam_tex = std::move(anzug.sam_tex);
        // The head and goggle steps below leave these diving models alone.
        auslassen = tauchmodelle(haupt.taucher);
    }
    if (haupt.sam_umbau || haupt.da_brille) {
        std::optional<Reliefquelle> relief;
        // Relief is used only when the texture package exists and the percentage is not 0. For
        // example, 40 becomes 0.4.
        if (alte_sam_tex && haupt.relief_prozent != 0)
            relief = Reliefquelle{*alte_sam_tex, static_cast<float>(haupt.relief_prozent) / 100.0f};
        VERSUCH(kopf, b.brille_paket_bauen(arbeit, haupt.runden, haupt.brillen_modus, relief,
                                           static_cast<float>(haupt.figur_prozent) / 100.0f, brillenmodell(haupt),
                                           google ? &*google : nullptr, auslassen, b));
        anhaengen(bericht, std::move(kopf.second));
        arbeit = std::move(kopf.first);
    }
    neu.sam = std::move(arbeit);
    // Sam's package is backed up whenever this pass builds one, even for the goggles alone.
    PRUEFE(paket_sichern(lage.original_sam(), altes_sam, "Sam-Paket", "Sam-Sicherung", bericht));
    // The diving suit rebuilt the texture package, so the shipped one is read again and backed up
    // here if no backup exists yet.
    if (neu.sam_tex && !datei::existiert(lage.original_sam_tex())) {
        VERSUCH(geliefert, eintrag_aus_container(lage, "ESam_TEX.utx"));
        PRUEFE(paket_sichern(lage.original_sam_tex(), geliefert, "Sam-Texturpaket", "Sam-Textursicherung", bericht));
    }
    if (haupt.da_brille) {
        // The goggles go onto the diving suit's texture package when one was built, and otherwise
        // onto the shipped one.
        const Bytes* eingabe = neu.sam_tex ? &*neu.sam_tex : alte_sam_tex ? &*alte_sam_tex : nullptr;
        if (!eingabe) return tex_fehlt();
        // The backup that google_blaetter writes is skipped when the one above already exists, so
        // the backup file still holds the shipped bytes.
        VERSUCH(tex, google_blaetter(lage, haupt, altes_sam, *eingabe, auslassen, google, b, bericht));
        neu.sam_tex = std::move(tex);
    }
    return neu;
}

// Pass 12: HUD icons and layouts.
Ergebnis<std::vector<Eintrag>> hud_pass(const Lage& lage, const Wunsch& haupt, Bericht& bericht) {
    // Without a HUD bundle this pass adds nothing and does not fail.
    if (!haupt.hud_buendel) return std::vector<Eintrag>{};
    VERSUCH(container, oeffnen(lage));
    VERSUCH(ersatz, hud::ersatz(container, haupt.hud_buendel->eintraege(), haupt.hud, haupt.modernes_hud));
    // HUD was asked for but nothing was replaced, which points to a wrong bundle or list, so it is
    // an error.
    if (ersatz.ersetzungen.empty())
        return std::unexpected("HUD gewuenscht, aber kein Blatt ersetzt -- Buendel oder Liste stimmt nicht");
    PRUEFE(blaetter_sichern(lage.original_hud(), ersatz.sicherungen, "HUD", "HUD-Sicherung", bericht));
    anhaengen(bericht, std::move(ersatz.bericht));
    // Only .dds entries are counted, so layout entries are left out of the sheet count.
    const auto blaetter = std::ranges::count_if(
        ersatz.ersetzungen, [](const Eintrag& e) { return text::endet_ohne_fall(e.name, ".dds"); });
    bericht.push_back(text::f("HUD: {} Blatt/Blaetter ersetzt", blaetter));
    return std::move(ersatz.ersetzungen);
}

// Pass 13: mission pictures, then loading screens, from one picture group
// each.
Ergebnis<std::vector<Eintrag>> bilder_pass(const Lage& lage, const Wunsch& haupt, Bericht& bericht) {
    struct Art {
        const std::optional<Buendel>& gruppe;
        std::string_view ordner;
        std::filesystem::path sicherung;
        std::string_view label;
    };
    const Art arten[] = {
        {haupt.missionsbilder, "Maps", lage.original_maps(), "Missionsbilder"},
        {haupt.ladebilder, "GenLoadings", lage.original_genload(), "Ladebilder"},
    };
    std::vector<Eintrag> alle;
    // The container is opened again for each kind of picture.
    for (const auto& art : arten) {
        if (!art.gruppe) continue;
        VERSUCH(container, oeffnen(lage));
        // A one-folder list limits maps::ersatz to this kind. The names of every bundle entry are
        // still checked.
        const std::string_view ordner[] = {art.ordner};
        VERSUCH(ersatz, maps::ersatz(container, art.gruppe->eintraege(), ordner));
        if (ersatz.ersetzungen.empty())
            return std::unexpected(text::f("{} gewuenscht, aber kein Blatt ersetzt", art.label));
        PRUEFE(blaetter_sichern(art.sicherung, ersatz.sicherungen, art.label, text::f("{}-Sicherung", art.label),
                                bericht));
        anhaengen(bericht, std::move(ersatz.bericht));
        bericht.push_back(text::f("{}: {} Blatt/Blaetter ersetzt", art.label, ersatz.ersetzungen.size()));
        std::ranges::move(ersatz.ersetzungen, std::back_inserter(alle));
    }
    return alle;
}

}  // namespace

Ergebnis<Bericht> einbauen_passes(const Lage& lage, std::vector<Wunsch> wuensche, Wunsch haupt) {
    // Uses a default-constructed Baustellen.
    return einbauen_passes(lage, std::move(wuensche), std::move(haupt), Baustellen{});
}

Ergebnis<Bericht> einbauen_passes(const Lage& lage, std::vector<Wunsch> wuensche, Wunsch haupt,
                                  const Baustellen& b) {
    Bericht bericht{text::f("Spiel: {}", datei::pfadtext(lage.spielordner))};
    // Runs before anything is undone, so a failure here leaves the container as it was.
    PRUEFE(da_pakete(wuensche, haupt, bericht));

    // Every install starts from the shipped container, so that the backups
    // written below hold the shipped bytes.
    if (container_umgebaut(lage)) {
        bericht.push_back("Frueheren Containerneubau zuruecknehmen\u2026");
        // Restores the shipped entries from the earlier backups.
        VERSUCH(zeilen, ausbauen_aus_container(lage));
        anhaengen(bericht, std::move(zeilen));
    }
    PRUEFE(container_aufraeumen(lage, bericht));

    // Read after the undo, so these are the shipped bytes that the later check compares against.
    VERSUCH(altes_paket, eintrag_aus_container(lage, "Ingredients_Obj.usx"));
    VERSUCH(neues_paket, waffenpaket(altes_paket, wuensche, b, bericht));
    VERSUCH(neue_texturen, waffentexturen(lage, wuensche, haupt, b, bericht));
    VERSUCH(neuer_sam, sam(lage, haupt, b, bericht));
    // The weapon package is backed up only when one was built, and only after all builds have
    // succeeded.
    if (neues_paket)
        PRUEFE(paket_sichern(lage.original_paket(), altes_paket, "Originalpaket", "Sicherung", bericht));

    std::vector<Eintrag> ersatz;
    // Pointers let the built bytes be moved out. The order here is the order of the replacement
    // list.
    const std::pair<std::string_view, std::optional<Bytes>*> pakete[] = {
        {"Ingredients_Obj.usx", &neues_paket},
        {"Ingredients_Tex.utx", &neue_texturen},
        {"ESam.ukx", &neuer_sam.sam},
        {"ESam_TEX.utx", &neuer_sam.sam_tex},
    };
    for (const auto& [name, bytes] : pakete) {
        // Only the packages that were built go into the list.
        if (*bytes) ersatz.push_back({std::string(name), std::move(**bytes)});
    }
    VERSUCH(hud_ersatz, hud_pass(lage, haupt, bericht));
    VERSUCH(bild_ersatz, bilder_pass(lage, haupt, bericht));
    // These are copied rather than moved, because nachkontrolle compares the same lists with the
    // container afterwards.
    ersatz.insert(ersatz.end(), hud_ersatz.begin(), hud_ersatz.end());
    ersatz.insert(ersatz.end(), bild_ersatz.begin(), bild_ersatz.end());

    // With nothing to replace, the container is left untouched and the install fails.
    if (ersatz.empty()) return std::unexpected("Nichts zu tauschen");
    PRUEFE(container_ersetzen(lage, ersatz, bericht));
    // The report passes to the checks, which write the marker only when everything is confirmed.
    return nachkontrolle(lage, haupt, std::move(bericht), altes_paket, hud_ersatz, bild_ersatz);
}

}  // namespace einbau
