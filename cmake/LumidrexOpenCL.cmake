# Embeds an OpenCL program into a target as text, findable at run time by symbol name.
#
# lumidrex_embed_opencl_program(<target> NAME <name> ENTRY <file.cl> [INCLUDE_DIRS <dirs...>])
#
# embed_opencl.py inlines the quoted includes of ENTRY (beside the including file, then
# INCLUDE_DIRS in order) with #line markers into one text. An assembler file puts that
# text under the symbol <name> with "." and "/" replaced by "_", followed by a NUL, and
# its length (unsigned 32-bit, NUL not counted) under <symbol>_len. Both symbols are
# exported from executables that link the target, so dlsym finds them.

find_program(LUMIDREX_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

function(lumidrex_embed_opencl_program target)
  cmake_parse_arguments(ARG "" "NAME;ENTRY" "INCLUDE_DIRS" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_ENTRY)
    message(FATAL_ERROR "lumidrex_embed_opencl_program: NAME and ENTRY are required")
  endif()
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT "ASM" IN_LIST languages)
    message(FATAL_ERROR "lumidrex_embed_opencl_program needs the ASM language of the project")
  endif()

  # Beside this file, whichever folder includes it and calls.
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_opencl.py")
  string(REGEX REPLACE "[./]" "_" symbol "${ARG_NAME}")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/opencl")
  set(text "${out_dir}/${symbol}.cl")
  set(depfile "${out_dir}/${symbol}.cl.d")
  set(asm "${out_dir}/${symbol}.S")
  file(MAKE_DIRECTORY "${out_dir}")

  set(include_args)
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    list(APPEND include_args -I "${dir}")
  endforeach()
  add_custom_command(
    OUTPUT "${text}"
    COMMAND "${LUMIDREX_SYSTEM_PYTHON3}" "${script}"
            --entry "${ARG_ENTRY}" --output "${text}" --depfile "${depfile}"
            --root "${PROJECT_SOURCE_DIR}" ${include_args}
    DEPENDS "${ARG_ENTRY}" "${script}"
    DEPFILE "${depfile}"
    COMMENT "Flattening OpenCL program ${ARG_NAME}"
    VERBATIM)

  file(CONFIGURE OUTPUT "${asm}" CONTENT [[
    .section .rodata
    .balign 16
    .global @symbol@
    .type @symbol@, @object
@symbol@:
    .incbin "@text@"
    .byte 0
.L@symbol@_end:
    .size @symbol@, .L@symbol@_end - @symbol@
    .balign 4
    .global @symbol@_len
    .type @symbol@_len, @object
@symbol@_len:
    .long .L@symbol@_end - @symbol@ - 1
    .size @symbol@_len, 4
    .section .note.GNU-stack,"",@progbits
]] @ONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${text}")
  target_sources(${target} PRIVATE "${asm}" "${text}")

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope INTERFACE)
  endif()
  # Pull the object out of a static archive and put both symbols in the dynamic table.
  target_link_options(${target} ${scope}
    "LINKER:--undefined=${symbol}"
    "LINKER:--export-dynamic-symbol=${symbol}"
    "LINKER:--export-dynamic-symbol=${symbol}_len")
endfunction()
