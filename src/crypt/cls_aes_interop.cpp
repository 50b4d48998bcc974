/*
 * Turns a password into a key and runs one cipher operation per call, with a cipher object created
 * for that call so that no chaining state carries over to the next. Encryption and header-less
 * decryption use the object's own key length and IV. Decryption first looks for the header magic,
 * and when it is there the header chooses the cipher and key length, while the key still comes
 * from the password.
 */
#include "crypt/cls_aes_interop.h"

#include "crypt/blow_fish.h"
#include "crypt/crypt_header.h"
#include "crypt/rijndael.h"
#include "crypt/secure_wipe.h"
#include "crypt/two_fish.h"

namespace {

void wipe(DataBuffer& b) {
    // Borrowed bytes belong to another owner and must not be overwritten, so such a buffer is only
    // cleared.
    if (b.getSize() && !b.isBorrowed()) secureWipe(b.mutableData(), b.getSize());
    b.clear();
}

}  // namespace

ClsAesInterop::ClsAesInterop() {
    static const unsigned char kZeros[16] = {};
    m_key.appendExact(kZeros, kKeyBytes);
    m_iv.appendExact(kZeros, kIvBytes);
}

ClsAesInterop::~ClsAesInterop() {
    // The whole capacity is wiped, not just the current length, because bytes of a longer earlier
    // text may lie beyond it.
    secureWipe(m_password.data(), static_cast<size_t>(m_password.capacity()));
    wipe(m_key);
}

void ClsAesInterop::setPassword(const char* text) {
    Context context(*this, "SetPassword");  // the password itself is never logged
    // The old text is wiped before setString, while data() still points to it.
    secureWipe(m_password.data(), static_cast<size_t>(m_password.capacity()));
    m_password.setString(text ? text : "");
    if (m_password.isEmpty()) return;
    SymmetricAlgorithm derivation;
    derivation.setPassword(m_password.getString());
    // The material belongs to the local derivation object, so it is copied into m_key before that
    // object goes away.
    const DataBuffer& material = derivation.keyMaterial();
    // The old key has to be emptied first, because appendExact adds to what is there.
    wipe(m_key);
    m_key.appendExact(material.getData(), material.getSize());
}

void ClsAesInterop::encrypt(const DataBuffer& input, DataBuffer& output) {
    Context context(*this, "Encrypt");
    if (input.isEmpty()) return;
    Rijndael aes;
    aes.selectCbcMode();
    aes.setKeyLength(m_keyLength);
    aes.setKeyMaterial(m_key.getData(), m_key.getSize());
    aes.setIv(m_iv.getData());
    aes.encryptWithPadding(input, output);
}

void ClsAesInterop::decrypt(const DataBuffer& input, DataBuffer& output) {
    Context context(*this, "Decrypt");
    if (input.isEmpty()) return;
    // Header-less data carries no mark of its own, so the magic alone decides which path is taken.
    if (CryptHeader::startsWithMagic(input.getData(), input.getSize())) {
        decryptHeadered(input, output);
        return;
    }
    Rijndael aes;
    aes.selectCbcMode();
    aes.setKeyLength(m_keyLength);
    aes.setKeyMaterial(m_key.getData(), m_key.getSize());
    aes.setIv(m_iv.getData());
    aes.decryptRemovingPadding(input, output);
}

void ClsAesInterop::decryptHeadered(const DataBuffer& input, DataBuffer& output) {
    CryptHeader header;
    header.parse(input.getData());
    const uint32_t payloadSize = input.getSize() - CryptHeader::kSize;
    DataBuffer payload;
    // The payload is a view into input, not a copy, so input must stay unchanged until decryption
    // is done.
    if (payloadSize) payload.borrow(input.getData() + CryptHeader::kSize, payloadSize);
    const int32_t keyLength = static_cast<int32_t>(header.keyLength);

    // The mode byte is not read: AES and Twofish data is always CBC.
    switch (header.algorithm) {
        case CryptHeader::kAes: {
            Rijndael aes;
            aes.selectCbcMode();
            aes.setIv(m_iv.getData());
            aes.setKeyLength(keyLength);
            aes.setKeyMaterial(m_key.getData(), m_key.getSize());
            // Padding is kept here because the length in the header does the trimming below.
            aes.decryptKeepingPadding(payload, output);
            break;
        }
        case CryptHeader::kBlowfish: {
            // Blowfish runs in ECB mode only, so neither a mode nor an IV is set.
            BlowFish blowfish;
            blowfish.setKeyLength(keyLength);
            blowfish.setKeyMaterial(m_key.getData(), m_key.getSize());
            blowfish.decryptKeepingPadding(payload, output);
            break;
        }
        case CryptHeader::kTwofish: {
            TwoFish twofish;
            twofish.selectCbcMode();
            twofish.setKeyLength(keyLength);
            twofish.setKeyMaterial(m_key.getData(), m_key.getSize());
            twofish.decryptKeepingPadding(payload, output);
            break;
        }
        default:
            // Returning here skips the clearing and trimming below, so output stays as the caller
            // passed it.
            return;  // an unknown cipher gives nothing
    }
    // Needed because decrypting an empty payload with BlowFish leaves output untouched, and old
    // content would otherwise remain.
    if (payloadSize == 0) output.clear();  // a header alone: no bytes

    // The header's plaintext length trims the padding: the output loses
    // (payload size - plaintext length) bytes, taken as an unsigned 32-bit
    // number, and never goes below empty.
    if (payloadSize != header.plaintextLength) {
        // With a payload of 32 and a plaintext length of 20, cut is 12 and 32 bytes become 20.
        // With a length of 40 the subtraction wraps to 2^32 - 8, which exceeds the output size, so
        // the result is empty.
        const uint32_t cut = payloadSize - header.plaintextLength;
        output.shorten(output.getSize() > cut ? output.getSize() - cut : 0);
    }
}
