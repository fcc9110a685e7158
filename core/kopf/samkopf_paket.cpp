// The package driver of the head rebuild: which meshes are rebuilt, the
// budgets they are tried with, the object replaced in the package, and the
// check of the finished package against the given one.
#include <algorithm>
#include <unordered_set>

#include "basis/ergebnis.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

// Marker text searched for in a rebuild error. An error that contains it is marked `weiter`, so
// `mit_budgets` goes on to the next budget, and any other rebuild error ends the loop at once.
constexpr std::string_view kUeberlauf = "den u16-Index";

// Plain substring test. An empty `teil` always matches, because `find` then returns 0.
bool enthaelt(std::string_view text, std::string_view teil) {
    return text.find(teil) != std::string_view::npos;
}

// The rebuilt object must read again, and its render part must hold what the
// report says was written.
Ergebnis<void> zurueckgelesen(std::span<const std::uint8_t> daten, const upkg::Paket& paket, const Bericht& bericht) {
    // The mesh is read back with the package's name table. Both counts must equal the report's
    // `*_nachher` fields, and a mismatch names both pairs in the error.
    const auto mesh = skelett::lese_mit_namen(daten, paket.namen);
    if (!mesh) return std::unexpected(text::f("nach dem Schreiben nicht mehr lesbar: {}", mesh.error().anzeige()));
    const auto render = skelett::finde_render(daten, *mesh);
    if (!render) return std::unexpected(std::string("nach dem Schreiben ist der Renderteil nicht mehr auffindbar"));
    if (render->vertices.size() != bericht.rendervertices_nachher ||
        render->indizes.size() != bericht.bandindizes_nachher) {
        return std::unexpected(text::f("zurueckgelesen: {} Vertices / {} Bandindizes statt {} / {}",
                                       render->vertices.size(), render->indizes.size(), bericht.rendervertices_nachher,
                                       bericht.bandindizes_nachher));
    }
    return {};
}

// The rebuild at one budget, started from a copy of the state before the
// budget matters; an error there is every budget's.
Ergebnis<Umgebaut> am_budget(const Ergebnis<Vorstufe>& vor, std::span<const std::uint8_t> daten,
                             const upkg::Paket& paket, std::uint32_t budget, Relief* relief, float figur,
                             const rohre::Vorlage* vorlage) {
    // Every budget shares the one `vor`, so a failed preliminary stage returns the same text for
    // each budget. Whether to go on is then decided from that text alone.
    if (!vor) return std::unexpected(vor.error());
    return fertig_bauen(*vor, daten, paket, budget, relief, figur, vorlage);
}

// Any failed step returns a default-constructed `Umriss`, and only a complete read reaches the
// line that sets `lesbar`.
Umriss umriss(std::span<const std::uint8_t> bytes, const upkg::Paket& paket, std::size_t index) {
    const auto daten = paket.objekt_daten(bytes, index);
    if (!daten) return {};
    const auto mesh = skelett::lese_mit_namen(*daten, paket.namen);
    if (!mesh) return {};
    const auto render = skelett::finde_render(*daten, *mesh);
    if (!render) return {};
    Umriss u;
    // Each section's position and material are kept, so that `umbau_pruefen` can read the section
    // record again at the same offset in the rebuilt data.
    for (const auto& a : skelett::finde_abschnitte(*daten, *mesh)) u.abschnitte.emplace_back(a.pos, a.material);
    u.vertices = static_cast<std::uint32_t>(render->vertices.size());
    u.indizes = static_cast<std::uint32_t>(render->indizes.size());
    u.lesbar = true;
    return u;
}

// A rebuilt mesh in the finished package: its section records, read where
// they stood before, must stay within its render part and number their faces
// one after the other from 0.
Ergebnis<void> umbau_pruefen(std::span<const std::uint8_t> bytes, const upkg::Paket& paket, const std::string& name,
                             const Umriss& vorher) {
    const auto index = paket.finde_export(name);
    if (!index) return std::unexpected(text::f("{}: Export verschwunden", name));
    const auto daten = paket.objekt_daten(bytes, *index);
    if (!daten) return std::unexpected(text::f("{}: Daten ausserhalb des Pakets", name));
    const auto mesh = skelett::lese_mit_namen(*daten, paket.namen);
    if (!mesh) return std::unexpected(text::f("{}: nicht mehr lesbar: {}", name, mesh.error().anzeige()));
    const auto render = skelett::finde_render(*daten, *mesh);
    if (!render) return std::unexpected(text::f("{}: Renderteil verloren", name));
    // Widened to 64 bits, so the index sum and the face running total below cannot wrap.
    const std::uint64_t vertices = render->vertices.size(), indizes = render->indizes.size();
    std::uint64_t erste_flaeche = 0;
    for (std::size_t j = 0; j < vorher.abschnitte.size(); ++j) {
        const auto [pos, material] = vorher.abschnitte[j];
        const auto a = skelett::Abschnitt::lese(*daten, pos, material);
        if (!a) return std::unexpected(text::f("{}: Satz {} liegt ausserhalb", name, j));
        // Every section's highest vertex must lie inside the rebuilt render part.
        if (a->hoechster_vertex >= vertices) {
            return std::unexpected(
                text::f("{}: Satz {} zeigt auf Vertex {} von {}", name, j, a->hoechster_vertex, vertices));
        }
        // An inverted range gives a span of 0, which then requires a vertex count of 1. Example:
        // lowest 10 and highest 25 give a span of 15, so `vertexzahl` must be 16.
        const std::uint32_t spanne =
            a->hoechster_vertex >= a->tiefster_vertex ? a->hoechster_vertex - a->tiefster_vertex : 0;
        if (a->vertexzahl != static_cast<std::uint64_t>(spanne) + 1) {
            return std::unexpected(text::f("{}: Satz {} hat eine falsche Vertexzahl", name, j));
        }
        // A strip of n primitives needs n + 2 indices. Example: with 100 band indices and
        // `erster_index` 40, a `bandlaenge` of 58 passes (40 + 2 + 58 = 100), while 59 fails.
        if (static_cast<std::uint64_t>(a->erster_index) + 2 + a->bandlaenge > indizes) {
            return std::unexpected(text::f("{}: Satz {} zeichnet {} Primitive ab {}, das Band hat nur {}", name, j,
                                           a->bandlaenge, a->erster_index, indizes));
        }
        // Faces must follow on without gaps or overlaps. Section 0 starts at 0, and each later
        // section starts at the sum of the earlier face counts. Example: counts 120 and 80 mean
        // the second section must start at 120.
        if (a->erste_flaeche != erste_flaeche) {
            return std::unexpected(
                text::f("{}: Satz {} faengt bei Dreieck {} an, erwartet {}", name, j, a->erste_flaeche, erste_flaeche));
        }
        erste_flaeche += a->flaechenzahl;
    }
    return {};
}

// The rebuild of a mesh whose goggles the Double Agent goggles replace: the
// head is rebuilt under kBudgetsTausch (each budget from a copy of one
// vorstufe) and then fitted; a rebuild or a fitting past the 16-bit limit
// starts again with the next budget. The caller puts the name in front of
// an error.
Ergebnis<Umgebaut> tauschen(const std::string& name, std::span<const std::uint8_t> daten, const upkg::Paket& paket,
                            std::uint32_t runden, std::uint8_t modus, Relief* relief, float figur,
                            const rohre::Vorlage* vorlage, const DaGoogle& google, std::span<const Brilleplan> plaene) {
    const auto mesh = skelett::lese_mit_namen(daten, paket.namen);
    // The error is returned without the name, because the caller prefixes it.
    if (!mesh) return std::unexpected(mesh.error().anzeige());
    const auto abschnitte = skelett::finde_abschnitte(daten, *mesh);
    // The goggle and rest vertices of the incoming mesh: the fitting finds
    // the old goggles in the rebuilt one by them.
    const auto punkte = brille_punkte(abschnitte, daten, paket);
    // Sets for constant-time lookup of the old goggle and rest vertices during the fitting.
    const std::unordered_set<std::uint16_t> brillenset(punkte.brille.begin(), punkte.brille.end());
    const std::unordered_set<std::uint16_t> restset(punkte.rest.begin(), punkte.rest.end());
    // Finds the plan for this export by name. Without one, the island stays `nullopt` and the
    // material is an empty view.
    const auto plan = std::ranges::find(plaene, name, &Brilleplan::export_name);
    const auto insel = plan != plaene.end() ? plan->insel : std::nullopt;
    const std::string_view material = plan != plaene.end() ? std::string_view(plan->material) : std::string_view();

    // Computed once. Every budget tried below starts from this same value through `am_budget`.
    const auto vor = vorstufe(daten, paket, runden, modus);
    const auto versuch = [&](std::uint32_t budget) -> std::expected<Umgebaut, Fehlversuch> {
        auto r = am_budget(vor, daten, paket, budget, relief, figur, vorlage);
        // A rebuild error only lets the next budget run when its text carries `kUeberlauf`.
        if (!r) return std::unexpected(Fehlversuch{r.error(), enthaelt(r.error(), kUeberlauf)});
        auto& [bytes, bericht] = *r;
        // The sections stay where they were; the rebuild changed their values.
        std::vector<skelett::Abschnitt> neu;
        // Sections are read again at their old positions in the rebuilt bytes. One that no longer
        // reads is dropped without an error, so `neu` can be shorter than `abschnitte`.
        for (const auto& a : abschnitte) {
            if (auto b = skelett::Abschnitt::lese(bytes, a.pos, a.material)) neu.push_back(*b);
        }
        auto eingesetzt = brille_da_einsetzen(bytes, paket, google, neu, insel, brillenset, restset, material);
        if (!eingesetzt) {
            // A fitting error goes on to the next budget only when its text contains "sprengt".
            // Such errors pass on unchanged, while the others get the `DA-Brille:` prefix and stop
            // the loop.
            const bool weiter = enthaelt(eingesetzt.error(), "sprengt");
            return std::unexpected(
                Fehlversuch{weiter ? eingesetzt.error() : text::f("DA-Brille: {}", eingesetzt.error()), weiter});
        }
        // The fitting's report line is appended, and the fitted bytes replace the rebuilt ones as
        // the result.
        bericht.zeilen.push_back(std::move(eingesetzt->second));
        return Umgebaut{std::move(eingesetzt->first), std::move(bericht)};
    };
    VERSUCH(neu, mit_budgets(kBudgetsTausch, versuch));
    // The after-counts in the report are replaced by those read from the fitted bytes, so they
    // describe the mesh that actually goes into the package.
    const auto gelesen = skelett::lese_mit_namen(neu.first, paket.namen);
    if (!gelesen) {
        return std::unexpected(text::f("nach dem Schreiben nicht mehr lesbar: {}", gelesen.error().anzeige()));
    }
    const auto render = skelett::finde_render(neu.first, *gelesen);
    if (!render) return std::unexpected(std::string("Renderteil nach der Brille unauffindbar"));
    neu.second.rendervertices_nachher = static_cast<std::uint32_t>(render->vertices.size());
    neu.second.bandindizes_nachher = static_cast<std::uint32_t>(render->indizes.size());
    return neu;
}

}  // namespace

// Tries the budgets in the given order and returns the first success. An error not marked `weiter`
// is returned at once. If every budget fails with `weiter`, the last text is returned. An empty
// budget list returns an error with an empty text.
Ergebnis<Umgebaut> mit_budgets(std::span<const std::uint32_t> budgets,
                               const std::function<std::expected<Umgebaut, Fehlversuch>(std::uint32_t)>& versuch) {
    std::string letzter;
    for (const std::uint32_t budget : budgets) {
        auto r = versuch(budget);
        if (r) return std::move(*r);
        if (!r.error().weiter) return std::unexpected(std::move(r.error().text));
        letzter = std::move(r.error().text);
    }
    return std::unexpected(std::move(letzter));
}

Ergebnis<Umgebaut> veredele(std::span<const std::uint8_t> daten, const upkg::Paket& paket, std::uint32_t runden,
                            std::uint8_t modus, Relief* relief, float figur, const rohre::Vorlage* vorlage) {
    // The same loop as `tauschen`, but with `kBudgetsSchlicht` and without a fitting. The winner
    // is then read back and checked against its own report before it is handed on.
    const auto vor = vorstufe(daten, paket, runden, modus);
    const auto versuch = [&](std::uint32_t budget) -> std::expected<Umgebaut, Fehlversuch> {
        auto r = am_budget(vor, daten, paket, budget, relief, figur, vorlage);
        if (!r) return std::unexpected(Fehlversuch{r.error(), enthaelt(r.error(), kUeberlauf)});
        return std::move(*r);
    };
    VERSUCH(neu, mit_budgets(kBudgetsSchlicht, versuch));
    PRUEFE(zurueckgelesen(neu.first, paket, neu.second));
    return neu;
}

// Lists every `SkeletalMesh` export that has serial data, in export order. An unreadable mesh
// still gets an entry, marked not readable. `paket_pruefen` relies on this order when it pairs
// entries by index.
Ergebnis<std::vector<std::pair<std::string, Umriss>>> paket_umriss(std::span<const std::uint8_t> bytes) {
    const auto paket = upkg::Paket::lese(bytes);
    if (!paket) return std::unexpected(text::f("Paket unlesbar: {}", paket.error().anzeige()));
    std::vector<std::pair<std::string, Umriss>> aus;
    for (std::size_t i = 0; i < paket->exporte.size(); ++i) {
        const auto& e = paket->exporte[i];
        if (e.klassen_name != "SkeletalMesh" || e.serial_groesse <= 0) continue;
        aus.emplace_back(e.objekt_name, umriss(bytes, *paket, i));
    }
    return aus;
}

Ergebnis<void> paket_pruefen(std::span<const std::uint8_t> vorher, std::span<const std::uint8_t> nachher,
                             std::span<const Bericht> berichte) {
    // A run that produced no report fails the check, even if the package itself is intact.
    if (berichte.empty()) return std::unexpected(std::string("kein einziges passendes Objekt gefunden"));
    VERSUCH(alt, paket_umriss(vorher));
    VERSUCH(neu, paket_umriss(nachher));
    // The number of mesh exports must stay the same, and each pair below is matched by position,
    // so the names must also keep their order.
    if (alt.size() != neu.size())
        return std::unexpected(text::f("Objektzahl geaendert: {} -> {}", alt.size(), neu.size()));
    const auto paket = upkg::Paket::lese(nachher);
    if (!paket) return std::unexpected(text::f("neues Paket unlesbar: {}", paket.error().anzeige()));
    for (std::size_t i = 0; i < alt.size(); ++i) {
        const auto& [name, a] = alt[i];
        const auto& [name_neu, n] = neu[i];
        if (name != name_neu) return std::unexpected(text::f("Reihenfolge geaendert: {} -> {}", name, name_neu));
        // Readability may change in neither direction. An unreadable mesh is not compared any
        // further.
        if (a.lesbar != n.lesbar) {
            return std::unexpected(text::f("{}: war lesbar={}, ist lesbar={}", name, a.lesbar, n.lesbar));
        }
        if (!a.lesbar) continue;
        // An export counts as rebuilt when any report carries its name. With duplicate names,
        // every export of that name is then checked as rebuilt.
        const bool umgebaut = std::ranges::any_of(berichte, [&](const Bericht& b) { return b.export_name == name; });
        if (!umgebaut) {
            // An untouched mesh must compare equal in its whole outline: section positions and
            // materials, vertex count and index count.
            if (a != n) return std::unexpected(text::f("{}: unberuehrtes Objekt hat sich geaendert", name));
            continue;
        }
        // A rebuilt mesh is checked at the section positions it had in the given package.
        PRUEFE(umbau_pruefen(nachher, *paket, name, a));
    }
    return {};
}

Ergebnis<Veredelt> paket_veredeln_ausser(std::span<const std::uint8_t> paket, std::uint32_t runden, std::uint8_t modus,
                                         Relief* relief, float figur, const rohre::Vorlage* vorlage,
                                         const DaGoogle* da_google, std::span<const std::string> auslassen) {
    // Goggle mode 2 rebuilds the whole mesh, so one round at most.
    const std::uint32_t wirksam = modus == 2 ? std::min<std::uint32_t>(runden, 1) : runden;
    const auto gegeben = upkg::Paket::lese(paket);
    if (!gegeben) return std::unexpected(text::f("Paket: {}", gegeben.error().anzeige()));
    std::vector<Brilleplan> plaene;
    // Goggle plans are only made when Double Agent goggles are given. A failure there aborts the
    // whole package.
    if (da_google) {
        VERSUCH(p, brille_plan(paket));
        plaene = std::move(p);
    }
    // A name stands here as often as its exports do.
    std::vector<std::string> kandidaten;
    for (const auto& e : gegeben->exporte) {
        if (e.klassen_name == "SkeletalMesh" && e.serial_groesse > 0) kandidaten.push_back(e.objekt_name);
    }
    // When the `NUR` switch is set, only an export with exactly that name is processed.
    const auto nur = schalter::text("NUR");

    // The output starts as a copy of the input. Each replacement produces a new byte vector, which
    // is assigned back at the end of the pass.
    Veredelt aus{std::vector<std::uint8_t>(paket.begin(), paket.end()), {}};
    for (const auto& name : kandidaten) {
        if ((nur && *nur != name) || std::ranges::find(auslassen, name) != auslassen.end()) continue;
        // The package as changed so far, where the name's first export is
        // the one rebuilt.
        const auto arbeit = upkg::Paket::lese(aus.paket);
        if (!arbeit) return std::unexpected(text::f("Paket: {}", arbeit.error().anzeige()));
        const auto index = arbeit->finde_export(name);
        // A name no longer found is skipped without an error.
        if (!index) continue;
        const auto daten = arbeit->objekt_daten(aus.paket, *index);
        // A mesh without goggles for this mode stays unchanged and gets no report.
        if (!daten || !hat_brille(*daten, *arbeit, modus)) continue;
        // The object is copied out, because `aus.paket`, which `daten` points into, is reassigned
        // after the rebuild.
        const std::vector<std::uint8_t> objekt(daten->begin(), daten->end());

        // The goggle swap is used only when goggles are given and `brille_da_passt` accepts the
        // object. Every other mesh takes the plain rebuild.
        auto neu = da_google && brille_da_passt(objekt, *arbeit)
                       ? tauschen(name, objekt, *arbeit, wirksam, modus, relief, figur, vorlage, *da_google, plaene)
                       : veredele(objekt, *arbeit, wirksam, modus, relief, figur, vorlage);
        // The first mesh that fails aborts the whole package, with its name in front of the error.
        if (!neu) return std::unexpected(text::f("{}: {}", name, neu.error()));
        auto& [bytes, bericht] = *neu;
        // The name lets `paket_pruefen` recognise this export as rebuilt.
        bericht.export_name = name;
        auto ersetzt = arbeit->ersetze_objekt(aus.paket, *index, bytes);
        if (!ersetzt) return std::unexpected(text::f("{}: ersetzen: {}", name, ersetzt.error().anzeige()));
        aus.paket = std::move(*ersetzt);
        aus.berichte.push_back(std::move(bericht));
    }
    // The finished package is checked against the input as given, not against any intermediate
    // state.
    PRUEFE(paket_pruefen(paket, aus.paket, aus.berichte));
    return aus;
}

}  // namespace samkopf
