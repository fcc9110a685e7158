// Sets or clears one environment variable for the life of the guard and puts
// the old value back after it: the developer switches are read from the
// environment where they are used.
#pragma once

#include <optional>
#include <string>

namespace kit {

class Umgebung {
public:
    // `wert` is UTF-8; none clears the variable.
    Umgebung(std::string name, const std::optional<std::string>& wert);
    ~Umgebung();
    Umgebung(const Umgebung&) = delete;
    Umgebung& operator=(const Umgebung&) = delete;

private:
    std::string name_;
    std::optional<std::string> vorher_;
};

}  // namespace kit
