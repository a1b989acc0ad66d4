// Prints the file version a Windows program's version resource holds ("1.2.3.4"), found by
// the fixed part's signature; exits with 1 when there is none.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pe_version FILE.exe\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  // VS_FIXEDFILEINFO: the signature, the structure's version, then the file version's
  // high and low halves.
  for (size_t at = 0; at + 16 <= bytes.size(); at += 4) {
    if (u32(at) != 0xFEEF04BDu || u32(at + 4) != 0x00010000u) continue;
    const uint32_t ms = u32(at + 8), ls = u32(at + 12);
    std::printf("%u.%u.%u.%u\n", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    return 0;
  }
  return 1;
}
