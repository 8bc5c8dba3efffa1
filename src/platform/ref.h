#pragma once
// Liveness-checked references: a destroyed object or component reads as null, never as a dangling pointer.

#include <cstdint>
#include <memory>

namespace platform {

class World;
class GameObject;
class ObjectBuilder;

class Entity {
public:
    Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    virtual ~Entity() = default;

    std::uint64_t id() const { return id_; }
    const std::shared_ptr<char>& life() const { return life_; }

protected:
    // Called when the entity is destroyed: every Ref to it turns null at once.
    void end_life() { life_.reset(); }

private:
    friend class World;
    friend class GameObject;
    friend class ObjectBuilder;
    std::uint64_t id_ = 0;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p && p->life()) life_ = p->life();
        else ptr_ = nullptr;
    }
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace platform
