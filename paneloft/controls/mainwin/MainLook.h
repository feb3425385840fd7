#pragma once
// What main windows and panes do alike with their element: the background
// picture's layout, the kept aspect, the transparent colour and the alpha,
// each stored in the element and applied to the skinned dialog.
#include "controls/base/DialogSK.h"
#include "mirelith/skin_elem.h"

void MainLookSetImageMode(CDialogSK& dlg, IMainElem* elem, int mode);
void MainLookSetAspectFlag(CDialogSK& dlg, IMainElem* elem, int keep);
// alpha: the window's present alpha.
void MainLookSetTransparentCol(CDialogSK& dlg, IMainElem* elem, unsigned long colour, int isNone, int alpha);
// key and none: the window's present transparent colour.
void MainLookSetAlpha(CDialogSK& dlg, IMainElem* elem, int alpha, unsigned long key, int none);
