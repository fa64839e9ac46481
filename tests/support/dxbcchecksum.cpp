/*
 * Computes the checksum of a DXBC container and writes it into the blob. DxbcChecksum runs MD5's
 * block function over everything from byte 20 on, but pads the tail in its own way, and SealDxbc
 * stores the four words in bytes 4 to 19. Those bytes lie outside the hashed range, so sealing a
 * blob twice gives the same result.
 */
#include "dxbcchecksum.h"

#include <cstring>

namespace {

// by must lie between 1 and 31, as a shift by 32 is undefined; Shift holds 4 to 23.
std::uint32_t Rotate(std::uint32_t x, int by) {
  return (x << by) | (x >> (32 - by));
}

// One 64-byte block through MD5's four rounds (RFC 1321's constants).
void Compress(std::uint32_t state[4], const std::uint8_t* block) {
  static const std::uint32_t K[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
      0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
      0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
      0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
      0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
      0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
      0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
      0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
      0xeb86d391};
  static const int Shift[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};
  std::uint32_t m[16];
  // Takes the words in the host's byte order, which matches MD5's on a little-endian machine;
  // block need not be aligned.
  std::memcpy(m, block, 64);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f = 0;
    int g = 0;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // Each round has its own four shifts: step 17 takes Shift[4 + 1], which is 9, and word (5 * 17
    // + 1) % 16 = 6.
    const std::uint32_t next = b + Rotate(a + f + K[i] + m[g], Shift[(i / 16) * 4 + i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // Added to the old state, not stored over it, so each block's result depends on those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void PutWord(std::uint8_t* at, std::uint32_t value) {
  std::memcpy(at, &value, 4);
}

}  // namespace

void DxbcChecksum(const std::vector<std::uint8_t>& blob, std::uint32_t out[4]) {
  std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const std::uint8_t* data = blob.data() + 20;
  // The blob must hold at least 20 bytes, or this unsigned subtraction wraps; SealDxbc checks that
  // first.
  const std::size_t length = blob.size() - 20;
  const std::size_t whole = length - length % 64;
  for (std::size_t at = 0; at < whole; at += 64) {
    Compress(state, data + at);
  }
  // The last block holds the bit count at its start and a second count at
  // its end, where MD5 puts one 64-bit length at the end.
  const std::size_t left = length % 64;
  const std::uint32_t bits = static_cast<std::uint32_t>(length * 8);
  // For 100 bytes, one whole block is hashed and 36 are left; bits is 800 and closing is 200 | 1 =
  // 201.
  const std::uint32_t closing = (bits >> 2) | 1;
  std::uint8_t block[64] = {};
  // A single block needs 4 bytes of count, the tail, the 0x80 and 4 closing bytes. With 55 left
  // the marker falls at byte 59 and just fits; with 56 it would fall at 60, under the closing
  // word, so a second block is used.
  if (left >= 56) {
    std::memcpy(block, data + whole, left);
    block[left] = 0x80;
    Compress(state, block);
    std::memset(block, 0, sizeof block);
    PutWord(block, bits);
    PutWord(block + 60, closing);
    Compress(state, block);
  } else {
    PutWord(block, bits);
    std::memcpy(block + 4, data + whole, left);
    block[4 + left] = 0x80;
    PutWord(block + 60, closing);
    Compress(state, block);
  }
  for (int i = 0; i < 4; ++i) {
    out[i] = state[i];
  }
}

void SealDxbc(std::vector<std::uint8_t>& blob) {
  if (blob.size() < 20) {
    return;
  }
  std::uint32_t sum[4];
  DxbcChecksum(blob, sum);
  std::memcpy(blob.data() + 4, sum, 16);
}
