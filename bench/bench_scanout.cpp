// The scanout against the floors it cannot beat: filling a frame of the same size (the write
// alone) and copying one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "busy_text.h"
#include "platform/host/frame.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"

namespace {

void FillMode10(pc::Machine& machine) {
    machine.video_bios().SetMode(machine, 0x10);
    uint32_t seed = 12345;
    for (int plane = 0; plane < 4; ++plane) {
        for (int i = 0; i < pc::VideoAdapter::kPlaneSize; ++i) {
            seed = seed * 1103515245u + 12345u;
            machine.adapter().WritablePlane(plane)[i] = static_cast<uint8_t>(seed >> 16);
        }
    }
}

void BM_ScanoutVgaText(benchmark::State& state) {
    pc::Machine machine;
    bench::FillBusyText(machine);
    machine.adapter().crtc.cursor_location = 12 * 80 + 40;
    pc::Frame frame;
    for (auto _ : state) {
        pc::Scanout(machine, frame, {true, true});
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 720 * 400 * 4);
}
BENCHMARK(BM_ScanoutVgaText);

void BM_ScanoutMode10(benchmark::State& state) {
    pc::Machine machine;
    FillMode10(machine);
    pc::Frame frame;
    for (auto _ : state) {
        pc::Scanout(machine, frame);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 350 * 4);
}
BENCHMARK(BM_ScanoutMode10);

// What a front-end that shows only what changed pays for one changed cell: the question and
// the partial scanout of the cells it names.
void ChangedCellOnly(benchmark::State& state, pc::Machine& machine, uint16_t segment,
                     uint16_t offset) {
    pc::Frame frame;
    // The partial scanouts below redraw only the changed cells, so the frame needs a complete
    // picture first.
    pc::Scanout(machine, frame, {true, true});
    pc::ScreenWatch screen(machine);
    uint8_t value = 0;
    for (auto _ : state) {
        // The counter wraps from 255 to 0, so each write differs from the one before and there is
        // a change to find every time.
        machine.WriteByte(segment, offset, ++value);
        const pc::ScreenChange change = screen.Changed();
        for (const pc::CellRect& cells : change.cells) {
            pc::Scanout(machine, frame, {true, true}, cells);
        }
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
}

void BM_ChangedCellVgaText(benchmark::State& state) {
    pc::Machine machine;
    bench::FillBusyText(machine);
    ChangedCellOnly(state, machine, 0xB800, (12 * 80 + 40) * 2);
}
BENCHMARK(BM_ChangedCellVgaText);

void BM_ChangedCellMode10(benchmark::State& state) {
    pc::Machine machine;
    FillMode10(machine);
    ChangedCellOnly(state, machine, 0xA000, (12 * 14 + 5) * 80 + 40);
}
BENCHMARK(BM_ChangedCellMode10);

// The floors: a frame's bytes filled (what the scanout must at least write), or copied.
enum class Floor { kFill, kCopy };
void FrameFloor(benchmark::State& state, size_t pixels, Floor floor) {
    // Stored as a frame is, so that both start on the same boundary.
    pc::Pixels source(floor == Floor::kCopy ? pixels : 0, 0x12345678u), target(pixels);
    uint8_t value = 0;
    for (auto _ : state) {
        if (floor == Floor::kCopy) {
            std::memcpy(target.data(), source.data(), pixels * sizeof(uint32_t));
        } else {
            std::memset(target.data(), ++value, pixels * sizeof(uint32_t));
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels * sizeof(uint32_t)));
}

BENCHMARK_CAPTURE(FrameFloor, MemsetVgaTextFrame, 720 * 400, Floor::kFill);
BENCHMARK_CAPTURE(FrameFloor, MemsetMode10Frame, 640 * 350, Floor::kFill);
BENCHMARK_CAPTURE(FrameFloor, MemcpyVgaTextFrame, 720 * 400, Floor::kCopy);
BENCHMARK_CAPTURE(FrameFloor, MemcpyMode10Frame, 640 * 350, Floor::kCopy);

}  // namespace
