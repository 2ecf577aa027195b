// Our formatter of terminfo parameter strings: every form it takes with what it gives, and the forms
// it refuses (a refused string counts as a capability the entry lacks).
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/terminfo_format.h"

namespace {

struct Formatted {
    bool made;
    std::string text;
    std::size_t length;
};

// Parameters 1 to 9 are 10, 20, ... 90 unless given.
Formatted Format(const std::string& format, std::int32_t first = 10, std::int32_t second = 20,
                 std::size_t capacity = 64) {
    const std::int32_t parameters[kTerminfoParameters] = {first, second, 30, 40, 50, 60, 70, 80, 90};
    char output[256];
    std::size_t length = 99;
    const bool made = FormatTerminfoString(format.c_str(), parameters, output, capacity, length);
    return {made, std::string(output, made ? length : 0), length};
}

struct AcceptedCase {
    const char* format;
    const char* expected;
};

TEST(TerminfoFormat, EveryFormTakenGivesWhatTheLibraryGives) {
    const AcceptedCase accepted[] = {
        {"", ""},
        {"\x1b[H\x1b[2J$<50>", "\x1b[H\x1b[2J$<50>"},  // plain text and padding as they are
        {"%%", "%"},
        {"%p1%d%p2%d%p3%d%p4%d%p5%d%p6%d%p7%d%p8%d%p9%d", "102030405060708090"},  // %p1-%p9
        {"\x1b[%i%p1%d;%p2%dr", "\x1b[11;21r"},                                   // xterm's csr
        {"%i%p1%d%p2%d%p3%d", "112130"},                                          // %i: the first two only
        {"%i%p1x%d", "x11"},  // a string naming any one parameter has the terminfo form
        {"%i%p9%d", "90"},
        // xterm-256color's setaf, for colour 10
        {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", "\x1b[92m"},
        {"%p1%o|%p1%x|%p1%X|%p2%:-4d|%p1%#x|%p1%#o|%p1% d|%p1%03d|%p1%.3d|%p1%5.3d|%p1%:-5.3X|%p1%.d",
         "12|a|A|20  |0xa|012| 10|010|010|  010|00A  |10"},
        {"%p1%:#x%p1%: d%p1%:d", "0xa 1010"},
        // Fields of two digits, a precision of 0 (which prints no digit of 0), seven flags (the most).
        {"%p1%10d|%p1%.10d|[%{0}%.d]|%p1%#######x", "        10|0000000010|[]|0xa"},
        {"%p1%c%'A'%c%{66}%c%{0}%c%{322}%c", "\nAB\200B"},  // %c (its low byte), %'c', %{n}; 0 is 0200
        {"%{2147483647}%d", "2147483647"},
        // 11 values on the stack, the most.
        {"%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}%{11}%d%d%d%d%d%d%d%d%d%d%d", "1110987654321"},
        {"%p1%Pa%p2%Pz%gz%ga%-%d", "10"},   // dynamic variables a-z
        {"%ga%gq%+%d", "0"},                // zero until set
        {"%p1%PA%p2%PZ%gA%gZ%*%d", "200"},  // static variables A-Z once set
        {"%p2%p1%+%d|%p2%p1%-%d|%p2%p1%*%d|%p2%p1%/%d|%p2%{7}%m%d", "30|10|200|2|6"},
        {"%p1%{0}%/%d|%p1%{0}%m%d", "0|0"},  // division by zero gives 0, as in the library
        {"%{12}%{10}%&%d|%{12}%{10}%|%d|%{12}%{10}%^%d", "8|14|6"},
        {"%{1}%{2}%=%d%{1}%{1}%=%d|%{1}%{2}%<%d%{2}%{1}%<%d|%{1}%{2}%>%d%{2}%{1}%>%d", "01|10|01"},
        {"%{1}%{0}%A%d%{1}%{2}%A%d|%{0}%{0}%O%d%{0}%{3}%O%d", "01|01"},
        {"%{0}%!%d%{5}%!%d|%{5}%~%d", "10|-6"},
        {"%?%p1%{10}%=%tyes%eno%;|%?%p1%{11}%=%tyes%eno%;|%?%{0}%tthen%;", "yes|no|"},
        // Else-ifs, a nested conditional skipped whole, and %% and %e inside what is skipped.
        {"%?%{0}%ta%e%{0}%tb%e%{1}%tc%;", "c"},
        {"%?%{0}%t%?%{1}%tx%ey%;%%%e-%;", "-"},
        {"%?%{1}%tA%e%?%{1}%tB%eC%;D%;E", "AE"},
        // The library's first pass steps over the operand of %p, %P and %g (one character), of %'
        // (two) and of %{ (the digits and one more), so a %s or %l there is no item to it.
        {"%?%{0}%t%p%s%P%s%g%l%;", ""},
        {"%?%{0}%t%'%s%'x%s%;", ""},
        {"%?%{0}%t%{1%s%{%l%;", ""},
    };
    for (const AcceptedCase& form : accepted) {
        const Formatted result = Format(form.format);
        EXPECT_TRUE(result.made) << form.format;
        EXPECT_EQ(result.text, form.expected) << form.format;
    }
}

TEST(TerminfoFormat, ParametersAndResultsAtTheEdgesOf32Bits) {
    EXPECT_EQ(Format("%p1%d%p2%d", INT_MIN, INT_MAX).text, "-21474836482147483647");
    EXPECT_EQ(Format("%p1%p2%+%d", INT_MAX - 1, 1).text, "2147483647");
    EXPECT_EQ(Format("%p1%p2%-%d", INT_MIN + 1, 1).text, "-2147483648");
    EXPECT_EQ(Format("%p1%{1}%/%d", INT_MIN).text, "-2147483648");
    EXPECT_EQ(Format("%p1%{1}%m%d", INT_MIN).text, "0");
    EXPECT_EQ(Format("%p1%x", -1).text, "ffffffff");
}

// A refused format is taken as a capability the entry lacks.
TEST(TerminfoFormat, PointerReadsFaultsOverflowsAndUnknownFormsAreRefused) {
    struct Refused {
        const char* format;
        std::int32_t first;
        std::int32_t second;
    };
    const Refused refused[] = {
        {"\x1b[%i%p1%d;%p2%sr", 1, 2},  // a number read as a string
        {"\x1b[3%p1%sm", 1, 0},
        {"%p1%l%d", 1, 0},    // strlen of a number
        {"%p1%:-10s", 1, 0},  // %s behind flags and a width
        // The library's SIGFPE: INT_MIN / -1 and INT_MIN % -1.
        {"%{65536}%{32768}%*%{0}%{1}%-%m%d", 0, 0},
        {"%{65536}%{32768}%*%{0}%{1}%-%/%d", 0, 0},
        {"%p1%{0}%{1}%-%/%d", INT_MIN, 0},
        {"%p1%{0}%{1}%-%m%d", INT_MIN, 0},
        {"%p1%p2%+%d", INT_MAX, 1},  // overflows
        {"%p1%p2%-%d", INT_MIN, 1},
        {"%p1%p2%*%d", 65536, 32768},
        {"%{2147483648}%d", 0, 0},
        {"%{2147483648}", 0, 0},  // printed or not
        {"%i%p1%d", INT_MAX, 0},
        {"%i%i%p1%d", 1, 0},  // %i twice, or with no parameter named: the library's versions disagree
        {"%{7}%i%d", 1, 0},
        {"%i%?%{0}%t%p0%;", 1, 0},       // %p0 names none
        {"%p1%d%?%{0}%t%p1%s%;", 1, 0},  // %s in a part not taken still makes the library read a pointer
        {"%p1%d%?%{0}%t%l%;", 1, 0},
        {"%?%{0}%t%'ab%s%;", 0, 0},  // past the operands of %' and %{
        {"%?%{0}%t%{12}%s%;", 0, 0},
        {"%d", 0, 0},  // a pop of the empty stack
        {"%p1%+%d", 1, 0},
        {"%t", 0, 0},
        {"%{1}%{1}%{1}%{1}%{1}%{1}%{1}%{1}%{1}%{1}%{1}%{1}", 0, 0},  // 12 values
        {"%gA%d", 0, 0},                                             // a static variable not set here
        {"%p1%c", 256, 0},  // a NUL that would end the library's string
        {"%u", 1, 0},       // conversions terminfo does not have
        {"%p1%f", 1, 0},
        {"%z", 0, 0},
        {"%p0", 0, 0},  // parameters outside 1-9
        {"%pa", 0, 0},
        {"%p", 0, 0},
        {"%P1", 0, 0},  // variables without a letter
        {"%g", 0, 0},
        {"%p1%P{", 0, 0},
        {"%'ab'", 0, 0},  // a character constant of more or less than one character
        {"%'", 0, 0},
        {"%{}", 0, 0},  // constants without digits or end
        {"%{12", 0, 0},
        {"%{-1}", 0, 0},
        {"%p1%100d", 1, 0},  // fields of more than two digits
        {"%p1%.100d", 1, 0},
        {"%p1%########x", 1, 0},       // eight flags
        {"%p1%p2%########+%d", 1, 0},  // even before what takes no flag
        {"%p1%-5d", 1, 0},             // '-' without ':' is the subtraction, then a 5 and 'd'
        {"%p1%:+d", 1, 0},             // '+' is no flag to the library
        {"%p1%#:x", 1, 0},             // ':' after a flag
        {"%p1%5.2.1d", 1, 0},
        {"%p1%5c", 1, 0},  // fields on what is not a number's conversion
        {"%{1}%{2}%5+", 0, 0},
        {"%5%", 0, 0},
        {"\x1b[%", 0, 0},             // cut short
        {"%p1%d%p2%d%p3%d%'", 0, 0},  // cut short where a read past the end shows (a string on the heap)
        {"%p1%d%p2%d%p3%d%P", 0, 0},
    };
    for (const Refused& form : refused) {
        // Room for any field's width, so that only the form refuses.
        const Formatted result = Format(form.format, form.first, form.second, 256);
        EXPECT_FALSE(result.made) << form.format;
        EXPECT_EQ(result.length, 0u) << form.format;
    }
    // A %s or %l behind any of the fields, in a part not taken.
    for (const char* fields : {"", ".3", "#", " ", "10", ":-", ":-#5.2"}) {
        for (const char* conversion : {"s", "l"}) {
            const std::string format = std::string("%p1%d%?%{0}%t%p1%") + fields + conversion + "%;";
            EXPECT_FALSE(Format(format).made) << format;
        }
    }
}

TEST(TerminfoFormat, AResultLongerThanTheRoomIsRefused) {
    EXPECT_TRUE(Format("abcd%p1%d", 10, 0, 6).made);
    EXPECT_FALSE(Format("abcd%p1%d", 10, 0, 5).made);
    EXPECT_FALSE(Format("abcdef", 10, 0, 5).made);
    EXPECT_FALSE(Format("%p1%99d", 10, 0, 64).made);
}

}  // namespace
