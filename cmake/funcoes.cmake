# How the project declares what it builds.

# declarar_biblioteca(<nome> [SHARED] RAIZ <pasta> <fonte>...)
# A library, static unless SHARED. Its headers are named from RAIZ
# ("tradutor/engine/tts.h" from fontes/) inside the library and in everything
# that links it.
function(declarar_biblioteca nome)
  cmake_parse_arguments(PARSE_ARGV 1 B "SHARED" "RAIZ" "")
  if(NOT B_RAIZ)
    message(FATAL_ERROR "declarar_biblioteca(${nome}): falta RAIZ")
  endif()
  set(tipo STATIC)
  if(B_SHARED)
    set(tipo SHARED)
  endif()
  add_library(${nome} ${tipo} ${B_UNPARSED_ARGUMENTS})
  target_include_directories(${nome} PUBLIC ${B_RAIZ})
endfunction()
