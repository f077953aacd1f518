# Prepares one LLVM IR file of the program for the page, where it shares one
# WebAssembly module with the machine (llvm-objcopy can rename no symbol of a
# WebAssembly object, and its linker knows no version script):
#   cmake -DALLOCATOR=hw/program_allocator.txt -DINPUT=IN.ll -DOUTPUT=OUT.ll -P program_ir.cmake
# The run-time frame's allocator (the symbols ALLOCATOR lists) becomes
# program_<symbol>, so that the program allocates from its emulated heap and
# the machine from the page's; main becomes program_main, which the page
# starts (web/program.cpp).
foreach(input ALLOCATOR INPUT OUTPUT)
    if(NOT DEFINED ${input})
        message(FATAL_ERROR "program_ir.cmake needs -D${input}=...")
    endif()
endforeach()
file(STRINGS ${ALLOCATOR} symbols)
file(READ ${INPUT} ir)
foreach(symbol main ${symbols})
    # A global's name ends where a character that cannot be in it follows.
    string(REGEX REPLACE "@${symbol}([^A-Za-z0-9_.$])" "@program_${symbol}\\1" ir "${ir}")
endforeach()
file(WRITE ${OUTPUT} "${ir}")
