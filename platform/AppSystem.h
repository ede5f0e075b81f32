#pragma once
// The system as the program reads and changes it: every interface the pages
// reach it through. It is assembled in one place for Windows
// (platform/win32/Win32System.h) and in one for tests over the fakes
// (tests/support/TestApp.h); a new interface joins here and in those two.
#include "platform/CodeSignatures.h"
#include "platform/EventLog.h"
#include "platform/FileSearch.h"
#include "platform/NameLookup.h"
#include "platform/NetTables.h"
#include "platform/PacketCapture.h"
#include "platform/Platform.h"
#include "platform/Processes.h"
#include "platform/ScheduledTasks.h"
#include "platform/Services.h"
#include "platform/UrlCache.h"

namespace tw {

struct TAppSystem {
  Platform platform;
  Processes& processes;
  UrlCache& urlCache;
  FileSearcher& searcher;
  Services& services;
  NetTables& netTables;
  NameLookup& nameLookup;
  ScheduledTasks& tasks;
  // Who signed a program file.
  CodeSignatures& signatures;
  // Where each scan and change leaves its entry.
  EventLog& eventLog;
  // The net sniffer's raw sockets; none where nothing captures (the console).
  PacketCapture* capture = nullptr;

  // The same system with one part in another's place (a test's stand-in
  // over the real system, an administrator's registry).
  TAppSystem With(Platform other) const {
    return {.platform = other, .processes = processes, .urlCache = urlCache, .searcher = searcher,
            .services = services, .netTables = netTables, .nameLookup = nameLookup, .tasks = tasks,
            .signatures = signatures, .eventLog = eventLog, .capture = capture};
  }
  TAppSystem With(FileSearcher& other) const {
    return {.platform = platform, .processes = processes, .urlCache = urlCache, .searcher = other,
            .services = services, .netTables = netTables, .nameLookup = nameLookup, .tasks = tasks,
            .signatures = signatures, .eventLog = eventLog, .capture = capture};
  }
  TAppSystem With(EventLog& other) const {
    return {.platform = platform, .processes = processes, .urlCache = urlCache, .searcher = searcher,
            .services = services, .netTables = netTables, .nameLookup = nameLookup, .tasks = tasks,
            .signatures = signatures, .eventLog = other, .capture = capture};
  }
  TAppSystem With(PacketCapture* other) const {
    TAppSystem system = *this;
    system.capture = other;
    return system;
  }
};

}  // namespace tw
