/*
 * Keeps the two linked lists of the edited scene, its instances and its objects, in step with the
 * name hash and with the use counts held in each object. A new object is made, linked and then
 * named, which enters it in the hash; a new instance is counted on its object and base model as it
 * is linked. Deletion undoes these steps before the memory is freed. The counts must stay exact,
 * because deleteObject trusts them to end its walk. The rename dialog at the end is built from the
 * same operations.
 */
#include "scene/Scene.h"

#include <memory>

#include "platform/Ui.h"
#include "scene/DialogInput.h"
#include "scene/ObjectDeletionWatcher.h"
#include "scene/RoomCharacters.h"
#include "scene/SceneHost.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"

// Globals of one source file are destroyed in reverse order, so g_roomName is gone before g_scene:
// the destructor must not use the room name.
Cscene g_scene;
std::string g_roomName;

void Cscene::setRoomName(std::string_view name) {
    g_roomName = name;
    host().setModelerTitle(g_roomName);
}

namespace {

// Both lists are doubly linked through next and previous, new entries at the head.
template <class Node>
void linkAtHead(Node*& head, Node* node) {
    node->previous = nullptr;
    node->next = head;
    if (head) head->previous = node;
    head = node;
}

template <class Node>
void unlink(Node*& head, Node* node) {
    // An entry without a previous one is the head, so the head moves on instead. The removed node
    // keeps its own links, and deleteInstance still reads them afterwards.
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next) node->next->previous = node->previous;
}

}  // namespace

Cscene::Cscene() : grid(kGridCellCount) {
    clearGrid();
    levelMap.reset();
}

Cscene::~Cscene() {
    // No editor is left to tell at exit: free everything directly.
    freeAllInstances();
    while (objects) {
        CsceneObject* next = objects->next;
        delete objects;
        objects = next;
    }
    hash_.clear();
    lightingMesh.clear();
}

// --- Lifetime and reset

void Cscene::freeAllInstances() {
    clearGrid();
    while (instances) {
        CsceneInstance* next = instances->next;
        delete instances;
        instances = next;
    }
    current = nullptr;
    // With every instance gone the counts are simply zeroed, not taken down one by one. Objects
    // that outlive the instances, as in clearGenerated, need this to be counted correctly later.
    for (CsceneObject* object = objects; object; object = object->next)
        object->instanceCount = object->baseUseCount = 0;
}

void Cscene::clear() {
    freeAllInstances();
    while (objects) {
        CsceneObject* object = objects;
        // The head moves on before the watcher is told, so the list no longer leads to the object
        // that is about to be freed.
        objects = object->next;
        objectDeletionWatcher().objectDeleted(*object);
        delete object;
    }
    lightingMesh.clear();
}

void Cscene::resetAll() {
    CsceneHost& host = this->host();
    roomFiles.reset();
    clear();
    // clear() has freed the objects but left their hash entries, so these must go before anything
    // looks up a name.
    hash_.clear();
    setRoomName(kUnnamedRoom);
    host.returnToRoomMode();
    for (PageGroup group :
         {PageGroup::models, PageGroup::members, PageGroup::skeletons, PageGroup::animations})
        host.refreshPages(group);
    roomCharacters().leaveAnimation();
    markViewsForRedraw();
}

// Every view shows the scene or its models, and none may keep a picture of what went.
void Cscene::markViewsForRedraw() {
    CsceneHost& host = this->host();
    for (ViewWindow view :
         {ViewWindow::modeler, ViewWindow::texture, ViewWindow::preview, ViewWindow::skel})
        host.markForRedraw(view);
}

void Cscene::clearGenerated() {
    // The model being edited may go: model editing ends with its picks and undo copy.
    if (CsceneModel* model = instanceModel(current)) {
        model->clearPicks();
        model->dropUndo();
    }
    g_undoValid = 0;
    host().returnToRoomMode();
    freeAllInstances();
    for (CsceneObject* object = objects; object;) {
        CsceneObject* next = object->next;
        // No instance is left by now and the counts are zero, so deleteObject skips its walk and
        // only unlinks, drops the hash entry, tells the watcher and frees.
        if (isGeneratedName(object->nameView())) deleteObject(object);
        object = next;
    }
    lightingMesh.clear();
    setRoomName(kUnnamedRoom);
    // The lit copy went with the room: the Preview shows it unlit, like every view its change.
    markViewsForRedraw();
}

// --- Objects and instances

CsceneObject* Cscene::makeObject(int32_t type) {
    if (type == CsceneObject::MODEL) return new CsceneModel(-1, -1);
    if (type == CsceneObject::LIGHT) return new CsceneLight();
    return nullptr;
}

void Cscene::linkObject(CsceneObject* object) {
    linkAtHead(objects, object);
}

void Cscene::linkInstance(CsceneInstance* instance) {
    linkAtHead(instances, instance);
    // The object and the base model must be set before the instance is linked, as newInstance does
    // with the object. Later changes have to go through placeObject and setInstanceBase to be
    // counted.
    countUses(instance, 1);
}

void Cscene::countUses(const CsceneInstance* instance, int32_t change) {
    if (instance->object) instance->object->instanceCount += change;
    if (instance->baseModel) instance->baseModel->baseUseCount += change;
}

void Cscene::placeObject(CsceneInstance* instance, CsceneObject* object) {
    // The old object loses one use before the new one gains it, so placing the same object again
    // leaves its count unchanged. Either side may be none.
    if (instance->object) --instance->object->instanceCount;
    instance->object = object;
    if (object) ++object->instanceCount;
}

void Cscene::setInstanceBase(CsceneInstance* instance, CsceneModel* base) {
    if (instance->baseModel) --instance->baseModel->baseUseCount;
    instance->baseModel = base;
    if (base) ++base->baseUseCount;
}

CsceneObject* Cscene::newObject(int32_t type) {
    CsceneObject* object = makeObject(type);
    if (object) linkObject(object);
    return object;
}

CsceneInstance* Cscene::newInstance(CsceneObject* object, float x, float y, float z,
                                    const Cvector3& rotation) {
    auto* instance = new CsceneInstance;
    instance->position = Cvector3(x, y, z);
    instance->rotation = rotation;
    instance->object = object;
    linkInstance(instance);
    return instance;
}

CsceneInstance* Cscene::newModelInstance(const Cvector3& position, int32_t type,
                                         std::string_view name) {
    // An unknown type still gives an instance, one that places nothing. A name that nameObject
    // refuses leaves the new object unnamed but placed.
    CsceneObject* object = newObject(type);
    if (object && !name.empty()) nameObject(object, name);
    return newInstance(object, position.x, position.y, position.z, Cvector3());
}

void Cscene::nextInstance() {
    if (current) current = current->next ? current->next : instances;
}

void Cscene::deleteInstance(CsceneInstance* instance) {
    if (!instance) return;
    unlink(instances, instance);
    countUses(instance, -1);
    // The neighbour towards the head becomes current, or the new head if the head itself went.
    // With the list C, B, A, deleting B selects C and deleting C selects B; deleting the last
    // instance leaves none.
    if (current == instance) current = instance->previous ? instance->previous : instances;
    releaseGridCell(instance);
    delete instance;
}

void Cscene::deleteObject(CsceneObject* object) {
    if (!object) return;
    unlink(objects, object);
    // Most objects deleted by the block grid are placed by nothing: no walk for them.
    for (CsceneInstance* instance = instances;
         instance && (object->instanceCount > 0 || object->baseUseCount > 0);) {
        // The next instance is read first because deleteInstance frees this one. Each match lowers
        // a count, so the walk ends once both reach zero; a count that was too low would end it
        // early and leave an instance pointing at the freed object.
        CsceneInstance* next = instance->next;
        if (instance->object == object)
            deleteInstance(instance);
        else if (instance->baseModel == object)
            setInstanceBase(instance, nullptr);
        instance = next;
    }
    hash_.remove(object);
    objectDeletionWatcher().objectDeleted(*object);
    delete object;
}

int Cscene::countInstancesOf(const CsceneObject* object) const {
    return object ? object->instanceCount : 0;
}

CsceneObject* Cscene::findObject(std::string_view name) const {
    return hash_.find(name);
}

bool Cscene::enterObject(CsceneObject* object) {
    // A refused object is not deleted or unlinked; it just cannot be found by name.
    if (!object || hash_.find(object->nameView())) return false;
    hash_.enter(object);
    return true;
}

bool Cscene::nameObject(CsceneObject* object, std::string_view name) {
    if (!object) return false;
    // The name is cut to its stored length before the lookup. Otherwise two long names that differ
    // only past the cut would both pass and end up equal.
    name = name.substr(0, kObjectNameSize - 1);
    CsceneObject* holder = hash_.find(name);
    // An object may be given the name it already holds; it is then removed and entered again.
    if (holder && holder != object) return false;
    hash_.remove(object);
    object->setName(name);
    hash_.enter(object);
    return true;
}

void Cscene::applyInstanceTransform() {
    CsceneModel* model = instanceModel(current);
    if (!model) return;
    model->position = current->position;
    model->rotation = current->rotation;
    model->clearPicks();
    model->dropUndo();
}

void Cscene::renameCurrentObject(CdialogInput& input) {
    CsceneModel* model = instanceModel(current);
    if (!model) return;
    CsceneHost& host = this->host();
    input.giveUpButton();

    std::vector<std::string> names;
    // Blocks are not offered in the dialog's list of names.
    for (const CsceneObject* o = objects; o; o = o->next)
        if (o->name[0] != '!') names.emplace_back(o->nameView());
    ObjectNameChoice choice;
    if (host.askNewObject(names, choice)) {
        const std::string_view typed =
            std::string_view(choice.typed).substr(0, kObjectNameSize - 1);
        // Names of the generated kind are kept from ordinary models because clearGenerated deletes
        // objects by their name alone.
        if (isGeneratedName(typed)) {
            platform::showMessage(kGeneratedNameRefused);
        } else if (model->name[0] == '!') {
            // A block: its copy becomes an ordinary model in the block's place.
            if (!typed.empty()) {
                if (findObject(typed)) {
                    platform::showMessage("Ce nom existe d\xE9ja.");
                } else {
                    auto* copy = static_cast<CsceneModel*>(newObject(CsceneObject::MODEL));
                    copy->copyFrom(*model);
                    nameObject(copy, typed);
                    const Cvector3 p = current->position;
                    CsceneInstance* placed = newInstance(copy, p.x, p.y, p.z, current->rotation);
                    // The block's instance stays in the scene, switched off, and the copy stands
                    // at the same position and rotation. newInstance does not change the current
                    // instance, so that is done here.
                    current->on = 0;
                    current = placed;
                }
            }
        } else if (!typed.empty()) {
            if (CsceneObject* existing = findObject(typed)) {
                if (platform::ui().messageBox(
                        "Un object portant ce nom existe d\xE9ja. voulez-vous l'instancier?",
                        platform::kDefaultTitle, platform::Buttons::yesNo,
                        platform::Icon::none) == platform::Answer::yes)
                    placeObject(current, existing);
            } else {
                // The current instance keeps its placement and takes the copy. The model it placed
                // before stays in the object list, even if nothing else places it.
                auto* copy = static_cast<CsceneModel*>(newObject(CsceneObject::MODEL));
                copy->copyFrom(*model);
                nameObject(copy, typed);
                placeObject(current, copy);
            }
        } else if (CsceneObject* chosen = findObject(choice.selected)) {
            // With nothing typed, the name picked in the list decides, and no copy is made.
            placeObject(current, chosen);
        }
    }
    input.forgetShift();
}
