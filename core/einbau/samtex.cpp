// New sheets in Sam's texture package: the outfit sheets and the Double Agent
// goggle sheets. Both shape their textures after ones the package already
// has, append them, point materials at them, and end with the same check of
// jump marks and textures.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/sam.hpp"
#include "formate/material.hpp"
#include "formate/props.hpp"
#include "formate/textur.hpp"

namespace einbau {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Namen = std::array<std::string, 3>;

// The package name, passed to sam_paket_lesen and named in error texts and in the closing report
// line.
constexpr std::string_view kPaket = "ESam_TEX.utx";
// Material properties of the channels diffuse, normal, specular.
constexpr std::array<std::string_view, 3> kKanal = {"Base", "Normal", "SpecularMask"};
// The suffix per channel index for the outfit sheets: a group whose eigenname is "Neo" gets
// "Neo_D", "Neo_N" and "Neo_S".
constexpr std::array<std::string_view, 3> kBuchstabe = {"D", "N", "S"};
// The smallest side handed to textur::mipkette for every new texture of this file.
constexpr std::uint32_t kKleinsteMip = 4;
// The lower bound for the specular side, which is otherwise a quarter of the requested side: 1024
// gives 256, 128 gives 32 and so 64.
constexpr std::uint32_t kKleinsteSpekularkante = 64;

// Reads the package and turns its error into a display text; callers read again after each change,
// because indices and offsets hold only for the bytes they were read from.
Ergebnis<upkg::Paket> lesen(std::span<const std::uint8_t> bytes) { return mit_anzeige(upkg::Paket::lese(bytes)); }

// Maps a channel index in kKanal order to the material's slot; every index other than 0 and 1
// gives the specular one, so callers pass only 0 to 2.
std::optional<std::uint32_t> kanal(const material::Kanaele& k, std::size_t i) {
    return i == 0 ? k.diffus : i == 1 ? k.normal : k.spekular;
}

// A texture a new one is shaped after.
struct Vorbild {
    // Export index of the template; the first one read becomes the anchor handed to anbau_objekte.
    std::size_t index;
    std::string name;
    // A view into the caller's package bytes, so those bytes must outlive the Vorbild.
    std::span<const std::uint8_t> daten;
    textur::Textur textur;
};

// `ausserhalb` is the error text when the object's data cannot be located; a texture that does not
// parse fails under its export name.
Ergebnis<Vorbild> vorbild_lesen(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, std::uint32_t index,
                                std::string_view ausserhalb) {
    const auto daten = paket.objekt_daten(bytes, index);
    if (!daten) return std::unexpected(std::string(ausserhalb));
    const std::string& name = paket.exporte[index].objekt_name;
    auto t = textur::lese(*daten, paket.namen);
    if (!t) return std::unexpected(text::f("{}: {}", name, t.error().anzeige()));
    return Vorbild{index, name, *daten, std::move(*t)};
}

// The template's object data around a new picture: its whole mip chain, no
// palette, and without the template's link to a high-resolution texture.
Ergebnis<Bytes> textur_daten(const Vorbild& vorbild, std::span<const std::string> namen, const bild::Bild& bild,
                             textur::Format format) {
    // Checked before the chain is built: 1000x512 is rejected here, while 1024x512 passes.
    if (!std::has_single_bit(bild.breite) || !std::has_single_bit(bild.hoehe))
        return std::unexpected(text::f("{}x{} ist keine Zweierpotenz", bild.breite, bild.hoehe));
    VERSUCH(mips, textur::mipkette(bild, format, kKleinsteMip));
    const textur::Textur neu{0, std::move(mips), bild.breite, bild.hoehe, format};
    // The offset argument is 0 because the new object's place is not known until it is appended;
    // abschliessen sets the jump marks afterwards.
    return textur::schreibe_ohne(vorbild.daten, namen, neu, 0, {"LinkedHiResTexture"});
}

std::string vorbild_zeile(std::string_view name, const bild::Bild& bild, textur::Format format,
                          std::string_view vorbild) {
    return text::f("{}: {}x{} {} nach Vorbild {}", name, bild.breite, bild.hoehe, format.name(), vorbild);
}

Ergebnis<Bytes> anbauen(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, std::size_t vorbild,
                        std::span<const upkg::NeuesObjekt> neue) {
    // All new objects go in with one call, so the package is rebuilt once however many sheets
    // there are.
    auto r = paket.anbau_objekte(bytes, vorbild, neue);
    if (!r) return std::unexpected(text::f("Anbau: {}", r.error().debug()));
    return std::move(*r);
}

// Points a material's channel properties at the textures named in `neu`:
// all three, or with `nur_vorhandene` those the material has (at least one).
// Returns the properties switched.
Ergebnis<std::vector<std::string_view>> umbiegen(Bytes& bytes, std::string_view material, const Namen& neu,
                                                 bool nur_vorhandene) {
    // Reads the current bytes again, since the append and each earlier material change moved the
    // exports.
    VERSUCH(paket, lesen(bytes));
    const auto index = paket.finde_export(material);
    if (!index) return std::unexpected(text::f("{} fehlt", material));
    const auto alt = paket.objekt_daten(bytes, *index);
    if (!alt) return std::unexpected(text::f("{} ausserhalb", material));
    std::optional<props::Liste> liste;
    // With nur_vorhandene the material's property list decides which channels are switched;
    // without it all three are written and the first failure is returned.
    if (nur_vorhandene) {
        auto l = props::lese(*alt, 0, paket.namen);
        if (!l) return std::unexpected(l.error().anzeige());
        liste = std::move(*l);
    }
    Bytes daten(alt->begin(), alt->end());
    std::vector<std::string_view> umgebogen;
    for (std::size_t k = 0; k < kKanal.size(); ++k) {
        if (liste && !liste->objekt(kKanal[k])) continue;
        // The search is limited to class Texture, so an export of another class with the same name
        // is not picked.
        const auto textur = paket.finde_export(neu[k], "Texture");
        if (!textur) return std::unexpected(text::f("{} fehlt nach dem Anbau", neu[k]));
        // The reference is stored as export index plus one: export 41 is written as 42.
        auto r = props::objekt_ersetzen(daten, 0, paket.namen, kKanal[k], static_cast<std::int64_t>(*textur) + 1);
        if (!r) return std::unexpected(text::f("{}.{}: {}", material, kKanal[k], r.error()));
        // Each channel edits the result of the previous one, so one ersetze_objekt call carries
        // all switched channels.
        daten = std::move(*r);
        umgebogen.push_back(kKanal[k]);
    }
    // A material without any of the three channel properties fails instead of being left unchanged
    // without a word.
    if (umgebogen.empty()) return std::unexpected(text::f("{} fuehrt keinen der drei Kanaele", material));
    auto r = paket.ersetze_objekt(bytes, *index, daten);
    if (!r) return std::unexpected(text::f("{}: {}", material, r.error().debug()));
    bytes = std::move(*r);
    return umgebogen;
}

// The closing steps of both sheet kinds: the texture jump marks put right
// once for all replacements, then every texture must read, no new one may
// still link to a high-resolution texture, and every mark must point right.
Ergebnis<void> abschliessen(std::size_t eingang, Bytes& bytes, std::span<const upkg::NeuesObjekt> neue,
                            Bericht& bericht) {
    // Run once after the append and every material change, since each of them shifts the objects
    // behind it; returns how many marks were moved.
    VERSUCH(nachgezogen, textur::marken_richten_paket(bytes));
    bericht.push_back(text::f("{} Textur-Sprungmarken nachgezogen", nachgezogen));
    // Reads again, because moving the marks changed the bytes.
    VERSUCH(paket, lesen(bytes));
    std::size_t lesbar = 0;
    for (std::size_t i = 0; i < paket.exporte.size(); ++i) {
        const auto& e = paket.exporte[i];
        if (e.klassen_name != "Texture") continue;
        const auto daten = paket.objekt_daten(bytes, i);
        if (!daten) return std::unexpected(text::f("{} ausserhalb", e.objekt_name));
        if (auto t = textur::lese(*daten, paket.namen); !t)
            return std::unexpected(text::f("{}: {}", e.objekt_name, t.error().anzeige()));
        ++lesbar;
        // Only the textures appended in this run are checked for the link; the package's existing
        // ones keep theirs.
        if (std::ranges::none_of(neue, [&](const upkg::NeuesObjekt& n) { return n.name == e.objekt_name; })) continue;
        auto liste = props::lese(*daten, 0, paket.namen);
        if (!liste) return std::unexpected(liste.error().anzeige());
        if (liste->objekt("LinkedHiResTexture"))
            return std::unexpected(text::f("{}: traegt noch LinkedHiResTexture", e.objekt_name));
    }
    // Any mark still wrong fails the whole build; the count of right ones goes into the report.
    VERSUCH(stand, textur::marken_stand(bytes));
    if (!stand.falsch.empty()) return std::unexpected(text::f("Sprungmarken daneben: {}", text::debug_liste(stand.falsch)));
    bericht.push_back(text::f("{} {} -> {} B, {} Bilder lesbar, {} Marken stimmen", kPaket, eingang, bytes.size(),
                              lesbar, stand.richtig));
    return {};
}

// ---- Goggle sheets ----

// Where the sheet goes: a texel coordinate, rounded half away from zero;
// negative (and undefined) products become 0.
std::uint32_t texel(std::uint32_t seite, float anteil) {
    // Half away from zero: side 512 at 0.3 gives 153.6 and so 154; a negative fraction or NaN
    // fails the test below and gives 0.
    const float p = std::round(static_cast<float>(seite) * anteil);
    if (!(p > 0.0f)) return 0;
    // Products at or above 2^32 are clamped to the largest value instead of overflowing the cast.
    if (p >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(p);
}

// A rectangle coordinate in 1/4096, cut toward zero: plans whose rectangles
// agree at that grain share their textures.
std::int32_t raster(float v) {
    // For example 0.25 gives 1024, and 0.0001 gives 0.41 and so 0; two rectangles that fall on the
    // same grid values get the same key.
    const float p = v * 4096.0f;
    // NaN would make the cast undefined, so it counts as 0.
    if (std::isnan(p)) return 0;
    if (p <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    if (p >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(p);
}

// Goggle plans with equal keys share one texture set; the defaulted <=> compares the template
// names first, then the rectangle, which lets it serve as the std::map key.
struct Satzschluessel {
    // Per channel the template's export name; left empty when the material has no texture there.
    Namen vorbilder;
    // Absent when the plan places the sheet whole.
    std::optional<std::array<std::int32_t, 4>> insel;
    auto operator<=>(const Satzschluessel&) const = default;
};

// The old goggles' brightness over the plan's triangles against the Double
// Agent housing's over its own; a brighter housing is darkened to match.
void helligkeit_angleichen(bild::Bild& blatt, const bild::Bild& alt, const samkopf::Brilleplan& plan,
                           std::string_view vorbild, std::span<const bild::UvDreieck> da_uv, Bericht& bericht) {
    // Mean brightness and texel count over the covered triangles: the old goggles on the old
    // picture, the housing on the new sheet.
    const auto ct = alt.helligkeit_bedeckt(plan.brillen_uv);
    const auto da = blatt.helligkeit_bedeckt(da_uv);
    bericht.push_back(text::f("{}: CTs Brille bedeckt {} Texel auf {} ({:.1}), DAs Gehaeuse {} Texel ({:.1})",
                              plan.material, ct.anzahl, vorbild, ct.mittel, da.anzahl, da.mittel));
    // A housing mean of 1 or below, or NaN, leaves the sheet as it is, which also keeps the
    // division away from zero.
    if (!(da.mittel > 1.0)) return;
    // Never brightens: means 60 and 120 give 0.5, means 150 and 100 give 1.5 and so 1.0, means 2
    // and 200 give 0.01 and so 0.05.
    const double f = std::clamp(ct.mittel / da.mittel, 0.05, 1.0);
    for (std::size_t i = 0; i < blatt.daten.size(); ++i) {
        // Texels are four bytes; every fourth byte is alpha and keeps its value.
        if (i % 4 == 3) continue;
        blatt.daten[i] = static_cast<std::uint8_t>(std::clamp(std::round(blatt.daten[i] * f), 0.0, 255.0));
    }
    bericht.push_back(
        text::f("{}: Helligkeit {:.1} -> {:.1} (Faktor {:.3})", plan.material, da.mittel, da.mittel * f, f));
}

// The picture of one goggle texture: the sheet whole, or scaled into the
// plan's rectangle of the old texture's picture (clipped at its edges).
Ergebnis<bild::Bild> brillenbild(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, const Vorbild& vorbild,
                                 std::size_t k, bild::Bild blatt, const samkopf::Brilleplan& plan,
                                 std::span<const bild::UvDreieck> da_uv, Bericht& bericht) {
    // Mip 0 of the old texture, decoded with its palette; it is the canvas the sheet is placed on.
    auto alt = textur::nach_rgba(vorbild.textur, 0, textur::palette_von(paket, bytes, vorbild.textur));
    if (!alt) return std::unexpected(text::f("{}: nicht auspackbar", vorbild.name));
    // The sheet is made fully opaque before it is measured and placed.
    for (std::size_t i = 3; i < blatt.daten.size(); i += 4) blatt.daten[i] = 255;
    // Only the diffuse channel is matched in brightness.
    if (k == 0) helligkeit_angleichen(blatt, *alt, plan, vorbild.name, da_uv, bericht);
    // Without a rectangle the new picture has the sheet's size, not the old texture's.
    if (!plan.insel) return blatt;

    const auto [links, rechts, oben, unten] = *plan.insel;
    // The rectangle holds fractions left, right, top, bottom: an old width of 256 with 0.25 and
    // 0.5 gives x0 64, x1 128 and a width of 64.
    const std::uint32_t x0 = texel(alt->breite, links), x1 = texel(alt->breite, rechts);
    const std::uint32_t y0 = texel(alt->hoehe, oben), y1 = texel(alt->hoehe, unten);
    // An empty or inverted rectangle still gets one texel in that direction.
    const std::uint32_t w = x1 > x0 ? x1 - x0 : 1, h = y1 > y0 ? y1 - y0 : 1;
    auto einsatz = blatt.skaliert(w, h);
    // The normal sheet is put right again after scaling.
    if (k == 1) einsatz.normalen_richten();
    // Writing stops at the old picture's edges; the 64-bit sum cannot wrap even when texel clamped
    // x0 to the largest value.
    for (std::uint32_t dy = 0; dy < h && y0 + std::uint64_t{dy} < alt->hoehe; ++dy) {
        for (std::uint32_t dx = 0; dx < w && x0 + std::uint64_t{dx} < alt->breite; ++dx) {
            alt->setze(x0 + dx, y0 + dy, einsatz.hole(dx, dy));
        }
    }
    bericht.push_back(text::f("{}: {} als Kopie {}x{}, Brille auf {}x{} bei ({},{})", plan.material, vorbild.name,
                              alt->breite, alt->hoehe, w, h, x0, y0));
    return std::move(*alt);
}

}  // namespace

Ergebnis<Neubau> sam_tex_taucher(std::span<const std::uint8_t> sam_tex, std::span<const Blattgruppe> gruppen,
                                 std::uint32_t kante) {
    VERSUCH(paket, sam_paket_lesen(kPaket, sam_tex));
    if (gruppen.empty()) return std::unexpected("keine Gruppe");
    // Diffuse and normal get the requested side, specular a quarter of it but at least
    // kKleinsteSpekularkante.
    const std::array<std::uint32_t, 3> kanten = {kante, kante, std::max(kante / 4, kKleinsteSpekularkante)};

    Bericht bericht;
    std::vector<upkg::NeuesObjekt> neue;
    std::vector<Namen> gruppennamen;
    std::optional<std::size_t> anbau_vorbild;
    // Every template is read from the unchanged input; nothing is written until all groups are
    // built.
    for (const auto& g : gruppen) {
        if (g.materialien.empty()) return std::unexpected("kein Material genannt");
        const std::string& erstes = g.materialien.front();
        const auto material = paket.finde_export(erstes);
        if (!material) return std::unexpected(text::f("{} fehlt in {}", erstes, kPaket));
        // The first material named decides the templates for the whole group.
        const auto kanaele = material::kanaele(paket, sam_tex, static_cast<std::uint32_t>(*material));
        Namen namen;
        for (std::size_t k = 0; k < kKanal.size(); ++k) {
            const auto index = kanal(kanaele, k);
            if (!index) return std::unexpected(text::f("{}: Kanal {} fehlt", erstes, kKanal[k]));
            VERSUCH(vorbild, vorbild_lesen(paket, sam_tex, *index, "Vorbild ausserhalb"));
            if (!anbau_vorbild) anbau_vorbild = vorbild.index;
            const auto bild = g.blaetter[k].skaliert(kanten[k], kanten[k]);
            VERSUCH(daten, textur_daten(vorbild, paket.namen, bild, vorbild.textur.format));
            namen[k] = text::f("{}_{}", g.eigenname, kBuchstabe[k]);
            bericht.push_back(vorbild_zeile(namen[k], bild, vorbild.textur.format, vorbild.name));
            neue.push_back({namen[k], std::move(daten)});
        }
        gruppennamen.push_back(std::move(namen));
    }
    // anbau_vorbild is set here: gruppen is not empty, and every group either read a template or
    // returned.
    VERSUCH(bytes, anbauen(paket, sam_tex, *anbau_vorbild, neue));

    for (std::size_t i = 0; i < gruppen.size(); ++i) {
        for (const auto& material : gruppen[i].materialien) {
            // Each material of the group gets the group's textures, but only on the channels it
            // already carries.
            VERSUCH(umgebogen, umbiegen(bytes, material, gruppennamen[i], true));
            std::string kanaele;
            for (const auto k : umgebogen) kanaele += (kanaele.empty() ? "" : ", ") + std::string(k);
            bericht.push_back(text::f("{} -> {} ({})", material, gruppennamen[i][0], kanaele));
        }
    }
    PRUEFE(abschliessen(sam_tex.size(), bytes, neue, bericht));
    return Neubau{std::move(bytes), std::move(bericht)};
}

Ergebnis<Neubau> sam_tex_da_brille(std::span<const std::uint8_t> sam_tex, const dagent::Blaetter& blaetter,
                                   std::span<const samkopf::Brilleplan> plaene,
                                   std::span<const bild::UvDreieck> da_uv) {
    VERSUCH(paket, sam_paket_lesen(kPaket, sam_tex));
    // The sheets are taken by channel position, D, N, S, from their second member.
    if (blaetter.size() != 3) return std::unexpected("brauche genau drei Brillenblaetter (D, N, S)");
    if (plaene.empty()) return std::unexpected("kein Brillenmaterial im Plan");

    Bericht bericht;
    std::vector<upkg::NeuesObjekt> neue;
    std::map<Satzschluessel, Namen> saetze;
    std::vector<std::pair<std::string, Namen>> materialien;
    std::optional<std::size_t> anbau_vorbild;
    for (const auto& plan : plaene) {
        const auto material = paket.finde_export(plan.material);
        if (!material) return std::unexpected(text::f("{} fehlt in {}", plan.material, kPaket));
        const auto kanaele = material::kanaele(paket, sam_tex, static_cast<std::uint32_t>(*material));
        Satzschluessel schluessel;
        for (std::size_t k = 0; k < kKanal.size(); ++k) {
            // A missing channel leaves an empty name in the key; it fails further down only when
            // the key is new.
            if (const auto i = kanal(kanaele, k)) schluessel.vorbilder[k] = paket.exporte[*i].objekt_name;
        }
        if (plan.insel) {
            const auto& r = *plan.insel;
            schluessel.insel = std::array{raster(r[0]), raster(r[1]), raster(r[2]), raster(r[3])};
        }
        // A plan with the same templates and the same gridded rectangle reuses the set already
        // built, and no pictures are made for it.
        if (const auto satz = saetze.find(schluessel); satz != saetze.end()) {
            materialien.emplace_back(plan.material, satz->second);
            continue;
        }

        Namen namen;
        for (std::size_t k = 0; k < kKanal.size(); ++k) {
            const auto index = kanal(kanaele, k);
            if (!index) return std::unexpected(text::f("{}: Kanal {} fehlt", plan.material, kKanal[k]));
            VERSUCH(vorbild, vorbild_lesen(paket, sam_tex, *index, "Blatt ausserhalb"));
            if (!anbau_vorbild) anbau_vorbild = vorbild.index;
            VERSUCH(bild, brillenbild(paket, sam_tex, vorbild, k, blaetter[k].second, plan, da_uv, bericht));
            // The diffuse goes in uncompressed, whatever the old one was.
            const textur::Format format = k == 0 ? textur::Format::RGBA8 : vorbild.textur.format;
            VERSUCH(daten, textur_daten(vorbild, paket.namen, bild, format));
            // The template's name with "_DA", plus "I" for a placed sheet: "X_D" becomes "X_D_DA"
            // or "X_D_DAI".
            namen[k] = vorbild.name + "_DA" + (plan.insel ? "I" : "");
            // A name already queued by another plan is not appended again: the first picture
            // stays, this one is dropped, and the material still points at that name.
            if (std::ranges::any_of(neue, [&](const upkg::NeuesObjekt& n) { return n.name == namen[k]; })) continue;
            bericht.push_back(vorbild_zeile(namen[k], bild, format, vorbild.name));
            neue.push_back({namen[k], std::move(daten)});
        }
        saetze.emplace(std::move(schluessel), namen);
        materialien.emplace_back(plan.material, std::move(namen));
    }
    // anbau_vorbild is set here, because the first plan always meets an empty map and so reads a
    // template or returns.
    VERSUCH(bytes, anbauen(paket, sam_tex, *anbau_vorbild, neue));

    for (const auto& [material, namen] : materialien) {
        // All three channels are written, so a material lacking any of them fails.
        PRUEFE(umbiegen(bytes, material, namen, false));
        bericht.push_back(text::f("{} -> {}, {}, {}", material, namen[0], namen[1], namen[2]));
    }
    PRUEFE(abschliessen(sam_tex.size(), bytes, neue, bericht));
    return Neubau{std::move(bytes), std::move(bericht)};
}

}  // namespace einbau
