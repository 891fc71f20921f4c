// The block codec: LZW with 16-bit codes behind a 5-byte header.
//
// Block: uncompressed length n (4 bytes, little-endian, signed, >= 0), the code
// width (1 byte, 16), then the codes, 2 bytes each, little-endian. Codes 0..255
// are single bytes; 256 up are the dictionary's strings in the order they were
// made. The dictionary starts over after code 65535 has been assigned. There is
// no end code and no checksum: decoding stops after n bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace squeza {

// Encodes n bytes into a new block (malloc'd); its size in *block_size.
// Throws std::bad_alloc when memory runs out.
unsigned char* lzw_compress(const unsigned char* data, std::size_t n, std::size_t* block_size);

// Decodes a block of block_size bytes into a new buffer (malloc'd) of n + 1
// bytes, the last one spare; n in *n_out. The buffer grows as the codes fill
// it, so a block reserves no more than its codes produce, whatever n it declares. Null (and *n_out = 0) for a malformed
// block: shorter than its header, a width other than 16, a negative length, a
// code that is not yet defined, codes that end early or that give more than n
// bytes. Never reads outside the block. Throws std::bad_alloc when memory runs out.
unsigned char* lzw_decompress(const unsigned char* block, std::size_t block_size, std::int32_t* n_out);

}  // namespace squeza
