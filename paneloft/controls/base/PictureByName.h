#pragma once
// The image-by-name protocol of the skin controls: a picture
// name goes to the core's resource look-up first; any other name is opened
// only inside the world's skin folder or the resource cache (plain relative
// names; absolute paths, drive names and ".." are refused).
#include <cstdio>

#include "classlib.h"
#include "mirelith/orvanelib.h"

// True: the core took the call-back (made with fn, owner and a copy of the
// name) and answers later, also once a resource still on its way arrives.
// False: *file is the opened picture or null. The owner's earlier requests
// with fn still waiting are withdrawn first (an empty name only withdraws).
bool RequestPictureByName(const char* name, ClassyCallback::Function fn, void* owner, FILE** file);
// Inside a call-back: the name to record (the resolved one when given) and
// the result record, taken from the call-back; the name copy is freed.
// Null when the core sent no record.
RscResult* TakePictureResult(ClassyCallback* callback, CString& name);
// Frees a result record taken with TakePictureResult (not its file).
void FreePictureResult(RscResult* result);

class CICtrl;
class ClassyCallbackCleanup;
// Puts the named picture into the control through its PutFile(FILE*, name):
// at once, or when the core answers (owner is the control's own clean-up
// owner, so a control that goes first gets no answer). An empty name clears
// the picture (PutFile with no file and an empty name).
void PutPictureByName(CICtrl* ctrl, ClassyCallbackCleanup* owner, const CString& name);
