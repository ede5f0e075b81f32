// The cookie folder, the cookie stage and the browser activity stage.
#include "routines/SystemFolders.h"
#include "tests/scanner/ScanFixture.h"

namespace tw::test {
namespace {

constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class BrowserStageTest : public ScanFixture {
 protected:
  void SetUp() override {
    signatures.SiteDb = {"ads.example=Ads Network", "track.ads.example=Tracker Inc", "=Empty key", "metrics.example"};
  }
  void CookieFolder(const std::string& folder) {
    p.registry.CreateKey(RegRoot::CurrentUser, kShellFolders)->WriteString("Cookies", folder);
  }
  void Cookie(const std::string& name, const std::string& text) {
    ASSERT_TRUE(p.files.PutFile("C:\\Cookies\\" + name, text));
  }
  void Row(size_t i, const char* type, const char* object, const char* risk, const std::string& entry, int image) {
    ASSERT_LT(i, results.Rows.size());
    const TFindingRow& row = results.Rows[i];
    EXPECT_EQ(row.InfectionType, type);
    EXPECT_EQ(row.ObjectName, object);
    EXPECT_EQ(row.Risk, risk);
    EXPECT_EQ(row.InfectionEntry, entry);
    EXPECT_EQ(row.ImageIndex, image);
  }
};

TEST_F(BrowserStageTest, CookieFolderComesFromTheShellFoldersKey) {
  EXPECT_EQ(GetCookieFolder(p.registry), "");
  p.registry.CreateKey(RegRoot::CurrentUser, kShellFolders)->WriteInteger("Cookies", 5);
  EXPECT_EQ(GetCookieFolder(p.registry), "");  // no text: no folder, no failure
  CookieFolder("C:\\Cookies");
  EXPECT_EQ(GetCookieFolder(p.registry), "C:\\Cookies");
}

// A listed site matches its own host and its sub-domains, on a label
// boundary only, in any letter case.
TEST_F(BrowserStageTest, CookieHostLineMatchesListedSitesOnLabelBoundaries) {
  CookieFolder("C:\\Cookies");
  Cookie("me@ads.txt", "id\n42\nads.example/\n1536\n*\n");
  Cookie("me@both.txt", "id\n42\ntrack.ads.example/path/\n");
  Cookie("me@caps.txt", "id\n42\nWWW.ADS.EXAMPLE/\n");
  Cookie("me@short.txt", "ads.example\nads.example\n");  // no host line
  Cookie("me@clean.txt", "id\n42\nnews.example.org/\n");
  Cookie("me@inside.txt", "id\n42\nbads.example/ads.example/\n");
  Cookie("me@longer.txt", "id\n42\nads.example.com/\n");
  Cookie("notes.doc", "id\n42\nads.example/\n");
  OnlyStages({kCookieStage});
  Scan();
  ASSERT_EQ(results.Rows.size(), 4u);
  Row(0, "Tracking Cookie", "Ads Network", "Low", "C:\\Cookies\\me@ads.txt", 22);
  Row(1, "Tracking Cookie", "Ads Network", "Low", "C:\\Cookies\\me@both.txt", 22);
  Row(2, "Tracking Cookie", "Tracker Inc", "Low", "C:\\Cookies\\me@both.txt", 22);
  Row(3, "Tracking Cookie", "Ads Network", "Low", "C:\\Cookies\\me@caps.txt", 22);
  EXPECT_EQ(LastBeforeCompletion().processed, "7");
  EXPECT_EQ(LastBeforeCompletion().found, "4");
}

TEST_F(BrowserStageTest, EmptyCookieFileEndsTheSearch) {
  CookieFolder("C:\\Cookies");
  Cookie("a.txt", "id\n42\nnews.example.org/\n");
  Cookie("b.txt", "");
  Cookie("c.txt", "id\n42\nwww.ads.example/\n");
  OnlyStages({kCookieStage});
  Scan();
  EXPECT_TRUE(results.Rows.empty());
  EXPECT_EQ(LastBeforeCompletion().processed, "1");
  EXPECT_EQ(LastBeforeCompletion().total, 100);  // one cookie file: done
}

TEST_F(BrowserStageTest, NoCookieFolderFindsNothing) {
  Cookie("a.txt", "id\n42\nwww.ads.example/\n");
  OnlyStages({kCookieStage});
  Scan();
  EXPECT_TRUE(results.Rows.empty());
  EXPECT_EQ(searcher.Opened(), 0);
}

TEST_F(BrowserStageTest, CacheEntriesMatchByHostAndGiveRowsByTheLocalFilesEnding) {
  cache.Add("http://ads.example/t.txt", "C:\\Cache\\ABC\\t[1].txt");
  cache.Add("http://WWW.ADS.EXAMPLE/s.js", "C:\\Cache\\ABC\\s[1].js");
  cache.Add("http://ads.example/S.JS", "C:\\Cache\\ABC\\S[1].JS");  // counted, no row
  cache.Add("http://news.example.org/p.txt", "C:\\Cache\\ABC\\p[1].txt");
  cache.Add("http://healthyads.example/q.txt?ads.example", "C:\\Cache\\ABC\\q[1].txt");
  cache.Add("Cookie:me@track.ads.example/", "C:\\Cookies\\me@tracker[1].txt");
  OnlyStages({kActivityStage});
  Scan();
  ASSERT_EQ(results.Rows.size(), 4u);
  Row(0, "Cache Tracking Cookie", "Ads Network", "Low", "http://ads.example/t.txt", 10);
  Row(1, "File From Restricted Site", "Ads Network", "Medium", "http://WWW.ADS.EXAMPLE/s.js", 10);
  Row(2, "Cache Tracking Cookie", "Ads Network", "Low", "Cookie:me@track.ads.example/", 10);
  Row(3, "Cache Tracking Cookie", "Tracker Inc", "Low", "Cookie:me@track.ads.example/", 10);
  const Shown& last = LastBeforeCompletion();
  EXPECT_EQ(last.processed, "5");  // site matches, not entries
  EXPECT_EQ(last.entry, "me@tracker[1].txt");
  EXPECT_EQ(last.total, 100);
}

// The walk ends on its own whatever the cache answers.
TEST_F(BrowserStageTest, ActivityWalkEnds) {
  struct Case {
    const char* name;
    std::function<void(MemoryUrlCache&)> setUp;
    size_t rows;
  } cases[] = {
      {"no search handle", [](MemoryUrlCache& c) { c.FailFirst(UrlCacheError::NoMoreItems); }, 0},
      {"first search fails", [](MemoryUrlCache& c) { c.FailFirst(5); }, 0},
      {"unexpected error part-way", [](MemoryUrlCache& c) { c.FailFrom(1, 5); }, 1},
      {"invalid name part-way", [](MemoryUrlCache& c) { c.FailFrom(2, UrlCacheError::InvalidName); }, 2},
      {"entry without a local file", [](MemoryUrlCache& c) { c.Add("http://www.ads.example/x", std::nullopt); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryUrlCache fresh;
    cache = std::move(fresh);
    cache.Add("http://www.ads.example/1.txt", "C:\\Cache\\1.txt");
    c.setUp(cache);
    cache.Add("http://www.ads.example/2.txt", "C:\\Cache\\2.txt");
    cache.Add("http://www.ads.example/3.txt", "C:\\Cache\\3.txt");
    OnlyStages({kActivityStage});
    Scan();
    EXPECT_EQ(results.Rows.size(), c.rows);
    EXPECT_EQ(LastBeforeCompletion().total, 100);
  }
}

TEST_F(BrowserStageTest, ActivityProgressAndSkip) {
  for (int i = 0; i < 6; ++i) cache.Add("http://news.example.org/" + std::to_string(i), "C:\\Cache\\n.htm");
  OnlyStages({kActivityStage});
  Scan();
  // Entries 2 to 6 move "Current Work" by the running count and the total
  // bar by one at each odd count; the stage ends at its full hundred.
  std::vector<int> totals, currents;
  for (const Shown& s : view.shown) {
    if (s.currentL != "Browser Activity Scanner") continue;
    if (totals.empty() || totals.back() != s.total) totals.push_back(s.total);
    if (currents.empty() || currents.back() != s.current) currents.push_back(s.current);
  }
  EXPECT_EQ(totals, (std::vector<int>{0, 1, 2, 100}));
  EXPECT_EQ(currents, (std::vector<int>{0, 2, 5, 9, 14, 20}));

  view.onMessages = [&] { Driver().Button6Click(); };
  view.pumps = 0;
  OnlyStages({kActivityStage});
  Scan();
  EXPECT_EQ(view.pumps, 1);  // the skip ends the stage after the entry it was clicked on
  EXPECT_EQ(LastBeforeCompletion().total, 100);
}

}  // namespace
}  // namespace tw::test
