// The window's CPU scaling of a whole 720x400 text picture to 1440x1080 (and to 2160x1600, where
// the CRT's mask shows), plain and with the CRT look side by side, and of one changed cell (what
// a moving mouse cursor redraws).
#include <benchmark/benchmark.h>

#include <vector>

#include "busy_text.h"
#include "frontend/session/scaler.h"
#include "platform/host/frame.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"

namespace {

constexpr int kWidth = 1440, kHeight = 1080;

pc::Frame TextPicture() {
    pc::Machine machine;
    bench::FillBusyText(machine);
    pc::Frame frame;
    pc::Scanout(machine, frame, {true, true});
    return frame;
}

// Arguments: 0 plain or 1 the CRT look; the window's width and height.
void BM_ScaleWholeFrame(benchmark::State& state) {
    const pc::Frame frame = TextPicture();
    const auto width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    front::view::Scaler scaler;
    scaler.Prepare(frame.width, frame.height, width, height, {state.range(0) == 1, false});
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (auto _ : state) {
        scaler.Draw(frame, {0, 0, width, height}, {}, out.data(), width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaleWholeFrame)
    ->Args({0, kWidth, kHeight})
    ->Args({1, kWidth, kHeight})
    ->Args({0, 2160, 1600})
    ->Args({1, 2160, 1600})
    ->Unit(benchmark::kMillisecond);

// One 9x16 cell in the middle of the screen, the window pixels it colours.
void BM_ScaleChangedCell(benchmark::State& state) {
    const pc::Frame frame = TextPicture();
    front::view::Scaler scaler;
    scaler.Prepare(frame.width, frame.height, kWidth, kHeight, {state.range(0) == 1, false});
    std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
    const front::view::Rect area = scaler.Affected({40 * 9, 12 * 16, 9, 16});
    for (auto _ : state) {
        scaler.Draw(frame, area, {}, out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaleChangedCell)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
