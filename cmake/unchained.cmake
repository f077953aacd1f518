# Building a program with the display library for every target:
#
#   add_unchained_program(NAME SOURCES files... [DATA files...] [WEB ON])
#
# makes, from the program's sources and the library's modules,
#   NAME.COM  in ${CMAKE_BINARY_DIR}/dos (NAME in capitals; target NAME_com):
#             the DOS program, with the machine check and the rules of every
#             DOS program here (dos.cmake)
#   NAME      in the current binary directory: the program on the emulated
#             PC (programs.cmake) with the Linux front end and its options
#             (host/program_main.cpp)
#   NAME.html with WEB ON, beside NAME, when emscripten is installed: the
#             program in a web page (target NAME_web)
# The DATA files are copied beside NAME.COM and beside NAME, where the
# program opens them by name from its current directory; the Linux program
# takes the directory that holds the first of them as that directory. A
# DATA file may be one the build makes (the output of add_custom_command,
# here or in a directory read before this one), copied once it is made.
# UNCHAINED_FONT names the library's font, crystal.fnt.
#
# This tree builds the credits with the same function (unchained_program,
# which takes a few keywords of the tree's own) and so does a project that
# finds the installed package (unchainedConfig.cmake). What differs between
# the two is named by these variables, set before the function is called:
#   UNCHAINED_MODULE_SOURCES   the library's modules (for both targets)
#   UNCHAINED_MODULE_TABLES    the modules' tables (the bobs' sine tables),
#                              which come after the program's own sources
#   UNCHAINED_MODULE_DEPENDS   targets that make those tables, if any
#   UNCHAINED_HOST_LIBRARIES   the Linux front end as a library
#   UNCHAINED_MACHINE_LIBRARIES  the emulated PC and the program's start
#                              (programs.cmake)
#   UNCHAINED_WEB_LIBRARIES    the folder with what every page shares, as
#                              WebAssembly (web/CMakeLists.txt, LIBRARIES)
#   UNCHAINED_WEB_DEPENDS      the target that builds it, if any
# The sources the function compiles (hw/, src/, host/program_main.cpp) are
# found beside this file's folder, in the tree and in an installation alike.
include(${CMAKE_CURRENT_LIST_DIR}/dos.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/programs.cmake)

# Stops the configure with `text` as one line: CMake wraps a message's
# paragraphs, but not one that starts with a space.
macro(unchained_fault text)
    message(FATAL_ERROR " ${text}")
endmacro()

function(add_unchained_program name)
    # Checked one by one, so that a mistake is named in one line.
    set(usage "(it takes SOURCES files... [DATA files...] [WEB ON])")
    set(keyword)
    set(sources)
    set(data)
    set(web OFF)
    foreach(argument ${ARGN})
        if(argument MATCHES "^(SOURCES|DATA|WEB)$")
            set(keyword ${argument})
        elseif(NOT keyword OR (NOT keyword STREQUAL "WEB" AND argument MATCHES "^[A-Z][A-Z0-9_]*$"
                               AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${argument}))
            # A word in capitals that names no file is a keyword mistyped.
            unchained_fault("add_unchained_program(${name}): unknown keyword '${argument}' ${usage}")
        elseif(keyword STREQUAL "SOURCES")
            list(APPEND sources ${argument})
        elseif(keyword STREQUAL "DATA")
            list(APPEND data ${argument})
        elseif(keyword STREQUAL "WEB" AND NOT web_given AND argument MATCHES "^(ON|OFF|TRUE|FALSE|YES|NO|1|0)$")
            set(web ${argument})
            set(web_given TRUE)
        else()
            unchained_fault("add_unchained_program(${name}): unknown keyword '${argument}' ${usage}")
        endif()
    endforeach()
    if(NOT sources)
        unchained_fault("add_unchained_program(${name}): no SOURCES given")
    endif()
    set(web_argument)
    if(web)
        set(web_argument WEB)
    endif()
    unchained_program(${name} SOURCES ${sources} DATA ${data} ${web_argument})
endfunction()

# add_unchained_program's work, with the tree's own keywords for the
# credits:
#   DOS_TEXT SYMBOL FILE FONT the DOS program's built-in text, read as SYMBOL,
#                             made from FILE and checked against FONT
#                             (add_dos_program's TEXT)
#   MAIN file                 the Linux program's main in place of host/program_main.cpp
#   OUTPUT_DIRECTORY dir      where the Linux program goes
function(unchained_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WEB" "MAIN;OUTPUT_DIRECTORY" "SOURCES;DATA;DOS_TEXT")
    get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
    if(NOT name MATCHES "^[A-Za-z0-9_]+$")
        unchained_fault("add_unchained_program: '${name}' is not a DOS file name (letters, digits, _)")
    endif()
    string(LENGTH "${name}" name_length)
    if(name_length GREATER 8)
        unchained_fault("add_unchained_program: '${name}' is longer than the 8 characters of a DOS file name")
    endif()

    set(sources)
    foreach(source ${arg_SOURCES})
        get_filename_component(path ${source} ABSOLUTE)
        if(NOT EXISTS ${path})
            unchained_fault("add_unchained_program(${name}): source '${source}' does not exist (${path})")
        endif()
        list(APPEND sources ${path})
    endforeach()
    # A DATA file either exists now or is made by the build: a relative
    # name is a file of the source directory or, when there is none, the
    # output of a rule in the binary directory (where add_custom_command
    # puts a relative OUTPUT). Which rule makes each file is looked for
    # once this directory has been read, so that the rule may come after
    # the call (unchained_check_data).
    set(data)
    set(data_names)
    foreach(file ${arg_DATA})
        get_filename_component(path ${file} ABSOLUTE)
        if(NOT EXISTS ${path} AND NOT IS_ABSOLUTE ${file})
            get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
        endif()
        if(IS_DIRECTORY ${path})
            unchained_fault("add_unchained_program(${name}): DATA file '${file}' is a directory (${path})")
        endif()
        list(APPEND data_names "[[${file}]]" "[[${path}]]")
        list(APPEND data ${path})
    endforeach()

    string(TOUPPER ${name} dos_name)
    string(TOLOWER ${name} linux_name)

    # The DOS program: the modules, the program, and an 8086 machine check
    # first (std/machine_gate.S).
    set(dos_text)
    if(arg_DOS_TEXT)
        set(dos_text TEXT ${arg_DOS_TEXT})
    endif()
    add_dos_program(${dos_name} ${UNCHAINED_MODULE_SOURCES} ${sources} ${UNCHAINED_MODULE_TABLES}
                    ${root}/src/std/machine_gate.S
                    INCLUDES ${CMAKE_BINARY_DIR}/generated
                    DEPENDS ${UNCHAINED_MODULE_DEPENDS}
                    ${dos_text})

    # The Linux program: the program as a shared object, and the front end.
    add_program_library(${linux_name}_program
                        SOURCES ${UNCHAINED_MODULE_SOURCES} ${sources} ${UNCHAINED_MODULE_TABLES})
    if(UNCHAINED_MODULE_DEPENDS)
        add_dependencies(${linux_name}_program ${UNCHAINED_MODULE_DEPENDS})
    endif()
    set(main ${root}/host/program_main.cpp)
    if(arg_MAIN)
        set(main ${arg_MAIN})
    endif()
    # Where the Linux program and its copy of the data go.
    if(arg_OUTPUT_DIRECTORY)
        set(linux_directory ${arg_OUTPUT_DIRECTORY})
    elseif(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
        set(linux_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    else()
        set(linux_directory ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    add_executable(${linux_name} ${main})
    set_target_properties(${linux_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${linux_directory} CXX_STANDARD 17)
    set_target_properties(${linux_name}_program PROPERTIES CXX_STANDARD 17)
    target_link_libraries(${linux_name} PRIVATE ${UNCHAINED_HOST_LIBRARIES} ${linux_name}_program ${dos_name}_heap)
    if(NOT arg_MAIN)
        set(first_data)
        if(data)
            list(GET data 0 first_data)
            get_filename_component(first_data ${first_data} NAME)
        endif()
        target_compile_definitions(${linux_name} PRIVATE PROGRAM_NAME="${linux_name}"
                                   PROGRAM_DATA_FILE="${first_data}" PROGRAM_HEAP_HEADER="${dos_name}_heap.h"
                                   PROGRAM_HEAP_START=${dos_name}_HEAP_START)
    endif()

    # The data beside both programs, copied again when it changes. A copy
    # that another program's data target makes already (the same font
    # beside two programs) is that target's: one rule for each file.
    if(data)
        set(copies)
        set(copied_by)
        foreach(file ${data})
            get_filename_component(file_name ${file} NAME)
            foreach(directory ${CMAKE_BINARY_DIR}/dos ${linux_directory})
                set(copy ${directory}/${file_name})
                if(copy STREQUAL file)
                    list(APPEND copies ${copy})  # made where it is used
                    continue()
                endif()
                get_property(owner GLOBAL PROPERTY "UNCHAINED_COPY_${copy}")
                if(owner)
                    list(APPEND copied_by ${owner})
                    continue()
                endif()
                set_property(GLOBAL PROPERTY "UNCHAINED_COPY_${copy}" ${linux_name}_data)
                add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
                                   DEPENDS ${file} VERBATIM)
                list(APPEND copies ${copy})
            endforeach()
        endforeach()
        add_custom_target(${linux_name}_data ALL DEPENDS ${copies})
        if(copied_by)
            list(REMOVE_DUPLICATES copied_by)
            add_dependencies(${linux_name}_data ${copied_by})
        endif()
        add_dependencies(${linux_name} ${linux_name}_data)
        list(JOIN data_names " " data_names)
        cmake_language(EVAL CODE "cmake_language(DEFER CALL unchained_check_data ${name} ${linux_name}_data ${data_names})")
    endif()

    if(arg_WEB)
        unchained_web_page(${linux_name} ${dos_name} ${linux_directory} "${data}")
        if(TARGET ${linux_name}_web AND data)
            add_dependencies(${linux_name}_web ${linux_name}_data)
        endif()
    endif()
endfunction()

# Run when the directory of add_unchained_program(NAME) has been read: each
# DATA file (given as its name and its path) that does not exist must be the
# output of a rule of the build. One made in another directory is made by
# that directory's targets: the program's data target `target` waits for
# its custom targets, which the generators of Makefiles need to build it
# first (a rule's output is known in its own directory only).
function(unchained_check_data name target)
    set(directories ${CMAKE_SOURCE_DIR})
    set(all_directories)
    while(directories)
        list(POP_FRONT directories directory)
        list(APPEND all_directories ${directory})
        get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${subdirectories})
    endwhile()
    set(arguments ${ARGN})
    while(arguments)
        list(POP_FRONT arguments file path)
        set(maker)
        foreach(directory ${CMAKE_CURRENT_SOURCE_DIR} ${all_directories})
            get_property(generated SOURCE ${path} DIRECTORY ${directory} PROPERTY GENERATED)
            if(generated)
                set(maker ${directory})
                break()
            endif()
        endforeach()
        if(NOT maker AND NOT EXISTS ${path})
            get_filename_component(shown ${file} ABSOLUTE)
            unchained_fault("add_unchained_program(${name}): DATA file '${file}' does not exist (${shown}), and no rule of the build makes it")
        endif()
        if(maker AND NOT maker STREQUAL CMAKE_CURRENT_SOURCE_DIR)
            get_property(targets DIRECTORY ${maker} PROPERTY BUILDSYSTEM_TARGETS)
            foreach(other ${targets})
                get_target_property(type ${other} TYPE)
                if(type STREQUAL "UTILITY")
                    add_dependencies(${target} ${other})
                endif()
            endforeach()
        endif()
    endwhile()
endfunction()

# NAME.html in `directory`: the program's own sources compiled by emscripten
# and linked with what every page shares, prebuilt with the library
# (UNCHAINED_WEB_LIBRARIES: the page's side, the machine and the modules;
# web/CMakeLists.txt), when emscripten is installed and those are there.
function(unchained_web_page name dos_name directory data)
    get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
    find_program(EMXX em++)
    set(libraries ${UNCHAINED_WEB_LIBRARIES}/libunchained_web_modules.a
                  ${UNCHAINED_WEB_LIBRARIES}/libunchained_web_host.a)
    if(NOT EMXX)
        message(STATUS "${name}.html is not built: it needs emscripten (em++)")
        return()
    endif()
    if(NOT UNCHAINED_WEB_DEPENDS AND NOT EXISTS ${UNCHAINED_WEB_LIBRARIES}/libunchained_web_host.a)
        message(STATUS "${name}.html is not built: the library was installed without its pages' WebAssembly "
                       "(${UNCHAINED_WEB_LIBRARIES}), which needs emscripten where it is built")
        return()
    endif()
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.web)
    file(MAKE_DIRECTORY ${work})
    # Debian's emscripten runs its JavaScript tools with the machine's node,
    # which may not look where Debian keeps their modules.
    set(emxx ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs:$ENV{NODE_PATH}" ${EMXX})
    include(${root}/web/page_link_options.cmake)

    # Where its DOS program's heap starts.
    set(HEAP_HEADER ${dos_name}_heap.h)
    set(HEAP_START ${dos_name}_HEAP_START)
    set(PAGE_NAME ${name})
    configure_file(${root}/web/page_heap.cpp.in ${work}/page_heap.cpp @ONLY)
    # The program's sources: its target's, less the modules and the run-time
    # frame that the prebuilt modules hold, compiled as those were (-O3).
    set(shared)
    foreach(source ${UNCHAINED_MODULE_SOURCES} ${UNCHAINED_MODULE_TABLES} ${root}/hw/runtime.cpp)
        cmake_path(NORMAL_PATH source)
        list(APPEND shared ${source})
    endforeach()
    get_target_property(target_sources ${name}_program SOURCES)
    set(sources)
    foreach(source ${target_sources})
        cmake_path(NORMAL_PATH source)
        if(source MATCHES "\\.cpp$" AND NOT source IN_LIST shared)
            list(APPEND sources ${source})
        endif()
    endforeach()
    set(compile_options -std=c++17 -O3 -DNDEBUG -Wall -Wextra -fno-exceptions -fno-rtti -fno-threadsafe-statics
                        ${PAGE_POINTER_CHECKS} -include ${PROGRAM_NAMES} -I${root} -I${root}/src)
    set(objects)
    foreach(source ${sources} ${work}/page_heap.cpp)
        get_filename_component(object_name ${source} NAME)
        set(object ${work}/${object_name}.o)
        set(options ${compile_options})
        if(source STREQUAL ${work}/page_heap.cpp)
            set(options -std=c++17 -O3 -I${CMAKE_BINARY_DIR}/generated)
        endif()
        add_custom_command(
            OUTPUT ${object}
            COMMAND sh ${root}/cmake/program_compile.sh ${emxx} ${options} -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source}
            DEPFILE ${object}.d
            COMMENT "Compiling ${object_name} for ${name}.html"
            VERBATIM)
        list(APPEND objects ${object})
    endforeach()

    # The page around the program: its name, and no dropped text or font.
    file(READ ${root}/web/page.html shell)
    set(hint "Esc ends the credits. Drop a <code>.txt</code> text or a <code>.fnt</code> font file on the\n    page to run them with it.")
    foreach(pair "<title>Credits</title>;<title>${name}</title>" "${hint};Keys go to the program."
                 "The credits have ended (status 0).;The program has ended (status 0).")
        list(GET pair 0 from)
        list(GET pair 1 to)
        string(FIND "${shell}" "${from}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${root}/web/page.html no longer holds '${from}': update cmake/unchained.cmake")
        endif()
        string(REPLACE "${from}" "${to}" shell "${shell}")
    endforeach()
    file(CONFIGURE OUTPUT ${work}/page.html CONTENT "${shell}" @ONLY)
    set(page_files)
    foreach(file ${data})
        get_filename_component(file_name ${file} NAME)
        list(APPEND page_files --embed-file ${file}@/dos/${file_name})
    endforeach()
    # Linked at -O2: the objects are optimised already, and the link's -O3
    # took twice as long for a page 4 % smaller.
    add_custom_command(
        OUTPUT ${directory}/${name}.html
        COMMAND ${emxx} -O2 ${objects} -Wl,--whole-archive ${libraries} -Wl,--no-whole-archive ${PAGE_LINK_OPTIONS}
                -sEXPORTED_FUNCTIONS=${PAGE_EXPORTED_FUNCTIONS} --shell-file ${work}/page.html ${page_files} -o ${work}/${name}.html
        COMMAND ${CMAKE_COMMAND} -E copy ${work}/${name}.html ${directory}/${name}.html
        DEPENDS ${objects} ${libraries} ${work}/page.html ${data}
        COMMENT "Linking the page ${name}.html"
        VERBATIM)
    add_custom_target(${name}_web ALL DEPENDS ${directory}/${name}.html)
    add_dependencies(${name}_web ${dos_name}_com ${UNCHAINED_WEB_DEPENDS})
endfunction()
