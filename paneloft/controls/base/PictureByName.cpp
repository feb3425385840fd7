#include "controls/base/PictureByName.h"

#include <cstdlib>
#include <cstring>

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
