// Property lists, and pointing a reference property elsewhere: the rewritten
// list reads again with the new reference.
#include <algorithm>

#include "eingabe.hpp"
#include "props.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto e = fuzz::trenne_namen(std::span(daten, groesse));
    const auto l = props::lese(e.daten, 0, e.namen);
    if (!l) return 0;
    // The first reference property, when it is the first of its name (the
    // one objekt_ersetzen picks); one rewrite per input keeps the run linear.
    const auto p = std::find_if(l->eigenschaften.begin(), l->eigenschaften.end(),
                                [](const props::Eigenschaft& x) { return std::holds_alternative<props::Objekt>(x.wert); });
    if (p == l->eigenschaften.end() || l->finde(p->name) != &*p) return 0;
    const auto neu = props::objekt_ersetzen(e.daten, 0, e.namen, p->name, -7000);
    if (!neu) return 0;
    const auto wieder = props::lese(*neu, 0, e.namen);
    fuzz::zusage(wieder.has_value() && wieder->objekt(p->name) == -7000, "ersetzter Verweis liest sich");
    return 0;
}
