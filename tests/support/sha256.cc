/*
 * Hashes the bytes in one OpenSSL call and writes each digest byte as two hex digits, leading zero
 * kept, 64 characters altogether.
 */
#include "support/sha256.hh"

#include <openssl/sha.h>

#include <cstdio>

namespace korvane::testing {

std::string sha256_hex(std::span<const uint8_t> bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(bytes.data(), bytes.size(), digest);
    std::string hex;
    for (unsigned char byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

}  // namespace korvane::testing
