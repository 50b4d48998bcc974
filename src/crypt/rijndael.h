// Rijndael: AES as FIPS 197 defines it, with 128-, 192- and 256-bit keys, in
// ECB or CBC mode (CBC after construction, with a zero IV, and a 256-bit key
// until setKeyLength says otherwise). Blocks are taken in the byte order of
// FIPS 197, so results equal those of any standard AES implementation.
//
// The key is the first keyLength/8 bytes of a zero-filled 32-byte area into
// which the key material (SymmetricAlgorithm) is copied. Every call builds
// its key schedule afresh and starts CBC from the configured IV: nothing
// carries over from one call to the next. The rounds run on the best engine
// the processor has: its AES instructions; else byte shuffles (SSSE3, which
// also run in constant time); else the portable table-driven rounds. All give
// the same results.
#pragma once

#include "crypt/symmetric_algorithm.h"

class Rijndael : public SymmetricAlgorithm {
  public:
    static constexpr uint32_t kBlockSize = 16;
    static constexpr uint32_t kKeyAreaBytes = 32;
    enum Mode : int32_t { kEcb = 0, kCbc = 1 };
    enum Direction : int32_t { kEncrypt = 0, kDecrypt = 1 };

    Rijndael();
    ~Rijndael() override;

    bool selectEcbMode() override;
    bool selectCbcMode() override;
    // 193 bits and more give 256, 128 and less give 128, anything between 192.
    int32_t setKeyLength(int32_t bits) override;
    DataBuffer* encryptToNewBuffer(const DataBuffer& input) override;
    bool encryptBlocksInto(const DataBuffer& input, DataBuffer& output) override;
    DataBuffer* decryptToNewBuffer(const DataBuffer& input) override;
    bool decryptBlocksInto(const DataBuffer& input, DataBuffer& output) override;
    bool encryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) override;
    bool decryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) override;
    bool fillHeader(CryptHeader& header) override;
    bool applyHeader(const CryptHeader& header) override;

    // What runs the rounds.
    enum class Engine : int32_t { kTables, kVectorPermute, kHardware };
    // Whether this processor can run the engine (the tables always).
    static bool engineAvailable(Engine engine);
    // The best engine this processor can run; the one a new cipher uses.
    static Engine bestEngine();

    void setIv(const unsigned char iv[kBlockSize]);
    // Runs the rounds on the engine given; on the tables where the processor
    // cannot run it.
    void useEngine(Engine engine);
    Engine engine() const { return m_engine; }
    int32_t keyLengthBits() const { return 128 + 64 * m_keyLengthCode; }
    Mode mode() const { return static_cast<Mode>(m_mode); }

    // Empty input: nothing. Otherwise output := encryption of the input with
    // the padding of DataBuffer::addPadding (the input itself is unchanged).
    void encryptWithPadding(const DataBuffer& input, DataBuffer& output);
    // Empty input: nothing. Otherwise output := decryption of the input's
    // whole blocks (room for input size + 32), then the padding is removed.
    void decryptRemovingPadding(const DataBuffer& input, DataBuffer& output);
    // As decryptRemovingPadding, but the padding stays.
    void decryptKeepingPadding(const DataBuffer& input, DataBuffer& output);

  private:
    // Builds the key schedule of the current key length for one direction.
    void prepare(Direction direction);
    // Runs whole blocks through the AES instructions or the byte shuffles with
    // the current schedule.
    void engineBlocks(const unsigned char* in, uint32_t blocks, unsigned char* out) const;

    [[maybe_unused]] int32_t m_padding = 0;
    int32_t m_keyLengthCode = 2;
    bool m_notInitialised = true;
    int32_t m_mode = kCbc;
    int32_t m_direction = kEncrypt;
    unsigned char m_iv[kBlockSize] = {};
    int32_t m_rounds = 14;
    uint32_t m_schedule[4 * 15] = {};
    Engine m_engine;
};
