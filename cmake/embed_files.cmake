# Writes a C++ source that holds files as byte arrays, for programs that
# must carry what the build made (the DOS program, the floppy's boot sector
# and loader) without the build at hand.
# Run with -DOUTPUT=FILE.cpp -DHEADER=HEADER.h -DNAMESPACE=ns
# "-DFILES=name=path;name=path..." -P: each file becomes
#   const std::string_view ns::name
# declared in HEADER. The source is rewritten only when it changes.
set(source "// Made by the build (cmake/embed_files.cmake): the files it names, as bytes.\n")
string(APPEND source "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\nnamespace {\n\n")
set(views)
foreach(entry ${FILES})
    string(REGEX MATCH "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$" matched "${entry}")
    if(NOT matched)
        message(FATAL_ERROR "embed_files: '${entry}' is not name=path")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(path ${CMAKE_MATCH_2})
    file(READ ${path} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR bytes "${digits} / 2")
    if(bytes EQUAL 0)
        message(FATAL_ERROR "embed_files: ${path} is empty")
    endif()
    # 24 bytes a line.
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," hex "${hex}")
    string(REGEX REPLACE "(('[^']+',){24})" "\\1\n    " hex "${hex}")
    get_filename_component(file_name ${path} NAME)
    string(APPEND source "// ${file_name}\nconst char ${name}_bytes[${bytes}] = {\n    ${hex}};\n\n")
    string(APPEND views "const std::string_view ${name}(${name}_bytes, sizeof ${name}_bytes);\n")
endforeach()
string(APPEND source "}  // namespace\n\n${views}\n}  // namespace ${NAMESPACE}\n")
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${source}" @ONLY)
