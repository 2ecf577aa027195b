// The subset of an xterm-like terminal that the host console may use, to read back what a run left on
// the screen. Anything else is recorded as an error, so a stray sequence fails the test.
#pragma once

#include <string>
#include <vector>

// Bold yellow on blue, as a shell prompt might leave the terminal before a run.
inline const std::string kColouredTerminal = "\x1b[1;33;44m";

class TerminalModel {
public:
    static constexpr int kDefaultColour = -1;
    static constexpr char kShiftIn = '\x0f';

    // A screen showing `fill` in every cell, in the terminal's default attributes.
    TerminalModel(int columns, int rows, char fill);

    void Feed(const std::string& bytes);

    // The row's text without trailing blanks.
    std::string Row(int row) const;
    // Foreground 0-15 (bold counts as bright, as in most terminals) and background 0-7, or
    // kDefaultColour for the terminal's own.
    int Colour(int row, int column) const;
    int Background(int row, int column) const;

    int CursorRow() const { return row_; }
    int CursorColumn() const { return column_; }
    bool WholeScreenScrolls() const { return top_ == 1 && bottom_ == rows_; }
    // Colours and intensity as the terminal had them before anything set them.
    bool DefaultAttributes() const {
        return pen_.foreground == kDefaultColour && pen_.background == kDefaultColour && !pen_.bold;
    }
    // Whether any SGR sequence (colours, intensity) arrived.
    bool SawGraphics() const { return sawGraphics_; }
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    struct Pen {
        int foreground = kDefaultColour;
        int background = kDefaultColour;
        bool bold = false;
    };
    struct Cell {
        char byte;
        Pen pen;
    };

    Cell& At(int row, int column);
    const Cell& At(int row, int column) const;
    // Erased and scrolled-in cells take the current background (xterm's back colour erase).
    Cell Blank() const;
    void LineFeed();
    void Put(char byte);
    std::size_t Escape(const std::string& bytes, std::size_t i);
    void Graphics(const std::vector<int>& parameters);

    int columns_;
    int rows_;
    int top_ = 1;
    int bottom_;
    int row_ = 1;
    int column_ = 1;
    int savedRow_ = 1;
    int savedColumn_ = 1;
    bool pendingWrap_ = false;
    bool sawGraphics_ = false;
    Pen pen_;
    std::vector<Cell> cells_;
    std::vector<std::string> errors_;
};
