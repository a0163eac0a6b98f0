// Where the window puts the picture and how the host pointer maps back onto the emulated
// screen. Plain arithmetic, free of SDL, so that the tests can check it.
#pragma once

#include <algorithm>
#include <cmath>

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

// The largest whole scale at which `base` fits into `desktop`; at least 1.
inline int FittingScale(Size base, Size desktop, int max_scale) {
    if (base.width <= 0 || base.height <= 0) return 1;
    const int fit = std::min(desktop.width / base.width, desktop.height / base.height);
    return std::clamp(fit, 1, std::max(1, max_scale));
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

}  // namespace front::view
