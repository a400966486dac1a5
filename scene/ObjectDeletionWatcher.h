#pragma once

class CsceneObject;

// Told when a scene object is about to be freed, so that whoever refers to it (the room mode's
// texture source, the members' source model) drops the reference. Silent until installed.
class CobjectDeletionWatcher {
public:
    virtual ~CobjectDeletionWatcher() = default;

    virtual void objectDeleted(const CsceneObject&) {}
};

CobjectDeletionWatcher& objectDeletionWatcher();
// Installs the watcher (not owned); null restores the silent one.
void setObjectDeletionWatcher(CobjectDeletionWatcher* watcher);
