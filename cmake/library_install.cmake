# The display library as an installed CMake package, `unchained`: a project
# of its own then needs only
#   find_package(unchained REQUIRED)
#   add_unchained_program(mydemo SOURCES mydemo.cpp DATA myfont.fnt)
# (cmake/unchained.cmake). Installed:
#   share/unchained/   the modules (src/: headers, sources, the drawing loops
#                      in assembly, the bobs' sine tables as this build made
#                      them), the run-time frame and the hardware interface
#                      (hw/: its headers, the DOS backend with its start-up
#                      code and linker script, the emulated PC's headers),
#                      the Linux program's main and the front end's headers
#                      (host/, session/, util/), how a page is linked
#                      (web/) and the build helpers (cmake/): the function compiles
#                      the modules with each program, for DOS (one link-time
#                      optimised .COM) and for Linux (the program's shared
#                      object)
#   lib/unchained/     the Linux front end and the emulated PC, as static
#                      libraries (UNCHAINED_INSTALLED_LIBRARIES); in web/,
#                      what every program's page shares, as WebAssembly
#   lib/cmake/unchained/  unchainedConfig.cmake and its version file
set(UNCHAINED_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/unchained)
set(UNCHAINED_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/unchained)
set(UNCHAINED_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/unchained)

# The libraries a Linux program of the package links, each with the ones
# it needs among them (as their targets here link them).
set(UNCHAINED_INSTALLED_LIBRARIES host_frontend credits_options command_line session output_file
                                  program_start pc printable)
install(TARGETS ${UNCHAINED_INSTALLED_LIBRARIES} ARCHIVE DESTINATION ${UNCHAINED_LIB_DIR})

# The modules, whole; the credits are no part of the library.
foreach(module std vga palette font bitmap sinbobs)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${module} DESTINATION ${UNCHAINED_SHARE_DIR}/src)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/generated/sine_tables.cpp DESTINATION ${UNCHAINED_SHARE_DIR}/src/sinbobs)
install(FILES ${PROJECT_SOURCE_DIR}/src/sources.cmake DESTINATION ${UNCHAINED_SHARE_DIR}/src)
install(FILES ${PROJECT_SOURCE_DIR}/hw/hw.h ${PROJECT_SOURCE_DIR}/hw/runtime.h ${PROJECT_SOURCE_DIR}/hw/runtime.cpp
              ${PROJECT_SOURCE_DIR}/hw/program_names.h ${PROJECT_SOURCE_DIR}/hw/program_memory.h
        DESTINATION ${UNCHAINED_SHARE_DIR}/hw)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/hw/dos DESTINATION ${UNCHAINED_SHARE_DIR}/hw)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/hw/pc/ DESTINATION ${UNCHAINED_SHARE_DIR}/hw/pc FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_SOURCE_DIR}/host/program_main.cpp DESTINATION ${UNCHAINED_SHARE_DIR}/host)
foreach(directory host session util)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${directory}/ DESTINATION ${UNCHAINED_SHARE_DIR}/${directory}
            FILES_MATCHING PATTERN "*.h")
endforeach()
# The page's: what every program's page shares, prebuilt by emscripten
# (web.cmake), and how a program's page is linked. Without emscripten there
# is none, and add_unchained_program builds no page.
install(FILES ${PROJECT_SOURCE_DIR}/web/page_link_options.cmake ${PROJECT_SOURCE_DIR}/web/page_heap.cpp.in
              ${PROJECT_SOURCE_DIR}/web/page.html
        DESTINATION ${UNCHAINED_SHARE_DIR}/web)
if(TARGET web_libraries)
    install(FILES ${WEB_LIBRARIES_DIR}/libunchained_web_host.a ${WEB_LIBRARIES_DIR}/libunchained_web_modules.a
            DESTINATION ${UNCHAINED_LIB_DIR}/web)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/cmake/unchained.cmake ${PROJECT_SOURCE_DIR}/cmake/dos.cmake
              ${PROJECT_SOURCE_DIR}/cmake/programs.cmake ${PROJECT_SOURCE_DIR}/cmake/program_compile_options.cmake
              ${PROJECT_SOURCE_DIR}/cmake/program_compile.sh
        DESTINATION ${UNCHAINED_SHARE_DIR}/cmake)

include(CMakePackageConfigHelpers)
file(RELATIVE_PATH UNCHAINED_CONFIG_TO_PREFIX /prefix/${UNCHAINED_CONFIG_DIR} /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/unchainedConfig.cmake.in
               ${CMAKE_BINARY_DIR}/package/unchainedConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/unchainedConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/unchainedConfig.cmake
              ${CMAKE_BINARY_DIR}/package/unchainedConfigVersion.cmake
        DESTINATION ${UNCHAINED_CONFIG_DIR})
