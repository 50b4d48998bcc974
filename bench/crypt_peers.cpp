// AES-128-CBC, MD5 and base64 against OpenSSL, in one process. OpenSSL is measured twice: as it
// runs here (with AES-NI where the processor has it) and, as "openssl-noaesni", a second copy of
// libcrypto loaded into its own link-map namespace after OPENSSL_ia32cap has masked AES-NI, so that
// it takes its software path. Our cipher runs as the component runs it (aes-encrypt-*: its AES
// instructions where the processor has them) and, where it can be told to, on its tables alone
// (aes-encrypt-tables-*), against OpenSSL's software path: each pair on the
// same instruction set. The check value of each run is the first eight bytes
// of its output, so a wrong result shows in the report.
#include <dlfcn.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "bench_harness.h"
#include "crypt/digest_md5.h"
#include "crypt/rijndael.h"
#include "doc_shapes.h"
#include "text/content_coding.h"

using bench::Case;

namespace {

// The EVP entry points we call, from either copy of libcrypto.
struct Evp {
    EVP_CIPHER_CTX* (*ctxNew)();
    void (*ctxFree)(EVP_CIPHER_CTX*);
    const EVP_CIPHER* (*aes128cbc)();
    int (*encryptInit)(EVP_CIPHER_CTX*, const EVP_CIPHER*, ENGINE*, const unsigned char*,
                       const unsigned char*);
    int (*decryptInit)(EVP_CIPHER_CTX*, const EVP_CIPHER*, ENGINE*, const unsigned char*,
                       const unsigned char*);
    int (*setPadding)(EVP_CIPHER_CTX*, int);
    int (*encryptUpdate)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);
    int (*decryptUpdate)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);
};

Evp linkedEvp() {
    return Evp{EVP_CIPHER_CTX_new, EVP_CIPHER_CTX_free, EVP_aes_128_cbc,
               EVP_EncryptInit_ex, EVP_DecryptInit_ex,  EVP_CIPHER_CTX_set_padding,
               EVP_EncryptUpdate,  EVP_DecryptUpdate};
}

// A second libcrypto with AES-NI masked; false when it cannot be loaded.
bool loadNoAesni(Evp& evp, std::string& why) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer does not follow a library into a second namespace.
    (void)evp;
    why = "not under AddressSanitizer";
    return false;
#endif
    setenv("OPENSSL_ia32cap", "~0x200000200000000", 1);
    void* lib = dlmopen(LM_ID_NEWLM, "libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    unsetenv("OPENSSL_ia32cap");
    if (!lib) {
        why = dlerror();
        return false;
    }
    auto sym = [&](const char* name) { return dlsym(lib, name); };
    evp.ctxNew = reinterpret_cast<decltype(evp.ctxNew)>(sym("EVP_CIPHER_CTX_new"));
    evp.ctxFree = reinterpret_cast<decltype(evp.ctxFree)>(sym("EVP_CIPHER_CTX_free"));
    evp.aes128cbc = reinterpret_cast<decltype(evp.aes128cbc)>(sym("EVP_aes_128_cbc"));
    evp.encryptInit = reinterpret_cast<decltype(evp.encryptInit)>(sym("EVP_EncryptInit_ex"));
    evp.decryptInit = reinterpret_cast<decltype(evp.decryptInit)>(sym("EVP_DecryptInit_ex"));
    evp.setPadding = reinterpret_cast<decltype(evp.setPadding)>(sym("EVP_CIPHER_CTX_set_padding"));
    evp.encryptUpdate = reinterpret_cast<decltype(evp.encryptUpdate)>(sym("EVP_EncryptUpdate"));
    evp.decryptUpdate = reinterpret_cast<decltype(evp.decryptUpdate)>(sym("EVP_DecryptUpdate"));
    if (!evp.ctxNew || !evp.ctxFree || !evp.aes128cbc || !evp.encryptInit || !evp.decryptInit ||
        !evp.setPadding || !evp.encryptUpdate || !evp.decryptUpdate) {
        why = "an EVP entry point is missing";
        return false;
    }
    return true;
}

uint64_t firstWord(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

const unsigned char kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const unsigned char kZeroIv[16] = {};

// OpenSSL's AES-128-CBC without padding over whole blocks, zero IV.
void evpCbc(const Evp& evp, bool encrypt, const unsigned char* in, size_t n, unsigned char* out) {
    EVP_CIPHER_CTX* ctx = evp.ctxNew();
    (encrypt ? evp.encryptInit : evp.decryptInit)(ctx, evp.aes128cbc(), nullptr, kKey, kZeroIv);
    evp.setPadding(ctx, 0);
    const size_t chunk = size_t(1) << 30;
    for (size_t done = 0; done < n; done += chunk) {
        int outLen = 0;
        int len = static_cast<int>(std::min(chunk, n - done));
        (encrypt ? evp.encryptUpdate : evp.decryptUpdate)(ctx, out + done, &outLen, in + done, len);
    }
    evp.ctxFree(ctx);
}

std::vector<unsigned char> randomBytes(size_t n) {
    std::vector<unsigned char> v(n);
    bench::Words w(4242);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(w.nextInt());
    return v;
}

// Our engines measured: the one the component picks, and the two it falls
// back to without AES instructions.
struct AesVariant {
    const char* infix;
    bool chosen;  // whether the engine below is forced
    Rijndael::Engine engine;
};
const AesVariant kAesVariants[] = {
    {"", false, Rijndael::Engine::kTables},
    {"vperm-", true, Rijndael::Engine::kVectorPermute},
    {"tables-", true, Rijndael::Engine::kTables},
};

void aesWorkloads(const bench::Options& o, size_t bytes, const std::string& label,
                  const Evp* noAesni) {
    bool any = false;
    for (const AesVariant& v : kAesVariants)
        for (const char* dir : {"aes-encrypt-", "aes-decrypt-"})
            any = any || bench::selected(o, std::string(dir) + v.infix + label);
    if (!any) return;
    auto plain = std::make_shared<std::vector<unsigned char>>(randomBytes(bytes));
    auto cipher = std::make_shared<std::vector<unsigned char>>(bytes);
    auto out = std::make_shared<std::vector<unsigned char>>(bytes);
    Evp evp = linkedEvp();
    evpCbc(evp, true, plain->data(), bytes, cipher->data());

    for (const AesVariant& v : kAesVariants) {
        for (bool encrypt : {true, false}) {
            const std::string name =
                std::string(encrypt ? "aes-encrypt-" : "aes-decrypt-") + v.infix + label;
            if (!bench::selected(o, name)) continue;
            if (v.chosen && !Rijndael::engineAvailable(v.engine)) {
                bench::skip(name, "the processor cannot run this engine");
                continue;
            }
            const std::vector<unsigned char>& in = encrypt ? *plain : *cipher;
            const unsigned char* src = in.data();
            const bool chosen = v.chosen;
            const Rijndael::Engine engine = v.engine;
            std::vector<Case> cases;
            cases.push_back({"ours", [] {},
                             [=] {
                                 Rijndael aes;
                                 if (chosen) aes.useEngine(engine);
                                 aes.setKeyLength(128);
                                 aes.selectCbcMode();
                                 aes.setKeyMaterial(kKey, sizeof kKey);
                                 // One call: CBC chains within a call (inputs here stay below 4
                                 // GB).
                                 uint32_t len = static_cast<uint32_t>(bytes);
                                 if (encrypt)
                                     aes.encryptBlocks(src, len, out->data());
                                 else
                                     aes.decryptBlocks(src, len, out->data());
                             },
                             [=] { return firstWord(out->data()); }});
            if (!chosen) {
                cases.push_back({"openssl", [] {},
                                 [=] { evpCbc(evp, encrypt, src, bytes, out->data()); },
                                 [=] { return firstWord(out->data()); }});
            }
            if (noAesni) {
                Evp soft = *noAesni;
                cases.push_back({"openssl-noaesni", [] {},
                                 [=] { evpCbc(soft, encrypt, src, bytes, out->data()); },
                                 [=] { return firstWord(out->data()); }});
            }
            bench::runWorkload(o, name, bytes, cases);
        }
    }
}

void md5Workload(const bench::Options& o, size_t bytes, const std::string& label) {
    const std::string name = "md5-" + label;
    if (!bench::selected(o, name)) return;
    auto data = std::make_shared<std::vector<unsigned char>>(randomBytes(bytes));
    auto digest = std::make_shared<std::vector<unsigned char>>(16);
    std::vector<Case> cases;
    cases.push_back({"ours", [] {},
                     [=] { DigestMD5().digestBytes(data->data(), bytes, digest->data()); },
                     [=] { return firstWord(digest->data()); }});
    cases.push_back({"openssl", [] {},
                     [=] {
                         unsigned int len = 0;
                         EVP_Digest(data->data(), bytes, digest->data(), &len, EVP_md5(), nullptr);
                     },
                     [=] { return firstWord(digest->data()); }});
    bench::runWorkload(o, name, bytes, cases);
}

// Base64 on one line, standard alphabet with "=" padding, both ways, against
// OpenSSL's EVP_EncodeBlock and EVP_DecodeBlock (which write the same bytes).
// The input size is a multiple of 3, so that OpenSSL's decoded length (which
// counts padding) is the exact one.
void base64Workloads(const bench::Options& o, size_t bytes, const std::string& label) {
    const std::string enc = "base64-encode-" + label, dec = "base64-decode-" + label;
    if (!bench::selected(o, enc) && !bench::selected(o, dec)) return;
    bytes -= bytes % 3;
    auto data = std::make_shared<std::vector<unsigned char>>(randomBytes(bytes));
    auto text = std::make_shared<std::vector<unsigned char>>(bytes / 3 * 4 + 1);
    EVP_EncodeBlock(text->data(), data->data(), static_cast<int>(bytes));
    const size_t textLen = bytes / 3 * 4;
    auto hashOf = [](const unsigned char* p, size_t n) {
        // FNV-1a over the output: a check value that sees every byte.
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
        return h;
    };
    {
        std::vector<Case> cases;
        auto ours = std::make_shared<unsigned char*>(nullptr);
        auto oursLen = std::make_shared<uint32_t>(0);
        cases.push_back({"ours", [] {},
                         [=] {
                             *ours = ContentCoding().encodeBase64Bytes(
                                 data->data(), static_cast<uint32_t>(bytes), oursLen.get());
                         },
                         [=] {
                             uint64_t h = hashOf(*ours, *oursLen);
                             std::free(*ours);
                             *ours = nullptr;
                             return h;
                         }});
        auto out = std::make_shared<std::unique_ptr<unsigned char[]>>();
        auto outLen = std::make_shared<int>(0);
        cases.push_back({"openssl", [] {},
                         [=] {
                             out->reset(new unsigned char[textLen + 1]);
                             *outLen =
                                 EVP_EncodeBlock(out->get(), data->data(), static_cast<int>(bytes));
                         },
                         [=] {
                             uint64_t h = hashOf(out->get(), static_cast<size_t>(*outLen));
                             out->reset();
                             return h;
                         }});
        bench::runWorkload(o, enc, bytes, cases);
    }
    {
        std::vector<Case> cases;
        auto ours = std::make_shared<unsigned char*>(nullptr);
        auto oursLen = std::make_shared<uint32_t>(0);
        cases.push_back({"ours", [] {},
                         [=] {
                             *ours = ContentCoding().decodeBase64(
                                 reinterpret_cast<const char*>(text->data()),
                                 static_cast<uint32_t>(textLen), oursLen.get());
                         },
                         [=] {
                             uint64_t h = hashOf(*ours, *oursLen);
                             std::free(*ours);
                             *ours = nullptr;
                             return h;
                         }});
        auto out = std::make_shared<std::unique_ptr<unsigned char[]>>();
        auto outLen = std::make_shared<int>(0);
        cases.push_back({"openssl", [] {},
                         [=] {
                             out->reset(new unsigned char[bytes + 3]);
                             *outLen = EVP_DecodeBlock(out->get(), text->data(),
                                                       static_cast<int>(textLen));
                         },
                         [=] {
                             uint64_t h = hashOf(out->get(), static_cast<size_t>(*outLen));
                             out->reset();
                             return h;
                         }});
        // Figures per byte of decoded output.
        bench::runWorkload(o, dec, bytes, cases);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options o = bench::parseOptions(argc, argv);
    Evp soft{};
    std::string why;
    bool haveSoft = loadNoAesni(soft, why);
    if (!haveSoft) bench::skip("aes-*-openssl-noaesni", "cannot load a second libcrypto: " + why);
    {
        const Rijndael::Engine engine = Rijndael().engine();
        std::printf("NOTE our AES runs %s\n",
                    engine == Rijndael::Engine::kHardware ? "on the processor's AES instructions"
                    : engine == Rijndael::Engine::kVectorPermute ? "on byte shuffles (SSSE3)"
                                                                 : "on its tables");
    }
    for (int mb : o.sizesMb) {
        const size_t bytes = static_cast<size_t>(mb) << 20;
        const std::string label = std::to_string(mb) + "MB";
        aesWorkloads(o, bytes, label, haveSoft ? &soft : nullptr);
        md5Workload(o, bytes, label);
        base64Workloads(o, bytes, label);
    }
    return 0;
}
