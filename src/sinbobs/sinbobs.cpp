// The sine bobs. Three position sets rotate from frame to frame, so that a
// page's bobs are erased two frames after they were drawn, when the same
// page is written again; no positions are ever copied after init.
#include "sinbobs/sinbobs.h"

#include "std/stdx.h"

sinus_bobs_2d::sinus_bobs_2d(WORD _xOrigin, WORD _yOrigin, WORD _xSwing, WORD _ySwing) {
    xOrigin = _xOrigin;
    yOrigin = _yOrigin;
    xSwing = _xSwing;
    ySwing = _ySwing;
    blBobs_Created = 0;
}

sinus_bobs_2d::~sinus_bobs_2d() { destroy(); }

void sinus_bobs_2d::init(WORD _xStart1, WORD _yStart1, WORD _xStart2, WORD _yStart2, WORD _xDisp1, WORD _yDisp1,
                         WORD _xDisp2, WORD _yDisp2, WORD _xInc1, WORD _yInc1, WORD _xInc2, WORD _yInc2,
                         WORD _wNumber_Of_Bobs) {
    destroy();
    xStart1 = _xStart1;
    yStart1 = _yStart1;
    xStart2 = _xStart2;
    yStart2 = _yStart2;
    xDisp1 = _xDisp1;
    yDisp1 = _yDisp1;
    xDisp2 = _xDisp2;
    yDisp2 = _yDisp2;
    xInc1 = _xInc1;
    yInc1 = _yInc1;
    xInc2 = _xInc2;
    yInc2 = _yInc2;
    wNumber_Of_Bobs = _wNumber_Of_Bobs;

    lpAngle_2d = new angle_2d[wNumber_Of_Bobs];
    lpBobs_2d = new bob_2d[wNumber_Of_Bobs];
    lpOld_Bobs_2d[0] = new bob_2d[wNumber_Of_Bobs];
    lpOld_Bobs_2d[1] = new bob_2d[wNumber_Of_Bobs];

    init_angles(lpAngle_2d, wNumber_Of_Bobs, xStart1, yStart1, xStart2, yStart2, xDisp1, yDisp1, xDisp2, yDisp2);
    calculate_bobs(lpAngle_2d, iSin_Table, lpBobs_2d, wNumber_Of_Bobs, xOrigin, yOrigin, xSwing, ySwing);
    int16_t iBytes = static_cast<int16_t>(wNumber_Of_Bobs * sizeof(bob_2d));
    copy_bytes(lpOld_Bobs_2d[0], lpBobs_2d, iBytes);
    copy_bytes(lpOld_Bobs_2d[1], lpBobs_2d, iBytes);
    blBobs_Created = 1;
}

void sinus_bobs_2d::destroy() {
    if (blBobs_Created) {
        delete[] lpAngle_2d;
        delete[] lpBobs_2d;
        delete[] lpOld_Bobs_2d[0];
        delete[] lpOld_Bobs_2d[1];
        blBobs_Created = 0;
    }
}

void sinus_bobs_2d::move() {
    add_angles(lpAngle_2d, wNumber_Of_Bobs, xInc1, yInc1, xInc2, yInc2);
    calculate_bobs(lpAngle_2d, iSin_Table, lpBobs_2d, wNumber_Of_Bobs, xOrigin, yOrigin, xSwing, ySwing);
}

void sinus_bobs_2d::assign_bitmap(bitmap* _lpBitmap) {
    lpBitmap = _lpBitmap;
    const BYTE* lpImage = lpBitmap->lpBitmap;
    wBitmap_Width = static_cast<WORD>(lpImage[0] | (lpImage[1] << 8));
    wBitmap_Height = static_cast<WORD>(lpImage[2] | (lpImage[3] << 8));
}

void sinus_bobs_2d::erase(BYTE bErase_Number) {
    const bob_2d* lpErase = lpOld_Bobs_2d[bErase_Number];
    for (WORD wBob = 0; wBob < wNumber_Of_Bobs; ++wBob)
        clear_bitmap(lpErase[wBob].x, lpErase[wBob].y, wBitmap_Width, wBitmap_Height);
}

void sinus_bobs_2d::draw() {
    for (WORD wBob = 0; wBob < wNumber_Of_Bobs; ++wBob) lpBitmap->write(lpBobs_2d[wBob].x, lpBobs_2d[wBob].y);
}

void sinus_bobs_2d::transfer() {
    bob_2d* lpOldest = lpOld_Bobs_2d[1];
    lpOld_Bobs_2d[1] = lpOld_Bobs_2d[0];
    lpOld_Bobs_2d[0] = lpBobs_2d;
    lpBobs_2d = lpOldest;
}
