// The AES rounds on byte shuffles (SSSE3 pshufb), for x86 processors without
// AES instructions. The S-box is computed, not looked up in memory: each byte
// is taken as an element of GF(2^8) built over GF(2^4), its inverse comes out
// of a few 16-entry nibble lookups done by the shuffle instruction, and the
// linear steps around it (the affine map, MixColumns) are folded into further
// nibble lookups. No memory address and no branch in the rounds depends on the
// key or the data, so unlike the table-driven rounds this path runs in
// constant time (no cache timing to learn the key or the text from).
// aesVectorPermuteSubBytes gives the key schedule the same S-box.
//
// Same contract as aesHardwareEncrypt/aesHardwareDecrypt: keys are (rounds + 1)
// round keys of 16 bytes in FIPS 197 byte order, for decryption those of the
// equivalent inverse cipher; iv null for ECB, else the CBC IV; in and out may
// be the same memory. Where aesVectorPermuteAvailable() is false the functions
// are never called.
#pragma once

#include <cstdint>

bool aesVectorPermuteAvailable();
void aesVectorPermuteEncrypt(const unsigned char* keys, int rounds, const unsigned char* iv,
                             const unsigned char* in, uint32_t blocks, unsigned char* out);
void aesVectorPermuteDecrypt(const unsigned char* keys, int rounds, const unsigned char* iv,
                             const unsigned char* in, uint32_t blocks, unsigned char* out);
// out[n] := S-box(in[n]) for the 16 bytes (in and out may be the same).
void aesVectorPermuteSubBytes(const unsigned char* in, unsigned char* out);
