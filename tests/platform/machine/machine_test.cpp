// The machine around the BIOS: addresses, the interrupt table, ports, the keyboard buffer,
// the program's way out, and registers that no caller should be able to crash it with.
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/host/frame.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"
#include "tests/support/interrupt_helpers.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using pc::AdapterProfile;

using test::MachineTest;

TEST(MemoryTest, SegmentOffsetArithmetic) {
    struct Case {
        uint16_t segment, offset;
        uint32_t linear;
    };
    // The segment counts 16-byte steps, so 0x1234:0x5678 is 0x12340 + 0x5678 = 0x179B8. The sum is
    // cut to 20 bits: 0xFFFF:0xFFFF adds up to 0x10FFEF and lands at 0x0FFEF.
    const Case kCases[] = {
        {0x0000, 0x0000, 0x00000}, {0x1234, 0x5678, 0x179B8}, {0xB800, 0x0F9E, 0xB8F9E},
        {0xFFFF, 0x000F, 0xFFFFF}, {0xFFFF, 0x0010, 0x00000},  // past 1 MiB: back to 0
        {0xFFFF, 0xFFFF, 0x0FFEF}, {0x0040, 0x0084, 0x00484},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(pc::Memory::Linear(c.segment, c.offset), c.linear)
            << std::hex << c.segment << ":" << c.offset;
    }
}

// Runs write what single writes would, and stamp a chunk only where they change a byte of it.
TEST(MemoryTest, RunsWriteTheirBytesAndStampOnlyTheChunksTheyChange) {
    pc::Memory memory;
    const uint32_t kStart = 0x200FF;  // odd, and the last byte of a chunk
    // Starting at 0x200FF splits the very first word over two chunks: 0x41 goes to 0x200FF and
    // 0x07 to 0x20100.
    memory.FillWords(kStart, 200, 0x0741);
    // 200 words are 400 bytes with the low byte first. The parity is that of i, not of the
    // address, because the run starts at an odd one.
    for (uint32_t i = 0; i < 400; ++i) {
        ASSERT_EQ(memory.Read(kStart + i), i % 2 ? 0x07 : 0x41) << i;
    }
    // The neighbours on both sides, 0x200FE and 0x2028F, must stay zero, or the fill ran too far.
    EXPECT_EQ(memory.Read(kStart - 1), 0);
    EXPECT_EQ(memory.Read(kStart + 400), 0);

    const uint64_t before = memory.generation();
    memory.FillWords(kStart, 200, 0x0741);  // what it already holds
    EXPECT_EQ(memory.generation(), before) << "no change, no stamp";

    // Three whole chunks, 0x30000 to 0x302FF. The stamps of the outer two are kept before the
    // second write, so that equal stamps afterwards show those chunks were left alone.
    const std::vector<uint8_t> run(3 * pc::Memory::kChunkSize, 0x41);
    memory.Write(0x30000, run.data(), static_cast<uint32_t>(run.size()));
    const uint64_t first = memory.chunk_stamp(0x30000), third = memory.chunk_stamp(0x30200);
    std::vector<uint8_t> changed = run;
    changed[pc::Memory::kChunkSize + 7] = 0x42;  // in the middle chunk only
    // All 768 bytes are written again, yet only 0x30000 + 0x100 + 7 = 0x30107 differs. Only the
    // middle chunk may take a new stamp, and that stamp is the current generation.
    memory.Write(0x30000, changed.data(), static_cast<uint32_t>(changed.size()));
    EXPECT_EQ(memory.Read(0x30107), 0x42);
    EXPECT_EQ(memory.chunk_stamp(0x30000), first);
    EXPECT_EQ(memory.chunk_stamp(0x30200), third);
    EXPECT_EQ(memory.chunk_stamp(0x30100), memory.generation());

    const uint8_t wrapping[4] = {1, 2, 3, 4};
    // The four bytes land at 0xFFFFE, 0xFFFFF, 0x00000 and 0x00001. The chunk reached by wrapping
    // needs its stamp as well, or a reader that goes by stamps would miss the change at address 0.
    memory.Write(0xFFFFE, wrapping, 4);  // past 1 MiB: on at 0, as single writes go
    EXPECT_EQ(memory.Read(0xFFFFF), 2);
    EXPECT_EQ(memory.Read(0x00000), 3);
    EXPECT_EQ(memory.Read(0x00001), 4);
    EXPECT_EQ(memory.chunk_stamp(0x00000), memory.generation());

    uint8_t read[4] = {};
    memory.Read(0xFFFFE, read, 4);  // and back the same way
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(wrapping, wrapping + 4));

    // A reset changes every chunk, written before or not, and a write after it is newer still.
    const uint64_t written = memory.generation();
    memory.Reset();
    // One address written by the wrapping run, one by the chunk run, and one not written at all
    // before the reset.
    for (const uint32_t at : {0x00000u, 0x30100u, 0x50000u}) {
        EXPECT_GT(memory.chunk_stamp(at), written) << at;
        EXPECT_EQ(memory.Read(at), 0) << at;
    }
    // This write stamps its own chunk alone. The chunk at 0x50100 keeps the stamp of the reset,
    // which is why the generation is now ahead of it.
    memory.Write(0x50000, 9);
    EXPECT_EQ(memory.chunk_stamp(0x50000), memory.generation());
    EXPECT_GT(memory.generation(), memory.chunk_stamp(0x50100));
}

TEST_F(MachineTest, WordAccessWrapsWithinTheSegment) {
    // The low byte goes to linear 0x2FFFF. The offset then wraps to 0 in the same segment, so the
    // high byte goes to 0x20000; adding one to the linear address would have put it at 0x30000,
    // which must stay zero.
    pc::PokeWord(0x2000, 0xFFFF, 0xBEEF);
    EXPECT_EQ(m().memory().Read(0x2FFFF), 0xEF);
    EXPECT_EQ(m().memory().Read(0x20000), 0xBE) << "the high byte goes to offset 0";
    EXPECT_EQ(m().memory().Read(0x30000), 0x00);
    EXPECT_EQ(pc::PeekWord(0x2000, 0xFFFF), 0xBEEF);
}

TEST_F(MachineTest, TextMemoryChangesAreDisplayChanges) {
    // The watch has to exist before the pokes, since it reports what changed after it was made.
    // The first check still says no change after two writes of equal bytes.
    pc::ScreenWatch screen(m());
    pc::PokeByte(0xB800, 0, 0x20);  // the blank it already holds
    pc::PokeByte(0xB800, 1, 0x07);
    EXPECT_FALSE(screen.Changed().changed);
    pc::PokeByte(0x3000, 0, 0x41);     // ordinary RAM
    pc::PokeByte(0xB000, 0x10, 0x01);  // the monochrome buffer, not shown in colour modes
    EXPECT_FALSE(screen.Changed().changed);
    pc::PokeByte(0xB800, 0, 0x41);
    EXPECT_TRUE(screen.Changed().changed);

    pc::Machine mda({pc::AdapterProfile::Mda, true});
    // PokeByte goes to the machine in use, so the monochrome machine has to be chosen before the
    // same poke to 0xB000 can reach it.
    pc::UseMachine(&mda);
    pc::ScreenWatch mono(mda);
    pc::PokeByte(0xB000, 0x10, 0x01);  // shown in the monochrome mode
    EXPECT_TRUE(mono.Changed().changed);
    // The monochrome machine is a local that ends with this test, so the fixture's machine must be
    // in use again before then.
    pc::UseMachine(&m());
}

TEST_F(MachineTest, InterruptTableNamesOurHandlersAndLoneIrets) {
    // A vector is four bytes at n * 4, the offset word first and the segment word after it. For
    // INT 10h those are at 0x40 and 0x42. The pair comes back as segment, then offset.
    auto vector = [this](int n) {
        return std::make_pair(m().memory().ReadWord(0, static_cast<uint16_t>(n * 4 + 2)),
                              m().memory().ReadWord(0, static_cast<uint16_t>(n * 4)));
    };
    for (const int n : {0x10, 0x16, 0x21, 0x33}) {
        const auto [segment, offset] = vector(n);
        EXPECT_NE(segment, 0) << n;
        EXPECT_NE(pc::PeekByte(segment, offset), pc::kIretOpcode) << n;
    }
    // Numbers without a service still point at an IRET instead of at nothing, so calling them
    // returns with no effect.
    for (const int n : {0x00, 0x08, 0x15, 0x60, 0xFF}) {
        const auto [segment, offset] = vector(n);
        EXPECT_EQ(pc::PeekByte(segment, offset), pc::kIretOpcode) << n;
    }

    // A vector to an IRET does nothing, whatever the registers ask.
    pc::Registers regs;
    // 0x4C01 would end the program if INT 21h saw it, and the flags are compared too, so a call
    // that did any work on these registers would show.
    regs.ax = 0x4C01;
    regs.bx = 0x1234;
    regs.flags = 0x0202;
    pc::Interrupt(0x60, regs);
    EXPECT_EQ(regs.ax, 0x4C01);
    EXPECT_EQ(regs.bx, 0x1234);
    EXPECT_EQ(regs.flags, 0x0202);

    // A program that points INT 10h at its own IRET is no longer served by the BIOS.
    pc::PokeByte(0x0050, 0x0000, pc::kIretOpcode);
    // Both halves of the vector are replaced before the next call. Function 0Fh would answer with
    // the current mode in AL if the BIOS still ran, so an AX that stays 0x0F00 shows that the
    // table is really followed.
    pc::PokeWord(0, 0x10 * 4, 0x0000);
    pc::PokeWord(0, 0x10 * 4 + 2, 0x0050);
    regs = {};
    regs.ax = 0x0F00;
    pc::Interrupt(0x10, regs);
    EXPECT_EQ(regs.ax, 0x0F00);
}

TEST(NoMouseTest, VectorIsZeroAndTheCallDoesNothing) {
    pc::Machine machine({AdapterProfile::Vga, false});
    // The vector of INT 33h is at 0x33 * 4 = 0xCC, with its segment at 0xCE. Both are zero when
    // the machine is made without a mouse.
    EXPECT_EQ(machine.memory().ReadWord(0, 0xCC), 0);
    EXPECT_EQ(machine.memory().ReadWord(0, 0xCE), 0);
    pc::Registers regs;
    // Function 0 is the reset, which a mouse driver answers with AX = 0xFFFF and the number of
    // buttons in BX. A program finds out that there is no mouse by seeing AX still zero.
    regs.ax = 0x0000;
    regs.bx = 0x5555;
    machine.Interrupt(0x33, regs);
    EXPECT_EQ(regs.ax, 0x0000);
    EXPECT_EQ(regs.bx, 0x5555);
}

TEST_F(MachineTest, HooksSeeTheCallFirst) {
    int seen = 0;
    // The result decides who serves the call: true ends it with the registers as the hook left
    // them, false hands it on. Counting comes before that choice, so the call passed on is counted
    // too and seen reaches 2.
    m().HookInterrupt(0x10, [&seen](pc::Registers& regs) {
        ++seen;
        if (regs.ax != 0x1A00) return false;  // everything else goes on to the BIOS
        regs.ax = 0x001A;
        regs.bx = 0x000B;
        return true;
    });
    pc::Registers dcc;
    dcc.ax = 0x1A00;
    pc::Interrupt(0x10, dcc);
    EXPECT_EQ(dcc.bl(), 0x0B);
    pc::Registers state;
    state.ax = 0x0F00;
    pc::Interrupt(0x10, state);
    EXPECT_EQ(state.al(), 3) << "passed on to the BIOS";
    EXPECT_EQ(seen, 2);
}

TEST(StatusPortTest, RetraceBitsPerProfile) {
    struct Case {
        AdapterProfile profile;
        uint16_t port;
        bool bit0_toggles, bit7_toggles;
    };
    // Colour profiles answer at 0x3DA and monochrome ones at 0x3BA; the last two rows ask at the
    // wrong port, where no bit may move. Bit 7 toggles for Hercules alone.
    const Case kCases[] = {
        {AdapterProfile::Vga, 0x3DA, true, false},
        {AdapterProfile::Cga, 0x3DA, true, false},
        {AdapterProfile::Mda, 0x3BA, true, false},
        {AdapterProfile::EgaMono, 0x3BA, true, false},
        {AdapterProfile::Hercules, 0x3BA, true, true},
        {AdapterProfile::Vga, 0x3BA, false, false},
        {AdapterProfile::Mda, 0x3DA, false, false},
    };
    for (const Case& c : kCases) {
        pc::Machine machine({c.profile, true});
        const uint8_t first = machine.In(c.port);
        bool bit0_changed = false, bit7_changed = false;
        // The level of a bit at the first read is not fixed by the test, so each read is compared
        // with it by XOR and a difference is remembered. One pair of reads could fall within the
        // same phase, hence the long loop.
        for (int i = 0; i < 32768; ++i) {
            const uint8_t now = machine.In(c.port);
            bit0_changed |= ((now ^ first) & 0x01) != 0;
            bit7_changed |= ((now ^ first) & 0x80) != 0;
        }
        const auto name = pc::AdapterProfileName(c.profile);
        EXPECT_EQ(bit0_changed, c.bit0_toggles) << name << " port " << std::hex << c.port;
        EXPECT_EQ(bit7_changed, c.bit7_toggles) << name << " port " << std::hex << c.port;
    }
}

TEST(CrtcPortTest, CursorAndStartRegistersAtTheProfilesPort) {
    for (const AdapterProfile profile : {AdapterProfile::Vga, AdapterProfile::Mda}) {
        pc::Machine machine({profile, true});
        // The port comes from the BIOS data area, where a program looks for it, so the test also
        // holds that entry to the port the adapter really answers.
        const uint16_t port = machine.memory().ReadWord(pc::kBiosDataSegment, pc::kBdaCrtcPort);
        const uint16_t other = port == 0x3D4 ? 0x3B4 : 0x3D4;
        pc::ScreenWatch screen(machine);
        // A register is reached by writing its index to the port and its value to the port after
        // it. Index 0Eh holds the high byte and 0Fh the low one, so 0x01 and 0x40 make 0x0140.
        machine.Out(port, 0x0E);
        machine.Out(static_cast<uint16_t>(port + 1), 0x01);
        machine.Out(port, 0x0F);
        machine.Out(static_cast<uint16_t>(port + 1), 0x40);
        // The same index at the other family's port, with 0x00 as its value. If both ports were
        // decoded, the cursor location would drop to 0x0100.
        machine.Out(other, 0x0F);
        machine.Out(static_cast<uint16_t>(other + 1), 0x00);
        EXPECT_EQ(machine.adapter().crtc.cursor_location, 0x0140) << port;
        EXPECT_TRUE(screen.Changed().changed);
        // The index was left at 0Fh, so 0Eh must be selected again before the high byte can be
        // read back. The other port gives 0xFF.
        machine.Out(port, 0x0E);
        EXPECT_EQ(machine.In(static_cast<uint16_t>(port + 1)), 0x01);
        EXPECT_EQ(machine.In(static_cast<uint16_t>(other + 1)), 0xFF);
        // A word write does both steps at once, low byte as index and high byte as value: 0x070C
        // puts 07 in register 0Ch and 0xD00D puts D0 in 0Dh. The third word, sent to the other
        // port, must not turn 0x07D0 into 0x0720.
        machine.OutWord(port, 0x070C);
        machine.OutWord(port, 0xD00D);
        machine.OutWord(other, 0x200D);
        EXPECT_EQ(machine.adapter().crtc.start_address, 0x07D0) << port;
        machine.Out(port, 0x0C);
        EXPECT_EQ(machine.In(static_cast<uint16_t>(port + 1)), 0x07);
        machine.Out(port, 0x0D);
        EXPECT_EQ(machine.In(static_cast<uint16_t>(port + 1)), 0xD0);
    }
}

TEST_F(MachineTest, KeyboardBufferHoldsFifteenKeys) {
    for (uint16_t key = 1; key <= 15; ++key) EXPECT_TRUE(m().keyboard().Push(key));
    EXPECT_FALSE(m().keyboard().Push(16)) << "the 16th key is dropped";
    EXPECT_EQ(m().keyboard().waiting(), 15);

    pc::Registers peek;
    peek.ax = 0x0100;
    // Function 01h looks without taking: a clear zero flag means a key is there, and AX holds a
    // copy of the oldest one.
    pc::Interrupt(0x16, peek);
    EXPECT_FALSE(peek.flags & pc::Registers::kZero);
    EXPECT_EQ(peek.ax, 1);
    EXPECT_EQ(m().keyboard().waiting(), 15) << "01h leaves the key";

    // Function 00h takes the keys away in the order they were pushed, which leaves the buffer
    // empty for the check below.
    for (uint16_t key = 1; key <= 15; ++key) {
        pc::Registers read;
        read.ax = 0x0000;
        pc::Interrupt(0x16, read);
        EXPECT_EQ(read.ax, key);
    }
    pc::Registers empty;
    empty.ax = 0x0100;
    // The flags start at zero, so a zero flag seen after the call was set by the call itself.
    empty.flags = 0;
    pc::Interrupt(0x16, empty);
    EXPECT_TRUE(empty.flags & pc::Registers::kZero);
    // Only the two 01h calls are counted. The fifteen 00h calls before this found a key at once
    // and added no poll.
    EXPECT_EQ(m().polls(), 2u) << "every 01h gives the host a turn";

    pc::Registers no_host;
    no_host.ax = 0x0000;
    pc::Interrupt(0x16, no_host);
    EXPECT_EQ(no_host.ax, 0) << "with nobody to type, 00h does not hang";
}

TEST_F(MachineTest, WaitingForAKeyGivesTheHostItsTurns) {
    // The wait in 00h can end only when a key arrives, and here that happens inside the third
    // turn. Three polls on both counters show that the wait stops right there and takes no fourth
    // turn.
    test::ScriptedHost host([](pc::Machine& machine, uint64_t turn) {
        if (turn == 3) machine.keyboard().Push(0x1C0D);
    });
    m().SetHost(&host);
    pc::Registers regs;
    regs.ax = 0x0000;
    pc::Interrupt(0x16, regs);
    EXPECT_EQ(regs.ax, 0x1C0D);
    EXPECT_EQ(host.polls(), 3u);
    EXPECT_EQ(m().polls(), 3u);
    // The host is a local and the fixture's machine outlives it, so it has to be detached before
    // the test returns.
    m().SetHost(nullptr);
}

// Quiet polls let pass: a key check or a mouse reading goes on without the host; anything that
// may change what shows brings the next poll to it, and so does the poll after the last.
TEST_F(MachineTest, QuietPollsPassUntilSomethingMayShow) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool reaches_host;
    };
    const Case cases[] = {
        {"a key check", [] {}, false},
        {"a mouse reading", [] { test::Raise(0x33, 0x0003); }, false},
        {"a text byte rewritten as it was",
         [] { pc::PokeByte(0xB800, 0, pc::PeekByte(0xB800, 0)); }, false},
        {"a text byte changed", [] { pc::PokeByte(0xB800, 0, 'Q'); }, true},
        {"a port written", [] { pc::OutByte(0x3D4, 0x0E); }, true},
        {"a word to an index port", [] { pc::OutWord(0x3CE, 0x0005); }, true},
        {"a video call", [] { test::Raise(0x10, 0x0200); }, true},
        {"a mouse call that sets", [] { test::Raise(0x33, 0x0004, 0, 8, 8); }, true},
    };
    test::ScriptedHost host([](pc::Machine&, uint64_t) {});
    m().SetHost(&host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case may let five polls pass, more than it makes. If the key check reaches the host
        // all the same, the act must have ended the allowance.
        m().LetQuietPollsPass(5);
        c.act();
        // Taken after the act, because a mouse reading is a poll of its own and only the key check
        // below should be counted.
        const uint64_t before = host.polls();
        test::Raise(0x16, 0x0100);
        EXPECT_EQ(host.polls() - before, c.reaches_host ? 1u : 0u);
        // Drops what is left of the allowance, so that the next case starts with its own five.
        m().LetQuietPollsPass(0);
    }
    // With two let pass, the first and second checks stay in the machine and the third reaches the
    // host. The machine's own counter takes in all three, passed or not.
    m().LetQuietPollsPass(2);
    const uint64_t polls = m().polls(), turns = host.polls();
    for (int i = 0; i < 3; ++i) test::Raise(0x16, 0x0100);
    EXPECT_EQ(m().polls() - polls, 3u);
    EXPECT_EQ(host.polls() - turns, 1u) << "the poll after the last let pass";
    m().SetHost(nullptr);
}

void ExitWithThree() {
    pc::Registers regs;
    // AH = 4Ch ends the program with AL as its exit code, 3 here. Control must not come back, so
    // the line after the interrupt runs only when the exit did not work.
    regs.ax = 0x4C03;
    pc::Interrupt(0x21, regs);
    ADD_FAILURE() << "INT 21h function 4Ch returned";
}

void PrintThenExit() {
    pc::Registers regs;
    regs.ax = 0x0900;  // other DOS functions change nothing
    regs.dx = 0x1234;
    pc::Interrupt(0x21, regs);
    EXPECT_EQ(regs.ax, 0x0900);
    EXPECT_EQ(regs.dx, 0x1234);
    regs.ax = 0x4C00;
    pc::Interrupt(0x21, regs);
}

void PollForever() {
    // There is no way out of this loop from inside. Each 01h gives the host a turn, and it is in
    // such a turn that the test below stops the machine.
    for (;;) {
        pc::Registers regs;
        regs.ax = 0x0100;
        pc::Interrupt(0x16, regs);
    }
}

void ReturnAtOnce() {}

TEST(RunProgramTest, OutcomeOfEachWayOut) {
    struct Case {
        const char* what;
        void (*entry)();
        std::optional<int> exit_code;
        bool stopped;
    };
    // The two zeros come about differently, one from AL through function 4Ch and one from plain
    // return. A program that was stopped has no exit code at all, which is nullopt and not 0.
    const Case kCases[] = {
        {"exit code from AL", ExitWithThree, 3, false},
        {"exit code 0", PrintThenExit, 0, false},
        {"stopped by the front-end", PollForever, std::nullopt, true},
        {"return from the entry", ReturnAtOnce, 0, false},
    };
    for (const Case& c : kCases) {
        pc::Machine machine;
        // Turn 5 is there for PollForever. The other entries must be over before it, or their
        // stopped flag would be true.
        test::ScriptedHost host([](pc::Machine& m, uint64_t turn) {
            if (turn == 5) m.Stop();
        });
        machine.SetHost(&host);
        const pc::ProgramOutcome outcome = pc::RunProgram(machine, c.entry);
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.what;
        EXPECT_EQ(outcome.stopped, c.stopped) << c.what;
        EXPECT_EQ(&pc::MachineInUse(), &machine) << c.what;
        // RunProgram leaves its machine in use, as the line above checks. The machine goes away at
        // the end of this round, so the pointer to it is cleared first.
        pc::UseMachine(nullptr);
    }
}

// A program that leaves its mark on every part: text memory, the mouse, the keyboard buffer,
// the mode with its glyphs, the planes and the sequencer.
void MarkEveryPart() {
    pc::Interrupt(0x10, 0x0E41);            // 'A' at the cursor
    pc::Interrupt(0x33, 0x0001);            // show the mouse
    pc::Interrupt(0x33, 0x0004, 0, 8, 16);  // and move it
    // The key is the one pushed into the original before copying. Taking it from the copy must
    // leave the original with its one key waiting.
    pc::Interrupt(0x16, 0x0000);            // take the key waiting
    pc::Interrupt(0x10, 0x0010);            // mode 10h: another font, the planes cleared
    // The low byte selects sequencer register 2 and the high byte is the mask 0101 in binary. The
    // poke of 0xFF after it reaches planes 0 and 2, while plane 1 keeps the zero from the mode
    // set.
    pc::OutWord(0x3C4, 0x0502);             // map mask: planes 0 and 2
    pc::PokeByte(0xA000, 0, 0xFF);
    pc::Interrupt(0x21, 0x4C07);
}

// A copy is a machine of its own: running it leaves the original as it was, and nothing the
// original has attached (its host, its hooks) comes along. An assignment takes the state and
// keeps what the target has attached.
TEST(MachineCopyTest, ACopyRunsOnItsOwn) {
    pc::Machine original;
    original.keyboard().Push(0x1C0D);
    int hooked = 0;
    original.HookInterrupt(0x10, [&hooked](pc::Registers&) {
        ++hooked;
        return false;
    });
    test::ScriptedHost host([](pc::Machine&, uint64_t) {});
    original.SetHost(&host);
    pc::Frame screen;
    // The picture, the memory and the planes are all recorded before the copy is made and run, as
    // the state the original must still have afterwards.
    pc::Scanout(original, screen);
    const std::vector<uint8_t> memory(original.memory().bytes().begin(),
                                      original.memory().bytes().end());
    const uint8_t* planes = original.adapter().plane(0);
    // The four planes lie one after another from plane(0) on, so a single range takes them all.
    const std::vector<uint8_t> plane_bytes(planes, planes + 4 * pc::VideoAdapter::kPlaneSize);

    pc::Machine copy = original;
    EXPECT_EQ(copy.host(), nullptr);
    EXPECT_EQ(pc::RunProgram(copy, MarkEveryPart).exit_code, 7);
    // The copy is still in use after its run. With that undone, the later steps call the machines
    // directly.
    pc::UseMachine(nullptr);
    EXPECT_EQ(hooked, 0) << "the original's hook saw the copy's calls";
    EXPECT_EQ(copy.adapter().mode.bios_mode, 0x10);
    EXPECT_EQ(copy.adapter().plane(0)[0], 0xFF);
    EXPECT_EQ(copy.adapter().plane(1)[0], 0x00);

    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), original.memory().bytes().begin()));
    EXPECT_TRUE(std::equal(plane_bytes.begin(), plane_bytes.end(), original.adapter().plane(0)));
    EXPECT_EQ(original.adapter().mode.bios_mode, 3);
    EXPECT_EQ(original.adapter().sequencer.map_mask, 0x0F);
    EXPECT_EQ(original.keyboard().waiting(), 1);
    EXPECT_FALSE(original.mouse().visible());
    pc::Frame after;
    pc::Scanout(original, after);
    EXPECT_TRUE(after.pixels == screen.pixels) << "the original's screen changed";
    EXPECT_EQ(original.host(), &host);
    pc::Registers regs;
    regs.ax = 0x0F00;
    original.Interrupt(0x10, regs);
    EXPECT_EQ(hooked, 1) << "the original keeps its hook";

    // The target starts with another profile, no mouse and a host of its own, so the test can tell
    // what an assignment replaces from what it keeps.
    pc::Machine target(pc::Machine::Options{AdapterProfile::Ega, false});
    test::ScriptedHost target_host([](pc::Machine&, uint64_t) {});
    target.SetHost(&target_host);
    target = copy;
    EXPECT_EQ(target.host(), &target_host);
    EXPECT_EQ(target.profile(), AdapterProfile::Vga);
    EXPECT_EQ(target.adapter().plane(0)[0], 0xFF);
    // Offset 0 already holds 0xFF in both machines, so a new byte at offset 1 is needed to tell
    // planes that were copied from planes that are shared.
    target.WriteByte(0xA000, 1, 0xFF);
    EXPECT_EQ(copy.adapter().plane(0)[1], 0x00) << "the target writes into the copy's planes";
}

// Whatever the registers hold, the BIOS stays inside its buffers and leaves the ROM and the
// interrupt table's handlers alone.
class ArbitraryRegistersTest : public test::MachineTest {};

TEST_F(ArbitraryRegistersTest, VideoBiosSurvivesAnyValues) {
    for (const AdapterProfile profile :
         {AdapterProfile::Vga, AdapterProfile::Ega, AdapterProfile::Mda, AdapterProfile::Cga}) {
        Use(profile);
        // Taken afresh for each profile, after Use has set up its machine: 16 KiB from 0xC0000,
        // and the offset word of the INT 10h vector at 0x40.
        std::vector<uint8_t> rom(0x4000);
        for (uint32_t i = 0; i < rom.size(); ++i) rom[i] = m().memory().Read(0xC0000 + i);
        const uint16_t video_vector = m().memory().ReadWord(0, 0x40);

        // A fixed seed gives the same calls on each run and for each profile, so a failure can be
        // repeated. The shift drops the low bits, which in a generator of this kind repeat after a
        // short cycle.
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<uint16_t>(seed >> 12);
        };
        for (int i = 0; i < 3000; ++i) {
            pc::Registers regs;
            regs.ax = next();
            regs.bx = next();
            regs.cx = next();
            regs.dx = next();
            regs.bp = next();
            regs.es = next();
            // Each function, and the set mode with the modes that exist, often enough.
            if (i % 3 == 0) regs.set_ah(static_cast<uint8_t>(i / 3 % 0x20));
            // Placed last so that it overrides both choices above. Calls 0, 100, 200 set mode 10h
            // and calls 50, 150, 250 set mode 3, so the arbitrary calls meet graphics and text
            // screens alike.
            if (i % 50 == 0) regs.ax = static_cast<uint16_t>(i % 100 == 0 ? 0x0010 : 0x0003);
            pc::Interrupt(0x10, regs);
        }
        for (uint32_t i = 0; i < rom.size(); ++i) {
            // ASSERT ends the test at the first changed byte, where EXPECT could report thousands.
            ASSERT_EQ(m().memory().Read(0xC0000 + i), rom[i])
                << pc::AdapterProfileName(profile) << " ROM byte " << i;
        }
        EXPECT_EQ(m().memory().ReadWord(0, 0x40), video_vector);
    }
}

}  // namespace
