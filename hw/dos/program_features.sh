# The C++ a program of the display library cannot use, by a symbol that its
# code asks for and neither the program, the library nor the DOS run-time
# defines (docs/library.md, "The C++ a program takes"). Sourced by
# check_symbols.sh and link_com.sh.
#   missing_feature SYMBOL   the symbol, demangled: the C++ that asks for it,
#                            as the middle of a line that names the source
#                            first and the symbol last
missing_feature() {
    not_here="not available in a program of the display library"
    case "$1" in
    __cxa_throw | __cxa_allocate_exception | __cxa_begin_catch | __cxa_end_catch | __cxa_rethrow | \
        __gxx_personality* | _Unwind_*)
        echo "C++ exceptions (throw, try, catch) are $not_here" ;;
    "typeinfo for"* | "typeinfo name for"* | __dynamic_cast | "vtable for __cxxabiv1::"*)
        echo "run-time type information (typeid, dynamic_cast) is $not_here" ;;
    std::cout | std::cin | std::cerr | std::clog | std::ios_base* | std::basic_ios* | *std::basic_ostream* | \
        *std::basic_istream* | *std::basic_*stream* | *std::__ostream_insert* | *std::endl*)
        echo "the standard streams (<iostream>, <fstream>, <sstream>) are $not_here" ;;
    *std::__cxx11::basic_string* | *std::basic_string*)
        echo "std::string is $not_here" ;;
    std::__throw_* | *std::_Rb_tree* | *std::__detail::* | *std::_List_node_base* | *std::_Hash*)
        echo "the standard containers (<vector>, <map>, <list>, <unordered_map>, ...) are $not_here" ;;
    sin | cos | tan | asin | acos | atan | atan2 | sinh | cosh | tanh | exp | exp2 | log | log2 | log10 | pow | \
        sqrt | cbrt | hypot | floor | ceil | round | lround | trunc | fmod | fabs | frexp | ldexp | modf | \
        sinf | cosf | tanf | atan2f | expf | logf | powf | sqrtf | floorf | ceilf | roundf | fmodf | fabsf)
        echo "the functions of <cmath> are $not_here" ;;
    __fix* | __float*)
        echo "conversions between floating point and 64-bit integers are $not_here" ;;
    *)
        echo "routines of the C or C++ library (or of none) are $not_here" ;;
    esac
}

# The line that ends a DOS link that failed: the Linux program of the same
# name is not built either, as its heap starts where the .COM's does.
#   linux_program_note NAME.COM
linux_program_note() {
    dos=${1%.COM}
    echo "$1 is not linked, and the Linux program $(echo "$dos" | tr 'A-Z' 'a-z') is not built either: its heap starts where $1's does (${dos}_heap.h, which this link writes)"
}
