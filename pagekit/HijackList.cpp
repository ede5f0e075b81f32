#include "pagekit/HijackList.h"

namespace tw {

void THijackList::Append(std::string description, std::string itemName, int index, int image,
                         std::string classId) {
  rows_.push_back({std::move(description), std::move(itemName), index, image, std::move(classId)});
}

}  // namespace tw
