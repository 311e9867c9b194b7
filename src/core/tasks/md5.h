#pragma once

#include <QtGlobal>

// Running state of one MD5 digest; the caller holds it between the calls of TMD5.
struct TMD5Context
{
    quint32 I[2] = {0, 0};       // message length in bits so far, low word first
    quint32 Buf[4] = {0, 0, 0, 0}; // chaining state
    quint8 InBuf[64] = {};       // the block being filled
    quint8 Digest[16] = {};      // the result, written by Store
};

// The MD5 message digest (RFC 1321) as three context routines, so that a digest
// can be fed in chunks, for example while a file is read.
class TMD5
{
public:
    static void Init(TMD5Context &Ctx);
    static void Update(TMD5Context &Ctx, const void *InBuf, qsizetype InLen);
    // Appends the padding and the length block and writes Ctx.Digest.
    static void Store(TMD5Context &Ctx);

private:
    static void Transform(quint32 (&Buf)[4], const quint8 *Block);
};
