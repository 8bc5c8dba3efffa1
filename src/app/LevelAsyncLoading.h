#pragma once
// The loading screen: loads "main" in the background with activation held back, fills its bar over 98 frames,
// then offers the continue button.

#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"

namespace fireline {

class LevelAsyncLoading : public platform::Component {
public:
    std::shared_ptr<platform::SceneLoad> async;
    platform::Ref<platform::Image> loadingProgress;
    platform::Ref<platform::GameObject> ContinueBtn;
    platform::Ref<platform::GameObject> LoadingGO;
    float counter = 0;
    bool AdOk = false;

    static void describe(platform::Describe<LevelAsyncLoading>& d);
    void start() override;
    void update() override;
    void nastaviContinueIzAS(const std::string& nesto);
    void OpenScene();

private:
    platform::Sequence Check();
};

}  // namespace fireline
