#include "controls/base/PictureByName.h"

#include <cstdlib>
#include <cstring>

#include "controls/base/ICtrl.h"
#include "mirelith/callback_cleanup.h"
#include "mirelith/paths.h"

bool RequestPictureByName(const char* name, ClassyCallback::Function fn, void* owner, FILE** file)
{
    *file = nullptr;
    char* copy = _strdup(name ? name : "");
    ClassyCallback* callback = new ClassyCallback(fn, owner, copy);
    if (orvanelib.LookupUrlResource(name, callback))
        return true;
    std::free(copy);
    callback->data = nullptr;
    delete callback;
    *file = OpenPictureFile(name);
    return false;
}

RscResult* TakePictureResult(ClassyCallback* callback, CString& name)
{
    if (!callback)
        return nullptr;
    char* copy = static_cast<char*>(callback->data);
    name = copy ? copy : "";
    std::free(copy);
    callback->data = nullptr;
    RscResult* result = callback->result;
    if (!result)
        return nullptr;
    callback->result = nullptr;
    if (result->name && *result->name)
        name = result->name;
    return result;
}

void FreePictureResult(RscResult* result)
{
    if (!result)
        return;
    std::free(result->name);
    delete result;
}

namespace {
void PutPictureAnswer(ClassyCallback* callback)
{
    CString name;
    RscResult* result = TakePictureResult(callback, name);
    if (!result)
        return;
    if (CICtrl* ctrl = dynamic_cast<CICtrl*>(static_cast<ClassyCallbackCleanup*>(callback->owner)))
        ctrl->PutFile(result->file, name);
    FreePictureResult(result);
}
} // namespace

void PutPictureByName(CICtrl* ctrl, ClassyCallbackCleanup* owner, const CString& name)
{
    FILE* file = nullptr;
    if (RequestPictureByName(name, PutPictureAnswer, owner->CleanupOwner(), &file))
        return;
    if (file) {
        ctrl->PutFile(file, name);
        std::fclose(file);
    }
}
