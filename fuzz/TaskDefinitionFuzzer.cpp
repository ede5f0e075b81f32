// ReadTaskDefinition over arbitrary bytes (any program may register a task,
// and a damaged task file reads as it is). Besides memory errors, checks what
// must hold for every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/TaskDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const tw::TaskDefinition definition = tw::ReadTaskDefinition(xml);
  // Nothing is read out of a text that is no task.
  if (!definition.readable && (!definition.actions.empty() || !definition.triggers.empty() || !definition.author.empty()))
    std::abort();
  // Every text read lies within the input (references only ever shorten it).
  for (const tw::TaskAction& action : definition.actions)
    if (action.path.size() + action.arguments.size() + action.classId.size() > size) std::abort();
  // Switching the state keeps a task a task, in that state, with the same actions.
  for (const bool enabled : {false, true}) {
    const std::string switched = tw::WithTaskEnabled(xml, enabled);
    if (switched.empty() != !definition.readable) std::abort();
    if (switched.empty()) continue;
    const tw::TaskDefinition again = tw::ReadTaskDefinition(switched);
    if (!again.readable || again.enabled != enabled || again.actions.size() != definition.actions.size() ||
        again.triggers.size() != definition.triggers.size())
      std::abort();
  }
  return 0;
}
