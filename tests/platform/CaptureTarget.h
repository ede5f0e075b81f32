#pragma once
// What the packet-capture contract runs against: the fake with two
// addresses, or (in the Windows build) the real raw sockets.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/PacketCapture.h"

namespace tw::testing {

struct CaptureTargetFactory {
  std::string name;
  std::function<std::unique_ptr<PacketCapture>()> make;
};
inline void PrintTo(const CaptureTargetFactory& factory, std::ostream* out) { *out << factory.name; }

std::vector<CaptureTargetFactory> CaptureTargets();

}  // namespace tw::testing
