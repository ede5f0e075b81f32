#pragma once
// The Windows event log: entries written under an event source to the
// Application log. An entry has an event id, a level and its insertion
// strings (%1, %2, ... of the message the source's registered message file
// holds for the id). Event Viewer shows the message with the strings put in
// where the source is registered (routines/EventSource.h); for a source
// nobody registered it still keeps the entry, and shows the strings alone.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw {

enum class EventLevel : uint8_t { Information, Warning, Error };

class EventLogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EventLog {
 public:
  virtual ~EventLog() = default;
  // Writes one entry; EventLogError with the system's reason when the log
  // refuses it (a source name the system does not accept, a full log).
  virtual void Report(const std::string& source, uint32_t eventId, EventLevel level,
                      const std::vector<std::string>& strings) = 0;
};

}  // namespace tw
