// The random level command: the level map laid out, then turned into blocks of the grid.
#include "platform/Ui.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"

namespace {

// The generated blocks go into the scene's grid, one step of the progress bar a map cell.
class CgridBlockSink : public ClevelBlockSink {
public:
    explicit CgridBlockSink(Cscene& scene) : scene_(scene), progress_(ClevelMap::kCellCount) {}
    void addBlock(float x, float y, float z, int32_t bits) override {
        scene_.addBlock(x, y, z, bits);
    }
    void cellDone() override { progress_.step(); }

private:
    Cscene& scene_;
    platform::ProgressBar progress_;
};

}  // namespace

bool Cscene::holdsPlacedInstances() const {
    for (const CsceneInstance* instance = instances; instance; instance = instance->next)
        if (!instance->object || instance->object->name[0] != '!') return true;
    return false;
}

bool Cscene::generateLevel() {
    // Generation erases every instance: what the user placed is not lost unasked. A scene of
    // generated blocks alone is replaced without a question, so that the sequence of levels
    // goes on undisturbed.
    if (holdsPlacedInstances() &&
        platform::ui().messageBox(
            "La g\xE9n\xE9ration efface toutes les instances de la sc\xE8ne. Continuer ?",
            platform::kDefaultTitle, platform::Buttons::yesNo,
            platform::Icon::question) != platform::Answer::yes)
        return false;
    CsceneHost& host = this->host();
    // The blocks made below share their models; none of them may become the edited model.
    host.returnToRoomMode();
    clearGenerated();
    levelMap.generate(50, 5);
    {
        CgridBlockSink blocks(*this);
        levelMap.buildBlocks(blocks);
    }
    host.markForRedraw(ViewWindow::modeler);
    host.markForRedraw(ViewWindow::preview);
    return true;
}
