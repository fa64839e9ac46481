#pragma once

#include <cstdint>
#include <vector>

// Writes the checksum a DXBC container carries in bytes 4 to 19 over the
// bytes after them, so that a mutated blob reaches the parser behind the
// checksum test. It is MD5's compression with the container's own way of
// closing the last block. Blobs shorter than 20 bytes are left alone.
void SealDxbc(std::vector<std::uint8_t>& blob);

// The checksum the blob should carry, in the order it is stored.
void DxbcChecksum(const std::vector<std::uint8_t>& blob, std::uint32_t out[4]);
