#pragma once

class CsceneObject;

// Told when a scene object is about to be freed, so that whoever refers to it (the room mode's
// texture source, the members' source model) drops the reference. The scene holds it
// (Cscene::setObjectDeletionWatcher); silent until one is handed in.
class CobjectDeletionWatcher {
public:
    virtual ~CobjectDeletionWatcher() = default;

    virtual void objectDeleted(const CsceneObject&) {}
};
