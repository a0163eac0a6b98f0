#include "platform/machine/unserved_calls.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pc {

namespace {

bool Tracing() {
    const char* trace = std::getenv("GLYPHDEMO_TRACE");
    return trace != nullptr && trace[0] == '1';
}

// "13h": a register's field in the report's hexadecimal, put at `out`; without snprintf, which
// would bring the page the C library's floating-point formatting.
void PutHex(std::string& out, std::string_view field, unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += field;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 15];
    out += 'h';
}

// "INT 10h AH=13h", as the report names the function.
std::string Name(uint8_t number, UnservedCalls::Selector selector, const Registers& regs) {
    std::string name;
    PutHex(name, "INT ", number, 2);
    if (selector == UnservedCalls::Selector::kAx) {
        PutHex(name, " AX=", regs.ax, 4);
    } else {
        PutHex(name, " AH=", regs.ah(), 2);
        if (selector == UnservedCalls::Selector::kAhBl) PutHex(name, " BL=", regs.bl(), 2);
    }
    return name;
}

}  // namespace

void UnservedCalls::Note(uint8_t number, Selector selector, const Registers& regs) {
    // Leaving before the insert keeps untraced calls out of the set.
    if (!Tracing()) return;
    const std::string name = Name(number, selector, regs);
    if (!reported_.insert(name).second) return;
    std::fprintf(stderr, "glyphdemo: %s is not provided\n", name.c_str());
}

}  // namespace pc
