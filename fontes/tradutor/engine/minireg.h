// Read-only access to single registry values. The registry is the REGEDIT4
// text file TALVEN.REG in the system directory (else the installed default):
// "[HKEY_...\Key\Path]" lines open a key; '@="text"' sets its default value and
// '"Name"="text"' or '"Name"=dword:0000000a' a named one (strings with \\ and \" escapes).
// Key and value names are matched without regard to case; when a value is
// given twice, the later line holds, as an import would leave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ChaveRaiz { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };

enum : uint32_t { REG_SZ = 1, REG_DWORD = 4 };

// The 1-based position of the last `c` in the text, 0 when there is none.
size_t LastCharPos(char c, std::string_view texto);

// `caminho` is the key path, a backslash and the value name; a path that
// ends in a backslash names the key's default value. True when the value
// exists and has the expected type: then `dados` holds its bytes (a string
// with its terminating zero, a DWORD as four little-endian bytes).
bool RegReadValue(ChaveRaiz raiz, std::string_view caminho, uint32_t tipo, size_t& tamanho,
                  std::vector<uint8_t>& dados);
// A REG_SZ value without its terminating zero; the text is left as it was
// when there is none.
bool RegReadString(ChaveRaiz raiz, std::string_view caminho, std::string& texto);
// A REG_SZ value that names a file: a relative path is taken from the folder
// of TALVEN.REG (what that folder lacks, from the program's own data), so a
// copied data folder keeps its own voice.
bool RegReadPath(ChaveRaiz raiz, std::string_view caminho, std::string& texto);

}  // namespace engine
