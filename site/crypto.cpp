// SPDX-License-Identifier: MIT
#include "crypto.h"

#include <sodium.h>

#include <charconv>
#include <semaphore>
#include <stdexcept>
#include <vector>

namespace zunt::site {
namespace {

// Each Argon2id check holds 64 MiB; at most this many run at once.
std::counting_semaphore<64> hashSlots(4);

// Holds one of the hashing places for its lifetime, so an exception gives it back too. The
// constructor blocks while all are taken, and a thread that already holds one must not wait for a
// second, or the threads could block each other for good.
struct Slot {
    Slot() { hashSlots.acquire(); }
    ~Slot() { hashSlots.release(); }
};

// Made once, on the first call, and stands in for stored texts that cannot be checked, so that
// they cost a full Argon2id run as well.
const std::string& dummyHash() {
    static const std::string hash = hashPassword("not a password of anyone");
    return hash;
}

bool fromHex(std::string_view hex, std::string& out) {
    out.assign(hex.size() / 2, '\0');
    std::size_t length = 0;
    // With no ignore list and no end pointer, libsodium fails on any character that is not a hex
    // digit. The parity test rejects a lone last digit, as in "abc", where out has room for one
    // byte only. Empty text decodes to an empty string.
    return sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), hex.data(),
                          hex.size(), nullptr, &length, nullptr) == 0 &&
           length == out.size() && hex.size() % 2 == 0;
}

// PBKDF2-HMAC-SHA256 (RFC 8018) on libsodium's HMAC, for hashes of the earlier form.
std::string pbkdf2(std::string_view password, std::string_view salt, unsigned iterations,
                   std::size_t length) {
    std::string out;
    // Blocks count from 1, and their number enters the first HMAC in big-endian order. Each adds
    // 32 bytes, so a length of 40 takes two blocks, and the 64 bytes are cut to 40 at the end.
    for (std::uint32_t block = 1; out.size() < length; ++block) {
        const unsigned char index[4] = {
            static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
            static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        auto key = reinterpret_cast<const unsigned char*>(password.data());
        unsigned char u[crypto_auth_hmacsha256_BYTES];
        crypto_auth_hmacsha256_state state;
        crypto_auth_hmacsha256_init(&state, key, password.size());
        crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(salt.data()),
                                      salt.size());
        crypto_auth_hmacsha256_update(&state, index, sizeof index);
        crypto_auth_hmacsha256_final(&state, u);
        unsigned char t[sizeof u];
        std::copy(u, u + sizeof u, t);
        // The first round is already in t, so one iteration skips this loop. Each further round
        // hashes the previous result and is folded into t by XOR.
        for (unsigned i = 1; i < iterations; ++i) {
            crypto_auth_hmacsha256_init(&state, key, password.size());
            crypto_auth_hmacsha256_update(&state, u, sizeof u);
            crypto_auth_hmacsha256_final(&state, u);
            for (std::size_t k = 0; k < sizeof u; ++k) {
                t[k] ^= u[k];
            }
        }
        out.append(reinterpret_cast<const char*>(t), sizeof t);
    }
    out.resize(length);
    return out;
}

// The caller must have checked the prefix, since it is cut off here unseen.
bool verifyPbkdf2(std::string_view stored, std::string_view password) {
    // pbkdf2-sha256$ITERATIONS$SALTHEX$HASHHEX
    constexpr std::string_view prefix = "pbkdf2-sha256$";
    std::string_view rest = stored.substr(prefix.size());
    const std::size_t a = rest.find('$');
    // For "1000$ab$cd" a is 4 and b is 7, which gives the salt "ab" and the hash "cd". A further
    // '$' would land in the hash part and fail as hex.
    const std::size_t b = a == std::string_view::npos ? a : rest.find('$', a + 1);
    if (b == std::string_view::npos) {
        return false;
    }
    unsigned iterations = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + a, iterations);
    std::string salt;
    std::string hash;
    // The number must fill its whole field, so "10x" fails, and the upper bound limits the time
    // one stored text can cost. An empty hash is refused because it would equal an empty derived
    // key and match every password.
    if (ec != std::errc() || end != rest.data() + a || iterations < 1 || iterations > 10'000'000 ||
        !fromHex(rest.substr(a + 1, b - a - 1), salt) || !fromHex(rest.substr(b + 1), hash) ||
        hash.empty()) {
        return false;
    }
    return constantTimeEqual(pbkdf2(password, salt, iterations, hash.size()), hash);
}

} // namespace

void initCrypto() {
    // A repeated call is fine: sodium_init returns 1 when the library is ready already, and only a
    // negative value is a failure.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot start");
    }
    // Made at the start so that the first check of an unknown form does not pay for an extra hash.
    dummyHash();
}

std::string hashPassword(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    Slot slot;
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("out of memory for a password hash");
    }
    return out;
}

bool verifyPassword(std::string_view stored, std::string_view password) {
    if (stored.rfind("pbkdf2-sha256$", 0) == 0) {
        return verifyPbkdf2(stored, password);
    }
    const bool known = stored.rfind("$argon2id$", 0) == 0 && stored.size() < crypto_pwhash_STRBYTES;
    // The copy adds the closing NUL that libsodium needs and a string_view lacks. It must come
    // before the slot is taken, because dummyHash() may have to hash and then takes a slot itself.
    const std::string text(known ? stored : std::string_view(dummyHash()));
    Slot slot;
    const bool match =
        crypto_pwhash_str_verify(text.c_str(), password.data(), password.size()) == 0;
    // A password that happens to match the dummy hash is still refused.
    return known && match;
}

bool needsRehash(std::string_view stored) {
    if (stored.rfind("$argon2id$", 0) != 0 || stored.size() >= crypto_pwhash_STRBYTES) {
        return true;
    }
    const std::string text(stored);
    // Any result but 0 asks for a new hash: 1 means other limits, and -1 a text that libsodium
    // cannot parse.
    return crypto_pwhash_str_needs_rehash(text.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

std::string randomToken() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return toHex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::string hmacSha256(std::string_view key, std::string_view data) {
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.data()),
                                  data.size());
    crypto_auth_hmacsha256_final(&state, out);
    // The length is given because a raw digest may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    randombytes_buf(out.data(), out.size());
    return out;
}

std::string sha256(std::string_view data) {
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::string toHex(std::string_view bytes) {
    // sodium_bin2hex also writes a closing NUL, hence the extra byte, which the returned string
    // leaves out.
    std::vector<char> out(bytes.size() * 2 + 1);
    sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.size());
    return std::string(out.data(), bytes.size() * 2);
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    // The sizes must be compared first, as sodium_memcmp reads a.size() bytes from both sides.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace zunt::site
