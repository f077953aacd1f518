# Building a program for the Linux target: its sources (the system's modules
# or a test's, with the run-time frame) become a shared object that the host
# executable links, so that the program's data lies in a segment of its own,
# which every start puts back as linked (session/program.h).
#
#   add_program_library(NAME SOURCES...)
#
# Each source is compiled as the web page's are (program_compile_options.cmake):
# the host starts the program as program_main, and the program allocates
# from its emulated heap while the host allocates from its own. The program
# finds its hardware calls in the host: an executable that links it exports
# hw:: and carries the machine's backend (hw/pc/hw_pc.cpp). Code that reaches
# the program's data is compiled position-independent, so that no variable
# of the program is copied into the executable, where a start would not put
# it back (host/program.cpp refuses to start one so copied).
include(${CMAKE_CURRENT_LIST_DIR}/program_compile_options.cmake)

# The emulated PC and the start (targets of this tree; an installed
# package's config names its own).
if(NOT DEFINED UNCHAINED_MACHINE_LIBRARIES)
    set(UNCHAINED_MACHINE_LIBRARIES pc program_start)
endif()

set(PROGRAM_HOST_SYMBOLS ${CMAKE_BINARY_DIR}/generated/program_host.list)
file(GENERATE OUTPUT ${PROGRAM_HOST_SYMBOLS} CONTENT "{\n  extern \"C++\" { hw::*; };\n};\n")

function(add_program_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
    set(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
    cmake_path(NORMAL_PATH root)

    add_library(${name} SHARED ${arg_SOURCES} ${root}/hw/runtime.cpp)
    target_include_directories(${name} PUBLIC ${root} ${root}/src)
    # Calls inside the program bind inside it, and its calls of hw:: go
    # straight through the global offset table.
    target_compile_options(${name} PRIVATE ${PROGRAM_COMPILE_OPTIONS} -fno-semantic-interposition -fno-plt)
    # Through program_compile.sh, as for DOS: C++ that no program can use
    # is named in one line (and ccache or another launcher still runs).
    set(launcher sh ${root}/cmake/program_compile.sh)
    get_target_property(launcher_given ${name} CXX_COMPILER_LAUNCHER)
    if(launcher_given)
        list(APPEND launcher ${launcher_given})
    endif()
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic -Wl,-z,now -Wl,-z,relro)

    # What an executable that links the program needs; hw::idle stands for
    # the backend's functions, so that the backend is linked in. The
    # executable's own code may reach the program only through the start
    # (host/program.cpp, which comes later on the link line):
    # the program is kept however the compiler's driver links by default.
    target_compile_options(${name} INTERFACE -fPIC)
    target_link_options(${name} INTERFACE -Wl,--no-as-needed -Wl,--dynamic-list=${PROGRAM_HOST_SYMBOLS}
                        -Wl,--require-defined=_ZN2hw4idleEv)
    target_link_libraries(${name} INTERFACE ${UNCHAINED_MACHINE_LIBRARIES})
endfunction()
