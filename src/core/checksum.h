// Checksums for the files the emulator writes and checks: CRC-32 (the one
// zip and PNG use) guards a snapshot against damage, and SHA-256 names a ROM
// image so that a snapshot knows which ROM it was taken with.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// CRC-32 with the reflected polynomial 0xEDB88320, starting from all ones and
// inverted at the end. Pass the previous result as `crc` to continue a run.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

using Sha256Digest = std::array<uint8_t, 32>;

// SHA-256 of a whole buffer.
Sha256Digest sha256(const uint8_t* data, size_t size);
