// Where a front-end puts the picture and how the host pointer maps back onto the emulated
// screen. Plain arithmetic, free of SDL, so that the tests can check it.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

namespace front::view {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// The picture at scale 1: the screen of the time showed 720x400 text and 640x350 graphics
// alike at 4:3, so by default the width stays and the height follows; with square pixels the
// picture is its own size.
inline Size BaseSize(Size image, bool square_pixels) {
    if (square_pixels || image.width <= 0) return image;
    return {image.width, (image.width * 3 + 2) / 4};
}

// The largest rectangle of the picture's shape (4:3, or the image's own with square pixels)
// that fits into `output`, centred; what is left over shows black bars.
inline Rect Letterbox(Size output, Size image, bool square_pixels) {
    if (output.width <= 0 || output.height <= 0 || image.width <= 0 || image.height <= 0) {
        return {};
    }
    const Size base = BaseSize(image, square_pixels);
    // Compare output.width / output.height with base.width / base.height without rounding.
    const long long wide = static_cast<long long>(output.width) * base.height;
    const long long tall = static_cast<long long>(output.height) * base.width;
    Rect rect;
    if (wide >= tall) {  // bars left and right
        rect.height = output.height;
        rect.width = static_cast<int>(
            (static_cast<long long>(output.height) * base.width + base.height / 2) / base.height);
    } else {  // bars above and below
        rect.width = output.width;
        rect.height = static_cast<int>(
            (static_cast<long long>(output.width) * base.height + base.width / 2) / base.width);
    }
    rect.width = std::clamp(rect.width, 1, output.width);
    rect.height = std::clamp(rect.height, 1, output.height);
    rect.x = (output.width - rect.width) / 2;
    rect.y = (output.height - rect.height) / 2;
    return rect;
}

// The first window's size inside `usable`, the desktop's usable area less the window's frame.
// With no scale asked for (0): a whole multiple of the picture at scale 1 when one fills at least
// kWholeScaleFill of the largest picture that fits, else that largest picture (drawn with sharp
// bilinear); never smaller than scale 1. A scale asked for that does not fit is reduced to the
// largest that does (at least 1), and `reduced` says so.
struct WindowFit {
    Size size;
    bool reduced = false;
    int scale = 0;  // the whole scale of `size`; 0 for the largest picture that fits
};

constexpr double kWholeScaleFill = 0.8;

inline WindowFit FitWindow(Size image, bool square_pixels, Size usable, int asked_scale) {
    const Size base = BaseSize(image, square_pixels);
    auto scaled = [&](int scale) { return Size{base.width * scale, base.height * scale}; };
    if (base.width <= 0 || base.height <= 0) return {base, false, 1};
    const bool known = usable.width > 0 && usable.height > 0;
    const int fits = known ? std::min(usable.width / base.width, usable.height / base.height) : 0;
    if (asked_scale > 0) {
        if (!known || asked_scale <= fits) return {scaled(asked_scale), false, asked_scale};
        const int scale = std::max(1, fits);
        return {scaled(scale), true, scale};
    }
    if (!known || fits < 1) return {base, false, 1};
    const Rect largest = Letterbox(usable, image, square_pixels);
    const double whole = static_cast<double>(base.width) * base.height * fits * fits;
    if (whole >= kWholeScaleFill * largest.width * largest.height)
        return {scaled(fits), false, fits};
    return {{largest.width, largest.height}, false, 0};
}

// How much larger than the image to draw it, per axis, before a smooth resize to `dest`: a whole
// factor is drawn with nearest neighbour alone (factor 1 with no smooth pass); otherwise the
// image is blown up by the next whole factor and brought down to size with bilinear filtering,
// which keeps every edge within one window pixel ("sharp bilinear").
struct Prescale {
    int x = 1;
    int y = 1;
    bool smooth = false;  // false: nearest neighbour straight to dest
};

inline Prescale PrescaleFor(Size image, Rect dest) {
    if (image.width <= 0 || image.height <= 0 || dest.width <= 0 || dest.height <= 0) return {};
    const bool whole_x = dest.width % image.width == 0;
    const bool whole_y = dest.height % image.height == 0;
    if (whole_x && whole_y) return {dest.width / image.width, dest.height / image.height, false};
    auto up = [](int to, int from) { return std::max(1, (to + from - 1) / from); };
    return {up(dest.width, image.width), up(dest.height, image.height), true};
}

// The driver position under the host pointer at (x, y) in output pixels; a pointer over the
// bars or outside the window holds the nearest edge.
inline Point PointerToDriver(double x, double y, Rect dest, Size extent) {
    if (dest.width <= 0 || dest.height <= 0) return {};
    auto axis = [](double at, int start, int length, int range) {
        const double scaled = std::floor((at - start) * range / length);
        return static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(range - 1)));
    };
    return {axis(x, dest.x, dest.width, extent.width), axis(y, dest.y, dest.height, extent.height)};
}

// The output pixel at the centre of driver position `driver`: where the host pointer goes so
// that PointerToDriver gives `driver` back.
inline std::pair<double, double> DriverToPointer(Point driver, Rect dest, Size extent) {
    if (extent.width <= 0 || extent.height <= 0) return {dest.x, dest.y};
    return {dest.x + (driver.x + 0.5) * dest.width / extent.width,
            dest.y + (driver.y + 0.5) * dest.height / extent.height};
}

}  // namespace front::view
