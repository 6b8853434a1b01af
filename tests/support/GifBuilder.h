#pragma once
// A tiny GIF89a writer for fixtures: an indexed palette, frames with their
// own rectangle and delay, optional looping. The image data is LZW-coded
// with literal codes only (a clear code keeps the code width fixed), which
// every decoder reads.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width * height palette indices
    int delayCs = 10;                  // hundredths of a second
};

// A frame covering the rectangle with one palette index.
GifFrame SolidGifFrame(int left, int top, int width, int height, std::uint8_t index, int delayCs = 10);

// palette: 0xRRGGBB entries (at most 256). loopCount: -1 writes no looping
// extension, 0 loops for ever.
std::string BuildGif(int width, int height, const std::vector<std::uint32_t>& palette,
                     const std::vector<GifFrame>& frames, int loopCount = 0);

}  // namespace testsupport
