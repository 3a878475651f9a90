// What the engine's loaders share: bounded line reading of its data files,
// Windows-1252 case conversion with the accented letters, trimming and
// whole-text integers.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "plataforma/texto1252.h"

namespace engine {

// Longest line a loader looks at; the rest of a longer line is skipped.
inline constexpr size_t kMaxLinha = 65536;

// Calls `linha` for every line of the file, in order. A line ends at LF or
// CR LF (the CR is not part of it); the last one needs no line end; a line is
// cut to `limite` bytes. Stops early when `linha` returns false. False when
// the file cannot be opened; a read error of an opened file throws
// plataforma::ErroDeLeitura (a std::ios_base::failure).
bool LerLinhas(std::string_view caminho, size_t limite,
               const std::function<bool(std::string_view)>& linha);

using plataforma::Maiuscula;
using plataforma::Maiusculas;
using plataforma::Minuscula;

// Removes the bytes 0 to 32 at both ends.
std::string_view Aparar(std::string_view s);

// A whole text read as a decimal integer with an optional sign; false when
// it is anything else (empty, other characters, out of the int range).
bool LerInteiro(std::string_view s, int& valor);

}  // namespace engine
