// Conversions between Windows-1252 and UTF-8 through iconv.
#include "plataforma/texto1252.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstring>

namespace plataforma {
namespace {

// Converts one sequence with a fresh conversion state; empty on failure.
std::string Converter(const char* para, const char* de, std::string_view entrada) {
  // Each call opens and closes its own descriptor, so no shift state carries over from one
  // sequence to the next.
  iconv_t cd = iconv_open(para, de);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // One CP1252 byte gives at most three UTF-8 bytes, and one UTF-8 sequence at most one CP1252
  // byte, so sixteen bytes hold any result here.
  char saida[16];
  // iconv takes a non-const char** but does not write the input.
  char* in = const_cast<char*>(entrada.data());
  size_t inLeft = entrada.size();
  char* out = saida;
  size_t outLeft = sizeof saida;
  size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
  iconv_close(cd);
  // A failure (unmappable, invalid or incomplete input) or input left unread gives an empty
  // string, which callers treat as "no mapping".
  if (r == static_cast<size_t>(-1) || inLeft != 0) return {};
  // iconv has advanced out past the last byte written.
  return std::string(saida, out);
}

// Length of the UTF-8 sequence that a lead byte announces, 0 for a non-lead.
size_t TamanhoSequencia(unsigned char c) {
  // The bounds 0xC2 and 0xF4 leave out the overlong two-byte leads and leads beyond U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// Length of the UTF-8 sequence a lead byte starts (1 for anything else, so
// a stray byte is consumed alone).
size_t TamanhoDigitado(unsigned char c) {
  // Unlike TamanhoSequencia, any byte from 0xC0 up counts as a lead, so a malformed lead such as
  // 0xF8 still takes four bytes.
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string Utf8Para1252(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (size_t i = 0; i < texto.size();) {
    unsigned char c = static_cast<unsigned char>(texto[i]);
    size_t n = TamanhoSequencia(c);
    // A sequence cut short by the end of the text falls through and is copied byte by byte.
    if (n > 0 && i + n <= texto.size()) {
      std::string byte = Converter("CP1252", "UTF-8", texto.substr(i, n));
      // For example E2 82 AC ("€") becomes 0x80; an unmapped sequence copies its lead byte here
      // and its continuation bytes on the next passes.
      if (byte.size() == 1) {
        saida += byte;
        i += n;
        continue;
      }
    }
    saida += static_cast<char>(c);
    ++i;
  }
  return saida;
}

std::string Cp1252ParaUtf8(unsigned char byte) {
  // ASCII is the same in both encodings and skips iconv.
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  char c = static_cast<char>(byte);
  std::string r = Converter("UTF-8", "CP1252", std::string_view(&c, 1));
  // EF BF BD is U+FFFD in UTF-8, given when iconv refuses the byte.
  return r.empty() ? std::string("\xEF\xBF\xBD") : r;
}

std::string Texto1252ParaUtf8(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (unsigned char c : texto) r += c < 0x80 ? std::string(1, static_cast<char>(c)) : Cp1252ParaUtf8(c);
  return r;
}

std::string Digitado1252(std::string_view utf8) {
  std::string bytes;
  for (size_t i = 0; i < utf8.size();) {
    // The min keeps a truncated sequence at the end from reading past the text.
    size_t n = std::min(TamanhoDigitado(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    std::string convertido = Utf8Para1252(utf8.substr(i, n));
    // Utf8Para1252 returns at least one byte per input byte, so convertido[0] exists; "ñ" (C3 B1)
    // gives 0xF1, while E4 B8 AD stays three bytes and gives "?".
    bytes += n == 1 || convertido.size() == 1 ? convertido[0] : '?';
    i += n;
  }
  return bytes;
}

std::string MaiusculasAscii(std::string_view texto) {
  std::string r(texto);
  for (char& c : r) c = static_cast<char>(MaiusculaAscii(static_cast<unsigned char>(c)));
  return r;
}

unsigned char Maiuscula(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}

unsigned char Minuscula(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

std::string Maiusculas(std::string_view texto) {
  std::string r(texto);
  for (char& c : r) c = static_cast<char>(Maiuscula(static_cast<unsigned char>(c)));
  return r;
}

unsigned char LetraBase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 'A' && c <= 'Z') return c;
  // The accented letters of Portuguese, upper and lower case 32 apart.
  switch (c >= 0xE0 ? c - 32 : c) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: return 'A';  // À Á Â Ã
    case 0xC9: case 0xCA: return 'E';                        // É Ê
    case 0xCD: return 'I';                                   // Í
    case 0xD3: case 0xD4: case 0xD5: return 'O';             // Ó Ô Õ
    case 0xDA: case 0xDC: return 'U';                        // Ú Ü
    case 0xC7: return 'C';                                   // Ç
    default: return 0;
  }
}

void UsarLocaleUtf8() {
  // An empty name takes the locale from the environment; null means the environment names one that
  // cannot be set.
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (!locale || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace plataforma
