// What a PNG read asks of operator new, counted: the sum of all its
// allocations and the most it held at once. The limits follow what
// lese_bytes promises of its memory: the picture grows in steps of a quarter
// of the whole, so all its steps together come to at most a third more than
// the whole, and its last step holds a quarter of it beside the whole.
//
// This program replaces the global operator new and delete, which count and
// forward to malloc and free; it is a program of its own (a
// *_allein_test.cpp), so that no other test runs on them. What that costs:
// under AddressSanitizer they take the place of the sanitizer's own, so its
// checks of the heap through malloc stay (overflow, use after free, leaks),
// but a delete that does not match its allocation (delete for new[], delete
// for malloc, a wrong size) is no longer reported.
#include "formate/pngweg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "kit/png.hpp"

namespace pngweg_speicher_allein_test {

namespace {

// Constant-initialised: operator new runs before main.
struct Zaehler {
    std::atomic<bool> an{false};
    std::atomic<std::uint64_t> summe{0};
    std::atomic<std::int64_t> gehalten{0}, spitze{0};
};
constinit Zaehler zaehler;

}  // namespace

void zugeteilt(std::size_t n) {
    if (!zaehler.an.load(std::memory_order_relaxed)) return;
    zaehler.summe.fetch_add(n, std::memory_order_relaxed);
    const std::int64_t jetzt = zaehler.gehalten.fetch_add(static_cast<std::int64_t>(n), std::memory_order_relaxed) +
                               static_cast<std::int64_t>(n);
    std::int64_t bisher = zaehler.spitze.load(std::memory_order_relaxed);
    while (jetzt > bisher && !zaehler.spitze.compare_exchange_weak(bisher, jetzt, std::memory_order_relaxed)) {
    }
}

// Only a delete that knows its size gives it back: std::allocator's do. One
// without (delete of an incomplete type, delete[]) leaves it counted, so the
// peak is then an upper bound.
void freigegeben(std::size_t n) {
    if (zaehler.an.load(std::memory_order_relaxed)) {
        zaehler.gehalten.fetch_sub(static_cast<std::int64_t>(n), std::memory_order_relaxed);
    }
}

}  // namespace pngweg_speicher_allein_test

// The array and nothrow forms of the library call these.
void* operator new(std::size_t n) {
    void* p = std::malloc(std::max<std::size_t>(n, 1));
    if (!p) throw std::bad_alloc();
    pngweg_speicher_allein_test::zugeteilt(n);
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t n) noexcept {
    if (p) pngweg_speicher_allein_test::freigegeben(n);
    std::free(p);
}

namespace pngweg_speicher_allein_test {

namespace {

struct Messung {
    std::uint64_t summe = 0;   // bytes of all allocations
    std::uint64_t spitze = 0;  // bytes held at most at once
};

// Reads `png`, counting only the read; what lives before is not counted.
Messung lesen_gemessen(const kit::Bytes& png, std::expected<bild::Bild, std::string>& ergebnis) {
    zaehler.summe = 0;
    zaehler.gehalten = 0;
    zaehler.spitze = 0;
    zaehler.an = true;
    ergebnis = bild::pngweg::lese_bytes(png);
    zaehler.an = false;
    return {zaehler.summe, static_cast<std::uint64_t>(zaehler.spitze.load())};
}

// Beside the picture: the blocks of inflated rows (64 KiB; an interlaced
// picture streams its last two passes with one each), the row above and
// the reader's lists of chunks and image data.
constexpr std::uint64_t kDaneben = 256 * 1024;

// Pictures of 4 MiB (1024 x 1024) read whole. Growing by each block's rows
// instead of in quarter steps takes a new piece for every block, each
// holding all rows so far, and holds two pictures at the last copy; the
// lower bound shows that the count sees the picture at all.
TEST(PngSpeicher, GanzeBilderWachsenInVierteln) {
    struct Fall {
        const char* name;
        kit::Png png;
    };
    const auto muster = [](std::uint8_t farbtyp, std::uint8_t tiefe, bool zeilensprung) {
        kit::Png png{.breite = 1024, .hoehe = 1024, .farbtyp = farbtyp, .tiefe = tiefe, .interlaced = zeilensprung};
        const std::size_t proben = std::size_t{1024} * 1024 * static_cast<std::size_t>(kit::png_kanaele(farbtyp));
        for (std::size_t i = 0; i < proben; ++i) {
            png.proben.push_back(static_cast<std::uint16_t>((i * 7 + i / 4096) % (1u << tiefe)));
        }
        if (farbtyp == 3) png.palette.assign(3u << tiefe, 0x40);
        return png;
    };
    const Fall faelle[] = {
        // 15 rows to a block: growing by blocks asks 148 MB in 69 pieces.
        {"RGBA 8", muster(6, 8, false)},
        // The first five passes (a quarter of the pixels) inflated beside
        // the picture, which is taken whole once they are.
        {"RGBA 8 mit Zeilensprung", muster(6, 8, true)},
        // 508 rows to a block, 32 bytes of picture to an inflated byte:
        // growing by blocks asks 2, 4 and 4 MiB.
        {"Grau 1 Bit", muster(0, 1, false)},
        // 127 rows to a block: growing by blocks asks 23 MB in 9 pieces.
        {"Palette 4 Bit", muster(3, 4, false)},
    };
    constexpr std::uint64_t voll = 4 * 1024 * 1024;
    for (const auto& f : faelle) {
        std::expected<bild::Bild, std::string> gelesen;
        const Messung m = lesen_gemessen(kit::png(f.png), gelesen);
        ASSERT_TRUE(gelesen.has_value()) << f.name << ": " << gelesen.error();
        EXPECT_GE(m.spitze, voll) << f.name;
        EXPECT_LE(m.summe, voll + voll / 3 + kDaneben) << f.name;
        EXPECT_LE(m.spitze, voll + voll / 4 + kDaneben) << f.name;
    }
}

// 4096 x 4096 RGBA (64 MiB of picture) whose data break off after 256 KiB
// of inflated rows, 15 of the plain picture's or part of the interlaced
// one's first five passes. At 8 bits RGBA the picture's rows hold as many
// bytes as their data inflate to, and so do the interlaced passes' rows
// kept until the picture is taken: either grows to less than four times
// that, with a third of it in the earlier steps. A reader that takes the
// picture from its header asks 64 MiB.
TEST(PngSpeicher, AbgebrocheneDatenKostenWasSieFuellen) {
    constexpr std::uint64_t inflatiert = 256 * 1024;
    for (const bool zeilensprung : {false, true}) {
        // 66000 bytes hold the 64 MiB of rows at 1032 bytes a byte.
        const auto png = kit::png_bricht_ab(
            {.breite = 4096, .hoehe = 4096, .farbtyp = 6, .tiefe = 8, .interlaced = zeilensprung}, inflatiert, 66000);
        std::expected<bild::Bild, std::string> gelesen;
        const Messung m = lesen_gemessen(png, gelesen);
        ASSERT_FALSE(gelesen.has_value()) << zeilensprung;
        EXPECT_EQ(gelesen.error(), "PNG-Bilddaten: Deflate-Block mit dem reservierten Typ 3 (invalid block type)");
        EXPECT_LE(m.summe, 4 * inflatiert * 4 / 3 + kDaneben) << zeilensprung;
    }
}

}  // namespace

}  // namespace pngweg_speicher_allein_test
