/*
 * Provides a macro that embeds one pack file as read-only bytes and defines a function returning
 * its images. The assembler block puts the file between two hidden labels, the extern declarations
 * expose these to C++ as arrays, and the function passes both to image_set_of_block.
 */
#pragma once
// Image packs made at build time, pulled into the library by the assembler.
// LUMIDREX_IMAGE_PACK_DIR names the folder of the generated <name>.pack files.

#include <cstddef>

#include "lumidrex/film/ImageSet.h"

// Use it at namespace scope, since extern "C" blocks are not allowed inside functions. The labels
// are global symbols, so a given name can be embedded in only one source file of the library.
// LUMIDREX_IMAGE_PACK_DIR must be a string literal, because it is joined to the literals around
// it. .previous returns to the section that was active before, so the code that follows does not
// land in the pack's section.
#define LUMIDREX_EMBED_IMAGE_PACK(name)                                                          \
  asm(".section .rodata.lumidrex_pack_" #name ",\"a\",@progbits\n"                               \
      ".balign 16\n"                                                                             \
      ".globl lumidrex_pack_" #name "\n"                                                         \
      ".hidden lumidrex_pack_" #name "\n"                                                        \
      ".type lumidrex_pack_" #name ", @object\n"                                                 \
      "lumidrex_pack_" #name ":\n"                                                               \
      ".incbin \"" LUMIDREX_IMAGE_PACK_DIR "/" #name ".pack\"\n"                                 \
      ".globl lumidrex_pack_" #name "_end\n"                                                     \
      ".hidden lumidrex_pack_" #name "_end\n"                                                    \
      "lumidrex_pack_" #name "_end:\n"                                                           \
      ".size lumidrex_pack_" #name ", . - lumidrex_pack_" #name "\n"                             \
      ".previous\n");                                                                            \
  extern "C" __attribute__((visibility("hidden"))) const std::byte lumidrex_pack_##name[];     \
  extern "C" __attribute__((visibility("hidden"))) const std::byte lumidrex_pack_##name##_end[];\
  /* The pack's image set, made on first use; one object per pack. */                          \
  static const ::lumidrex::ImageSet& pack_set_##name() {                                       \
    static const ::lumidrex::ImageSet set =                                                    \
        ::lumidrex::image_set_of_block(lumidrex_pack_##name, lumidrex_pack_##name##_end);      \
    return set;                                                                                \
  }
