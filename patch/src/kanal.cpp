/*
 * A Sender and an Empfaenger made together by kanal() share one mutex-guarded queue. Each holds a
 * shared_ptr to it, so the queue lives until both are gone, and results come out in the order they
 * were sent.
 */
#include "kanal.hpp"

#include <deque>
#include <mutex>

namespace fenster {

namespace detail {
struct Kanalkern {
    std::mutex sperre;
    std::deque<Ergebnis> ergebnisse;
};
}  // namespace detail

void Sender::senden(Ergebnis e) {
    // The lock lets the worker thread push while the window thread pops.
    std::lock_guard g(kern_->sperre);
    kern_->ergebnisse.push_back(std::move(e));
}

std::optional<Ergebnis> Empfaenger::versuchen() {
    std::lock_guard g(kern_->sperre);
    // Returns nothing at once on an empty queue instead of waiting.
    if (kern_->ergebnisse.empty()) return std::nullopt;
    Ergebnis e = std::move(kern_->ergebnisse.front());
    kern_->ergebnisse.pop_front();
    return e;
}

Kanalpaar kanal() {
    auto kern = std::make_shared<detail::Kanalkern>();
    return {Sender(kern), Empfaenger(kern)};
}

}  // namespace fenster
