/*
 * Asks the core for a picture by name and brings the answer to a control. A request carries its
 * own heap copy of the name and either waits for the core's answer or is deleted at once, after
 * which the name is tried as a file. When the answer comes, its record is taken out of the
 * call-back, put into the control and freed.
 */
#include "controls/base/PictureByName.h"

#include <cstdlib>
#include <cstring>

#include "controls/base/ICtrl.h"
#include "mirelith/callback_cleanup.h"
#include "mirelith/paths.h"

namespace {
// A look-up that owns its name copy, so one withdrawn unrun frees it too.
class PictureLookup : public ClassyCallback {
public:
    PictureLookup(Function fn, void* owner, char* name) : ClassyCallback(fn, owner, name) {}
    ~PictureLookup() override { std::free(data); }
};
} // namespace

bool RequestPictureByName(const char* name, ClassyCallback::Function fn, void* owner, FILE** file)
{
    *file = nullptr;
    // A newer picture replaces one still waiting for its resource.
    ClassyCallback::Withdraw(owner, fn);
    if (!name || !*name)
        return false;
    ClassyCallback* callback = new PictureLookup(fn, owner, _strdup(name));
    if (orvanelib.LookupUrlResource(name, callback))
        return true;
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
    // PictureLookup's destructor frees data as well, so a pointer left here would be freed twice.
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
    // The owner travels as a plain pointer, so it is first read as the clean-up base; only then
    // can dynamic_cast cross over to CICtrl.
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
    // A name that could not be opened also arrives here without a file, but it leaves the
    // control's picture alone; only an empty name clears it.
    if (name.IsEmpty()) {
        ctrl->PutFile(static_cast<FILE*>(nullptr), CString(""));
        return;
    }
    if (file) {
        ctrl->PutFile(file, name);
        std::fclose(file);
    }
}
