/*
 * Checks the one-shot channel made by kanal(). A result sent from another thread is received once
 * by versuchen and later polls come back empty. A sender dropped without sending leaves nothing to
 * receive, and sending after the receiver is gone does not fail.
 */
#include "kanal.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace kanal_test {

using namespace fenster;

TEST(Kanal, EinErgebnisUeberDenThread) {
    auto [sender, empfaenger] = kanal();
    EXPECT_FALSE(empfaenger.versuchen().has_value());
    std::thread t([s = std::move(sender)]() mutable { s.senden(std::unexpected(std::string("kaputt"))); });
    t.join();
    auto e = empfaenger.versuchen();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(*e, Ergebnis(std::unexpected(std::string("kaputt"))));
    // The first successful poll takes the result out, so the next one is empty.
    EXPECT_FALSE(empfaenger.versuchen().has_value());
}

TEST(Kanal, SenderOhneErgebnisWeg) {
    std::optional<Empfaenger> empfaenger;
    {
        auto paar = kanal();
        empfaenger.emplace(std::move(paar.empfaenger));
    }
    EXPECT_FALSE(empfaenger->versuchen().has_value());
}

TEST(Kanal, EmpfaengerWeg) {
    auto paar = kanal();
    { auto weg = std::move(paar.empfaenger); }
    paar.sender.senden(std::string("fertig"));  // must not fail
}

}  // namespace kanal_test
