// The place a fatal error report names: four upper-case hexadecimal digits, a colon and four more
// ("1A2B:03F0"). It depends on where the program was loaded, so tests check its shape, or mask it.
#pragma once

#include <cstddef>
#include <string>

// Stands for a place in a shape, and replaces one in a masked text.
inline const std::string kPlaceMask = "SSSS:OOOO";

inline bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

inline bool IsPlaceAt(const std::string& text, std::size_t at) {
    if (text.size() < at + kPlaceMask.size()) return false;
    for (std::size_t i = 0; i < kPlaceMask.size(); ++i) {
        const char c = text[at + i];
        if (kPlaceMask[i] == ':' ? c != ':' : !IsUpperHexDigit(c)) return false;
    }
    return true;
}

// Whether `text` is `shape` exactly, where each kPlaceMask in `shape` stands for any place.
inline bool MatchesShape(const std::string& text, const std::string& shape) {
    std::size_t t = 0;
    std::size_t s = 0;
    while (s < shape.size()) {
        if (shape.compare(s, kPlaceMask.size(), kPlaceMask) == 0) {
            if (!IsPlaceAt(text, t)) return false;
            t += kPlaceMask.size();
            s += kPlaceMask.size();
        } else {
            if (t >= text.size() || text[t] != shape[s]) return false;
            ++t;
            ++s;
        }
    }
    return t == text.size();
}

// `text` with every place, taken from left to right, replaced by kPlaceMask.
inline std::string WithPlacesMasked(const std::string& text) {
    std::string masked;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsPlaceAt(text, i)) {
            masked += kPlaceMask;
            i += kPlaceMask.size();
        } else {
            masked += text[i++];
        }
    }
    return masked;
}

// The full fatal error report of `message` as a shape: line end, message, the module and the place
// masked, line end.
inline std::string FullReportMasked(const std::string& message) {
    return "\r\n" + message + " in module AUTHEN   at address " + kPlaceMask + "\r\n";
}
