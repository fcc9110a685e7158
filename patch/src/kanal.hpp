// The one-result channel between a job's worker thread and the window: the
// worker sends a success or an error text, the window takes it without
// waiting once the worker has posted its message.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace fenster {

// A success text or an error text.
using Ergebnis = std::expected<std::string, std::string>;

namespace detail {
struct Kanalkern;
}

struct Kanalpaar;
Kanalpaar kanal();

class Sender {
public:
    // Never waits; a result for a receiver that is gone is dropped.
    void senden(Ergebnis e);

private:
    friend Kanalpaar kanal();
    explicit Sender(std::shared_ptr<detail::Kanalkern> k) : kern_(std::move(k)) {}
    std::shared_ptr<detail::Kanalkern> kern_;
};

class Empfaenger {
public:
    // The oldest result not yet taken; nothing when the channel is empty,
    // also when the sender went away without sending.
    std::optional<Ergebnis> versuchen();

private:
    friend Kanalpaar kanal();
    explicit Empfaenger(std::shared_ptr<detail::Kanalkern> k) : kern_(std::move(k)) {}
    std::shared_ptr<detail::Kanalkern> kern_;
};

struct Kanalpaar {
    Sender sender;
    Empfaenger empfaenger;
};

Kanalpaar kanal();

}  // namespace fenster
