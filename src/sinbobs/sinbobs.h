// A set of identical bobs swinging on summed sine paths, drawn and erased on
// two pages that are written in turn.
#ifndef SINBOBS_SINBOBS_H
#define SINBOBS_SINBOBS_H

#include "bitmap/bitmap.h"
#include "sinbobs/sinbobsx.h"
#include "std/types.h"

class sinus_bobs_2d {
public:
    BOOL blBobs_Created;                      // 1 while the four arrays exist
    angle_2d* lpAngle_2d;                     // the angles of every bob
    bob_2d* lpBobs_2d;                        // where the next draw puts the bobs
    bob_2d* lpOld_Bobs_2d[2];                 // [0] the latest draw, [1] the one before
    bitmap* lpBitmap;                         // the image of every bob; borrowed
    WORD xOrigin, yOrigin;                    // centre of the paths
    WORD xSwing, ySwing;                      // amplitude of each of a coordinate's two waves
    WORD xStart1, yStart1, xStart2, yStart2;  // angles of bob 0
    WORD xDisp1, yDisp1, xDisp2, yDisp2;      // angle from one bob to the next
    WORD xInc1, yInc1, xInc2, yInc2;          // angle step per move
    WORD wBitmap_Width, wBitmap_Height;
    WORD wNumber_Of_Bobs;

    // Origin and swing only; no arrays until init.
    sinus_bobs_2d(WORD _xOrigin, WORD _yOrigin, WORD _xSwing, WORD _ySwing);
    ~sinus_bobs_2d();

    // The arrays and the starting positions; all three position sets equal.
    void init(WORD _xStart1, WORD _yStart1, WORD _xStart2, WORD _yStart2, WORD _xDisp1, WORD _yDisp1, WORD _xDisp2,
              WORD _yDisp2, WORD _xInc1, WORD _yInc1, WORD _xInc2, WORD _yInc2, WORD _wNumber_Of_Bobs);
    // Releases the arrays made by init.
    void destroy();
    // Advances every angle one step and recomputes lpBobs_2d.
    void move();

    // Borrows the bitmap and takes its width and height from the image.
    void assign_bitmap(bitmap* _lpBitmap);
    // Clears the byte columns under every bob of lpOld_Bobs_2d[bErase_Number]
    // on the write page.
    void erase(BYTE bErase_Number);
    // Draws the bitmap at every position of lpBobs_2d, bob 0 first.
    void draw();
    // Rotates the position sets: the one just drawn becomes the latest, the
    // latest the one before, and the oldest is free for the next move.
    void transfer();

private:
    sinus_bobs_2d(const sinus_bobs_2d&);
    sinus_bobs_2d& operator=(const sinus_bobs_2d&);
};

#endif
