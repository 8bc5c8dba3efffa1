#pragma once
// A loaded scene: a name and its root objects.

#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace platform {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    std::size_t root_count() const { return roots_.size(); }
    GameObject* root_at(std::size_t i) const { return roots_[i].get(); }
    GameObject* root(std::string_view name) const;

private:
    friend class World;
    friend class GameObject;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// An asynchronous scene load. Progress stops at 0.9 while activation is held back.
class SceneLoad {
public:
    bool done() const { return done_; }
    float progress() const { return progress_; }
    bool allow_activation = true;
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

private:
    friend class World;
    std::string name_;
    std::string error_;
    bool done_ = false;
    float progress_ = 0;
    // Building state.
    int stage_ = 0;
    std::unique_ptr<Scene> scene_;
    std::shared_ptr<const nlohmann::json> doc_;
    std::size_t next_root_ = 0;
    std::shared_ptr<void> context_;
};

}  // namespace platform
