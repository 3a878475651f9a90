// Text inside the program is Windows-1252 bytes; these convert at the edges.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

// Valid UTF-8 sequences that have a Windows-1252 byte become that byte; every
// other byte is taken as Windows-1252 already.
std::string Utf8Para1252(std::string_view texto);

// One Windows-1252 byte as UTF-8 (undefined bytes become U+FFFD).
std::string Cp1252ParaUtf8(unsigned char byte);

// A whole Windows-1252 text as UTF-8.
std::string Texto1252ParaUtf8(std::string_view texto);

// Typed text as Windows-1252 bytes, one per character; a character the code
// page lacks becomes "?", as in a Windows ANSI window.
std::string Digitado1252(std::string_view utf8);

// Upper and lower case of "a" to "z" alone, every other byte unchanged: the
// game's texts and the diphone synthesizer's rules are cased so.
constexpr unsigned char MaiusculaAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}
constexpr unsigned char MinusculaAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}
std::string MaiusculasAscii(std::string_view texto);

// Upper and lower case of Windows-1252, accented letters included: à-þ but
// ÷ pair with À-Þ but ×, and š œ ž ÿ with Š Œ Ž Ÿ; µ and ß have no pair.
unsigned char Maiuscula(unsigned char c);
unsigned char Minuscula(unsigned char c);
std::string Maiusculas(std::string_view texto);

// The letter a Portuguese letter is written on: "A" to "Z" for a letter of
// either case, with or without its accent (both "ã" and "Ã" give "A", "ç"
// gives "C"); 0 for anything else, "ñ" and "ß" among them.
unsigned char LetraBase(unsigned char c);

// The user's character type locale if it is UTF-8, else C.UTF-8: the screens
// exchange UTF-8 with X and with terminals, and a program that never calls
// setlocale runs in the C locale, where Xlib drops UTF-8 window titles and
// curses neither draws nor reads accented letters.
void UsarLocaleUtf8();

}  // namespace plataforma
