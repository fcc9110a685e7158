// The growing weapon package builder: which meshes of the weapon package
// change at which model stage and how, bound to mesh names as weapon jobs.
#include <algorithm>
#include <memory>
#include <variant>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/baustellen.hpp"

namespace einbau {

namespace {

using Mesh = staticmesh::StaticMesh;
using Arbeit = std::function<Ergebnis<void>(Mesh&)>;
using Fasenschritt = std::function<Ergebnis<void>(std::string_view mesh_name, Mesh&)>;

// Highest model stage. Stage 5 takes the Double Agent path in baue_paket_wachsend, and any higher
// stage is rejected there with an error.
constexpr std::uint8_t kHoechsteStufe = 5;
// Passed to gewehr_frame_details for the rifle frame from stage 2 on.
constexpr std::uint32_t kRippen = 18;
// The only reflex sight segment counts accepted. From stage 2 on, any other visier_segmentzahl,
// for example 24, fails the whole job table.
constexpr std::array<std::uint32_t, 4> kVisierStufen = {16, 32, 48, 64};
// Height factor for a short magazine, kept from the top down by strecken. It applies to
// FN2000_SAM_Mag only when da_kurzes_magazin is set, but always to FN2000_SAM_Mag_Sniper.
constexpr float kKurzesMagazin = 0.6097f;
// Width, segment count and angle shared by every bevel step that fasenschritt runs.
constexpr float kFasenbreite = 0.045f;
constexpr std::uint32_t kFasensegmente = 2;
constexpr float kFasenknick = 18.0f;

// Which weapon switch lets a job on this mesh run.
bool laeuft(std::string_view mesh, const Wunsch& w) {
    // Routing by name prefix: FN57 meshes follow the pistol switch and Knife meshes the knife
    // switch. Every other name, which here means all FN2000 meshes, follows the rifle switch.
    if (mesh.starts_with("FN57")) return w.pistole;
    if (mesh.starts_with("Knife")) return w.messer;
    return w.gewehr;
}

// A mesh error of a rebuild becomes the job's text in its debug form.
template <class T>
Ergebnis<void> als_text(const staticmesh::Ergebnis<T>& r) {
    // On success only the absence of an error is kept; the rebuild's value is dropped.
    if (!r) return std::unexpected(r.error().debug());
    return {};
}

// The parts of the new pistol design, made once and shared by its jobs.
using Neu = std::variant<std::monostate, service::Bauteile, fiveseven::Bauteile>;

enum class Stueck { Schlitten, Rahmen, Magazin };

// The triangles of one piece of either part set; none without parts.
std::span<const service::Dreieck> dreiecke(const Neu& neu, Stueck stueck) {
    // A monostate yields an empty span, so the set without new parts hands no triangles on.
    return std::visit(
        [stueck](const auto& teile) -> std::span<const service::Dreieck> {
            if constexpr (std::is_same_v<std::decay_t<decltype(teile)>, std::monostate>) {
                return {};
            } else {
                switch (stueck) {
                    case Stueck::Schlitten:
                        return teile.schlitten;
                    case Stueck::Rahmen:
                        return teile.rahmen;
                    case Stueck::Magazin:
                        return teile.magazin;
                }
                // Reached only for a value outside the three enumerators.
                return {};
            }
        },
        neu);
}

// Picks the part set from the stage. With the pistol switch off the stage counts as 2, so no new
// parts are built whatever modellstufe says. Stage 3 takes service parts, stage 4 takes Five-seveN
// parts, and every other stage, 5 included, takes none. Each part report line is copied into
// `bericht` with its design's prefix.
Ergebnis<Neu> neuentwurf(const Wunsch& w, const Baustellen& b, Bericht& bericht) {
    const std::uint8_t stufe = w.pistole ? w.modellstufe : 2;
    if (stufe == 3) {
        if (!w.service_ordner)
            return std::unexpected(std::string("Neuentwurf braucht service_ordner (model_0/model_1.obj)"));
        VERSUCH(teile, b.service_zerlegen(*w.service_ordner));
        for (const auto& z : teile.bericht) bericht.push_back(text::f("Service Pistol: {}", z));
        return Neu(std::move(teile));
    }
    if (stufe == 4) {
        const auto fassung = static_cast<fiveseven::Fassung>(w.fiveseven_fassung);
        // The error is preset so that, with neither a bundle nor a service folder, it falls
        // through to the check below. A bundle takes precedence over the folder.
        Ergebnis<fiveseven::Bauteile> teile =
            std::unexpected(std::string("FiveSeven braucht service_ordner (model_0..3.obj)"));
        if (w.fiveseven_buendel) {
            teile = b.fiveseven_zerlegen_aus(dateiquelle(*w.fiveseven_buendel), fassung);
        } else if (w.service_ordner) {
            teile = b.fiveseven_zerlegen(*w.service_ordner, fassung);
        }
        if (!teile) return std::unexpected(teile.error());
        for (const auto& z : teile->bericht) bericht.push_back(text::f("FN Five-seveN: {}", z));
        return Neu(std::move(*teile));
    }
    return Neu();
}

// The mount of the old pistol folded into one point, so it no longer shows.
Ergebnis<void> zusammenfalten(Mesh& m) {
    // Every triangle of the mesh becomes zero-sized at one point.
    for (auto& v : m.vertices) v.position = {12.2f, 0.0f, -0.5f};
    return {};
}

// The laser's glow lifted onto the Five-seveN's laser module.
Ergebnis<void> glow_heben(Mesh& m) {
    // Vertices with y from 1.2 to 1.6 move up: 1.3 goes to 1.71 and 1.5 to 1.74. Both targets lie
    // above 1.6, so running this step a second time leaves them where they are.
    for (auto& v : m.vertices) {
        float& y = v.position[1];
        if (y >= 1.2f && y <= 1.6f) y = y <= 1.4f ? 1.71f : 1.74f;
    }
    return {};
}

// How far the mount follows the service pistol's rail from where it sits on
// the game's frame (1.5).
float schienenversatz(const service::Bauteile& teile) { return teile.schiene_unterkante() - 1.5f; }

// Runs the steps in order and stops at the first error.
Arbeit kette(std::vector<Arbeit> schritte) {
    // Steps change the mesh in place, so a failing step leaves the changes of the steps before it
    // on the mesh.
    return [schritte = std::move(schritte)](Mesh& m) -> Ergebnis<void> {
        for (const auto& s : schritte) PRUEFE(s(m));
        return {};
    };
}

// The job table of the stages 1 to 4, in its order.
Ergebnis<std::vector<Waffenauftrag>> eigene_meshes(const Wunsch& w, const Baustellen& b,
                                                   std::shared_ptr<const Neu> neu) {
    // The jobs capture `b` by reference, so `b` must outlive them. In baue_paket_wachsend they are
    // applied before it returns.
    const std::uint8_t stufe = w.modellstufe;
    // The shared bevel step, bound to the job's own mesh name.
    const Fasenschritt fasenschritt = [&b](std::string_view mesh_name, Mesh& m) -> Ergebnis<void> {
        VERSUCH(tabu, b.fasen_tabu(mesh_name));
        return als_text(b.fase_mit_tabu(m, kFasenbreite, kFasensegmente, kFasenknick, tabu));
    };
    // The inner lambda copies fasenschritt, so the returned step stays valid after this function
    // ends.
    const auto fase = [&fasenschritt](std::string mesh_name) -> Arbeit {
        return [fasenschritt, mesh_name = std::move(mesh_name)](Mesh& m) { return fasenschritt(mesh_name, m); };
    };
    // Each job holds its own copy of the shared pointer, which keeps the parts alive for as long
    // as any job exists.
    const auto einsetzen = [&b, neu](Stueck stueck) -> Arbeit {
        return [&b, neu, stueck](Mesh& m) { return b.service_einsetzen(m, dreiecke(*neu, stueck)); };
    };
    // `dienst` is non-null only for stage 3 parts. `laser` is true only for Five-seveN parts with
    // fiveseven_laser set.
    const auto* dienst = std::get_if<service::Bauteile>(neu.get());
    const bool ohne_teile = std::holds_alternative<std::monostate>(*neu);
    const bool laser = std::holds_alternative<fiveseven::Bauteile>(*neu) && w.fiveseven_laser;

    std::vector<Waffenauftrag> jobs;
    auto registriere = [&](std::string mesh, std::vector<Arbeit> schritte) {
        jobs.push_back({mesh, kette(std::move(schritte))});
    };

    // Every stage rounds the rifle muzzle; from stage 2 on, the frame details and the bevel
    // follow, in that order.
    std::vector<Arbeit> frame{
        [&b, seiten = w.gewehr_seitenzahl](Mesh& m) { return als_text(b.runde_muendung_schonend(m, seiten)); }};
    if (stufe >= 2) {
        frame.push_back([&b](Mesh& m) { return als_text(b.gewehr_frame_details(m, kRippen)); });
        frame.push_back(fase("FN2000_SAM_Frame"));
    }
    registriere("FN2000_SAM_Frame", std::move(frame));

    std::vector<Arbeit> pistole;
    // Without new parts the old pistol frame is reshaped. Otherwise the new frame replaces it,
    // with the laser variant used when the laser applies.
    if (ohne_teile) {
        pistole.push_back(
            [&b, seiten = w.pistole_seitenzahl](Mesh& m) { return als_text(b.runde_pistole(m, seiten)); });
        if (stufe >= 2) {
            pistole.push_back([&b](Mesh& m) { return als_text(b.pistole_rahmen_v2(m)); });
            pistole.push_back(fase("FN57_SAM_Frame"));
        }
    } else if (laser) {
        pistole.push_back(
            [&b, neu](Mesh& m) { return b.rahmen_einsetzen_mit_laser(std::get<fiveseven::Bauteile>(*neu), m); });
    } else {
        pistole.push_back(einsetzen(Stueck::Rahmen));
    }
    registriere("FN57_SAM_Frame", std::move(pistole));
    // Stage 1 ends after the two frame jobs, so the segment count is not checked there.
    if (stufe < 2) return jobs;

    const auto segmente = w.visier_segmentzahl;
    if (std::find(kVisierStufen.begin(), kVisierStufen.end(), segmente) == kVisierStufen.end()) {
        return std::unexpected(text::f("{} Segmente sind keine der angebotenen Stufen", segmente));
    }
    registriere("FN2000_SAM_ReflexSight", {[&b, segmente](Mesh& m) { return als_text(b.runde_buegel(m, segmente)); }});
    if (ohne_teile) {
        registriere("FN57_SAM_Slide",
                    {[&b](Mesh& m) { return als_text(b.pistole_schlitten_v2(m)); }, fase("FN57_SAM_Slide")});
    } else {
        registriere("FN57_SAM_Slide", {einsetzen(Stueck::Schlitten)});
    }
    registriere("FN2000_SAM_Grip",
                {[&b](Mesh& m) { return als_text(b.gewehr_grip_details(m)); }, fase("FN2000_SAM_Grip")});
    if (ohne_teile) {
        registriere("FN57_SAM_Mag", {fase("FN57_SAM_Mag")});
    } else {
        registriere("FN57_SAM_Mag", {einsetzen(Stueck::Magazin)});
    }
    // The optic mount has four cases. With service parts it is bevelled and then shifted by the
    // rail offset. With the laser it is folded away. Without new parts it is only bevelled. The
    // Five-seveN without laser gets an empty job.
    if (dienst) {
        const float versatz = schienenversatz(*dienst);
        registriere("FN57_SAM_OCPMK2",
                    {fase("FN57_SAM_OCPMK2"), [&b, versatz](Mesh& m) { return als_text(b.ocp_anpassen(m, versatz)); }});
    } else if (laser) {
        registriere("FN57_SAM_OCPMK2", {zusammenfalten});
    } else if (ohne_teile) {
        registriere("FN57_SAM_OCPMK2", {fase("FN57_SAM_OCPMK2")});
    } else {
        registriere("FN57_SAM_OCPMK2", {});  // the Five-seveN without laser keeps the mount
    }
    // The glow job exists only with the laser, so without it the glow mesh stays untouched.
    if (laser) registriere("FN57_SAM_Glow", {glow_heben});
    registriere("FN2000_SAM_Stock", {fase("FN2000_SAM_Stock")});
    registriere("FN2000_SAM_Scope_MK2", {fase("FN2000_SAM_Scope_MK2")});
    return jobs;
}

// ---------------------------------------------------------------------------
// The Double Agent parts (stage 5).

struct DaZeile {
    std::string_view mesh;  // the game mesh the part replaces
    // Name of the Double Agent part asked from the source. It differs from `mesh` for the scope,
    // reflex sight and sniper magazine rows.
    std::string_view teil;
    float streckung = 1;  // of the height, from the top down
};

// FN2000_SAM_Scope and, with da_zielfernrohr, the reflex sight both take the Scope_MK2 part. The
// sniper magazine is always the rifle magazine shortened by kKurzesMagazin.
std::vector<DaZeile> da_tabelle(const Wunsch& w) {
    const float magazin = w.da_kurzes_magazin ? kKurzesMagazin : 1.0f;
    const std::string_view visier = w.da_zielfernrohr ? "FN2000_SAM_Scope_MK2" : "FN2000_SAM_ReflexSight";
    return {
        {"FN2000_SAM_Frame", "FN2000_SAM_Frame"},
        {"FN2000_SAM_Stock", "FN2000_SAM_Stock"},
        {"FN2000_SAM_Mag", "FN2000_SAM_Mag", magazin},
        {"FN2000_SAM_ReflexSight", visier},
        {"FN2000_SAM_Launcher", "FN2000_SAM_Launcher"},
        {"FN2000_SAM_FCS", "FN2000_SAM_FCS"},
        {"FN2000_SAM_Grip", "FN2000_SAM_Grip"},
        {"FN2000_SAM_Sniper", "FN2000_SAM_Sniper"},
        {"FN2000_SAM_Shotgun", "FN2000_SAM_Shotgun"},
        {"FN2000_SAM_Scope_MK2", "FN2000_SAM_Scope_MK2"},
        {"FN2000_SAM_Scope", "FN2000_SAM_Scope_MK2"},
        {"FN57_SAM_Frame", "FN57_SAM_Frame"},
        {"FN57_SAM_Slide", "FN57_SAM_Slide"},
        {"FN57_SAM_Mag", "FN57_SAM_Mag"},
        {"FN57_SAM_Glow", "FN57_SAM_Glow"},
        {"Knife_SAM_01", "Knife_SAM_01"},
        {"FN2000_SAM_Mag_Sniper", "FN2000_SAM_Mag", kKurzesMagazin},
    };
}

using Teilquelle = std::function<Ergebnis<dagent::Teil>(std::string_view)>;

// A bundle group is preferred over raw data. The parsed source sits behind a shared pointer, so
// every copy of the returned function reads the same source.
Ergebnis<Teilquelle> teilquelle(const Wunsch& w) {
    if (w.da_buendel) {
        return [gruppe = *w.da_buendel](std::string_view name) { return dagent::teil_aus_buendel(gruppe, name); };
    }
    if (w.da_daten) {
        VERSUCH(quelle, dagent::Quelle::neu(*w.da_daten));
        return [q = std::make_shared<const dagent::Quelle>(std::move(quelle))](std::string_view name) {
            return q->teil(name);
        };
    }
    return std::unexpected(
        std::string("Double Agent braucht da_buendel oder da_daten (Ingredients_obj aus Common.lin)"));
}

// The magazine keeps its top and becomes shorter from below.
void strecken(dagent::Teil& teil, float s) {
    if (s == 1.0f || teil.vertices.empty()) return;
    // Top is the largest z. With a top of 2 and s = 0.6097, a vertex at z 0 moves to 2 + (0 −
    // 2)·0.6097 = 0.7806.
    float oben = teil.vertices.front().position[2];
    for (const auto& v : teil.vertices) oben = std::max(oben, v.position[2]);
    for (auto& v : teil.vertices) v.position[2] = oben + (v.position[2] - oben) * s;
}

// Each section's Double Agent material as a reference to the import of the
// game material it stands for.
Ergebnis<std::vector<staticmesh::SectionVorgabe>> sections_zuordnen(const dagent::Teil& teil, std::string_view mesh,
                                                                    const upkg::Paket& paket) {
    // A matching import at index i is stored as −i − 1, the negative form that package references
    // use for imports: index 0 gives −1 and index 3 gives −4.
    std::vector<staticmesh::SectionVorgabe> aus;
    for (const auto& [dreiecke, material] : teil.sections) {
        const auto ct = dagent::ct_material(material);
        // Any section whose material has no CT place, or whose CT import is absent from the
        // package, fails the whole build.
        if (!ct) return std::unexpected(text::f("{}: kein CT-Platz fuer DA-Material {}", mesh, material));
        const auto import = std::find_if(paket.importe.begin(), paket.importe.end(),
                                         [&](const auto& i) { return i.objekt_name == *ct; });
        if (import == paket.importe.end()) return std::unexpected(text::f("{}: CT-Import {} fehlt", mesh, *ct));
        aus.push_back({dreiecke, -static_cast<std::int64_t>(import - paket.importe.begin()) - 1});
    }
    return aus;
}

// The package is read once, to resolve imports. Each table row whose mesh switch is on becomes a
// job that replaces the mesh's whole geometry. The suppressor is attached to the frame before
// stretching, and only when da_daempfer is set.
Ergebnis<std::vector<Waffenauftrag>> da_teile(std::span<const std::uint8_t> bytes, const Wunsch& w, const Baustellen& b,
                                              Bericht& bericht) {
    VERSUCH(quelle, teilquelle(w));
    const auto paket = upkg::Paket::lese(bytes);
    if (!paket) return std::unexpected(paket.error().debug());
    std::vector<Waffenauftrag> jobs;
    for (const auto& zeile : da_tabelle(w)) {
        if (!laeuft(zeile.mesh, w)) continue;
        VERSUCH(teil, quelle(zeile.teil));
        if (zeile.mesh == "FN2000_SAM_Frame" && w.da_daempfer) {
            VERSUCH(daempfer, b.daempfer_anbauen(teil));
            bericht.push_back(text::f("Double Agent {}: {}", zeile.mesh, daempfer.anzeige()));
        }
        strecken(teil, zeile.streckung);
        VERSUCH(sections, sections_zuordnen(teil, zeile.mesh, *paket));
        // Names the source part only when it differs from the mesh.
        const std::string herkunft = zeile.teil == zeile.mesh ? "" : text::f(" (aus {})", zeile.teil);
        bericht.push_back(text::f("Double Agent {}{}: {} Vertices, {} Dreiecke, {} Sections", zeile.mesh, herkunft,
                                  teil.vertices.size(), teil.indizes.size() / 3, sections.size()));
        jobs.push_back({std::string(zeile.mesh), [teil = std::move(teil), sections = std::move(sections)](Mesh& m) {
                            return als_text(m.setze_modell_sections(teil.vertices, teil.indizes, sections));
                        }});
    }
    // With the pistol switch on, the old mount is folded away after all table rows, so it does not
    // show.
    if (w.pistole) jobs.push_back({"FN57_SAM_OCPMK2", zusammenfalten});
    return jobs;
}

}  // namespace

// The group moves into the closure. Each call returns a copy of the found entry's bytes, or an
// error naming the missing file.
fiveseven::Dateiquelle dateiquelle(Buendel gruppe) {
    return [gruppe = std::move(gruppe)](std::string_view name) -> Ergebnis<std::vector<std::uint8_t>> {
        const auto* e = gruppe.finde(name);
        if (!e) return std::unexpected(text::f("{} nicht eingebettet", name));
        return e->bytes;
    };
}

// Stage 0 returns the input bytes unchanged with an empty report, and stages above 5 are errors.
// For stage 5 neuentwurf still runs, but it builds no parts, since only stages 3 and 4 do. For
// stages 1 to 4 the job table is filtered by the weapon switches.
Ergebnis<Neubau> baue_paket_wachsend(std::span<const std::uint8_t> paket, Wunsch wunsch, const Baustellen& b) {
    const auto eingang = [&] { return std::vector<std::uint8_t>(paket.begin(), paket.end()); };
    const std::uint8_t stufe = wunsch.modellstufe;
    if (stufe == 0) return Neubau{eingang(), {}};
    if (stufe > kHoechsteStufe) return std::unexpected(text::f("Modellstufe {} gibt es nicht (0 bis 5)", stufe));

    Bericht bericht;
    VERSUCH(neu, neuentwurf(wunsch, b, bericht));
    if (stufe == kHoechsteStufe) {
        VERSUCH(jobs, da_teile(paket, wunsch, b, bericht));
        return wachsend_anwenden(paket, std::move(jobs), std::move(bericht));
    }
    VERSUCH(alle, eigene_meshes(wunsch, b, std::make_shared<const Neu>(std::move(neu))));
    std::vector<Waffenauftrag> jobs;
    for (auto& j : alle) {
        if (laeuft(j.mesh, wunsch)) jobs.push_back(std::move(j));
    }
    // With every switch off nothing is rebuilt: the input comes back with the report so far.
    if (jobs.empty()) return Neubau{eingang(), std::move(bericht)};
    return wachsend_anwenden(paket, std::move(jobs), std::move(bericht));
}

}  // namespace einbau
