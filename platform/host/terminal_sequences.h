// The control sequences of the terminal on standard output, taken from its terminfo entry once at
// start, so that the signal handlers that hand the terminal back only copy finished bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct TerminalSequence {
    static constexpr std::size_t kCapacity = 32;
    char bytes[kCapacity];
    std::uint8_t length;
};

inline constexpr std::size_t kPaletteColours = 16;

struct TerminalSequences {
    // The text area (all rows but the last) with the cursor kept where it is: the region set between
    // a save and a restore of the cursor.
    TerminalSequence enterTextArea;
    // The whole screen scrolls again, the cursor kept where it is.
    TerminalSequence leaveTextArea;
    // The text area set, the screen blanked in the current colours and the cursor in the top-left corner.
    TerminalSequence textAreaClear;
    // The terminal's own default colours with every attribute off: the start state (attribute 07h)
    // and what the end leaves. Empty under NO_COLOR.
    TerminalSequence defaults;
    // Each colour of the 16-colour text palette as a foreground, to follow `defaults` or another
    // colour; 7 is the terminal's default foreground. Empty where the terminal has fewer than 8
    // colours, and under NO_COLOR. With 16 to 256 colours the bright ones are setaf's 8-15; with
    // fewer, or with direct colour (more than 256: the numbers are RGB values), the hue in bold.
    TerminalSequence foreground[kPaletteColours];
};

// Loads the terminfo entry named by TERM for the terminal on standard output (SetUpTerminfoEntry), for
// a screen of `rows` rows, 0 when the height is unknown. True when the entry can clear the screen and
// place the cursor and, for a known height, set a scrolling region and save and restore the cursor;
// otherwise every sequence stays empty and the terminal gets none. An unknown height gets no region:
// the text area's sequences stay empty and its clear is the screen's. NO_COLOR set and non-empty
// leaves the colours out. Capabilities with parameters are formatted by FormatTerminfoString, never
// by the library; one that it refuses counts as absent. Called once, at start.
bool LoadTerminalSequences(std::uint16_t rows);

// What LoadTerminalSequences found; all empty before it. Async-signal-safe to read.
const TerminalSequences& TerminalSequencesFound();

// Makes the sequences that depend on the screen's height (the text area's, its clear's and the whole
// screen's) again for a screen of `rows` rows, a window resized during the run; when they cannot be
// made, the old ones stay and the result is false. Only after LoadTerminalSequences found the
// sequences. Not async-signal-safe: the caller keeps the signals whose handlers read them blocked
// meanwhile.
bool ResizeTerminalSequences(std::uint16_t rows);

// Whether TERM names a terminal that takes control sequences at all: set, not empty, not "dumb".
bool TerminalNameAllowsSequences();

// Whether NO_COLOR asks for no colours: set and not empty.
bool ColoursRefused();
