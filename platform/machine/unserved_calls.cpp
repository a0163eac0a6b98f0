/*
 * Names on stderr the interrupt functions that found no handler, when the environment asks for
 * tracing. The text built from the number and the selected registers is both the message and the
 * key that suppresses repeats.
 */
#include "platform/machine/unserved_calls.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

namespace {

bool Tracing() {
    const char* trace = std::getenv("GLYPHDEMO_TRACE");
    return trace != nullptr && trace[0] == '1';
}

// "INT 10h AH=13h", as the report names the function.
std::string Name(uint8_t number, UnservedCalls::Selector selector, const Registers& regs) {
    // The longest form, such as "INT 10h AH=12h BL=10h", takes 21 characters and the terminator.
    char name[32];
    switch (selector) {
        case UnservedCalls::Selector::kAh:
            std::snprintf(name, sizeof name, "INT %02Xh AH=%02Xh", number, regs.ah());
            break;
        case UnservedCalls::Selector::kAx:
            std::snprintf(name, sizeof name, "INT %02Xh AX=%04Xh", number, regs.ax);
            break;
        case UnservedCalls::Selector::kAhBl:
            std::snprintf(name, sizeof name, "INT %02Xh AH=%02Xh BL=%02Xh", number, regs.ah(),
                          regs.bl());
            break;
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
