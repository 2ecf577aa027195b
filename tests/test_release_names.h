// The five names as the test release stores them: in mixed case, as a user's copy might, so that the
// checker must find them all the same.
#pragma once

#include <array>
#include <cctype>
#include <string>

#include "tools/checked_file_names.h"

namespace test_release_names {

enum class Case { Lower, Upper, Capitalised, AsIs };

inline std::string InCase(std::string name, Case style) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool upper = style == Case::Upper || (style == Case::Capitalised && i == 0);
        if (style != Case::AsIs) name[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    }
    return name;
}

inline std::array<std::string, kCheckedFileNameCount> DiskNames() {
    constexpr Case kStyles[kCheckedFileNameCount] = {Case::Lower, Case::Upper, Case::Capitalised, Case::AsIs,
                                                     Case::Lower};
    std::array<std::string, kCheckedFileNameCount> names;
    for (int j = 0; j < kCheckedFileNameCount; ++j) names[j] = InCase(kCheckedFileNames[j], kStyles[j]);
    return names;
}

}  // namespace test_release_names

// kDiskNames[j - 1] is file j.
inline const std::array<std::string, kCheckedFileNameCount> kDiskNames = test_release_names::DiskNames();
