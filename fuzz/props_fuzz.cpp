// Property lists, and pointing a reference property elsewhere: the rewritten
// list reads again with the new reference.
#include "eingabe.hpp"
#include "props.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto e = fuzz::trenne_namen(std::span(daten, groesse));
    const auto l = props::lese(e.daten, 0, e.namen);
    if (!l) return 0;
    for (const auto& p : l->eigenschaften) {
        if (!std::holds_alternative<props::Objekt>(p.wert)) continue;
        const auto neu = props::objekt_ersetzen(e.daten, 0, e.namen, p.name, -70000);
        if (!neu) continue;
        const auto wieder = props::lese(*neu, 0, e.namen);
        fuzz::zusage(wieder.has_value() && wieder->objekt(p.name) == -70000, "ersetzter Verweis liest sich");
        break;
    }
    return 0;
}
