# Cross build for MS-DOS with Debian's clang and lld (packages clang, lld):
#   cmake -S . -B build-dos --toolchain cmake/msdos.cmake && cmake --build build-dos
# leaves build-dos/ZAV.EXE, a COM image for a 386 or later in real mode: code,
# data and stack in one 64 KiB segment (the tiny model). The code is 32-bit
# code made to run in 16-bit real mode (-m16). There is no C library for this
# target: the program brings the few routines it needs (src/platform/dos/).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ZAV_MSDOS ON)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none)

# -march=i386: anything newer lets the compiler use instructions (CMOV) that
# an emulated 386 does not run. No threads, no exceptions, no unwinding, no C
# or C++ library headers but the compiler's own freestanding ones. Arguments
# in registers, the rest popped by the function called (-mrtd), and no frame
# pointer: in 16-bit code every 32-bit access costs a prefix byte, and the
# program must fit its segment. The whole program is
# optimised at the link (-flto), across its files, and identical functions
# are kept once (--icf=safe): about 2 KB less.
set(ZAV_MSDOS_FLAGS "-march=i386 -m16 -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics -nostdinc++ -nostdlibinc \
-ffunction-sections -fdata-sections -fomit-frame-pointer -mregparm=3 -mrtd -flto")
set(CMAKE_CXX_FLAGS_INIT "${ZAV_MSDOS_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-march=i386 -m16")

# ld.lld links the ELF file that objcopy turns into the flat image; the
# layout is the project's linker script.
# The archive of the program's objects, which are LLVM bitcode, needs LLVM's
# archiver for its index (package llvm).
find_program(ZAV_MSDOS_LINKER NAMES ld.lld REQUIRED)
find_program(CMAKE_OBJCOPY NAMES llvm-objcopy objcopy REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib REQUIRED)
set(CMAKE_CXX_LINK_EXECUTABLE
  "${ZAV_MSDOS_LINKER} -m elf_i386 --gc-sections --icf=safe <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

# A test program of CMake's cannot be linked without the layout: the
# compiler is checked by building a library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
