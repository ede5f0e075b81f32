// The signature archive read on a worker while the window first paints: the
// context takes the tables whole, or those read before a fault and then the
// fault, as a load on the spot would give them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "signatures/ZLIBArchive.h"
#include "tests/signatures/ArchiveFixture.h"
#include "tests/support/TestApp.h"
#include "tools/zlbpack/ArchiveWriter.h"

namespace tw {
namespace {

TEST(SignatureLoad, ReadOnAWorkerTheTablesComeWholeOrUpToTheFault) {
  const std::vector<ArchiveMember> members = {
      {"Process.db", "", "p.exe=#P", false}, {"Class.db", "", "{C}=#C", true},
      {"Port.db", "", "TCP1=%P", false},     {"Main.db", "", "Date=2026-01-02\r\nDefinitions=6", false},
      {"Hijack.db", "", "{H}=H", false},     {"Site.db", "", "ads.example=Ads", false},
      {"Cookie.db", "", "ads.example", false}};
  std::vector<ArchiveMember> withoutHijack = members;
  withoutHijack.erase(withoutHijack.begin() + 4);

  test::TTestSystem sys;
  const auto contextOver = [&](const std::string& archive) {
    const std::string folder = archive.substr(0, archive.size() - std::string(kArchiveFileName).size());
    return std::make_unique<TAppContext>(sys.Get(), sys.prompter, DefaultLinkSettings(), folder);
  };

  testing::TempFolder whole;
  auto context = contextOver(whole.Write(kArchiveFileName, BuildArchive(members, true)));
  context->StartLoadingSignatures();
  context->StartLoadingSignatures();  // one load at a time
  context->LoadSignatures();
  EXPECT_EQ(context->Signatures.ProcessDb, SignatureTable{"p.exe=#P"});
  EXPECT_EQ(context->Signatures.CookieDb, SignatureTable{"ads.example"});
  EXPECT_EQ(context->DefinitionCountText(), "6");
  EXPECT_EQ(context->Signatures.Unreadable, "");

  testing::TempFolder damaged;
  context = contextOver(damaged.Write(kArchiveFileName, BuildArchive(withoutHijack, false)));
  context->StartLoadingSignatures();
  EXPECT_THROW(context->LoadSignatures(), EZLBArchiveError);
  EXPECT_EQ(context->Signatures.PortDb, SignatureTable{"TCP1=%P"});
  EXPECT_EQ(context->DatabaseDateText(), "2026-01-02");
  EXPECT_TRUE(context->Signatures.HijackDb.empty());
  EXPECT_TRUE(context->Signatures.CookieDb.empty());
  // The reason stays with the tables, for the scan to refuse and to tell.
  EXPECT_EQ(context->Signatures.Unreadable, "Ref.dbd: File not found in archive, please reinstall the program.");
  // Taken once: a later load reads the archive on the spot.
  EXPECT_THROW(context->LoadSignatures(), EZLBArchiveError);

  testing::TempFolder empty;
  context = contextOver(empty.PathOf(kArchiveFileName));
  EXPECT_THROW(context->LoadSignatures(), EZLBArchiveError);
  EXPECT_EQ(context->Signatures.Unreadable, "Ref.dbd: Archive file missed, please reinstall the program.");

  // A load never taken ends with its context.
  context = contextOver(whole.PathOf(kArchiveFileName));
  context->StartLoadingSignatures();
  context.reset();
}

}  // namespace
}  // namespace tw
