// SymmetricAlgorithm: the common base of the block ciphers (Rijndael, TwoFish,
// BlowFish). It turns a password into 32 bytes of key material - MD5 of the
// password followed by MD5 of the password's base64 text - from which each
// cipher takes its key, and declares the cipher family's operations in a
// fixed slot order. A slot a cipher does not override answers "not
// supported": false, no buffer, or 128 for the key length.
//
// Whole-buffer operations never change their input; input and output must be
// different buffers. The password bytes and the key material are wiped when
// they are replaced and when the object dies; nothing here logs them.
#pragma once

#include <cstdint>

#include "data/data_buffer.h"

class CryptHeader;
class LogBase;

class SymmetricAlgorithm {
  public:
    static constexpr uint32_t kKeyMaterialBytes = 32;

    SymmetricAlgorithm() = default;
    SymmetricAlgorithm(const SymmetricAlgorithm&) = delete;
    SymmetricAlgorithm& operator=(const SymmetricAlgorithm&) = delete;

    // Slot 0.
    virtual ~SymmetricAlgorithm();
    // Slots 1 and 2.
    virtual bool selectEcbMode() { return false; }
    virtual bool selectCbcMode() { return false; }
    // Slots 3 and 4: no operation.
    virtual bool noOperation3() { return false; }
    virtual bool noOperation4() { return false; }
    // Slot 5: maps bits to a supported key length and returns it.
    virtual int32_t setKeyLength(int32_t /*bits*/) { return 128; }
    // Slot 6: pads a copy of the input, encrypts it into a new buffer (caller owns).
    virtual DataBuffer* encryptToNewBuffer(const DataBuffer& /*input*/) { return nullptr; }
    // Slot 7: encrypts the input's whole blocks into output (size = those blocks).
    virtual bool encryptBlocksInto(const DataBuffer& /*input*/, DataBuffer& /*output*/) {
        return false;
    }
    // Slot 8: decrypts into a new buffer and removes the padding (caller owns).
    virtual DataBuffer* decryptToNewBuffer(const DataBuffer& /*input*/) { return nullptr; }
    // Slot 9: decrypts the input's whole blocks into output, keeping padding.
    virtual bool decryptBlocksInto(const DataBuffer& /*input*/, DataBuffer& /*output*/) {
        return false;
    }
    // Slots 10 and 11: count bytes (whole blocks; a partial tail is left alone)
    // from in to out, which has room; in and out may be the same memory.
    virtual bool encryptBlocks(const unsigned char* /*in*/, uint32_t /*count*/,
                               unsigned char* /*out*/) {
        return false;
    }
    virtual bool decryptBlocks(const unsigned char* /*in*/, uint32_t /*count*/,
                               unsigned char* /*out*/) {
        return false;
    }
    // Slot 12: describes the cipher's settings (algorithm, mode, key length).
    virtual bool fillHeader(CryptHeader& /*header*/) { return false; }
    // Slot 13: sets the key length from the header, then ECB when its mode
    // byte is 1, else CBC.
    virtual bool applyHeader(const CryptHeader& /*header*/) { return false; }

    void setLog(LogBase* log) { m_log = log; }

    // Derives the key material from the bytes of text up to its terminating
    // zero (a null text counts as empty). Each derivation starts afresh.
    void setPassword(const char* text);
    // Uses the given bytes as key material (a copy).
    void setKeyMaterial(const unsigned char* bytes, uint32_t count);
    const DataBuffer& keyMaterial() const { return m_keyMaterial; }

  protected:
    // Copies the key material into a zero-filled key area of areaSize bytes;
    // material beyond the area is cut.
    void copyKeyArea(unsigned char* area, uint32_t areaSize) const;

    // Shared forms of the whole-buffer operations, over slots 10 and 11.
    // Empty input: the output is left as it was.
    void encryptWithPaddingInto(const DataBuffer& input, DataBuffer& output);
    // Decrypts the whole blocks of input into output (room: input size plus
    // extraRoom); optionally removes the padding afterwards.
    void decryptWholeBlocksInto(const DataBuffer& input, DataBuffer& output, uint32_t blockSize,
                                uint32_t extraRoom, bool removePadding);
    // Copies the whole blocks of input into output and encrypts them there
    // with encryptBlocks (no padding): what every cipher's encryptBlocksInto does.
    bool encryptWholeBlocksInto(const DataBuffer& input, DataBuffer& output, uint32_t blockSize);
    // New buffers for slots 6 and 8: the padded encryption of input, and the
    // decryption of its whole blocks with the padding removed.
    DataBuffer* newEncryptedBuffer(const DataBuffer& input);
    DataBuffer* newDecryptedBuffer(const DataBuffer& input, uint32_t blockSize);

    LogBase* m_log = nullptr;
    DataBuffer m_passwordBytes;
    DataBuffer m_keyMaterial;

  private:
    void wipeSecrets();
};
