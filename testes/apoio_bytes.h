// Byte-for-byte comparison of files, images and samples that, when they
// differ, tells where: both sizes, the first differing offset and the bytes
// around it, instead of two walls of bytes or a bare "false".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace apoio {

// Bytes `de` to `ate` (exclusive, cut at the end) in hexadecimal, the byte at
// `marca` in brackets.
inline std::string BytesEmHex(std::string_view b, size_t de, size_t ate, size_t marca) {
  std::string r;
  char hex[8];
  for (size_t i = de; i < std::min(ate, b.size()); ++i) {
    std::snprintf(hex, sizeof hex, i == marca ? "[%02X]" : " %02X ", unsigned(uint8_t(b[i])));
    r += hex;
  }
  return r.empty() ? "(fim)" : r;
}

inline testing::AssertionResult MesmosBytes(std::string_view obtido, std::string_view esperado) {
  const size_t comum = std::min(obtido.size(), esperado.size());
  const size_t i = size_t(std::mismatch(obtido.begin(), obtido.begin() + long(comum), esperado.begin()).first -
                          obtido.begin());
  if (i == comum && obtido.size() == esperado.size()) return testing::AssertionSuccess();
  const size_t de = i - std::min(i, size_t(8));
  return testing::AssertionFailure() << obtido.size() << " bytes obtidos, " << esperado.size()
                                     << " esperados; primeira diferença no byte " << i << ", a partir do byte " << de
                                     << ":\n  obtido:   " << BytesEmHex(obtido, de, i + 9, i)
                                     << "\n  esperado: " << BytesEmHex(esperado, de, i + 9, i);
}

}  // namespace apoio
