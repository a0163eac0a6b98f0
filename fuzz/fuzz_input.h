// A fuzzer's input read front to back: fixed fields first, then byte strings. Fields past the
// end of the input read as zero, so every input, however short, is a whole case.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "platform/machine/adapter_profile.h"
#include "platform/machine/machine.h"

namespace fuzz {

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : uint8_t{0}; }
    uint16_t Word() {
        const uint8_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    int16_t Signed() { return static_cast<int16_t>(Word()); }
    // Up to `count` bytes, fewer when the input runs out.
    std::string Bytes(size_t count) {
        const size_t taken = std::min(count, size_ - at_);
        std::string bytes(reinterpret_cast<const char*>(data_ + at_), taken);
        at_ += taken;
        return bytes;
    }
    std::string Rest() { return Bytes(size_ - at_); }
    const uint8_t* here() const { return data_ + at_; }
    size_t left() const { return size_ - at_; }
    bool empty() const { return at_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The profiles of the table, one a byte value modulo their count.
constexpr size_t kProfiles = std::size(pc::kAdapterProfiles);
inline pc::AdapterProfile Profile(uint8_t byte) {
    return pc::kAdapterProfiles[byte % kProfiles].profile;
}

// A machine at power-on for each adapter, with and without the mouse driver. Building one
// costs more than the case it runs, so each is built once and every run starts from a copy.
inline const pc::Machine& PowerOn(const pc::Machine::Options& options) {
    static std::unique_ptr<pc::Machine> machines[kProfiles][2];
    std::unique_ptr<pc::Machine>& machine =
        machines[static_cast<size_t>(options.adapter)][options.mouse ? 1 : 0];
    if (!machine) machine = std::make_unique<pc::Machine>(options);
    return *machine;
}

// The machine of one run: a copy of `start`, into storage kept from run to run.
inline pc::Machine& CopyOf(const pc::Machine& start) {
    static pc::Machine machine;
    machine = start;
    return machine;
}

// A finding: the fuzzer reports the abort with the input that caused it.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
