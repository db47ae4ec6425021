/*
 * Turns arbitrary bytes into bounded detection settings, and settings back into bytes. Short input
 * is accepted, since the reader supplies zeros past the end. Both functions go through the fields
 * in the same order and must change together.
 */
#include "detection_input.h"

#include <cstring>

#include "fuzz_input.h"

namespace mvfuzz {

DetectionInput ParseDetectionInput(const uint8_t *data, size_t size)
{
    ByteReader r(data, size);
    DetectionInput in;
    in.flags = r.Byte();
    const unsigned w = r.U16(), h = r.U16();
    in.thresh = static_cast<int16_t>(r.U16());
    const uint8_t frames = r.Byte();
    in.frames = 1 + (frames & 3);
    // Byte 0xfd, for example, means a large frame detected twice.
    in.large = (frames & 0xfc) == 0xfc;
    const unsigned side = in.large ? 4096 : 512;
    in.width = static_cast<int>(1 + w % side);
    in.height = static_cast<int>(1 + h % side);
    // 4096 x 4096 becomes 4096 x 1024; as the width is at most 4096, rows always remain.
    if (static_cast<long long>(in.width) * in.height > kMaxFramePixels)
        in.height = kMaxFramePixels / in.width;
    if (in.flags & kFuzzedCamera)
        for (double &v : in.camera) v = r.Double();
    // Points into the caller's data, which must outlive the result.
    in.pixels = r.rest();
    in.pixel_bytes = r.left();
    return in;
}

std::vector<uint8_t> EncodeDetectionInput(const DetectionInput &in,
                                          const std::vector<uint8_t> &pixels)
{
    std::vector<uint8_t> out;
    auto u16 = [&out](unsigned v) {
        out.push_back(static_cast<uint8_t>(v & 255));
        out.push_back(static_cast<uint8_t>(v >> 8 & 255));
    };
    out.push_back(in.flags);
    // Width 160 is stored as 159. Sizes above 512 need in.large, or the parser wraps them.
    u16(static_cast<unsigned>(in.width - 1));
    u16(static_cast<unsigned>(in.height - 1));
    u16(static_cast<uint16_t>(static_cast<int16_t>(in.thresh)));
    out.push_back(static_cast<uint8_t>((in.frames - 1) | (in.large ? 0xfc : 0)));
    if (in.flags & kFuzzedCamera) {
        for (double v : in.camera) {
            uint8_t b[sizeof v];
            std::memcpy(b, &v, sizeof v);
            out.insert(out.end(), b, b + sizeof v);
        }
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

} // namespace mvfuzz
