/*
 * Computes an MD5 digest piece by piece. Init sets the chaining words, Update counts the input and
 * passes full 64-byte blocks to Transform, and Store pads, adds the length and writes the digest.
 * All running state sits in the caller's context, so Init comes first, then the Updates in message
 * order, then Store. Store feeds its padding through Update and so changes the counter and
 * chaining words; another digest needs Init again.
 */
#include "core/tasks/md5.h"

#include <cstring>

namespace md5_detail {

// Sines table and per-round rotations of RFC 1321, section 3.4.
constexpr quint32 kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Row is the round, column the step's position modulo 4.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline quint32 rotateLeft(quint32 x, int n)
{
    // n must stay within 1 to 31, since a shift by 32 is undefined; the table holds 4 to 23.
    return (x << n) | (x >> (32 - n));
}

inline quint32 readLE32(const quint8 *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

inline void writeLE32(quint8 *p, quint32 v)
{
    p[0] = quint8(v);
    p[1] = quint8(v >> 8);
    p[2] = quint8(v >> 16);
    p[3] = quint8(v >> 24);
}

} // namespace md5_detail

void TMD5::Init(TMD5Context &Ctx)
{
    Ctx = TMD5Context{};
    Ctx.Buf[0] = 0x67452301;
    Ctx.Buf[1] = 0xefcdab89;
    Ctx.Buf[2] = 0x98badcfe;
    Ctx.Buf[3] = 0x10325476;
}

void TMD5::Transform(quint32 (&Buf)[4], const quint8 *Block)
{
    using namespace md5_detail;
    quint32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = readLE32(Block + 4 * i);

    // The 64 steps written out: the compiler keeps every word in a register,
    // which a loop that picks the round's function per step does not allow.
    quint32 a = Buf[0], b = Buf[1], c = Buf[2], d = Buf[3];
    const auto step = [](auto function, quint32 &w, quint32 x2, quint32 y, quint32 z, quint32 data, int s) {
        // Sums wrap modulo 2^32, as the unsigned type guarantees.
        w += function(x2, y, z) + data;
        w = rotateLeft(w, s) + x2;
    };
    const auto f1 = [](quint32 p, quint32 q, quint32 r) { return r ^ (p & (q ^ r)); };
    const auto f2 = [](quint32 p, quint32 q, quint32 r) { return q ^ (r & (p ^ q)); };
    const auto f3 = [](quint32 p, quint32 q, quint32 r) { return p ^ q ^ r; };
    const auto f4 = [](quint32 p, quint32 q, quint32 r) { return q ^ (p | ~r); };
    // Each round cycles the four words through the step's first place.
    const auto round = [&](auto function, int firstStep, int wordStart, int wordStride) {
        for (int j = 0; j < 16; j += 4) {
            const int i = firstStep + j;
            const int r = firstStep / 16;
            // The odd strides make each round use all 16 words once: round two reads 1, 6, 11, 0
            // (16 % 16), then 5.
            step(function, a, b, c, d, x[(wordStart + wordStride * j) % 16] + kSines[i], kShifts[r][0]);
            step(function, d, a, b, c, x[(wordStart + wordStride * (j + 1)) % 16] + kSines[i + 1], kShifts[r][1]);
            step(function, c, d, a, b, x[(wordStart + wordStride * (j + 2)) % 16] + kSines[i + 2], kShifts[r][2]);
            step(function, b, c, d, a, x[(wordStart + wordStride * (j + 3)) % 16] + kSines[i + 3], kShifts[r][3]);
        }
    };
    round(f1, 0, 0, 1);
    round(f2, 16, 1, 5);
    round(f3, 32, 5, 3);
    round(f4, 48, 0, 7);
    Buf[0] += a;
    Buf[1] += b;
    Buf[2] += c;
    Buf[3] += d;
}

void TMD5::Update(TMD5Context &Ctx, const void *InBuf, qsizetype InLen)
{
    if (InLen <= 0)
        return;
    const quint64 bitsBefore = (quint64(Ctx.I[1]) << 32) | Ctx.I[0];
    // The bit count wraps modulo 2^64, which MD5 permits.
    const quint64 bitsAfter = bitsBefore + quint64(InLen) * 8;
    Ctx.I[0] = quint32(bitsAfter);
    Ctx.I[1] = quint32(bitsAfter >> 32);

    auto *in = static_cast<const quint8 *>(InBuf);
    // Bytes waiting in InBuf come from the count before this call: after 70 bytes, 560 >> 3 is 70,
    // and 70 & 0x3f is 6.
    qsizetype filled = qsizetype((bitsBefore >> 3) & 0x3f);
    if (filled > 0) {
        const qsizetype take = qMin<qsizetype>(64 - filled, InLen);
        std::memcpy(Ctx.InBuf + filled, in, size_t(take));
        in += take;
        InLen -= take;
        // The input ran out before the block was full, so it must not be transformed yet.
        if (filled + take < 64)
            return;
        Transform(Ctx.Buf, Ctx.InBuf);
    }
    for (; InLen >= 64; in += 64, InLen -= 64)
        Transform(Ctx.Buf, in);
    // Any earlier partial block has been consumed by now, so the remaining 0 to 63 bytes start at
    // the front.
    std::memcpy(Ctx.InBuf, in, size_t(InLen));
}

void TMD5::Store(TMD5Context &Ctx)
{
    using namespace md5_detail;
    quint8 lengthBlock[8];
    // Saved before padding, because Update would count the padding too.
    writeLE32(lengthBlock, Ctx.I[0]);
    writeLE32(lengthBlock + 4, Ctx.I[1]);

    // Pad with 0x80 and zeros up to 56 bytes modulo 64, then the bit length.
    const qsizetype filled = qsizetype((Ctx.I[0] >> 3) & 0x3f);
    // Between 1 and 64 bytes: 55 filled gives 1, 56 gives 64, spilling into another block.
    const qsizetype padLength = filled < 56 ? 56 - filled : 120 - filled;
    quint8 padding[64] = {0x80};
    Update(Ctx, padding, padLength);
    // Completes the last block, so Buf is final afterwards.
    Update(Ctx, lengthBlock, 8);

    for (int i = 0; i < 4; ++i)
        writeLE32(Ctx.Digest + 4 * i, Ctx.Buf[i]);
}
