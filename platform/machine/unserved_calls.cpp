#include "platform/machine/unserved_calls.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

namespace {

bool Tracing() {
    const char* trace = std::getenv("GLYPHDEMO_TRACE");
    return trace != nullptr && trace[0] == '1';
}

// "13h": a byte or a word in the report's hexadecimal; without snprintf, which would bring the
// page the C library's floating-point formatting.
std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 15];
    return out + 'h';
}

// "INT 10h AH=13h", as the report names the function.
std::string Name(uint8_t number, UnservedCalls::Selector selector, const Registers& regs) {
    std::string name = "INT " + Hex(number, 2);
    switch (selector) {
        case UnservedCalls::Selector::kAh:
            return name + " AH=" + Hex(regs.ah(), 2);
        case UnservedCalls::Selector::kAx:
            return name + " AX=" + Hex(regs.ax, 4);
        case UnservedCalls::Selector::kAhBl:
            return name + " AH=" + Hex(regs.ah(), 2) + " BL=" + Hex(regs.bl(), 2);
    }
    return name;
}

}  // namespace

void UnservedCalls::Note(uint8_t number, Selector selector, const Registers& regs) {
    if (!Tracing()) return;
    const std::string name = Name(number, selector, regs);
    if (!reported_.insert(name).second) return;
    std::fprintf(stderr, "glyphdemo: %s is not provided\n", name.c_str());
}

}  // namespace pc
