// A list read on a worker: its result comes once, told when it waits; a
// refill asked for while a read runs gives only the last read's result;
// what the read threw reaches the taker; the object waits for its worker.
#include "pagekit/BackgroundRead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>

namespace tw {
namespace {

TEST(BackgroundRead, AResultComesOnceAndIsTold) {
  std::atomic<int> told{0};
  TBackgroundRead<std::string> read([&] { ++told; });
  EXPECT_FALSE(read.Take());
  read.Start([] { return std::string("rows"); });
  EXPECT_EQ(read.Wait(), "rows");
  EXPECT_FALSE(read.Busy());
  EXPECT_FALSE(read.Take());
  EXPECT_FALSE(read.Wait());
  EXPECT_EQ(told, 1);
  // Again after the first has ended.
  read.Start([] { return std::string("again"); });
  EXPECT_EQ(read.Wait(), "again");
  EXPECT_EQ(told, 2);
}

TEST(BackgroundRead, ARefillDuringTheReadGivesOnlyTheLastResult) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> entered;
  std::atomic<int> told{0};
  TBackgroundRead<std::string> read([&] { ++told; });
  read.Start([&] {
    entered.set_value();
    gate.wait();
    return std::string("old");
  });
  entered.get_future().wait();
  EXPECT_TRUE(read.Busy());
  EXPECT_FALSE(read.Take()) << "nothing while the read runs";
  read.Start([] { return std::string("middle"); });
  read.Start([] { return std::string("last"); });
  release.set_value();
  EXPECT_EQ(read.Wait(), "last");
  EXPECT_EQ(told, 1);
}

TEST(BackgroundRead, WhatTheReadThrewReachesTheTaker) {
  TBackgroundRead<int> read;
  read.Start([]() -> int { throw std::runtime_error("unreadable"); });
  EXPECT_THROW(read.Wait(), std::runtime_error);
  EXPECT_FALSE(read.Take());
}

TEST(BackgroundRead, GoingWaitsForTheWorker) {
  std::atomic<bool> finished{false};
  {
    TBackgroundRead<int> read;
    read.Start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished = true;
      return 1;
    });
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace tw
