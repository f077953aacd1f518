# The web page (web/): the target `web` builds it with emscripten into its
# own build folder, ${CMAKE_BINARY_DIR}/web, from what this build makes
# (crystal.fnt, the DOS program's heap, the credits' text, the DOS program
# and the floppy's loader as a source) and with the sources of the targets
# that own them (the program, the machine, the run the front ends share). It is
# no part of `all`, and a machine without emscripten builds everything else.
find_program(EMCMAKE emcmake)
set(WEB_BINARY_DIR ${CMAKE_BINARY_DIR}/web)
set(WEB_LIBRARIES_DIR ${CMAKE_BINARY_DIR}/web_libraries)
if(EMCMAKE)
    # Debian's emscripten runs its JavaScript tools with the machine's node,
    # which may not look where Debian keeps their modules.
    set(web_env ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs:$ENV{NODE_PATH}")
    add_custom_target(web
        COMMAND ${web_env} ${EMCMAKE} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/web -B ${WEB_BINARY_DIR}
                -DCMAKE_BUILD_TYPE=Release -DCRYSTAL_FONT=${CRYSTAL_FONT}
                -DGENERATED_DIR=${CMAKE_BINARY_DIR}/generated
                "-DPROGRAM_SOURCES=$<JOIN:$<TARGET_PROPERTY:credits_program,SOURCES>,|>"
                "-DMACHINE_SOURCES=$<JOIN:$<TARGET_PROPERTY:pc,SOURCES>,|>"
                "-DSESSION_SOURCES=$<JOIN:$<TARGET_PROPERTY:session,SOURCES>,|>"
                "-DPRINTABLE_SOURCES=$<JOIN:$<TARGET_PROPERTY:printable,SOURCES>,|>"
                "-DTEXT_SOURCES=$<JOIN:$<TARGET_PROPERTY:program_text,SOURCES>,|>|$<JOIN:$<TARGET_PROPERTY:credits_text,SOURCES>,|>|$<JOIN:$<TARGET_PROPERTY:input_file,SOURCES>,|>|$<JOIN:$<TARGET_PROPERTY:dos_media,SOURCES>,|>|$<JOIN:$<TARGET_PROPERTY:credits_com_file,SOURCES>,|>|$<JOIN:$<TARGET_PROPERTY:floppy_image,SOURCES>,|>|$<JOIN:$<TARGET_PROPERTY:dos_build,SOURCES>,|>"
        COMMAND ${web_env} ${CMAKE_COMMAND} --build ${WEB_BINARY_DIR}
        COMMENT "Building the web page into ${WEB_BINARY_DIR}/index.html"
        USES_TERMINAL
        VERBATIM)
    add_dependencies(web crystal_font CREDITS_heap sine_tables credits_text_source dos_build)

    # What every program's page shares (web/CMakeLists.txt, LIBRARIES),
    # built with the tree and installed with the package, so that a page
    # compiles only its program's own sources (unchained.cmake). Its build
    # folder is configured once; it configures itself again when
    # web/CMakeLists.txt changes.
    set(web_libraries ${WEB_LIBRARIES_DIR})
    add_custom_command(
        OUTPUT ${web_libraries}/CMakeCache.txt
        COMMAND ${web_env} ${EMCMAKE} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/web -B ${web_libraries}
                -DCMAKE_BUILD_TYPE=Release -DLIBRARIES=ON
                "-DMODULE_SOURCES=$<JOIN:${UNCHAINED_MODULE_SOURCES};${UNCHAINED_MODULE_TABLES};${PROJECT_SOURCE_DIR}/hw/runtime.cpp,|>"
                "-DMACHINE_SOURCES=$<JOIN:$<TARGET_PROPERTY:pc,SOURCES>,|>"
                "-DSESSION_SOURCES=$<JOIN:$<TARGET_PROPERTY:session,SOURCES>,|>"
                "-DPRINTABLE_SOURCES=$<JOIN:$<TARGET_PROPERTY:printable,SOURCES>,|>"
        DEPENDS ${PROJECT_SOURCE_DIR}/web/CMakeLists.txt
        COMMENT "Configuring the pages' shared WebAssembly in ${web_libraries}"
        VERBATIM)
    add_custom_target(web_libraries ALL
        COMMAND ${web_env} ${CMAKE_COMMAND} --build ${web_libraries}
        DEPENDS ${web_libraries}/CMakeCache.txt
        COMMENT "Building the pages' shared WebAssembly"
        VERBATIM)
    add_dependencies(web_libraries sine_tables)
else()
    add_custom_target(web
        COMMAND ${CMAKE_COMMAND} -E echo "The web page needs emscripten: install it (scripts/setup.sh)"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()
