// Where a front-end puts the picture and how the host pointer maps back onto the emulated
// screen. Plain arithmetic, free of SDL, so that the tests can check it.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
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

// How the picture is put into the window: --square-pixels, --integer-scaling, --scale.
struct Placement {
    bool square_pixels = false;
    bool integer = false;  // whole factors only
    int scale = 0;         // the picture at this many times its scale-1 size; 0: as large as fits
};

// The largest picture of the shape `placement` keeps that fits into `output` at whole factors:
// with square pixels the same factor both ways; at 4:3 the largest whole factor of the image's
// height whose 4:3 width fits. Empty where not even factor 1 fits.
inline Rect WholeFactorRect(Size output, Size image, bool square_pixels) {
    if (output.width <= 0 || output.height <= 0 || image.width <= 0 || image.height <= 0) {
        return {};
    }
    Size size;
    if (square_pixels) {
        const int factor = std::min(output.width / image.width, output.height / image.height);
        size = {image.width * factor, image.height * factor};
    } else {
        const Size base = BaseSize(image, false);
        for (int factor = output.height / image.height; factor >= 1; --factor) {
            const int height = image.height * factor;
            const int width = static_cast<int>(
                (static_cast<long long>(height) * base.width + base.height / 2) / base.height);
            if (width <= output.width) {
                size = {width, height};
                break;
            }
        }
    }
    if (size.width <= 0 || size.height <= 0) return {};
    return {(output.width - size.width) / 2, (output.height - size.height) / 2, size.width,
            size.height};
}

// Where the picture goes in `output`: at the asked scale where that fits, else at whole factors
// where asked and one fits, else the largest of its shape (Letterbox); centred, with black bars.
inline Rect PictureRect(Size output, Size image, const Placement& placement) {
    const Size base = BaseSize(image, placement.square_pixels);
    if (placement.scale > 0 && base.width * placement.scale <= output.width &&
        base.height * placement.scale <= output.height) {
        const Size size{base.width * placement.scale, base.height * placement.scale};
        return {(output.width - size.width) / 2, (output.height - size.height) / 2, size.width,
                size.height};
    }
    if (placement.integer) {
        const Rect whole = WholeFactorRect(output, image, placement.square_pixels);
        if (whole.width > 0) return whole;
    }
    return Letterbox(output, image, placement.square_pixels);
}

// The first window's size inside `usable`, the desktop's usable area less the window's frame.
// A scale asked for that fits gives that; otherwise (also where it does not fit, which `reduced`
// says) with --integer-scaling the largest picture at whole factors, else a whole multiple of the
// picture at scale 1 when one fills at least kWholeScaleFill of the largest picture that fits,
// else that largest picture (drawn with sharp bilinear); never smaller than scale 1.
struct WindowFit {
    Size size;
    bool reduced = false;
    int scale = 0;  // the whole scale of `size`; 0 for another size
};

constexpr double kWholeScaleFill = 0.8;

inline WindowFit FitWindow(Size image, const Placement& placement, Size usable) {
    const Size base = BaseSize(image, placement.square_pixels);
    auto scaled = [&](int scale) { return Size{base.width * scale, base.height * scale}; };
    if (base.width <= 0 || base.height <= 0) return {base, false, 1};
    const bool known = usable.width > 0 && usable.height > 0;
    const int fits = known ? std::min(usable.width / base.width, usable.height / base.height) : 0;
    const int asked = placement.scale;
    if (asked > 0 && (!known || asked <= fits)) return {scaled(asked), false, asked};
    const bool reduced = asked > 0;
    if (!known || fits < 1) return {base, reduced, 1};
    if (placement.integer) {
        const Rect whole = WholeFactorRect(usable, image, placement.square_pixels);
        if (whole.width >= base.width) return {{whole.width, whole.height}, reduced, 0};
    }
    const Rect largest = Letterbox(usable, image, placement.square_pixels);
    const double whole = static_cast<double>(base.width) * base.height * fits * fits;
    if (whole >= kWholeScaleFill * largest.width * largest.height) {
        return {scaled(fits), reduced, fits};
    }
    return {{largest.width, largest.height}, reduced, 0};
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

// The picture pixel (of a picture `extent` large) under the host pointer at (x, y) in output
// pixels; nothing where the pointer is not over the picture.
inline std::optional<Point> PixelUnderPointer(double x, double y, Rect dest, Size extent) {
    if (x < dest.x || y < dest.y || x >= dest.x + dest.width || y >= dest.y + dest.height) {
        return std::nullopt;
    }
    return PointerToDriver(x, y, dest, extent);
}

// The output pixel at the centre of driver position `driver`: where the host pointer goes so
// that PointerToDriver gives `driver` back.
inline std::pair<double, double> DriverToPointer(Point driver, Rect dest, Size extent) {
    if (extent.width <= 0 || extent.height <= 0) return {dest.x, dest.y};
    return {dest.x + (driver.x + 0.5) * dest.width / extent.width,
            dest.y + (driver.y + 0.5) * dest.height / extent.height};
}

}  // namespace front::view
