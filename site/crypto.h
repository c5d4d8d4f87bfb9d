#pragma once
// SHA-256, HMAC-SHA256 and PBKDF2-HMAC-SHA256 for the site's password hashes
// and session tokens. Small and self-contained; no external crypto library.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zunt::site {

using Digest = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void update(std::string_view data);
    Digest finish();

private:
    void compress(const std::uint8_t* block);
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t totalBytes_ = 0;
};

Digest sha256(std::string_view data);
Digest hmacSha256(std::string_view key, std::string_view message);
// Derives `length` bytes from the password and salt.
std::string pbkdf2HmacSha256(std::string_view password, std::string_view salt,
                             std::uint32_t iterations, std::size_t length);

std::string toHex(std::string_view bytes);
std::string toHex(const Digest& digest);
// Compares in time that depends only on the lengths, not on where the inputs differ.
bool constantTimeEqual(std::string_view a, std::string_view b);
// `count` bytes from std::random_device.
std::string randomBytes(std::size_t count);

} // namespace zunt::site
