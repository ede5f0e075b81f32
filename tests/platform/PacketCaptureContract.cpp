// One contract for the packet capture, run on the fake and (in the Windows
// build, under Wine) on the real raw sockets. Wine refuses receive-all, so
// there the openings take the failure path: the contract holds for both.
#include <gtest/gtest.h>

#include "tests/platform/CaptureTarget.h"

namespace tw::testing {
namespace {

class PacketCaptureContract : public ::testing::TestWithParam<CaptureTargetFactory> {
 protected:
  void SetUp() override { capture = GetParam().make(); }
  std::unique_ptr<PacketCapture> capture;
};

bool IsDottedAddress(const std::string& text) {
  int parts = 0, digits = 0, value = 0;
  for (const char c : text + '.') {
    if (c == '.') {
      if (digits == 0 || value > 255) return false;
      ++parts;
      digits = value = 0;
    } else if (c >= '0' && c <= '9' && digits < 3) {
      value = value * 10 + (c - '0');
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 4;
}

TEST_P(PacketCaptureContract, NoAddressesBeforeStartupThenDottedOnesAfterIt) {
  EXPECT_TRUE(capture->LocalAddresses().empty());
  capture->Startup();
  capture->Startup();  // a second start changes nothing
  const auto addresses = capture->LocalAddresses();
  EXPECT_LE(addresses.size(), kMaxCaptureAddresses);
  for (const std::string& address : addresses) EXPECT_TRUE(IsDottedAddress(address)) << address;
}

TEST_P(PacketCaptureContract, AnOpeningEitherNotifiesOrNamesItsFailedStepAndLeavesNothingOpen) {
  capture->Startup();
  auto addresses = capture->LocalAddresses();
  if (addresses.empty()) addresses.push_back("127.0.0.1");
  for (size_t i = 0; i < addresses.size(); ++i) {
    const auto failure = capture->Open(i, addresses[i]);
    if (failure) {
      EXPECT_FALSE(capture->IsOpen(i));
      EXPECT_TRUE(failure->step == "socket" || failure->step == "bind" || failure->step == "receive-all" ||
                  failure->step == "notify")
          << failure->step;
      EXPECT_NE(failure->code, 0);
      EXPECT_EQ(failure->Text().rfind(std::to_string(failure->code), 0), 0u);
    } else {
      EXPECT_TRUE(capture->IsOpen(i));
      // Nothing is waiting on a fresh socket (or it is some real traffic).
      std::vector<uint8_t> packet;
      std::string error;
      if (!capture->Read(i, packet, error)) {
        EXPECT_EQ(error, "");
      }
    }
    capture->Close(i);
    capture->Close(i);  // a second close does nothing
    EXPECT_FALSE(capture->IsOpen(i));
  }
}

TEST_P(PacketCaptureContract, ReadingASocketThatIsNotOpenFailsWithAnError) {
  capture->Startup();
  std::vector<uint8_t> packet{1, 2, 3};
  std::string error;
  EXPECT_FALSE(capture->Read(7, packet, error));
  EXPECT_NE(error, "");
}

TEST_P(PacketCaptureContract, AnAddressThatIsNoneOfOursIsRefused) {
  capture->Startup();
  const auto failure = capture->Open(0, "not an address");
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(capture->IsOpen(0));
}

INSTANTIATE_TEST_SUITE_P(Targets, PacketCaptureContract, ::testing::ValuesIn(CaptureTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tw::testing
