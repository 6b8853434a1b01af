/*
 * Writes GIF89a files for test fixtures: a 256-entry global palette, an optional looping
 * extension, then for each frame a graphic control block and an image block whose data Compress
 * codes. Compress emits only literal 9-bit LZW codes, with a clear code often enough that the
 * decoder's table never forces wider codes.
 */
#include "support/GifBuilder.h"

#include <algorithm>

namespace testsupport {
namespace {

// Little-endian 16-bit value; only the low 16 bits are kept.
void Put16(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// LZW with a minimum code size of 8: codes of 9 bits, a clear code before
// the table could grow past them.
std::string Compress(const std::vector<std::uint8_t>& pixels) {
    // A clear every 200 pixels keeps the table below 512: it restarts at 258 entries and each
    // later literal adds one, 258 + 199 = 457, so codes stay 9 bits wide.
    constexpr int kClear = 256, kEnd = 257, kCodeBits = 9, kRun = 200;
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0;
    // Codes are packed low bit first; whole bytes are moved out as they fill, so at most 15 bits
    // are pending.
    auto emit = [&](int code) {
        bits |= static_cast<std::uint32_t>(code) << count;
        count += kCodeBits;
        while (count >= 8) {
            bytes += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % kRun == 0) emit(kClear);
        emit(pixels[i]);
    }
    emit(kEnd);
    // Flushes the last partial byte; a 10 x 10 frame gives 102 codes, 918 bits, so 114 whole bytes
    // plus one more with 6 bits.
    if (count > 0) bytes += static_cast<char>(bits & 0xFF);
    std::string blocks;
    blocks += static_cast<char>(8);  // minimum code size
    // Data is split into sub-blocks of at most 255 bytes, each preceded by its length, and ended
    // with a zero-length block.
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
        blocks += static_cast<char>(n);
        blocks.append(bytes, at, n);
    }
    blocks += '\0';
    return blocks;
}

}  // namespace

GifFrame SolidGifFrame(int left, int top, int width, int height, std::uint8_t index, int delayCs) {
    GifFrame frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    // One palette index for each of width * height pixels, in rows.
    frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), index);
    frame.delayCs = delayCs;
    return frame;
}

std::string BuildGif(int width, int height, const std::vector<std::uint32_t>& palette,
                     const std::vector<GifFrame>& frames, int loopCount) {
    std::string out = "GIF89a";
    Put16(out, width);
    Put16(out, height);
    out += static_cast<char>(0xF7);  // global table of 256 entries, 8-bit colour
    out += '\0';                     // background index
    out += '\0';                     // aspect ratio
    // Palettes shorter than 256 are padded with black; entries past 256 are not written.
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t rgb = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
        out += static_cast<char>((rgb >> 16) & 0xFF);
        out += static_cast<char>((rgb >> 8) & 0xFF);
        out += static_cast<char>(rgb & 0xFF);
    }
    // Netscape application extension with the loop count, written only when loopCount is 0 or
    // more.
    if (loopCount >= 0) {
        out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        Put16(out, loopCount);
        out += '\0';
    }
    for (const GifFrame& frame : frames) {
        // Graphic control extension: four data bytes giving the flags, the delay and a transparent
        // index, then its terminator.
        out += "\x21\xF9\x04";
        out += static_cast<char>(1 << 2);  // disposal: left in place
        Put16(out, frame.delayCs);
        out += '\0';  // transparent index (unused)
        out += '\0';
        // Image descriptor: the frame's rectangle within the logical screen.
        out += ',';
        Put16(out, frame.left);
        Put16(out, frame.top);
        Put16(out, frame.width);
        Put16(out, frame.height);
        out += '\0';  // no local table, not interlaced
        out += Compress(frame.pixels);
    }
    // Trailer byte ending the file.
    out += ';';
    return out;
}

}  // namespace testsupport
