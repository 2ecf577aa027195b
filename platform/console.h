// The console: the screen in text mode, or DOS standard output when that is redirected.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kLightGrey = 7;

// Blanks every row of the screen, the last included, in the current colours and puts the cursor in
// row 1, column 1. Acts on the screen even when standard output is redirected.
void ConsoleClear();

// Writes `length` bytes at the cursor in the current colours and leaves the cursor after them.
// A text that does not fit the rest of the row starts on a new row unless the cursor is in column 1.
// A byte 00h takes one cell and shows as a blank (left out when standard output is redirected).
void ConsoleWrite(const char* text, std::uint16_t length);

// Moves the cursor to column 1 of the next row, scrolling the text area (all rows but the last) when
// it is on its last row. Redirected: CR LF.
void ConsoleLineEnd();

// A text followed by a line end.
inline void ConsoleWriteLine(const char* text, std::uint16_t length) {
    ConsoleWrite(text, length);
    ConsoleLineEnd();
}

// Sets the foreground colour (0-15 of the 16-colour text palette) for text written afterwards; the
// background is left unchanged.
void ConsoleSetForeground(std::uint8_t colour);
