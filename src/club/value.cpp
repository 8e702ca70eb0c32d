/*
 * Looks up a dictionary member without copying; the pointer dies with its entry.
 */
#include "club/value.h"

namespace zarvo {

const Value* Value::find(const DictKey& key) const {
    const Dict* dict = std::get_if<Dict>(&data);
    if (!dict) return nullptr;
    const auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

}  // namespace zarvo
