// Bounded reader of BMP pictures: the 40-byte information header, 1, 4, 8,
// 16, 24 or 32 bits a pixel, uncompressed. Nothing is read past the bytes
// given; a file that does not hold everything its header announces is
// refused, never read in part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plataforma/plataforma.h"

namespace plataforma {

// Width and height of a picture are 1 to 65535 and their product at most
// this: larger than any screen, and small enough to hold in memory.
constexpr uint64_t kMaxPixelsFigura = uint64_t(1) << 24;

// Decodes a whole BMP file. Rows are bottom-up, or top-down when the height
// is negative. At 8 bits or fewer the colour table holds "colours used"
// entries, or 2^bits when that field is 0; a pixel whose index lies past
// the table is black. On failure `motivo` says why, in Portuguese.
bool LerBmp(const uint8_t* dados, size_t tamanho, Figura& figura, std::string& motivo);

}  // namespace plataforma
