#pragma once
// Base of objects that own resource call-backs (ClassyCallback owner). Its
// destruction withdraws every call-back still pending for the object, so none
// reaches a destroyed object. Create the call-backs with CleanupOwner() as
// their owner: that is the identity announced here.
#include "mirelith/orvanelib.h"

class ClassyCallbackCleanup {
public:
    ClassyCallbackCleanup() = default;
    ClassyCallbackCleanup(const ClassyCallbackCleanup&) = delete;
    ClassyCallbackCleanup& operator=(const ClassyCallbackCleanup&) = delete;
    virtual ~ClassyCallbackCleanup() { ClassyCallback::DeletingObject(CleanupOwner()); }

    void* CleanupOwner() { return static_cast<ClassyCallbackCleanup*>(this); }
};
