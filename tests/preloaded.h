// A library preloaded into the programs that a test starts, with the variable that steers it, for
// the scope of one object; the environment is put back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Preloaded {
public:
    Preloaded(const std::string& library, const std::string& variable, const std::string& value) {
        Set("LD_PRELOAD", library);
        Set(variable, value);
        // A sanitizer build's runtime must otherwise be the first library of the process.
        Set("ASAN_OPTIONS", Previous("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }
    ~Preloaded() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }
    Preloaded(const Preloaded&) = delete;
    Preloaded& operator=(const Preloaded&) = delete;

private:
    static std::string Previous(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    }
    void Set(const std::string& name, const std::string& value) {
        const char* previous = std::getenv(name.c_str());
        saved_.emplace_back(name, previous != nullptr ? std::optional<std::string>(previous) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
