/*
 * Stores each look setting in the element and passes it to the dialog in the same call; with a
 * null element neither is touched. SetTransparent takes the colour, its on/off flag and the alpha
 * together, so each function that uses it must be given the values it does not change.
 */
#include "controls/mainwin/MainLook.h"

void MainLookSetImageMode(CDialogSK& dlg, IMainElem* elem, int mode)
{
    if (!elem) return;
    elem->imageMode.value = mode;
    // Modes other than 0 and 2 all stretch, though the element keeps the number as given.
    dlg.SetStyle(mode == 0 ? CDialogSK::LO_CENTER : (mode == 2 ? CDialogSK::LO_TILE : CDialogSK::LO_STRETCH));
    if (dlg.m_hWnd && dlg.IsWindowVisible()) dlg.Invalidate(TRUE);  // a hidden one is drawn whole when it shows
}

void MainLookSetAspectFlag(CDialogSK& dlg, IMainElem* elem, int keep)
{
    if (!elem) return;
    elem->keepAspect = keep ? 1 : 0;
    dlg.KeepAspect(keep ? 1 : 0);
    if (dlg.m_hWnd && dlg.IsWindowVisible()) dlg.Invalidate(TRUE);  // a hidden one is drawn whole when it shows
}

void MainLookSetTransparentCol(CDialogSK& dlg, IMainElem* elem, unsigned long colour, int isNone, int alpha)
{
    if (!elem) return;
    if (isNone) {
        elem->transparentColor = IColor();
        dlg.SetTransparent(0, 0, static_cast<BYTE>(alpha));
        return;
    }
    IColor c = IColor::FromColorRef(static_cast<uint32_t>(colour));
    c.a = 255;
    c.isDefault = 0;
    elem->transparentColor = c;
    dlg.SetTransparent(c.ToColorRef(), 1, static_cast<BYTE>(alpha));
}

void MainLookSetAlpha(CDialogSK& dlg, IMainElem* elem, int alpha, unsigned long key, int none)
{
    if (!elem) return;
    // Clamped before both uses: 300 would otherwise wrap to 44 in the BYTE cast.
    alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    elem->alpha = IValue(alpha);
    dlg.SetTransparent(static_cast<COLORREF>(key), none ? 0 : 1, static_cast<BYTE>(alpha));
}
