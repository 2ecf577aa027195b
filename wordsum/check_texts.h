// The words of a check's messages, in md5sum's wording, for both targets: "wordsum: " comes first,
// and a count stands before each closing warning's words ("1 line is improperly formatted").
#pragma once

inline constexpr char kImproperLineText[] = "improperly formatted checksum line";  // after FILE: LINE:
inline constexpr char kNoProperLinesText[] = "no properly formatted checksum lines found";
inline constexpr char kWarningText[] = "WARNING: ";

// A closing warning's words after its count, for one and for more.
struct CountedWords {
    const char* one;
    const char* more;
};
inline constexpr CountedWords kImproperLines = {" line is improperly formatted",
                                                " lines are improperly formatted"};
inline constexpr CountedWords kMismatches = {" computed checksum did NOT match",
                                             " computed checksums did NOT match"};
// A run stops at the first listed file that cannot be read (the sums after it would depend on what it
// left in the read buffer), so a sums file has one at most.
inline constexpr char kUnreadFileText[] = "1 listed file could not be read";
// After it, when files were listed after it, "WARNING: the run stopped there: N not checked": a line
// of its own, so that md5sum's line stays as md5sum words it.
inline constexpr char kRunStoppedText[] = "the run stopped there: ";
inline constexpr char kUncheckedText[] = " not checked";
