// SPDX-License-Identifier: MIT
#pragma once
// Password hashes, session tokens and digests of the site, all from libsodium.
#include <string>
#include <string_view>

namespace zunt::site {

// Readies libsodium; throws std::runtime_error when it cannot start.
void initCrypto();

// An Argon2id hash (libsodium's interactive limits) in its self-describing text
// form, salt and parameters included.
std::string hashPassword(std::string_view password);

// True when `password` matches `stored`: an Argon2id text from hashPassword, or
// a hash of the site's earlier PBKDF2-HMAC-SHA256 form
// ("pbkdf2-sha256$ITERATIONS$SALTHEX$HASHHEX"). An unknown form never matches,
// but costs the same time as an Argon2id check.
bool verifyPassword(std::string_view stored, std::string_view password);

// True when the stored hash is not Argon2id at today's limits and should be
// made anew on the next successful sign-in.
bool needsRehash(std::string_view stored);

// 32 lower-case hexadecimal digits from 16 random bytes.
std::string randomToken();

// The 32-byte HMAC-SHA-256 of `data` under `key`, raw.
std::string hmacSha256(std::string_view key, std::string_view data);

// `count` random bytes, raw.
std::string randomBytes(std::size_t count);

// The 32-byte SHA-256 of `data`, raw.
std::string sha256(std::string_view data);

std::string toHex(std::string_view bytes);

// Compares in time that depends only on the lengths, not on where the inputs differ.
bool constantTimeEqual(std::string_view a, std::string_view b);

} // namespace zunt::site
