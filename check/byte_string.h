// A string of bytes with a fixed capacity, the only string type of the check.
#pragma once

#include <cstdint>

template <std::uint16_t Capacity>
struct ByteString {
    std::uint16_t length;
    char bytes[Capacity];

    // False, and nothing appended, when the string is full.
    bool Append(char c) {
        if (length >= Capacity) {
            return false;
        }
        bytes[length++] = c;
        return true;
    }

    template <std::uint16_t N>
    bool Equals(const char (&text)[N]) const {
        if (length != N - 1) {
            return false;
        }
        for (std::uint16_t i = 0; i < length; ++i) {
            if (bytes[i] != text[i]) {
                return false;
            }
        }
        return true;
    }
};
