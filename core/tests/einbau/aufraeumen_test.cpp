/*
 * Tests taking back in-place changes to the game container and reading single entries out of it.
 * Each test builds a game directory with kit::Spiel, puts backups named paket.bak or silencer.bak
 * into its system folder as eight bytes of position followed by the kept bytes, then calls
 * einbau::container_aufraeumen and checks the container bytes, the report lines and which backups
 * remain. A backup whose range does not match one entry exactly is refused and left in place; on
 * Linux the immutable flag is used to make deleting a backup fail. The last tests look entries up
 * by name through eintrag_aus_container and paket_aus_container.
 */
#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "einbau/einbau.hpp"
#include "formate/umd.hpp"
#include "kit/bytes.hpp"
#include "kit/container.hpp"
#include "kit/spiel.hpp"

namespace aufraeumen_test {

namespace {

namespace fs = std::filesystem;

// Opens the container and returns the entry with exactly this name; the throw stops the test when
// it is absent.
umd::UmdEintrag eintrag_von(const kit::Spiel& spiel, std::string_view name) {
    const auto c = umd::UmdContainer::oeffnen(spiel.umd()).value();
    for (const auto& e : c.eintraege) {
        if (e.name == name) return e;
    }
    throw std::logic_error("fehlt");
}

// An in-place backup: the position, then the kept bytes.
kit::Bytes bak(std::uint64_t pos, const kit::Bytes& bytes) {
    kit::Schreiber s;
    // The position is written as its low 32 bits, then its high 32 bits; with no kept bytes the
    // backup is just these eight bytes.
    s.u32(static_cast<std::uint32_t>(pos)).u32(static_cast<std::uint32_t>(pos >> 32)).bytes(bytes);
    return s.fertig();
}

// What an older in-place install left: other bytes of the same size over the
// entry, the shipped ones in `name` (paket.bak or silencer.bak).
void an_ort_geaendert(const kit::Spiel& spiel, std::string_view eintrag, std::string_view name) {
    // Saves the entry's offset and current bytes as the backup, then overwrites the same range
    // with as many 0xEE bytes.
    const auto e = eintrag_von(spiel, eintrag);
    const auto alt = spiel.eintrag(eintrag);
    kit::schreib_datei(spiel.system() / name, bak(e.offset, alt));
    ASSERT_TRUE(einbau::an_ort_schreiben(spiel.lage(), e.offset, kit::Bytes(alt.size(), 0xEE)));
}

kit::UmdBau versteckt(kit::UmdBau bau) {
    for (auto& t : bau.teile) {
        // Renames the weapon package's entry; container_aufraeumen is expected to restore it and
        // report it as shown again.
        if (t.name == kit::WAFFENPAKET) t.name = "Data\\StaticMeshes\\Ingredients_Obz.usx";
    }
    return bau;
}

TEST(ContainerAufraeumen, AlterZustandWirdBytegenauZurueckgenommen) {
    // A directory name with non-ASCII bytes checks that paths are handled byte for byte.
    kit::Spiel spiel(versteckt(kit::standard_container()), "Spiel \xC3\x84");
    // The unchanged standard layout built fresh: the exact bytes the take-back must restore.
    const auto ausgeliefert = kit::umd_bauen(kit::standard_container());
    an_ort_geaendert(spiel, "Data\\StaticMeshes\\Ingredients_Obz.usx", "paket.bak");
    an_ort_geaendert(spiel, kit::SAMPAKET, "silencer.bak");
    ASSERT_NE(spiel.container(), ausgeliefert);

    einbau::Bericht bericht{"vorher"};
    ASSERT_TRUE(einbau::container_aufraeumen(spiel.lage(), bericht));
    EXPECT_EQ(spiel.container(), ausgeliefert);
    // Parts 0 and 2 are the weapon and SAM packages, whose full sizes appear in the report lines.
    const auto waffen = kit::standard_container().teile[0].daten.size();
    const auto sam = kit::standard_container().teile[2].daten.size();
    EXPECT_EQ(bericht, (einbau::Bericht{
                           "vorher",
                           "paket.bak: " + std::to_string(waffen) + " Bytes im Container zurueckgeschrieben",
                           "silencer.bak: " + std::to_string(sam) + " Bytes im Container zurueckgeschrieben",
                           "Ausgeblendeter Containereintrag wieder eingeblendet",
                       }));
    // Backups are deleted once their bytes are back in the container.
    EXPECT_FALSE(fs::exists(spiel.system() / "paket.bak"));
    EXPECT_FALSE(fs::exists(spiel.system() / "silencer.bak"));

    // Done twice: nothing left to do.
    einbau::Bericht nochmal;
    // No backups and no hidden entry are left, so a second run reports nothing and changes
    // nothing.
    ASSERT_TRUE(einbau::container_aufraeumen(spiel.lage(), nochmal));
    EXPECT_TRUE(nochmal.empty());
    EXPECT_EQ(spiel.container(), ausgeliefert);
}

TEST(ContainerAufraeumen, AchtByteSicherungWirdNurGeloescht) {
    kit::Spiel spiel;
    const auto vorher = spiel.container();
    // An eight-byte backup holds a position but no bytes, so nothing is written and no line
    // reported; the file is only removed.
    kit::schreib_datei(spiel.system() / "paket.bak", bak(0, {}));
    einbau::Bericht bericht;
    ASSERT_TRUE(einbau::container_aufraeumen(spiel.lage(), bericht));
    EXPECT_TRUE(bericht.empty());
    EXPECT_FALSE(fs::exists(spiel.system() / "paket.bak"));
    EXPECT_EQ(spiel.container(), vorher);
}

TEST(ContainerAufraeumen, BereichMussGenauZumEintragPassen) {
    kit::Spiel spiel;
    const auto waffe = eintrag_von(spiel, kit::WAFFENPAKET);
    const auto sam = eintrag_von(spiel, kit::SAMPAKET);
    const auto verzeichnis = umd::UmdContainer::oeffnen(spiel.umd()).value().dir_offset;
    const auto waffenbytes = spiel.eintrag(kit::WAFFENPAKET);
    struct Fall {
        const char* datei;
        std::uint64_t pos;
        kit::Bytes bytes;
    };
    // None of these ranges is exactly one entry: shifted, one byte too long or short, another
    // entry's range, inside the directory, a start whose end overflows 64 bits, and SAM's size
    // starting one byte late.
    const Fall faelle[] = {
        {"paket.bak", waffe.offset + 16, waffenbytes},                                   // moved
        {"paket.bak", waffe.offset, kit::Bytes(waffenbytes.size() + 1, 1)},              // longer
        {"paket.bak", waffe.offset, kit::Bytes(waffenbytes.size() - 1, 1)},              // shorter
        {"paket.bak", sam.offset, kit::Bytes(sam.groesse, 1)},                           // another entry's range
        {"silencer.bak", verzeichnis, kit::Bytes(4, 1)},                                 // into the directory
        {"silencer.bak", 0xFFFFFFFFFFFFFFF0u, kit::Bytes(32, 1)},                       // wraps around
        {"silencer.bak", sam.offset + 1, kit::Bytes(sam.groesse, 1)},
    };
    const auto vorher = spiel.container();
    // Each backup is written alone and removed after its check, so the cases do not pile up.
    for (const auto& f : faelle) {
        const auto inhalt = bak(f.pos, f.bytes);
        kit::schreib_datei(spiel.system() / f.datei, inhalt);
        einbau::Bericht bericht;
        const auto r = einbau::container_aufraeumen(spiel.lage(), bericht);
        ASSERT_FALSE(r) << f.datei << " " << f.pos;
        EXPECT_EQ(r.error(), std::string(f.datei) + ": passt nicht zum Container (Offset " + std::to_string(f.pos) +
                                 ", " + std::to_string(f.bytes.size()) + " Bytes) -- nichts zurueckgeschrieben");
        EXPECT_EQ(spiel.container(), vorher);
        EXPECT_EQ(kit::lies_datei(spiel.system() / f.datei), inhalt);  // kept for another try
        fs::remove(spiel.system() / f.datei);
    }
}

#ifdef __linux__
// Sets or clears the immutable flag, which keeps even root from deleting the
// file; false where the file system has no such flag.
bool unveraenderlich(const fs::path& p, bool an) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Only the immutable bit is changed; the file's other flags are written back as read.
    flags = an ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST(ContainerAufraeumen, SicherungDieNichtWegGehtIstEinFehler) {
    kit::Spiel spiel;
    const auto ausgeliefert = spiel.container();
    an_ort_geaendert(spiel, kit::WAFFENPAKET, "paket.bak");
    const auto bak_pfad = spiel.system() / "paket.bak";
    if (!unveraenderlich(bak_pfad, true)) GTEST_SKIP() << "no immutable flag on this file system";
    einbau::Bericht bericht;
    const auto r = einbau::container_aufraeumen(spiel.lage(), bericht);
    // The flag is cleared before any assertion, so a failing check cannot leave an undeletable
    // file behind.
    unveraenderlich(bak_pfad, false);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("paket.bak nicht geloescht: ")) << r.error();
    EXPECT_NE(r.error().find("(os error "), std::string::npos) << r.error();
    // The write-back itself happened; doing it again later does no harm.
    EXPECT_EQ(spiel.container(), ausgeliefert);
    // With the flag cleared, a second run writes the same bytes again and now deletes the backup.
    bericht.clear();
    ASSERT_TRUE(einbau::container_aufraeumen(spiel.lage(), bericht));
    EXPECT_EQ(spiel.container(), ausgeliefert);
    EXPECT_FALSE(fs::exists(bak_pfad));
}

// A backup that holds no bytes wrote nothing back: that it stays is no
// reason to fail the take-back.
TEST(ContainerAufraeumen, KurzeSicherungDieNichtWegGehtStoertNicht) {
    // Each backup name gets a fresh game directory, so one run cannot affect the other.
    for (const char* name : {"paket.bak", "silencer.bak"}) {
        kit::Spiel spiel;
        const auto vorher = spiel.container();
        const auto bak_pfad = spiel.system() / name;
        kit::schreib_datei(bak_pfad, bak(0, {}));
        if (!unveraenderlich(bak_pfad, true)) GTEST_SKIP() << "no immutable flag on this file system";
        einbau::Bericht bericht;
        const auto r = einbau::container_aufraeumen(spiel.lage(), bericht);
        unveraenderlich(bak_pfad, false);
        EXPECT_TRUE(r) << name << ": " << r.error();
        EXPECT_TRUE(bericht.empty()) << name;
        EXPECT_EQ(spiel.container(), vorher) << name;
    }
}
#endif

TEST(ContainerAufraeumen, KaputterContainer) {
    kit::Spiel spiel;
    // Nineteen zero bytes are too few for a footer; the container must stay as it is and the
    // backup is kept.
    kit::schreib_datei(spiel.umd(), kit::Bytes(19, 0));
    kit::schreib_datei(spiel.system() / "paket.bak", bak(0, {1, 2}));
    einbau::Bericht bericht;
    EXPECT_EQ(einbau::container_aufraeumen(spiel.lage(), bericht).error(),
              "Kein Epic-Archiv: Datei zu klein (19 Bytes) fuer einen Fussblock");
    EXPECT_EQ(kit::lies_datei(spiel.umd()), kit::Bytes(19, 0));
    EXPECT_TRUE(fs::exists(spiel.system() / "paket.bak"));
}

TEST(EintragAusContainer, ErsterNachDemNamensende) {
    kit::UmdBau bau;
    // A lookup matches the first entry whose name ends in the given text after a backslash, so
    // "x.dds" yields A's one byte while the full path picks B; an empty entry gives empty bytes
    // and a differing letter case is not found.
    bau.teile = {{"A\\x.dds", {1}}, {"B\\x.dds", {2, 2}}, {"C\\leer", {}}};
    kit::Spiel spiel(bau);
    const auto lage = spiel.lage();
    EXPECT_EQ(einbau::eintrag_aus_container(lage, "x.dds").value(), kit::Bytes{1});
    EXPECT_EQ(einbau::eintrag_aus_container(lage, "B\\x.dds").value(), (kit::Bytes{2, 2}));
    EXPECT_EQ(einbau::eintrag_aus_container(lage, "leer").value(), kit::Bytes{});
    EXPECT_EQ(einbau::eintrag_aus_container(lage, "X.dds").error(), "X.dds steht nicht im Container");
    EXPECT_EQ(einbau::paket_aus_container(lage).error(), "Ingredients_Obj.usx steht nicht im Container");
    EXPECT_EQ(einbau::paket_aus_container(kit::Spiel().lage()).value(), kit::standard_container().teile[0].daten);
}

TEST(EintragAusContainer, GroesseHinterDemDateiendeWirdNichtAngelegt) {
    // A directory entry claiming almost 4 GiB: refused before its buffer exists.
    kit::Spiel spiel(kit::UmdBau{});
    // A hand-built container: five bytes of text, then a directory at that offset with one entry
    // claiming 0xFFFFFFF0 bytes from offset 0, then the footer.
    kit::Schreiber s;
    s.text("daten");
    const auto dir = static_cast<std::uint32_t>(s.groesse());
    s.bytes(kit::umd_verzeichnis({{kit::Bytes{'r', 'i', 'e', 's', 'e', 0}, 0, 0xFFFFFFF0u}}));
    s.bytes(kit::umd_fuss(dir, static_cast<std::uint32_t>(s.groesse() + 20)));
    kit::schreib_datei(spiel.umd(), s.fertig());
    // The result must be the plain end-of-file error, so the claimed size is checked against the
    // file before anything is read.
    EXPECT_EQ(einbau::eintrag_aus_container(spiel.lage(), "riese").error(), datei::IoFehler::dateiende().anzeige());
}

}  // namespace

}  // namespace aufraeumen_test
