// TerminalModel: cursor motion, wrapping, the scrolling region, erase, SGR colours and the character
// set selections that terminfo's attribute resets carry.
#include "tests/terminal_model.h"

#include <cctype>

// Plays a program's terminal output onto a grid of cells, so that a test can ask what the screen
// would show. Feed sorts the bytes: text goes to Put, line feeds to LineFeed, and sequences to
// Escape, which passes colours on to Graphics. They share the cursor, the scrolling region, the
// pen and the cells, and this state lasts from one Feed to the next. A sequence must lie whole
// within one call, as no part of it is kept. Input outside the model is noted in errors_ and
// reading goes on.
TerminalModel::TerminalModel(int columns, int rows, char fill)
    : columns_(columns),
      rows_(rows),
      bottom_(rows),
      cells_(static_cast<std::size_t>(columns * rows), Cell{fill, Pen{}}) {}

void TerminalModel::Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte == '\x1b') {
            // Escape returns the index of the last byte it used, and the loop's own increment
            // steps past it.
            i = Escape(bytes, i + 1);
        } else if (byte == '\r') {
            column_ = 1;
            pendingWrap_ = false;
        } else if (byte == '\n') {
            LineFeed();
        } else if (byte == kShiftIn) {
            // G0 in use, as it already is: part of some terminals' sgr0.
        } else if (static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f') {
            // The cast in the test keeps bytes from 0x80 up, negative where char is signed, from
            // counting as control bytes; each fills one cell.
            errors_.push_back("control byte " + std::to_string(static_cast<int>(byte)));
        } else {
            Put(byte);
        }
    }
}

// Trailing spaces are dropped. For a blank row the search gives npos, and adding 1 wraps to 0, so
// the result is empty.
std::string TerminalModel::Row(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
        text += At(row, column).byte;
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Bold brightens a set colour: 4 becomes 12, and 12 stays 12 because the bit is or-ed in. The
// default colour is returned unchanged.
int TerminalModel::Colour(int row, int column) const {
    const Pen& pen = At(row, column).pen;
    constexpr int kBright = 8;
    return pen.foreground == kDefaultColour || !pen.bold ? pen.foreground : pen.foreground | kBright;
}

int TerminalModel::Background(int row, int column) const { return At(row, column).pen.background; }

// Rows and columns count from 1: row 2, column 3 on 20 columns is cell 22. Callers must stay
// inside the grid.
TerminalModel::Cell& TerminalModel::At(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

const TerminalModel::Cell& TerminalModel::At(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

// Erased cells take the pen's current background but neither its foreground nor bold.
TerminalModel::Cell TerminalModel::Blank() const {
    Pen pen;
    pen.background = pen_.background;
    return Cell{' ', pen};
}

// Scrolls only at the region's bottom. With 6 rows and region 1 to 5, a feed on row 5 moves rows 2
// to 5 up and leaves row 6 alone; on row 6 the cursor stays.
void TerminalModel::LineFeed() {
    pendingWrap_ = false;
    if (row_ != bottom_) {
        row_ = row_ < rows_ ? row_ + 1 : row_;
        return;
    }
    for (int row = top_; row < bottom_; ++row) {
        for (int column = 1; column <= columns_; ++column) {
            At(row, column) = At(row + 1, column);
        }
    }
    for (int column = 1; column <= columns_; ++column) {
        At(bottom_, column) = Blank();
    }
}

void TerminalModel::Put(char byte) {
    if (pendingWrap_) {
        column_ = 1;
        LineFeed();
    }
    At(row_, column_) = Cell{byte, pen_};
    if (column_ == columns_) {
        // The wrap waits for the next printed byte, so filling the last column of the bottom row
        // does not scroll yet.
        pendingWrap_ = true;
    } else {
        ++column_;
    }
}

std::size_t TerminalModel::Escape(const std::string& bytes, std::size_t i) {
    if (i < bytes.size() && bytes[i] == '7') {
        savedRow_ = row_;
        savedColumn_ = column_;
        return i;
    }
    if (i < bytes.size() && bytes[i] == '8') {
        row_ = savedRow_;
        column_ = savedColumn_;
        return i;
    }
    if (i + 1 < bytes.size() && bytes[i] == '(' && bytes[i + 1] == 'B') {
        return i + 1;  // G0 is US ASCII: xterm's sgr0 starts with it
    }
    if (i >= bytes.size() || bytes[i] != '[') {
        errors_.push_back("escape without CSI");
        return i;
    }
    std::vector<int> parameters;
    std::string number;
    ++i;
    for (; i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';'); ++i) {
        if (bytes[i] == ';') {
            parameters.push_back(number.empty() ? 0 : std::stoi(number));
            number.clear();
        } else {
            number += bytes[i];
        }
    }
    if (!number.empty()) {
        parameters.push_back(std::stoi(number));
    }
    const char final = i < bytes.size() ? bytes[i] : '\0';
    // A missing parameter and a 0 both mean the default: "[;5H" is read as {0, 5} and goes to row
    // 1, column 5.
    auto parameter = [&](std::size_t index, int fallback) {
        return index < parameters.size() && parameters[index] != 0 ? parameters[index] : fallback;
    };
    pendingWrap_ = false;
    switch (final) {
    case 'H':
        row_ = parameter(0, 1);
        column_ = parameter(1, 1);
        break;
    case 'J': {
        // 0: from the cursor to the end of the screen; 2: all of it.
        const int from = parameter(0, 0) == 2 ? 0 : (row_ - 1) * columns_ + column_ - 1;
        if (parameter(0, 0) != 0 && parameter(0, 0) != 2) {
            errors_.push_back("erase above the cursor");
        }
        for (std::size_t cell = static_cast<std::size_t>(from); cell < cells_.size(); ++cell) {
            cells_[cell] = Blank();
        }
        break;
    }
    case 'r':
        // Setting the region also homes the cursor; without parameters the region is the whole
        // screen again.
        top_ = parameter(0, 1);
        bottom_ = parameter(1, rows_);
        row_ = 1;
        column_ = 1;
        break;
    case 'm': Graphics(parameters); break;
    default: errors_.push_back(std::string("CSI final ") + final);
    }
    return i;
}

void TerminalModel::Graphics(const std::vector<int>& parameters) {
    // ANSI hue order back to the 16-colour text palette.
    constexpr int kPaletteOfHue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    constexpr int kBright = 8;
    sawGraphics_ = true;
    // A sequence without parameters counts as a single 0, the full reset.
    for (int value : parameters.empty() ? std::vector<int>{0} : parameters) {
        if (value == 0) {
            pen_ = Pen{};
        } else if (value == 1) {
            // Kept apart from the colour, so 1 and 31 work in either order and 22 can undo the
            // brightness.
            pen_.bold = true;
        } else if (value == 22) {
            pen_.bold = false;
        } else if (value == 39) {
            pen_.foreground = kDefaultColour;
        } else if (value == 49) {
            pen_.background = kDefaultColour;
        } else if (value >= 30 && value <= 37) {
            // 31 is hue 1 and gives palette colour 4; 91 gives 8 + 4 = 12.
            pen_.foreground = kPaletteOfHue[value - 30];
        } else if (value >= 90 && value <= 97) {
            pen_.foreground = kBright + kPaletteOfHue[value - 90];
        } else if (value >= 40 && value <= 47) {
            pen_.background = kPaletteOfHue[value - 40];
        } else {
            errors_.push_back("SGR " + std::to_string(value));
        }
    }
}
