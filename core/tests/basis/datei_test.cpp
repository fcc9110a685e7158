/*
 * Tests a file layer that maps operating-system error codes to error kinds and formats them, and
 * that reads, writes, renames and deletes files and directories. Whole-file helpers are checked
 * next to a handle type opened with lesen, aendern or erzeugen, which reads and writes at 64-bit
 * positions and reports a short read as the dateiende error. A temporary folder from kit holds
 * each test's files. The last test reads the program path, the working directory and the drive
 * roots.
 */
#include "basis/datei.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "kit/bytes.hpp"

namespace datei_test {

using datei::Art;
using datei::IoFehler;
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Both platforms give 2 for a missing entry, so the missing-file test can check for " (os error
// 2)" on either one; only the access-denied code differs.
constexpr int kein_eintrag = 2;          // ERROR_FILE_NOT_FOUND
constexpr int zugriff_verweigert = 5;    // ERROR_ACCESS_DENIED
#else
constexpr int kein_eintrag = 2;          // ENOENT
constexpr int zugriff_verweigert = 13;   // EACCES
#endif

// Several codes can share one kind, such as 2 and 3 on Windows or 1 and 13 elsewhere, and a code
// outside the table falls to Other. So 5 is PermissionDenied on Windows but Other elsewhere.
TEST(IoFehler, AnzeigeUndDebugTragenCodeArtUndSystemtext) {
    struct Fall {
        int code;
        Art art;
    };
#ifdef _WIN32
    const Fall faelle[] = {{2, Art::NotFound},         {3, Art::NotFound},       {5, Art::PermissionDenied},
                           {183, Art::AlreadyExists},  {87, Art::InvalidInput},  {145, Art::DirectoryNotEmpty},
                           {112, Art::StorageFull},    {32, Art::Other}};
#else
    const Fall faelle[] = {{2, Art::NotFound},      {13, Art::PermissionDenied}, {1, Art::PermissionDenied},
                           {17, Art::AlreadyExists}, {22, Art::InvalidInput},    {39, Art::DirectoryNotEmpty},
                           {21, Art::IsADirectory},  {28, Art::StorageFull},     {5, Art::Other}};
#endif
    for (const auto& fall : faelle) {
        const auto f = IoFehler::vom_system(fall.code);
        EXPECT_EQ(f.code, fall.code);
        EXPECT_EQ(f.art, fall.art) << fall.code;
        EXPECT_FALSE(f.meldung.empty()) << fall.code;
        // A trailing newline in the system text would end up before " (os error N)" in the display
        // form, so the text must come without one.
        EXPECT_FALSE(f.meldung.ends_with('\n')) << fall.code;
        EXPECT_EQ(f.anzeige(), f.meldung + " (os error " + std::to_string(fall.code) + ")");
        EXPECT_EQ(f.debug(), "Os { code: " + std::to_string(fall.code) + ", kind: " + datei::art_name(fall.art) +
                                 ", message: \"" + f.meldung + "\" }");
    }
#ifndef _WIN32
    // The exact system text is pinned only outside Windows; on Windows only the shape of the
    // strings is checked.
    EXPECT_EQ(IoFehler::vom_system(2).anzeige(), "No such file or directory (os error 2)");
    EXPECT_EQ(IoFehler::vom_system(2).debug(),
              "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }");
#endif
    EXPECT_EQ(IoFehler::vom_system(zugriff_verweigert).art, Art::PermissionDenied);
    // dateiende carries no system code, so its display is the bare message and its debug form is
    // Error rather than Os.
    EXPECT_EQ(IoFehler::dateiende().anzeige(), "failed to fill whole buffer");
    EXPECT_EQ(IoFehler::dateiende().debug(), "Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }");
}

TEST(Datei, GanzSchreibenLesenUndUeberschreiben) {
    kit::TempOrdner tmp;
    const auto p = tmp / "a.bin";
    const kit::Bytes lang{1, 2, 3, 4, 5, 6}, kurz{9, 8};
    ASSERT_TRUE(datei::schreibe(p, lang));
    EXPECT_EQ(datei::lies(p).value(), lang);
    // Writing again empties the file first.
    ASSERT_TRUE(datei::schreibe(p, kurz));
    EXPECT_EQ(datei::lies(p).value(), kurz);
    // Writing an empty buffer still empties the file, and metadaten then reports size 0.
    ASSERT_TRUE(datei::schreibe(p, {}));
    EXPECT_TRUE(datei::lies(p).value().empty());

    const auto m = datei::metadaten(p).value();
    EXPECT_EQ(m.groesse, 0u);
    EXPECT_FALSE(m.ist_ordner);
    EXPECT_TRUE(datei::metadaten(tmp.pfad()).value().ist_ordner);
    EXPECT_TRUE(datei::existiert(tmp.pfad()));
    EXPECT_FALSE(datei::existiert(tmp / "fehlt"));
}

TEST(Datei, FehlendeDateiMeldetDenSystemcode) {
    kit::TempOrdner tmp;
    const auto fehlt = tmp / "fehlt.bin";
    // All five operations report the same code and kind for a missing path; for umbenenne it is
    // the source that is missing.
    for (const auto& f : {datei::lies(fehlt).error(), datei::metadaten(fehlt).error(), datei::loesche(fehlt).error(),
                          datei::Datei::aendern(fehlt).error(), datei::umbenenne(fehlt, tmp / "x").error()}) {
        EXPECT_EQ(f.code, kein_eintrag);
        EXPECT_EQ(f.art, Art::NotFound);
        EXPECT_TRUE(f.anzeige().ends_with(" (os error 2)")) << f.anzeige();
    }
    // Opening for change never creates the file.
    EXPECT_FALSE(datei::existiert(fehlt));
}

TEST(Datei, OrdnerLoeschenIstVerweigert) {
    kit::TempOrdner tmp;
    fs::create_directory(tmp / "sub");
    // Deleting a directory as if it were a file fails: code 5 on Windows, IsADirectory elsewhere,
    // and the directory stays.
    const auto f = datei::loesche(tmp / "sub").error();
#ifdef _WIN32
    EXPECT_EQ(f.code, 5);
    EXPECT_TRUE(f.anzeige().ends_with(" (os error 5)")) << f.anzeige();
#else
    EXPECT_EQ(f.art, Art::IsADirectory);
#endif
    EXPECT_TRUE(fs::is_directory(tmp / "sub"));
}

TEST(Datei, LiestUndSchreibtAnStellen) {
    kit::TempOrdner tmp;
    const auto p = tmp / "d.bin";
    ASSERT_TRUE(datei::schreibe(p, kit::Bytes{0, 1, 2, 3, 4, 5, 6, 7}));
    {
        auto d = datei::Datei::aendern(p).value();
        EXPECT_EQ(d.groesse().value(), 8u);
        ASSERT_TRUE(d.schreibe_an(2, kit::Bytes{0xAA, 0xBB}));
        ASSERT_TRUE(d.schreibe_an(8, kit::Bytes{0xCC}));  // appends at the end
        kit::Bytes teil(3);
        ASSERT_TRUE(d.lies_an(1, teil));
        EXPECT_EQ(teil, (kit::Bytes{1, 0xAA, 0xBB}));
        // Writing one byte at position 8 of an 8-byte file grows it to 9.
        EXPECT_EQ(d.groesse().value(), 9u);

        // Data ending early is an error, not a short buffer.
        kit::Bytes zuviel(4);
        // Bytes 7 and 8 exist but four are asked for, so the whole read fails rather than filling
        // two.
        EXPECT_EQ(d.lies_an(7, zuviel).error(), IoFehler::dateiende());
        EXPECT_EQ(d.lies_an(100, zuviel).error(), IoFehler::dateiende());
        // An empty read exactly at the end (9) succeeds.
        EXPECT_TRUE(d.lies_an(9, std::span<std::uint8_t>{}));
    }
    EXPECT_EQ(datei::lies(p).value(), (kit::Bytes{0, 1, 0xAA, 0xBB, 4, 5, 6, 7, 0xCC}));

    // A range is checked against the file's end before its buffer exists.
    auto nur_lesen = datei::Datei::lesen(p).value();
    EXPECT_EQ(nur_lesen.lies_stueck(7, 2).value(), (kit::Bytes{7, 0xCC}));
    EXPECT_TRUE(nur_lesen.lies_stueck(9, 0).value().empty());
    // 7 + 3 = 10 is past the 9-byte end.
    EXPECT_EQ(nur_lesen.lies_stueck(7, 3).error(), IoFehler::dateiende());
    // Starting past the end fails even for zero bytes, while a start of 9 with length 0 succeeds.
    EXPECT_EQ(nur_lesen.lies_stueck(10, 0).error(), IoFehler::dateiende());
    // 1 + UINT64_MAX wraps to 0 in 64 bits, so the expected dateiende means the range check must
    // not rely on that sum.
    EXPECT_EQ(nur_lesen.lies_stueck(1, UINT64_MAX).error(), IoFehler::dateiende());

    // A read-only handle refuses writes.
    EXPECT_FALSE(nur_lesen.schreibe_an(0, kit::Bytes{1}));
}

TEST(Datei, PositionenUeberVierGiB) {
    kit::TempOrdner tmp;
    const auto p = tmp / "gross.bin";
    // 5 GiB + 3 = 5368709123, a position that does not fit in 32 bits.
    const std::uint64_t weit = (std::uint64_t{5} << 30) + 3;
    {
        auto d = datei::Datei::erzeugen(p).value();
        ASSERT_TRUE(d.schreibe_an(weit, kit::Bytes{0x5A, 0xA5}));  // sparse on the test file systems
        EXPECT_EQ(d.groesse().value(), weit + 2);
        kit::Bytes zurueck(2);
        ASSERT_TRUE(d.lies_an(weit, zurueck));
        EXPECT_EQ(zurueck, (kit::Bytes{0x5A, 0xA5}));
    }
    EXPECT_EQ(datei::metadaten(p).value().groesse, weit + 2);
}

TEST(Datei, ErzeugenLeertEineVorhandeneDatei) {
    kit::TempOrdner tmp;
    const auto p = tmp / "e.bin";
    ASSERT_TRUE(datei::schreibe(p, kit::Bytes{1, 2, 3}));
    // erzeugen on an existing 3-byte file leaves it at size 0.
    auto d = datei::Datei::erzeugen(p).value();
    EXPECT_EQ(d.groesse().value(), 0u);
}

TEST(Datei, UmbenennenErsetztDasZielUndLoeschenEntfernt) {
    kit::TempOrdner tmp;
    const auto alt = tmp / "alt.bin", neu = tmp / "neu.bin";
    ASSERT_TRUE(datei::schreibe(alt, kit::Bytes{1}));
    {
        // Written through a handle that is closed when its scope ends.
        auto d = datei::Datei::erzeugen(neu).value();
        ASSERT_TRUE(d.schreibe_an(0, kit::Bytes{2, 2}));
    }
    // Renaming onto an existing file replaces its contents and removes the old name.
    ASSERT_TRUE(datei::umbenenne(neu, alt));
    EXPECT_FALSE(datei::existiert(neu));
    EXPECT_EQ(datei::lies(alt).value(), (kit::Bytes{2, 2}));
    ASSERT_TRUE(datei::loesche(alt));
    EXPECT_FALSE(datei::existiert(alt));
}

TEST(Datei, GleicheDateiAuchUeberAndereSchreibweise) {
    kit::TempOrdner tmp;
    const auto a = tmp / "a.bin", b = tmp / "b.bin";
    ASSERT_TRUE(datei::schreibe(a, kit::Bytes{1}));
    ASSERT_TRUE(datei::schreibe(b, kit::Bytes{1}));
    EXPECT_TRUE(datei::gleiche_datei(a, a));
    // The "." in the path spells the same file differently, so gleiche_datei compares the files
    // themselves, not the path text.
    EXPECT_TRUE(datei::gleiche_datei(a, tmp.pfad() / "." / "a.bin"));
    EXPECT_FALSE(datei::gleiche_datei(a, b));
    // A path that does not exist is never the same file, not even as itself.
    EXPECT_FALSE(datei::gleiche_datei(tmp / "fehlt", tmp / "fehlt"));
}

TEST(Datei, BewegterGriffBleibtOffenBisZumEnde) {
    kit::TempOrdner tmp;
    const auto p = tmp / "g.bin";
    auto erst = datei::Datei::erzeugen(p).value();
    // After the move, only zweit writes and closes; the test expects erst to leave the handle
    // open.
    datei::Datei zweit = std::move(erst);
    ASSERT_TRUE(zweit.schreibe_an(0, kit::Bytes{7}));
    zweit.schliesse();
    zweit.schliesse();  // closing twice is harmless
    EXPECT_EQ(datei::lies(p).value(), kit::Bytes{7});
    ASSERT_TRUE(datei::loesche(p));
}

TEST(Ordner, ListeUndEntfernen) {
    kit::TempOrdner tmp;
    const auto ordner = tmp / "sub";
    fs::create_directory(ordner);
    EXPECT_TRUE(datei::liste(ordner).value().empty());
    // A non-ASCII name from a UTF-8 literal must round-trip through liste and lies.
    const fs::path umlaut = ordner / fs::path(u8"Prüfung.bin");
    ASSERT_TRUE(datei::schreibe(umlaut, kit::Bytes{1}));
    ASSERT_TRUE(datei::schreibe(ordner / "b.txt", kit::Bytes{}));
    fs::create_directory(ordner / "c");

    auto eintraege = datei::liste(ordner).value();
    std::vector<fs::path> erwartet{ordner / "b.txt", ordner / "c", umlaut};
    // The listing order is not fixed, so both lists are sorted before comparing.
    std::sort(eintraege.begin(), eintraege.end());
    std::sort(erwartet.begin(), erwartet.end());
    EXPECT_EQ(eintraege, erwartet);
    EXPECT_EQ(datei::lies(umlaut).value(), kit::Bytes{1});

    // entferne_ordner removes only empty directories.
    EXPECT_EQ(datei::entferne_ordner(ordner).error().art, Art::DirectoryNotEmpty);
    EXPECT_TRUE(datei::entferne_ordner(ordner / "c"));
    EXPECT_FALSE(datei::existiert(ordner / "c"));
    EXPECT_EQ(datei::liste(tmp / "fehlt").error().art, Art::NotFound);
}

TEST(Umgebung, ProgrammUndArbeitsordner) {
    const auto programm = datei::programmpfad().value();
    // The test binary is expected to be named basis_tests.
    EXPECT_TRUE(programm.stem() == "basis_tests") << programm;
    EXPECT_TRUE(datei::existiert(programm));
    // equivalent rather than == because the two paths may be spelled differently.
    EXPECT_TRUE(fs::equivalent(datei::arbeitsordner().value(), fs::current_path()));

    const auto wurzeln = datei::laufwerke();
#ifdef _WIN32
    ASSERT_FALSE(wurzeln.empty());
    EXPECT_EQ(wurzeln.front(), fs::path(L"C:\\"));
    for (const auto& w : wurzeln) EXPECT_TRUE(datei::metadaten(w).value().ist_ordner) << w;
#else
    // Outside Windows, laufwerke returns no roots.
    EXPECT_TRUE(wurzeln.empty());
#endif
}

}  // namespace

}  // namespace datei_test
