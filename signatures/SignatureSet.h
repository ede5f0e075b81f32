#pragma once
// The start-up load of the signature archive: the seven members, in order,
// into the tables that live for the whole run.
#include <string>

#include "signatures/SignatureTables.h"

namespace tw {

struct SignatureSet {
  SignatureTable ProcessDb;
  SignatureTable ClassDb;
  SignatureTable PortDb;
  SignatureTable HijackDb;
  SignatureTable SiteDb;
  SignatureTable CookieDb;
  // Why the archive could not be read, as the user is told it; "" when it
  // was read whole (or was never asked for). Without the archive the tables
  // are empty or part-filled, and a scan would find nothing it should.
  std::string Unreadable;
};

// Opens the archive and loads "Process.db", "Class.db", "Port.db", "Main.db"
// (into mainDb), "Hijack.db", "Site.db" and "Cookie.db", in that order. The
// archive's exceptions pass on; the tables loaded before the failure keep
// their lines and the later ones stay empty. The archive is closed afterwards.
void LoadSignatureSet(const std::string& archivePath, SignatureSet& set, SignatureTable& mainDb);

// Home page values from "Main.db": the text after the last "=" of line 0 (the
// date) and of line 1 (the number of definitions). Raises std::out_of_range
// when the line is missing.
std::string DatabaseDate(const SignatureTable& mainDb);
std::string DefinitionCount(const SignatureTable& mainDb);

}  // namespace tw
