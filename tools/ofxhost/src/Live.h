#pragma once
// The addresses of the live objects of one kind. Handles from a plug-in are looked up here
// before use, so a stale or foreign handle is refused instead of read.

#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace lumidrex::ofxhost {

template <class T>
class Live {
 public:
  static void add(const T* object) {
    std::unique_lock lock(mutex());
    objects().insert(object);
  }
  static void remove(const T* object) {
    std::unique_lock lock(mutex());
    objects().erase(object);
  }
  static T* find(const void* handle) {
    std::shared_lock lock(mutex());
    return objects().count(handle) ? static_cast<T*>(const_cast<void*>(handle)) : nullptr;
  }

 private:
  static std::shared_mutex& mutex() {
    static std::shared_mutex m;
    return m;
  }
  static std::unordered_set<const void*>& objects() {
    static std::unordered_set<const void*> set;
    return set;
  }
};

}  // namespace lumidrex::ofxhost
