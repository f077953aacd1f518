// Angles and positions of the sine bobs, and the erase of one bob; integer
// arithmetic only, the sines from the stored table.
#include "sinbobs/sinbobsx.h"

#include "vga/pixaddr.h"
#include "vga/vgax.h"

namespace {

const WORD FULL_CIRCLE = 360;
const int SWING_SHIFT = 14;  // the tables hold sines times 16384

WORD start_angle(WORD wStart, WORD wNumber, WORD wDisp) {
    return static_cast<WORD>(static_cast<WORD>(wStart + static_cast<WORD>(wNumber * wDisp)) % FULL_CIRCLE);
}

WORD advance(WORD wAngle, WORD wStep) {
    WORD wResult = static_cast<WORD>(wAngle + wStep);
    if (static_cast<int16_t>(wResult) >= static_cast<int16_t>(FULL_CIRCLE))
        wResult = static_cast<WORD>(wResult - FULL_CIRCLE);
    return wResult;
}

WORD wave_position(const int16_t* lpTable, WORD wAngle1, WORD wAngle2, WORD wOrigin, WORD wSwing) {
    int16_t iSum = static_cast<int16_t>(lpTable[wAngle1] + lpTable[wAngle2]);
    int32_t lProduct = static_cast<int32_t>(iSum) * static_cast<int16_t>(wSwing);
    return static_cast<WORD>(wOrigin + static_cast<WORD>(lProduct >> SWING_SHIFT));
}

}  // namespace

void init_angles(angle_2d* lpAngle_2d, WORD wNumber_Of_Bobs, WORD xStart1, WORD yStart1, WORD xStart2, WORD yStart2,
                 WORD xDisp1, WORD yDisp1, WORD xDisp2, WORD yDisp2) {
    WORD wBob = 0;
    do {
        angle_2d& Angle = lpAngle_2d[wBob];
        Angle.x1 = start_angle(xStart1, wBob, xDisp1);
        Angle.x2 = start_angle(xStart2, wBob, xDisp2);
        Angle.y1 = start_angle(yStart1, wBob, yDisp1);
        Angle.y2 = start_angle(yStart2, wBob, yDisp2);
        ++wBob;
    } while (static_cast<int16_t>(wBob) < static_cast<int16_t>(wNumber_Of_Bobs));
}

void add_angles(angle_2d* lpAngle_2d, WORD wNumber_Of_Bobs, WORD xInc1, WORD yInc1, WORD xInc2, WORD yInc2) {
    for (WORD wBob = 0; wBob < wNumber_Of_Bobs; ++wBob) {
        angle_2d& Angle = lpAngle_2d[wBob];
        Angle.x1 = advance(Angle.x1, xInc1);
        Angle.x2 = advance(Angle.x2, xInc2);
        Angle.y1 = advance(Angle.y1, yInc1);
        Angle.y2 = advance(Angle.y2, yInc2);
    }
}

void calculate_bobs(const angle_2d* lpAngle_2d, const int16_t* lpTable, bob_2d* lpBobs_2d, WORD wNumber_Of_Bobs,
                    WORD xOrigin, WORD yOrigin, WORD xSwing, WORD ySwing) {
    for (WORD wBob = 0; wBob < wNumber_Of_Bobs; ++wBob) {
        const angle_2d& Angle = lpAngle_2d[wBob];
        lpBobs_2d[wBob].x = wave_position(lpTable, Angle.x1, Angle.x2, xOrigin, xSwing);
        lpBobs_2d[wBob].y = wave_position(lpTable, Angle.y1, Angle.y2, yOrigin, ySwing);
    }
}

void clear_bitmap(WORD x, WORD y, WORD wWidth, WORD wHeight) {
    WORD wColumns = static_cast<WORD>(static_cast<WORD>(x + wWidth) / 4 - x / 4 + 1);
    clear_bitmap_rows(PIXEL_ADDR(x, y).wOffset, wColumns, wHeight, wBytes_Per_Line, blBit_Mask);
}
