# How a page is linked (web/CMakeLists.txt, and cmake/unchained.cmake for a
# program's own page): one file that opens from disk, the script and the
# wasm inside the page, which runs the script in a worker and makes a new
# instance of the module for every start (createCredits). The program's
# busy-wait sleeps with the browser's clock through asyncify. The program's
# start-up and exit tables are sections that only __start_/__stop_ symbols
# refer to, which this wasm-ld's garbage collection does not count: it
# collects no sections. The functions' names stay in the module, for the
# line that names where the program faulted. PAGE_EXPORTED_FUNCTIONS: what
# the page's script calls, for -sEXPORTED_FUNCTIONS.
set(PAGE_LINK_OPTIONS
    -fexceptions
    --profiling-funcs
    -Wl,--no-gc-sections
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sSINGLE_FILE=1 -sENVIRONMENT=web,worker -sMINIFY_HTML=0
    -sMODULARIZE=1 -sEXPORT_NAME=createCredits
    -sEXPORTED_RUNTIME_METHODS=ccall,FS)
set(PAGE_EXPORTED_FUNCTIONS _web_run,_web_key_table,_web_key,_web_stop,_web_frame)

# How the program's sources (the library's modules among them) are compiled
# for a page: a null pointer is no trap in WebAssembly, so the compiler
# checks the program's pointers before it uses them (web/page.cpp stops the
# run with the line that names the fault).
set(PAGE_POINTER_CHECKS -fsanitize=null -fno-sanitize-recover=null)
