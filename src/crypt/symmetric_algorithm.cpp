/*
 * Derives and holds key material and wraps a cipher's encryptBlocks and decryptBlocks in
 * whole-buffer operations. setPassword or setKeyMaterial fills m_keyMaterial and a cipher reads it
 * back through copyKeyArea, so the key has to be set before data is processed. The encrypting
 * forms copy the input into the output and work there in place, while the decrypting form writes
 * to a fresh block that the output then takes over.
 */
#include "crypt/symmetric_algorithm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "crypt/digest_md5.h"
#include "crypt/secure_wipe.h"
#include "text/content_coding.h"
#include "text/string_buffer.h"

SymmetricAlgorithm::~SymmetricAlgorithm() {
    wipeSecrets();
}

void SymmetricAlgorithm::wipeSecrets() {
    for (DataBuffer* b : {&m_passwordBytes, &m_keyMaterial}) {
        // Borrowed bytes belong to someone else, and mutableData would only make an owned copy of
        // them to wipe.
        if (b->getSize() && !b->isBorrowed()) secureWipe(b->mutableData(), b->getSize());
        b->clear();
    }
}

void SymmetricAlgorithm::setPassword(const char* text) {
    wipeSecrets();
    const uint32_t n = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    DigestMD5 md5;
    unsigned char digests[2 * DigestMD5::kDigestBytes];
    md5.digestBytes(text, n, digests);
    StringBuffer encoded;
    ContentCoding().encodeBase64(text, n, encoded);
    md5.digestString(encoded, digests + DigestMD5::kDigestBytes);
    // The base64 text reveals the password, so the whole capacity is wiped, not just the part in
    // use.
    secureWipe(encoded.data(), static_cast<size_t>(encoded.capacity()));

    // Starting from an empty buffer, appendExact allocates just the bytes needed, so a later wipe
    // of getSize() bytes covers the whole block.
    if (n) m_passwordBytes.appendExact(text, n);
    m_keyMaterial.appendExact(digests, sizeof digests);
    secureWipe(digests, sizeof digests);
}

void SymmetricAlgorithm::setKeyMaterial(const unsigned char* bytes, uint32_t count) {
    if (m_keyMaterial.getSize()) secureWipe(m_keyMaterial.mutableData(), m_keyMaterial.getSize());
    m_keyMaterial.clear();
    if (bytes && count) m_keyMaterial.appendExact(bytes, count);
}

void SymmetricAlgorithm::copyKeyArea(unsigned char* area, uint32_t areaSize) const {
    std::memset(area, 0, areaSize);
    uint32_t n = std::min(areaSize, m_keyMaterial.getSize());
    if (n) std::memcpy(area, m_keyMaterial.getData(), n);
}

void SymmetricAlgorithm::encryptWithPaddingInto(const DataBuffer& input, DataBuffer& output) {
    uint32_t size = input.getSize();
    if (size == 0) return;
    // Adds 1 to 16 bytes: 20 becomes 32, and 32 becomes 48 because a full last block still gets a
    // block of padding. Near the 32-bit limit the sum wraps to a value below size.
    uint32_t padded = size + (DataBuffer::kPaddingBlock - size % DataBuffer::kPaddingBlock);
    if (padded < size) throw std::bad_alloc();  // beyond the 32-bit size of a buffer
    // The plaintext is copied into the output, padded there and encrypted in
    // place, so the caller's input is never touched.
    output.clear();
    // Reserving the padded size here keeps append from growing by its large increment and
    // addPadding from moving the bytes.
    output.ensureCapacity(padded);
    output.append(input.getData(), size);
    output.addPadding();
    encryptBlocks(output.getData(), output.getSize(), output.mutableData());
}

void SymmetricAlgorithm::decryptWholeBlocksInto(const DataBuffer& input, DataBuffer& output,
                                                uint32_t blockSize, uint32_t extraRoom,
                                                bool removePadding) {
    uint32_t size = input.getSize();
    if (size == 0) return;
    uint32_t whole = size - size % blockSize;
    uint32_t room = size <= UINT32_MAX - extraRoom ? size + extraRoom : size;
    output.clear();
    if (whole == 0) {
        output.ensureCapacity(room);
        return;
    }
    // Decrypts straight from the input into a block the output then adopts.
    auto* block = static_cast<unsigned char*>(std::malloc(room));
    if (!block) throw std::bad_alloc();
    decryptBlocks(input.getData(), whole, block);
    output.adopt(block, room);
    // adopt sets the size to room, so it must be cut to the decrypted bytes before removePadding
    // reads the last one.
    output.shorten(whole);
    if (removePadding) output.removePadding();
}

bool SymmetricAlgorithm::encryptWholeBlocksInto(const DataBuffer& input, DataBuffer& output,
                                                uint32_t blockSize) {
    const uint32_t whole = input.getSize() - input.getSize() % blockSize;
    output.clear();
    if (whole == 0) return true;
    output.append(input.getData(), whole);
    return encryptBlocks(output.getData(), whole, output.mutableData());
}

DataBuffer* SymmetricAlgorithm::newEncryptedBuffer(const DataBuffer& input) {
    // The unique_ptr frees the new buffer if the encryption throws; release hands it to the
    // caller.
    auto out = std::make_unique<DataBuffer>();
    encryptWithPaddingInto(input, *out);
    return out.release();
}

DataBuffer* SymmetricAlgorithm::newDecryptedBuffer(const DataBuffer& input, uint32_t blockSize) {
    auto out = std::make_unique<DataBuffer>();
    decryptWholeBlocksInto(input, *out, blockSize, 0, true);
    return out.release();
}
