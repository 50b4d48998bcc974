// The AES rounds on the processor's own AES instructions (AES-NI on x86),
// used by Rijndael where the processor has them; elsewhere
// aesHardwareAvailable() is false and the functions are never called.
//
// keys: (rounds + 1) round keys of 16 bytes in FIPS 197 byte order; for
// decryption, those of the equivalent inverse cipher (reversed, with
// InvMixColumns applied to the inner ones). iv: null for ECB, else the CBC
// IV. in and out may be the same memory.
#pragma once

#include <cstdint>

bool aesHardwareAvailable();
void aesHardwareEncrypt(const unsigned char* keys, int rounds, const unsigned char* iv,
                        const unsigned char* in, uint32_t blocks, unsigned char* out);
void aesHardwareDecrypt(const unsigned char* keys, int rounds, const unsigned char* iv,
                        const unsigned char* in, uint32_t blocks, unsigned char* out);
