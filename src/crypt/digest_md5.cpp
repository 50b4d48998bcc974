/*
 * String and buffer digests both funnel into digestBytes, which runs one complete MD5 pass over a
 * pointer and a length.
 */
#include "crypt/digest_md5.h"

#include "crypt/hmac_md5.h"
#include "data/data_buffer.h"
#include "text/string_buffer.h"

void DigestMD5::digestString(const StringBuffer& text, unsigned char digest[kDigestBytes]) const {
    digestBytes(text.getString(), static_cast<size_t>(text.getSize()), digest);
}

void DigestMD5::digestData(const DataBuffer& data, unsigned char digest[kDigestBytes]) const {
    digestBytes(data.getData(), data.getSize(), digest);
}

void DigestMD5::digestBytes(const void* bytes, size_t count,
                            unsigned char digest[kDigestBytes]) const {
    // The context lives for this call only; finalise wipes it after writing the digest.
    HmacMD5 md5;
    Md5Context ctx;
    md5.initialise(ctx);
    md5.update(ctx, bytes, count);
    md5.finalise(ctx, digest);
}
