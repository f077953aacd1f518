// The C++ a program of the display library may use (docs/library.md, "The
// C++ a program takes"), each with the status it ends with when it does not
// work; 0 when all do.
#include <stdint.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

namespace {

int iConstructed = 0;

struct counted {
    int iValue;
    counted() : iValue(++iConstructed) {}
    ~counted() { iValue = 0; }
};

counted Static_Object;  // constructed before main, never destroyed

int local_static() {
    static counted Once;
    return Once.iValue;
}

struct shape {
    virtual int area() const = 0;
    virtual ~shape() {}
};

struct square : shape {
    int iSide;
    explicit square(int _iSide) : iSide(_iSide) {}
    int area() const override { return iSide * iSide; }
};

// volatile: the divisions happen at run time, in the DOS run-time's helpers.
volatile int64_t Dividend = -123456789012LL;
volatile int64_t Divisor = 1000;
volatile uint64_t Unsigned_Dividend = 18446744073709551615ULL;
volatile uint64_t Unsigned_Divisor = 10;
volatile double Half = 0.5;

}  // namespace

int main() {
    if (Static_Object.iValue != 1) return 10;
    if (local_static() != 2 || local_static() != 2) return 11;

    shape* lpShape = new square(7);
    const int iArea = lpShape->area();
    delete lpShape;
    if (iArea != 49) return 12;

    counted* lpMany = new counted[3];
    const int iLast = lpMany[2].iValue;
    delete[] lpMany;
    if (iLast != 5) return 13;

    alignas(counted) unsigned char Store[sizeof(counted)];
    counted* lpPlaced = new (Store) counted;
    const int iPlaced = lpPlaced->iValue;
    lpPlaced->~counted();
    if (iPlaced != 6) return 14;

    if (Dividend / Divisor != -123456789 || Dividend % Divisor != -12) return 15;
    if (Unsigned_Dividend / Unsigned_Divisor != 1844674407370955161ULL || Unsigned_Dividend % Unsigned_Divisor != 5)
        return 16;
    if (static_cast<int>(Half * 10.0) != 5) return 17;

    std::array<int, 5> Numbers = {5, 3, 1, 4, 2};
    std::sort(Numbers.begin(), Numbers.end());
    if (Numbers[0] != 1 || Numbers[4] != 5) return 18;

    std::unique_ptr<square> Owned(new square(3));
    if (Owned->area() != 9) return 19;
    return 0;
}
