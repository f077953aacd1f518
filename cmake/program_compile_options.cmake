# How each source of the program is compiled where the program shares a
# process (the Linux program, programs.cmake) or a WebAssembly module (the
# web page, web/CMakeLists.txt) with its host: freestanding as on DOS, and
# with hw/program_names.h first, which gives its main and its operator new
# and delete the names that keep them apart from the host's.
set(PROGRAM_NAMES ${CMAKE_CURRENT_LIST_DIR}/../hw/program_names.h)
cmake_path(NORMAL_PATH PROGRAM_NAMES)
# GCC 12 crashes in the check that a delete matches its new when they have
# names of their own: its three warnings are off here, and stay on where the
# DOS build compiles the same sources (dos.cmake).
set(PROGRAM_COMPILE_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics -include ${PROGRAM_NAMES}
    "$<$<CXX_COMPILER_ID:GNU>:-Wno-free-nonheap-object;-Wno-mismatched-new-delete;-Wno-mismatched-dealloc>")
